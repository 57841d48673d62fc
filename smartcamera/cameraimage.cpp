#include "cameraimage.h"

#include <opencv2/imgproc.hpp>

#include <climits>
#include <cmath>

void CameraImage::setMediaType(const QJsonObject& head)
{
    if (!head.contains("mediaType"))
        return;
    // A number outside an int's range is as unusable as no number.
    const double value = head.value("mediaType").toDouble(std::nan(""));
    mediaType = value >= double(INT_MIN) && value <= double(INT_MAX) ? int(value) : 0;
}

void CameraImage::tranImageType(const cv::Mat& src, cv::Mat& dst) const
{
    cv::cvtColor(src, dst, cv::COLOR_YUV2GRAY_420);
}
