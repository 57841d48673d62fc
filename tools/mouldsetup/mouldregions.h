#pragma once
// Where the synthetic mould's cavities lie, and inspection regions over them.
#include <QRect>
#include <QVector>

// The six cavities of a w x h picture of the stand-in's mould scene (three
// columns, two rows), in image pixels. The part left behind lies in the
// second cavity of the top row.
QVector<QRect> mouldCavities(int w, int h);

// `count` regions in image pixels: one around each cavity while count <= 6,
// else a grid over the plate (columns x rows >= count, row by row).
QVector<QRect> mouldRegions(int w, int h, int count);
