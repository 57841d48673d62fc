/*
 * Changes only the copy it is given, so the caller's pen stays as it was, and an unselected shape
 * keeps its colour.
 */
#include "regionpen.h"

QPen RegionPen(QPen current, bool selected)
{
    current.setWidth(3);
    if (selected)
        current.setColor(Qt::magenta);
    return current;
}
