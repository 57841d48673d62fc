#pragma once
// The media type of a smart camera's picture and the grey view of a YUV 4:2:0
// picture.
#include <QJsonObject>
#include <opencv2/core.hpp>

class CameraImage {
public:
    CameraImage() = default;
    ~CameraImage() = default;

    // mediaType = head["mediaType"] as an integer, its fraction dropped (0
    // when not a number or beyond an int's range);
    // unchanged when the head has no such key.
    void setMediaType(const QJsonObject& head);
    // dst = the luma plane of the YUV 4:2:0 picture src (two thirds of its rows).
    void tranImageType(const cv::Mat& src, cv::Mat& dst) const;

    int mediaType = 0;
};
