/*
 * Holds the fill step for messages 308 to 616, called second.
 */
#include "main.h"
#include "messagetable.h"

void fillMessages308to616()
{
}
