#include "graymatch.h"

#include "regionmodelmask.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

void GrayMatch::Clear()
{
    size = cv::Size();
    mask.release();
    erodedMin.release();
    dilatedMax.release();
    rawMin.release();
    rawMax.release();
    lower.release();
    upper.release();
    samples = 0;
    created = false;
    valid = false;
}

bool GrayMatch::Create(int w, int h, const cv::Mat& m, int)
{
    Clear();
    if (!RegionModelMask(w, h, m, mask))
        return false;
    size = cv::Size(w, h);
    created = true;
    return true;
}

bool GrayMatch::AddTemp(const cv::Mat& sample)
{
    if (!created || sample.type() != CV_8UC1 || sample.size() != size)
        return false;
    const cv::Mat square = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3));
    cv::Mat eroded, dilated;
    cv::erode(sample, eroded, square, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
    cv::dilate(sample, dilated, square, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
    if (samples == 0) {
        erodedMin = eroded;
        dilatedMax = dilated;
        rawMin = sample.clone();
        rawMax = sample.clone();
    } else {
        cv::min(erodedMin, eroded, erodedMin);
        cv::max(dilatedMax, dilated, dilatedMax);
        cv::min(rawMin, sample, rawMin);
        cv::max(rawMax, sample, rawMax);
    }
    ++samples;
    return true;
}

bool GrayMatch::Train(int sensitivity, int amplify, int, int)
{
    valid = false;
    if (!created || samples == 0)
        return false;
    sensitivity = std::clamp(sensitivity, 0, 255);
    amplify = std::clamp(amplify, 0, 4);

    cv::Mat spread, tolerance, lo, hi;
    cv::subtract(rawMax, rawMin, spread, cv::noArray(), CV_16S);
    spread.convertTo(tolerance, CV_16S, amplify, sensitivity);
    cv::subtract(erodedMin, tolerance, lo, cv::noArray(), CV_16S);
    cv::add(dilatedMax, tolerance, hi, cv::noArray(), CV_16S);
    lo.convertTo(lower, CV_8U);
    hi.convertTo(upper, CV_8U);
    valid = true;
    return true;
}

bool GrayMatch::Match(const cv::Mat& part, cv::Mat& out) const
{
    if (!valid || part.type() != CV_8UC1 || part.size() != size) {
        out = cv::Mat::zeros(size.height > 0 ? size : part.size(), CV_8UC1);
        return false;
    }
    cv::Mat dark, bright;
    cv::compare(part, lower, dark, cv::CMP_LT);
    cv::compare(part, upper, bright, cv::CMP_GT);
    cv::bitwise_or(dark, bright, out);
    cv::bitwise_and(out, mask, out);
    return true;
}
