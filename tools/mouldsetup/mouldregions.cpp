/*
 * Divides the picture into a 7x5 grid and puts the cavities in the odd columns and rows. Regions
 * are either those cavities grown on every side, or cells of a grid inset by a margin.
 */
#include "mouldregions.h"

#include <cmath>

QVector<QRect> mouldCavities(int w, int h)
{
    // Example: 640x480 gives cw=91 and ch=96, so the top row has cavities at x=91, 273 and 455, at
    // y=96.
    const int cw = w / 7, ch = h / 5;
    QVector<QRect> list;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i)
            list << QRect((2 * i + 1) * cw, (2 * j + 1) * ch, cw, ch);
    return list;
}

QVector<QRect> mouldRegions(int w, int h, int count)
{
    QVector<QRect> list;
    if (count <= 6) {
        const QVector<QRect> cavities = mouldCavities(w, h);
        for (int k = 0; k < count; ++k) {
            const QRect c = cavities[k];
            // Grows each side by an eighth, so a 91x96 cavity becomes 113x120, starting 11 left
            // and 12 above it.
            list << c.adjusted(-c.width() / 8, -c.height() / 8, c.width() / 8, c.height() / 8);
        }
        return list;
    }
    // Columns follow the picture's aspect ratio. For count 12 at 640x480, sqrt(16) gives 4 columns
    // and 3 rows.
    const int columns = int(std::ceil(std::sqrt(count * double(w) / double(h))));
    const int rows = (count + columns - 1) / columns;
    const int mx = w / 20, my = h / 20;
    const int cellW = (w - 2 * mx) / columns, cellH = (h - 2 * my) / rows;
    for (int k = 0; k < count; ++k) {
        const int c = k % columns, r = k / columns;
        // Each region is its cell shrunk by 2 pixels per side. At 640x480 with 4x3, cells are
        // 144x144 inside margins of 32 and 24.
        list << QRect(mx + c * cellW + 2, my + r * cellH + 2, cellW - 4, cellH - 4);
    }
    return list;
}
