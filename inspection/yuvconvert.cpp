/*
 * Converts camera frames to packed 8-bit buffers of B,G,R, of B,G,R,0 or of grey. YV12 planes go
 * through a per-pixel BT.601 loop, and NV21 frames go through OpenCV's cvtColor into the caller's
 * buffer. The exported functions only pick the output kind and forward. Each refuses bad input by
 * returning false before writing anything.
 */
#include "conversions.h"

#include <QtDebug>
#include <algorithm>
#include <opencv2/imgproc.hpp>

namespace {

enum class Yv12Out { Bgr32, Bgr24, Gray };

int clampByte(double v)
{
    const int t = static_cast<int>(v);  // toward zero, then clamp
    return t < 0 ? 0 : (t > 255 ? 255 : t);
}

template <Yv12Out kind>
bool convertYv12(const uchar* src, uchar* dst, int width, int height, bool flip)
{
    if (!src || !dst || width <= 0 || height <= 0)
        return false;
    // Each chroma sample covers a 2x2 block, and the plane offsets below assume w*h/4 bytes per
    // chroma plane.
    if (width % 2 != 0 || height % 2 != 0) {
        qWarning() << "YV12 frame of" << width << "x" << height << "refused: width and height must be even";
        return false;
    }
    const size_t w = size_t(width), h = size_t(height);
    const uchar* yPlane = src;
    // YV12 stores V before U: for a 4x2 frame, Y takes bytes 0-7, V bytes 8-9 and U bytes 10-11.
    const uchar* vPlane = src + w * h;
    const uchar* uPlane = vPlane + (w * h) / 4;
    constexpr size_t bytes = kind == Yv12Out::Bgr32 ? 4 : (kind == Yv12Out::Bgr24 ? 3 : 1);

    for (size_t y = 0; y < h; ++y) {
        // With flip set, source row y is written to output row h-1-y, so the image comes out
        // upside down.
        const size_t outRow = flip ? h - 1 - y : y;
        uchar* out = dst + outRow * w * bytes;
        const uchar* yRow = yPlane + y * w;
        // Two luma rows share one chroma row of w/2 samples, and x/2 picks the sample under pixel
        // x.
        const size_t chromaRow = (y / 2) * (w / 2);
        for (size_t x = 0; x < w; ++x, out += bytes) {
            const double Y = yRow[x];
            const double cr = double(vPlane[chromaRow + x / 2]) - 128.0;
            const double cb = double(uPlane[chromaRow + x / 2]) - 128.0;
            // BT.601: B = Y + 1.732446 Cb, G = Y - 0.337633 Cb - 0.698001 Cr,
            // R = Y + 1.370705 Cr.
            const int c0 = clampByte(Y + 1.732446 * cb);
            const int c1 = clampByte(Y - 0.337633 * cb - 0.698001 * cr);
            const int c2 = clampByte(Y + 1.370705 * cr);
            if constexpr (kind == Yv12Out::Gray) {
                // Grey is 0.299 R + 0.587 G + 0.114 B taken over the already clamped channels (c2
                // is R, c0 is B), truncated toward zero.
                out[0] = uchar(static_cast<int>((c2 * 0.299 + c1 * 0.587) + c0 * 0.114));
            } else {
                out[0] = uchar(c0);
                out[1] = uchar(c1);
                out[2] = uchar(c2);
                if constexpr (kind == Yv12Out::Bgr32)
                    out[3] = 0;
            }
        }
    }
    return true;
}

bool convertNv21(const cv::Mat& frame, uchar* dst, int code, int channels)
{
    // An NV21 frame carries the image's rows plus half as many chroma rows, so a 480-row image
    // arrives as 720 rows.
    if (!dst || frame.empty() || frame.type() != CV_8UC1 || frame.rows % 3 != 0 || frame.cols % 2 != 0) {
        qWarning() << "NV21 frame of" << frame.cols << "x" << frame.rows << "refused";
        return false;
    }
    // out wraps dst without copying, so cvtColor normally writes straight into the caller's
    // buffer. That buffer must hold rows*2/3 x cols x channels bytes.
    cv::Mat out(frame.rows * 2 / 3, frame.cols, CV_8UC(channels), dst);
    cv::cvtColor(frame, out, code);
    if (out.data != dst)  // OpenCV chose its own buffer; hand the pixels over
        std::copy(out.datastart, out.dataend, dst);
    return true;
}

} // namespace

bool YV12_to_RGB32(const uchar* src, uchar* dst, int width, int height, bool, bool flip)
{
    return convertYv12<Yv12Out::Bgr32>(src, dst, width, height, flip);
}

bool YV12_to_RGB24(const uchar* src, uchar* dst, int width, int height, bool, bool flip)
{
    return convertYv12<Yv12Out::Bgr24>(src, dst, width, height, flip);
}

bool YV12_to_Gray(const uchar* src, uchar* dst, int width, int height, bool, bool flip)
{
    return convertYv12<Yv12Out::Gray>(src, dst, width, height, flip);
}

bool yuv420sp2rgba(const cv::Mat& frame, uchar* dst)
{
    return convertNv21(frame, dst, cv::COLOR_YUV2RGBA_NV21, 4);
}

bool yuv420sp2rgb(const cv::Mat& frame, uchar* dst)
{
    return convertNv21(frame, dst, cv::COLOR_YUV2RGB_NV21, 3);
}

bool yuv420sp2gray(const cv::Mat& frame, uchar* dst)
{
    return convertNv21(frame, dst, cv::COLOR_YUV2GRAY_420, 1);
}
