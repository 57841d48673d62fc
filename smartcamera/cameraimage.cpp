#include "cameraimage.h"

#include <opencv2/imgproc.hpp>

void CameraImage::setMediaType(const QJsonObject& head)
{
    if (head.contains("mediaType"))
        mediaType = head.value("mediaType").isDouble() ? int(head.value("mediaType").toDouble()) : 0;
}

void CameraImage::tranImageType(const cv::Mat& src, cv::Mat& dst) const
{
    cv::cvtColor(src, dst, cv::COLOR_YUV2GRAY_420);
}
