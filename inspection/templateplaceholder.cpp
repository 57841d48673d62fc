#include "templateplaceholder.h"

#include "conversions.h"

#include <cstddef>
#include <cstring>

namespace {

constexpr int kColourBytes = kColourPixelBytes;

bool inWhite(int x, int y, int w, int h)
{
    // The bounds are inclusive and use integer division: for w = 10, columns 2 to 7 are white.
    return x >= w / 4 && x <= 3 * w / 4 && y >= h / 4 && y <= 3 * h / 4;
}

} // namespace

void FillTemplatePlaceholder(unsigned char* slot, int w, int h, bool colour)
{
    if (!slot)
        return;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool white = inWhite(x, y, w, h);
            // Pixels are packed row after row with no padding; colour pixels take kColourBytes
            // each.
            const std::size_t i = std::size_t(y) * std::size_t(w) + std::size_t(x);
            if (colour) {
                std::memset(slot + kColourBytes * i, white ? 255 : 0, kColourBytes);
            } else {
                slot[i] = white ? 255 : 0;
            }
        }
    }
}

bool IsTemplatePlaceholder(const unsigned char* slot, int w, int h, bool colour)
{
    // A null buffer or an empty size is never reported as a placeholder.
    if (!slot || w <= 0 || h <= 0)
        return false;
    // A camera picture differs within the first pixels; the whole buffer is
    // read only for the placeholder itself.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool white = inWhite(x, y, w, h);
            const std::size_t i = std::size_t(y) * std::size_t(w) + std::size_t(x);
            if (colour) {
                const unsigned char* p = slot + kColourBytes * i;
                for (int b = 0; b < kColourBytes; ++b)
                    if (p[b] != (white ? 255 : 0))
                        return false;
            } else if (slot[i] != (white ? 255 : 0)) {
                return false;
            }
        }
    }
    return true;
}
