#include "viewscaler.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ViewScaler {

namespace {

// The source index of each destination index, as cv::resize computes it
// for INTER_NEAREST: floor(d * src / dst), kept inside the source.
std::vector<int> nearest(int dst, int src)
{
    std::vector<int> map(size_t(std::max(dst, 0)));
    const double scale = 1.0 / (double(dst) / src);
    for (int d = 0; d < dst; ++d)
        map[size_t(d)] = std::min(int(std::floor(d * scale)), src - 1);
    return map;
}

} // namespace

void toView(const cv::Mat& frame, cv::Size size, cv::Mat& view)
{
    CV_Assert(frame.type() == CV_8UC3 || frame.type() == CV_8UC1);
    view.create(size, CV_8UC4);
    if (frame.empty() || size.empty())
        return;
    const std::vector<int> columns = nearest(size.width, frame.cols);
    const std::vector<int> rows = nearest(size.height, frame.rows);
    const bool colour = frame.channels() == 3;
    for (int y = 0; y < size.height; ++y) {
        const uchar* in = frame.ptr<uchar>(rows[size_t(y)]);
        uchar* out = view.ptr<uchar>(y);
        if (colour) {
            for (int x = 0; x < size.width; ++x, out += 4) {
                const uchar* p = in + 3 * columns[size_t(x)];
                out[0] = p[0];
                out[1] = p[1];
                out[2] = p[2];
                out[3] = 255;
            }
        } else {
            for (int x = 0; x < size.width; ++x, out += 4) {
                const uchar g = in[columns[size_t(x)]];
                out[0] = out[1] = out[2] = g;
                out[3] = 255;
            }
        }
    }
}

} // namespace ViewScaler
