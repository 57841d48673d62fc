#pragma once
// The picture layouts a smart camera sends.
#include <opencv2/core.hpp>

namespace SmartCamPixels {
// The ISP output format codes the panel sets: NV21 (YUV 4:2:0, Y plane then
// interleaved V and U) and 8-bit grey.
constexpr unsigned kFormatNv21 = 0x020C0066;
constexpr unsigned kFormatMono8 = 0x01080001;

// A blue-green-red picture of even width and height as one 8-bit channel of
// 1.5 x height rows in NV21 order.
cv::Mat bgrToNv21(const cv::Mat& bgr);
} // namespace SmartCamPixels
