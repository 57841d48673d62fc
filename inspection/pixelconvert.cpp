#include "conversions.h"

#include <opencv2/core.hpp>
#include <opencv2/core/hal/intrin.hpp>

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

// Widens grey or 3-byte pixels into 4-byte ones in one pass over the
// picture, the fourth byte cleared (stored pictures and templates carry 0
// there): grey g gives (g, g, g, 0), 3-byte (a, b, c) gives (c, b, a, 0).
// Sixteen pixels at a time with the vector unit where OpenCV has one, the
// rest one by one. Runs in the calling thread: the grab threads of up to
// eight cameras widen their frames at once, and spreading every frame over
// all cores as well costs more in hand-over and waiting than it saves.
void widenGrey(const uchar* in, uchar* out, size_t n)
{
    size_t i = 0;
#if CV_SIMD128
    const cv::v_uint8x16 zero = cv::v_setzero_u8();
    for (; i + 16 <= n; i += 16) {
        const cv::v_uint8x16 g = cv::v_load(in + i);
        cv::v_store_interleave(out + 4 * i, g, g, g, zero);
    }
#endif
    for (; i < n; ++i) {
        uchar* p = out + 4 * i;
        p[0] = p[1] = p[2] = in[i];
        p[3] = 0;
    }
}

void widenThree(const uchar* in, uchar* out, size_t n)
{
    size_t i = 0;
#if CV_SIMD128
    const cv::v_uint8x16 zero = cv::v_setzero_u8();
    for (; i + 16 <= n; i += 16) {
        cv::v_uint8x16 a, b, c;
        cv::v_load_deinterleave(in + 3 * i, a, b, c);
        cv::v_store_interleave(out + 4 * i, c, b, a, zero);
    }
#endif
    for (; i < n; ++i) {
        const uchar* s = in + 3 * i;
        uchar* p = out + 4 * i;
        p[0] = s[2];
        p[1] = s[1];
        p[2] = s[0];
        p[3] = 0;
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

void RGB24ToGray(uchar* gray, const uchar* pixels, int width, int height)
{
    if (!usable(gray, pixels, width, height))
        return;
    const size_t n = size_t(width) * size_t(height);
    const uchar* px = pixels;
    for (size_t i = 0; i < n; ++i, px += 3)
        gray[i] = uchar((gaRGB2Gray[0][px[0]] + gaRGB2Gray[1][px[1]] + gaRGB2Gray[2][px[2]]) >> 10);
}

namespace {

// The hue of three channel values, 0..254, in single precision.
uchar HueOf(float a, float b, float c)
{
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

} // namespace

uchar RGB2HueByte(uchar b0, uchar b1, uchar b2)
{
    return HueOf(b0, b1, b2);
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

void RGB24ToHue(uchar* hue, const uchar* pixels, int width, int height)
{
    if (!usable(hue, pixels, width, height))
        return;
    const size_t n = size_t(width) * size_t(height);
    const uchar* px = pixels;
    for (size_t i = 0; i < n; ++i, px += 3)
        hue[i] = RGB2HueByte(px[0], px[1], px[2]);
}

void RGB24ToHueBalanced(uchar* hue, const uchar* pixels, int width, int height, const cv::Vec3f& gains, float slack)
{
    if (gains == cv::Vec3f(1.f, 1.f, 1.f)) {
        RGB24ToHue(hue, pixels, width, height);   // the same hue, without the per-byte reckoning
        return;
    }
    if (!usable(hue, pixels, width, height))
        return;
    constexpr float kBeyond = 1e9f;
    const size_t n = size_t(width) * size_t(height);
    const uchar* px = pixels;
    for (size_t i = 0; i < n; ++i, px += 3) {
        float c[3], lo = -kBeyond, hi = kBeyond;
        for (int k = 0; k < 3; ++k) {
            // As the templates' balance would have read the byte: it clips
            // at 255 there too, and a clipped byte stays clipped.
            c[k] = px[k] == 255 ? 255.f : std::min(px[k] * gains[k], 255.f);
            // What the byte may have been before its rounding and the
            // gain's own error, or anything beyond where it clipped. A byte
            // the gain leaves as it is was read as the templates' were.
            const float within = gains[k] == 1.f ? 0.f : 0.5f * gains[k] + slack * c[k];
            if (px[k] > 0)
                lo = std::max(lo, c[k] - within);
            if (c[k] < 255.f)
                hi = std::min(hi, c[k] + within);
        }
        // One grey level within every byte's range: the pixel may be grey,
        // and its hue would be the rounding's, the gain's or the clipping's.
        hue[i] = lo <= hi ? 0 : HueOf(c[0], c[1], c[2]);
    }
}

void Gray2RGB(const uchar* gray, int* pixels, int width, int height)
{
    if (!usable(gray, pixels, width, height))
        return;
    widenGrey(gray, reinterpret_cast<uchar*>(pixels), size_t(width) * size_t(height));
}

void Gray2RGBA(const uchar* gray, int* pixels, int width, int height)
{
    Gray2RGB(gray, pixels, width, height);
}

void RGB2RGBA(uchar* dst, const uchar* src, int width, int height)
{
    if (!usable(dst, src, width, height))
        return;
    widenThree(src, dst, size_t(width) * size_t(height));
}
