#pragma once
// The pen every region shape draws with: the painter's current pen at width 3,
// magenta when the shape is selected.
#include <QPen>

QPen RegionPen(QPen current, bool selected);
