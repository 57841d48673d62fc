// GrayMatch: training. The samples folded into the envelope, the pixel
// rule's limits and what the samples allow at each pixel, and what judging
// derives from them once.
#include "graymatch.h"
#include "graymatchparts.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <climits>
#include <cmath>

using namespace GrayMatchParts;

namespace {

constexpr double kPatchShare = 1.0 / 3.0;   // patch tolerance per unit of sensitivity

// A pixel that reads (nearly) black or white in the frame or in every sample
// is clipped: its true grey lies beyond, so it can only depart away from the
// clipped end.
constexpr int kClipLow = 1, kClipHigh = 254;

// Every tolerance covers the sensor's noise at least, whatever the
// sensitivity: a single pixel's and a smoothed patch's.
constexpr double kNoiseFloor = 12.0;
constexpr double kPatchNoiseFloor = 4.0;

} // namespace

bool GrayMatch::AddTemp(const cv::Mat& sample)
{
    if (!created || valid || sample.type() != CV_8UC1 || sample.size() != size)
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
    const cv::Mat smooth = Smoothed(sample);
    cv::Mat fixed;
    smooth.convertTo(fixed, CV_16U, kFixed);
    if (samples == 0) {
        smoothMin = fixed;
        smoothMax = fixed.clone();
        smoothSum = smooth.clone();
    } else {
        cv::min(smoothMin, fixed, smoothMin);
        cv::max(smoothMax, fixed, smoothMax);
        smoothSum += smooth;
    }
    FoldRing(sample);
    ++samples;
    return true;
}

bool GrayMatch::Train(int sensitivity, int amplify, int, int)
{
    // What the envelope was built from is gone once it is built.
    if (valid || !created || samples == 0)
        return false;
    sensitivity = std::clamp(sensitivity, 0, 255);
    amplify = std::clamp(amplify, 0, 4);

    PixelLimits(rawMin, rawMax, erodedMin, dilatedMax, sensitivity, amplify, lower, upper);
    trainedSensitivity = sensitivity;
    patchTolerance = std::max(kPatchShare * sensitivity, kPatchNoiseFloor);
    patchAmplify = amplify;
    smoothMean = smoothSum / double(samples);
    cv::Mat gx, gy;
    MeanGradient(smoothMean, gx, gy);
    edge = EdgeStrength(gx, gy);

    allowed = AllowedBits(mask, erodedMin, dilatedMax);
    // The inspected pixels are one of the bits of what the samples allow.
    mask.release();
    erodedMin.release();
    dilatedMax.release();
    smoothSum.release();
    PrepareJudging(gx, gy);
    valid = true;
    return true;
}

void GrayMatch::PixelLimits(const cv::Mat& low, const cv::Mat& high, const cv::Mat& eroded, const cv::Mat& dilated,
                            int sensitivity, int amplify, cv::Mat& lower, cv::Mat& upper)
{
    cv::Mat spread, tolerance, lo, hi;
    cv::subtract(high, low, spread, cv::noArray(), CV_16S);
    spread.convertTo(tolerance, CV_16S, amplify, sensitivity);
    tolerance = cv::max(tolerance, kNoiseFloor);
    cv::subtract(eroded, tolerance, lo, cv::noArray(), CV_16S);
    cv::add(dilated, tolerance, hi, cv::noArray(), CV_16S);
    lo.convertTo(lower, CV_8U);
    hi.convertTo(upper, CV_8U);
}

// Where the samples clip, the true grey lies beyond the clipped end: no
// departure towards it can be measured there - within the one pixel of
// placement the envelope allows, and no farther. Beside a clipped area a
// pixel reads its true grey, and a change towards white next to a
// clipping lamp is as real as anywhere else.
cv::Mat GrayMatch::AllowedBits(const cv::Mat& inspected, const cv::Mat& eroded, const cv::Mat& dilated)
{
    cv::Mat samplesBlack, samplesWhite;
    cv::compare(eroded, kClipLow, samplesBlack, cv::CMP_LE);
    cv::compare(dilated, kClipHigh, samplesWhite, cv::CMP_GE);
    cv::Mat bits(inspected.size(), CV_8UC1);
    for (int y = 0; y < bits.rows; ++y) {
        const uchar* k = inspected.ptr<uchar>(y);
        const uchar* sb = samplesBlack.ptr<uchar>(y);
        const uchar* sw = samplesWhite.ptr<uchar>(y);
        uchar* a = bits.ptr<uchar>(y);
        for (int x = 0; x < bits.cols; ++x)
            a[x] = uchar((k[x] ? kInspected : 0) | (sb[x] ? 0 : kMayDarken) | (sw[x] ? 0 : kMayBrighten));
    }
    return bits;
}

void GrayMatch::PrepareJudging(const cv::Mat& gx, const cv::Mat& gy)
{
    PreparePatchLimits();
    PrepareDirections(gx, gy);
    lightSites = FindLightSites();
    edgeSites = FindEdgeSites();
    PrepareSiteModels();
}

// The patch rule's widest limits (no edge allowance, the rim's width in): a
// smoothed part within them is no patch defect.
void GrayMatch::PreparePatchLimits()
{
    const float inner = float(patchTolerance * (1.0 - kRimShare)), amplify = float(patchAmplify);
    patchLow.create(size, CV_16SC1);
    patchHigh.create(size, CV_16SC1);
    for (int y = 0; y < size.height; ++y) {
        const uchar* k = allowed.ptr<uchar>(y);
        const ushort* smin = smoothMin.ptr<ushort>(y);
        const ushort* smax = smoothMax.ptr<ushort>(y);
        short* pl = patchLow.ptr<short>(y);
        short* ph = patchHigh.ptr<short>(y);
        for (int x = 0; x < size.width; ++x) {
            const float sl = float(smin[x]) * kUnfix, sh = float(smax[x]) * kUnfix;
            const float widen = (sh - sl) * amplify + inner;
            pl[x] = (k[x] & kInspected) ? cv::saturate_cast<short>(std::ceil((sl - widen) * float(kFixed))) : SHRT_MIN;
            ph[x] = (k[x] & kInspected) ? cv::saturate_cast<short>(std::floor((sh + widen) * float(kFixed))) : SHRT_MAX;
        }
    }
}

// What judging reads at each site, looked up at the sites.
void GrayMatch::PrepareSiteModels()
{
    lightModel.clear();
    lightRange.clear();
    for (const cv::Point& q : lightSites) {
        lightModel.push_back({smoothMean.at<float>(q), 0.f, SideCoordinate(q.x, size.width),
                              SideCoordinate(q.y, size.height)});
        lightRange.emplace_back(float(smoothMin.at<ushort>(q)) * kUnfix, float(smoothMax.at<ushort>(q)) * kUnfix);
    }
    edgeModel.clear();
    for (const cv::Point& q : edgeSites)
        edgeModel.emplace_back(float(edge.at<ushort>(q)) * kUnfix, float(smoothMin.at<ushort>(q)) * kUnfix,
                               float(smoothMax.at<ushort>(q)) * kUnfix);
}
