/*
 * Places camera views in a grid of tiles, finds the grid's unused cell, and computes a view's zoom
 * and pan, where factor 1 means no offset.
 */
#include "viewlayout.h"

namespace ViewLayout {

Grid grid(int cameras, int width, int height)
{
    Grid g;
    switch (cameras) {
    case 2:
        g = {2, 1, QSize(width / 2, height)};
        break;
    case 3:
    case 4:
        g = {2, 2, QSize(width / 2, height / 2)};
        break;
    case 5:
    case 6:
        // One pixel wider than a third: the last column ends past the edge.
        g = {3, 2, QSize(width / 3 + 1, height / 2)};
        break;
    case 7:
    case 8:
        g = {4, 2, QSize(width / 4, height / 2)};
        break;
    default:
        g = {1, 1, QSize(width, height)};
        break;
    }
    return g;
}

QRect tileRect(int i, int cameras, int width, int height)
{
    const Grid g = grid(cameras, width, height);
    // Tiles fill row by row: with 3 cameras on 2 columns, view 2 is at column 0, row 1.
    const int column = i % g.columns;
    const int row = i / g.columns;
    return QRect(QPoint(column * g.tile.width(), row * g.tile.height()), g.tile);
}

QRect freeCell(int cameras, int width, int height)
{
    const Grid g = grid(cameras, width, height);
    // 3 cameras in 2 x 2 leave the bottom-right cell free; clipping keeps the widened 5-camera
    // tiles on the screen.
    if (cameras < 2 || cameras >= g.columns * g.rows)
        return QRect();
    return tileRect(g.columns * g.rows - 1, cameras, width, height).intersected(QRect(0, 0, width, height));
}

Zoom scale(Zoom z, QPoint centre, int step)
{
    // The scene point under the centre, in single precision as the view keeps it.
    const float px = float((centre.x() - z.offset.x()) / z.factor);
    const float py = float((centre.y() - z.offset.y()) / z.factor);
    Zoom next;
    // Zooming in stops at kMaxZoom; zooming out below kSnapZoom returns to 1, which resets the
    // offset too.
    if (step > 0) {
        next.factor = qMin(z.factor * kZoomStep, kMaxZoom);
    } else if (step < 0) {
        next.factor = z.factor / kZoomStep;
        if (next.factor < kSnapZoom)
            next.factor = 1.0;
    } else {
        return Zoom{};
    }
    if (next.factor == 1.0)
        return Zoom{};
    // Keeps the scene point under the centre fixed: centre = offset + point * factor.
    next.offset = QPointF(centre.x() - px * next.factor, centre.y() - py * next.factor);
    return next;
}

Zoom move(Zoom z, int dx, int dy)
{
    // At factor 1 drags do nothing; otherwise the shift is scaled by the factor.
    if (z.factor > 1.0)
        z.offset += QPointF(dx * z.factor, dy * z.factor);
    return z;
}

} // namespace ViewLayout
