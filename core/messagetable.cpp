/*
 * Fills the message table by calling the three range fillers in ascending order.
 */
#include "messagetable.h"

void fillMessageTable()
{
    fillMessages000to307();
    fillMessages308to616();
    fillMessages617on();
}
