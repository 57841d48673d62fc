#include "viewscaler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "a view pixel is read as one 32-bit word, blue lowest");

namespace ViewScaler {

namespace {

// The source index of each destination index, as cv::resize computes it
// for INTER_NEAREST: floor(d * src / dst), kept inside the source; times
// `step`, the bytes of a source pixel.
std::vector<int> nearest(int dst, int src, int step)
{
    std::vector<int> map(size_t(std::max(dst, 0)));
    const double scale = 1.0 / (double(dst) / src);
    for (int d = 0; d < dst; ++d)
        map[size_t(d)] = std::min(int(std::floor(d * scale)), src - 1) * step;
    return map;
}

constexpr uint32_t kOpaque = 0xFF000000u;

inline uint32_t colourPixel(const uchar* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | kOpaque;
}

// The same from one 4-byte read, where the byte after the pixel is still
// the row's: that byte falls where the alpha goes.
inline uint32_t colourPixelWide(const uchar* p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v | kOpaque;
}

inline uint32_t greyPixel(const uchar* p)
{
    return uint32_t(*p) * 0x010101u | kOpaque;
}

// View pixels [from, to) of a row from its source row: compared first, while
// every pixel so far was the same, and written from the first that differs
// on. Returns whether any pixel has changed, this row's or one before.
template <uint32_t (*pixel)(const uchar*)>
bool pixels(const uchar* in, const int* columns, int from, int to, uint32_t* out, bool changed)
{
    int x = from;
    if (!changed) {
        while (x < to && out[x] == pixel(in + columns[x]))
            ++x;
        if (x == to)
            return false;
    }
    for (; x < to; ++x)
        out[x] = pixel(in + columns[x]);
    return true;
}

// Asks for a source row ahead of its use: the camera's thread has just
// written the frame, which is no longer in this core's caches, and the rows
// the view picks are too far apart for the processor to guess the next.
void prefetch(const uchar* row, size_t bytes)
{
    for (size_t b = 0; b < bytes; b += 64)
        __builtin_prefetch(row + b);
}

} // namespace

bool toView(const cv::Mat& frame, cv::Size size, cv::Mat& view)
{
    CV_Assert(frame.type() == CV_8UC3 || frame.type() == CV_8UC1);
    const uchar* before = view.data;
    const bool same = view.type() == CV_8UC4 && view.size() == size;
    view.create(size, CV_8UC4);
    bool changed = !same || view.data != before;
    if (frame.empty() || size.empty())
        return changed;
    const bool colour = frame.channels() == 3;
    const std::vector<int> columns = nearest(size.width, frame.cols, colour ? 3 : 1);
    const std::vector<int> rows = nearest(size.height, frame.rows, 1);
    const size_t rowBytes = size_t(frame.cols) * frame.elemSize();
    // The columns read 4 bytes at a time: all but those at the row's end.
    const int wide = colour ? int(std::upper_bound(columns.begin(), columns.end(), int(rowBytes) - 4) - columns.begin()) : 0;
    for (int y = 0; y < size.height; ++y) {
        if (y + 1 < size.height && rows[size_t(y + 1)] != rows[size_t(y)])
            prefetch(frame.ptr<uchar>(rows[size_t(y + 1)]), rowBytes);
        const uchar* in = frame.ptr<uchar>(rows[size_t(y)]);
        uint32_t* out = view.ptr<uint32_t>(y);
        if (colour) {
            changed = pixels<colourPixelWide>(in, columns.data(), 0, wide, out, changed);
            changed = pixels<colourPixel>(in, columns.data(), wide, size.width, out, changed);
        } else {
            changed = pixels<greyPixel>(in, columns.data(), 0, size.width, out, changed);
        }
    }
    return changed;
}

} // namespace ViewScaler
