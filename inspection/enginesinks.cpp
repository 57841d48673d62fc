#include "enginesinks.h"

// A function-local static, built on the first call and shared by the whole process.
EngineSinks& engineSinks()
{
    static EngineSinks sinks;
    return sinks;
}
