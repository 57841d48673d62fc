#include "main.h"
#include "messagetable.h"

void fillMessages000to307()
{
}
