/*
 * Builds the 8-bit mask of a w x h region: 255 everywhere when no mask is given, otherwise 255
 * wherever the given mask is non-zero.
 */
#include "regionmodelmask.h"

bool RegionModelMask(int w, int h, const cv::Mat& mask, cv::Mat& out)
{
    if (w <= 0 || h <= 0)
        return false;
    if (!mask.empty() && (mask.type() != CV_8UC1 || mask.cols != w || mask.rows != h))
        return false;
    if (mask.empty())
        out = cv::Mat(h, w, CV_8UC1, cv::Scalar(255));
    else
        cv::compare(mask, 0, out, cv::CMP_NE);
    return true;
}
