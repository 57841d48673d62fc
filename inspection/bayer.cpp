#include "conversions.h"

namespace {

enum Colour { kA = 0, kG = 1, kB = 2 };

// The colour at column x of a row whose phase is given; rows above and below
// have the opposite phase.
Colour colourAt(int x, bool greenFirst, bool aRow)
{
    const bool green = ((x % 2) == 0) == greenFirst;
    if (green)
        return kG;
    return aRow ? kA : kB;
}

// One output row from the row and the rows above and below (null at the image
// border). Each missing colour is the rounded mean of its nearest samples:
// the four direct neighbours when that colour occurs among them in the
// mosaic, else the four diagonal ones, keeping only those inside the image.
void demosaicRow(const uchar* above, const uchar* row, const uchar* below, uchar* out, int width,
                 bool greenFirst, bool aRow)
{
    for (int x = 0; x < width; ++x, out += 4) {
        const Colour own = colourAt(x, greenFirst, aRow);
        for (int c = 0; c < 3; ++c) {
            if (c == own) {
                out[c] = row[x];
                continue;
            }
            int sum = 0, n = 0;
            auto take = [&](const uchar* r, int xx, bool rowGreenFirst, bool rowARow) {
                if (!r || xx < 0 || xx >= width || colourAt(xx, rowGreenFirst, rowARow) != c)
                    return;
                sum += r[xx];
                ++n;
            };
            const bool direct = colourAt(x + 1, greenFirst, aRow) == c || colourAt(x, !greenFirst, !aRow) == c;
            if (direct) {
                take(row, x - 1, greenFirst, aRow);
                take(row, x + 1, greenFirst, aRow);
                take(above, x, !greenFirst, !aRow);
                take(below, x, !greenFirst, !aRow);
            } else {
                take(above, x - 1, !greenFirst, !aRow);
                take(above, x + 1, !greenFirst, !aRow);
                take(below, x - 1, !greenFirst, !aRow);
                take(below, x + 1, !greenFirst, !aRow);
            }
            out[c] = uchar(n ? (sum + n / 2) / n : 0);
        }
        out[3] = 0;
    }
}

} // namespace

void BorderBayer2RGBA(const uchar* row, const uchar* neighbour, uchar* out, int width, int greenFirst, int aRow)
{
    if (!row || !out || width <= 0)
        return;
    demosaicRow(nullptr, row, neighbour, out, width, greenFirst != 0, aRow != 0);
}

void Bayer2RGBA(const uchar* raw, uchar* dst, int width, int height)
{
    if (!raw || !dst || width <= 0 || height <= 0)
        return;
    const size_t w = size_t(width);
    for (int y = 0; y < height; ++y) {
        const bool even = (y % 2) == 0;
        const uchar* row = raw + size_t(y) * w;
        uchar* out = dst + size_t(y) * w * 4;
        const uchar* above = y > 0 ? row - w : nullptr;
        const uchar* below = y + 1 < height ? row + w : nullptr;
        if (y == 0 || y == height - 1)
            BorderBayer2RGBA(row, above ? above : below, out, width, even, even);
        else
            demosaicRow(above, row, below, out, width, even, even);
    }
}
