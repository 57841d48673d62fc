/*
 * Lets OpenCV make planar I420 (Y, then U, then V), then copies the luma plane unchanged and
 * interleaves the two quarter-size chroma planes, V first.
 */
#include "nv21.h"

#include <opencv2/imgproc.hpp>

namespace SmartCamPixels {

cv::Mat bgrToNv21(const cv::Mat& bgr)
{
    const int w = bgr.cols, h = bgr.rows;
    cv::Mat i420;
    cv::cvtColor(bgr, i420, cv::COLOR_BGR2YUV_I420); // Y, then U plane, then V plane
    cv::Mat nv21(h * 3 / 2, w, CV_8UC1);
    const size_t luma = size_t(w) * h;
    const size_t quarter = luma / 4;
    const uchar* src = i420.ptr<uchar>();
    uchar* dst = nv21.ptr<uchar>();
    std::copy(src, src + luma, dst);
    const uchar* u = src + luma;
    const uchar* v = u + quarter;
    uchar* vu = dst + luma;
    // For 640x480, 76800 VU pairs follow the 307200 luma bytes.
    for (size_t i = 0; i < quarter; ++i) {
        vu[2 * i] = v[i];
        vu[2 * i + 1] = u[i];
    }
    return nv21;
}

} // namespace SmartCamPixels
