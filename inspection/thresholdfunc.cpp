/*
 * Gives 255 where a pixel lies within lo..hi inclusive and 0 elsewhere, after clamping both bounds
 * to 0..255.
 */
#include "thresholdfunc.h"

#include <algorithm>

void ThresholdFUNC(cv::Mat src, cv::Mat& dst, int lo, int hi)
{
    lo = std::max(lo, 0);
    hi = std::min(hi, 255);
    // An empty range gives an all-zero picture.
    if (lo > hi) {
        dst.create(src.size(), CV_8UC1);
        dst.setTo(0);
        return;
    }
    cv::inRange(src, cv::Scalar(lo), cv::Scalar(hi), dst);
}

void Threshold(const cv::Mat&, const cv::Mat&, cv::Mat, int, int) {}
