#include "conversions.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace {

struct GrayTable {
    int v[3][256];
};

constexpr GrayTable makeGrayTable()
{
    GrayTable t{};
    constexpr float weights[3] = {0.299f, 0.587f, 0.114f};
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 256; ++i)
            t.v[k][i] = static_cast<int>(float(i) * weights[k] * 1024.0f);
    return t;
}

constexpr GrayTable kGrayTable = makeGrayTable();

bool usable(const void* a, const void* b, int width, int height)
{
    return a && b && width > 0 && height > 0;
}

// Widens a picture of `inChannels` bytes a pixel into 4-byte pixels with
// OpenCV's vectorised conversion `code`, the fourth byte cleared (stored
// pictures and templates carry 0 there). Done in bands of rows small enough
// that OpenCV converts each in the calling thread and the clearing pass finds
// the band still in cache: the grab threads of up to eight cameras widen
// their frames at once, and spreading every frame over all cores as well
// costs more in hand-over and waiting than it saves.
void widen(const uchar* in, int inChannels, uchar* out, int width, int height, int code)
{
    constexpr int kBandPixels = 32 * 1024;
    const int rows = std::max(1, kBandPixels / width);
    const int inType = inChannels == 1 ? CV_8UC1 : CV_8UC3;
    const cv::Scalar keepColour(255, 255, 255, 0);
    for (int y = 0; y < height; y += rows) {
        const int h = std::min(rows, height - y);
        const cv::Mat src(h, width, inType, const_cast<uchar*>(in) + size_t(y) * size_t(width) * size_t(inChannels));
        cv::Mat dst(h, width, CV_8UC4, out + size_t(y) * size_t(width) * 4);
        cv::cvtColor(src, dst, code);
        cv::bitwise_and(dst, keepColour, dst);
    }
}

} // namespace

const int (&gaRGB2Gray)[3][256] = kGrayTable.v;

void RGB2Gray(uchar* gray, const int* pixels, int width, int height)
{
    if (!usable(gray, pixels, width, height))
        return;
    const size_t n = size_t(width) * size_t(height);
    const uchar* px = reinterpret_cast<const uchar*>(pixels);
    for (size_t i = 0; i < n; ++i, px += 4)
        gray[i] = uchar((gaRGB2Gray[0][px[0]] + gaRGB2Gray[1][px[1]] + gaRGB2Gray[2][px[2]]) >> 10);
}

void RGBA2Gray(uchar* gray, const int* pixels, int width, int height)
{
    RGB2Gray(gray, pixels, width, height);
}

uchar RGB2HueByte(uchar b0, uchar b1, uchar b2)
{
    const float a = b0, b = b1, c = b2;
    const float M = std::max(a, std::max(b, c));
    const float m = std::min(a, std::min(b, c));
    if (M == 0.0f || M == m)
        return 0;
    const float d = M - m;
    float h;
    if (a == M) {
        h = (b - c) / d;
        if (b < c)
            h += 6.0f;
    } else if (b == M) {
        h = (c - a) / d + 2.0f;
    } else {
        h = (a - b) / d + 4.0f;
    }
    return uchar(static_cast<int>(h * 42.5f));
}

void RGBA2Hue(uchar* hue, const int* pixels, int width, int height)
{
    if (!usable(hue, pixels, width, height))
        return;
    const size_t n = size_t(width) * size_t(height);
    const uchar* px = reinterpret_cast<const uchar*>(pixels);
    for (size_t i = 0; i < n; ++i, px += 4)
        hue[i] = RGB2HueByte(px[0], px[1], px[2]);
}

void Gray2RGB(const uchar* gray, int* pixels, int width, int height)
{
    if (!usable(gray, pixels, width, height))
        return;
    widen(gray, 1, reinterpret_cast<uchar*>(pixels), width, height, cv::COLOR_GRAY2BGRA);
}

void Gray2RGBA(const uchar* gray, int* pixels, int width, int height)
{
    Gray2RGB(gray, pixels, width, height);
}

void RGB2RGBA(uchar* dst, const uchar* src, int width, int height)
{
    if (!usable(dst, src, width, height))
        return;
    widen(src, 3, dst, width, height, cv::COLOR_RGB2BGRA);
}
