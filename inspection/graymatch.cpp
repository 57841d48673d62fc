#include "graymatch.h"

#include "regionmodelmask.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <vector>

namespace {

constexpr double kSmoothSigma = 1.0;
constexpr double kPatchShare = 1.0 / 3.0;   // patch tolerance per unit of sensitivity
// Light matching: how far a region's light may depart from what is expected
// of it. Alone, a region may be lit up to 20% brighter or darker, tilted a
// little, with 4 grey levels of offset; told the frame's light, it keeps close
// to it, so that an object that covers a region is not taken for light.
const Light kAlone{0.2, 0.1, 0.1, 4.0};
const Light kBesideFrame{0.06, 0.04, 0.04, 6.0};
constexpr float kLeastLightLevel = 6.f;     // clipped or nearly: not fitted
constexpr float kMostLightLevel = 246.f;
constexpr double kLightEdge = 12.0;         // grey levels per pixel: too strong an edge to fit on
// Every fourth pixel each way: the light of a region is smooth, and more
// points tell it no better.
constexpr int kLightStep = 2;
constexpr int kLightLeastPoints = 40;
// A pixel that reads (nearly) black or white in the frame or in every sample
// is clipped: its true grey lies beyond, so it can only depart away from the
// clipped end.
constexpr int kClipLow = 1, kClipHigh = 254;
// The frame's own reading of a clipped pixel carries the sensor's noise: a
// reading within this of black or white may be clipped. An object that
// departs by less from the clipped end is below any tolerance.
constexpr int kFrameClipLow = 17, kFrameClipHigh = 238;
// Every tolerance covers the sensor's noise at least, whatever the
// sensitivity: a single pixel's and a smoothed patch's.
constexpr double kNoiseFloor = 12.0;
constexpr double kPatchNoiseFloor = 4.0;
constexpr double kRimShare = 0.7;   // rim: within this share of ts of the strong limit
constexpr double kOwnShare = 0.5;
// Edge tolerance: grey levels allowed per unit of edge strength, measured per
// part (EdgeShare) and held within floor .. ceiling; the ceiling, taken where a
// region has too few edges to measure, is as wide as the fixed allowance of
// one pixel's misplacement plus the whole edge strength used to be.
constexpr double kEdgeFloor = 0.3;
constexpr double kEdgeCeiling = 2.0;
constexpr double kEdgeQuantile = 0.9;
constexpr double kEdgeMargin = 1.5;
constexpr float kEdgeLeast = 4.f;   // grey levels per pixel that make an edge pixel
constexpr int kEdgeStep = 2;
constexpr size_t kEdgeLeastCount = 20;
constexpr int kReach = 5;   // the smoothing's reach, a square of this side

cv::Mat Smoothed(const cv::Mat& m)
{
    cv::Mat f, s;
    m.convertTo(f, CV_32F);
    cv::GaussianBlur(f, s, cv::Size(0, 0), kSmoothSigma, 0, cv::BORDER_REPLICATE);
    return s;
}

// The light on the region as it looks: the points are the smoothed part
// against the mean smoothed sample, over inspected pixels of a sparse grid
// that are neither clipped nor on a strong edge. Held within `allowance` of
// the expected light: what lies beyond is left for the judging to see.
Light RegionLight(const cv::Mat& smoothPart, const cv::Mat& smoothSum, int count, const cv::Mat& mask,
                  const cv::Mat& edge, const Light& expected, const Light& allowance)
{
    std::vector<LightPoint> points;
    const float strongEdge = float(kLightEdge);
    const cv::Size size = smoothPart.size();
    // Every second pixel each way, unless the region is too small for that.
    const int step = size.area() >= int(kLightLeastPoints) * kLightStep * kLightStep * 4 ? kLightStep : 1;
    for (int y = 0; y < size.height; y += step) {
        const float* p = smoothPart.ptr<float>(y);
        const float* m = smoothSum.ptr<float>(y);
        const uchar* k = mask.ptr<uchar>(y);
        const float* e = edge.ptr<float>(y);
        const float v = SideCoordinate(y, size.height);
        for (int x = 0; x < size.width; x += step) {
            const float mean = m[x] / float(count);
            if (!k[x] || e[x] > strongEdge || mean < kLeastLightLevel || mean > kMostLightLevel
                || p[x] < kLeastLightLevel || p[x] > kMostLightLevel)
                continue;
            points.push_back({mean, p[x], SideCoordinate(x, size.width), v});
        }
    }
    return FitLight(points, expected, allowance);
}

// How many grey levels per unit of the mean sample's edge strength the part
// departs from the samples along edges: a part placed a fraction of a pixel
// off, or seen softer, departs there in proportion to the edge. Read as a high
// quantile of departure / edge over the region's edge pixels, so the few edge
// pixels a foreign object covers do not set it.
double EdgeShare(const cv::Mat& smooth, const cv::Mat& lo, const cv::Mat& hi, const cv::Mat& edge, const cv::Mat& mask)
{
    std::vector<float> ratios;
    for (int y = 0; y < smooth.rows; y += kEdgeStep) {
        const float* p = smooth.ptr<float>(y);
        const float* a = lo.ptr<float>(y);
        const float* b = hi.ptr<float>(y);
        const float* e = edge.ptr<float>(y);
        const uchar* k = mask.ptr<uchar>(y);
        for (int x = 0; x < smooth.cols; x += kEdgeStep)
            if (k[x] && e[x] >= kEdgeLeast)
                ratios.push_back(std::max({0.f, a[x] - p[x], p[x] - b[x]}) / e[x]);
    }
    if (ratios.size() < kEdgeLeastCount)
        return kEdgeCeiling;
    const auto at = ratios.begin() + long(double(ratios.size() - 1) * kEdgeQuantile);
    std::nth_element(ratios.begin(), at, ratios.end());
    return std::clamp(double(*at) * kEdgeMargin, kEdgeFloor, kEdgeCeiling);
}

// Keeps the 8-connected components of weak that hold a pixel of strong.
cv::Mat Hysteresis(const cv::Mat& weak, const cv::Mat& strong)
{
    cv::Mat kept = cv::Mat::zeros(weak.size(), CV_8UC1);
    if (cv::countNonZero(strong) == 0)
        return kept;
    cv::Mat labels;
    const int n = cv::connectedComponents(weak, labels, 8, CV_32S);
    std::vector<uchar> keep(size_t(n), 0);
    for (int y = 0; y < weak.rows; ++y) {
        const uchar* s = strong.ptr<uchar>(y);
        const int* l = labels.ptr<int>(y);
        for (int x = 0; x < weak.cols; ++x)
            if (s[x])
                keep[size_t(l[x])] = 1;
    }
    for (int y = 0; y < weak.rows; ++y) {
        uchar* k = kept.ptr<uchar>(y);
        const int* l = labels.ptr<int>(y);
        for (int x = 0; x < weak.cols; ++x)
            if (l[x] > 0 && keep[size_t(l[x])])
                k[x] = 255;
    }
    return kept;
}

} // namespace

void GrayMatch::Clear()
{
    size = cv::Size();
    mask.release();
    erodedMin.release();
    dilatedMax.release();
    rawMin.release();
    rawMax.release();
    for (cv::Mat* m : {&smoothMin, &smoothMax, &smoothSum, &lower, &upper, &darkLimit, &brightLimit, &ownDark,
                       &ownBright, &patchLower, &patchUpper, &edge, &samplesBlack, &samplesWhite})
        m->release();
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
    const cv::Mat smooth = Smoothed(sample);
    if (samples == 0) {
        smoothMin = smooth.clone();
        smoothMax = smooth.clone();
        smoothSum = smooth.clone();
    } else {
        cv::min(smoothMin, smooth, smoothMin);
        cv::max(smoothMax, smooth, smoothMax);
        smoothSum += smooth;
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
    tolerance = cv::max(tolerance, kNoiseFloor);
    cv::subtract(erodedMin, tolerance, lo, cv::noArray(), CV_16S);
    cv::add(dilatedMax, tolerance, hi, cv::noArray(), CV_16S);
    // Saturated to the grey range, as the limits always were.
    lo.convertTo(lo, CV_8U);
    hi.convertTo(hi, CV_8U);
    lo.convertTo(lower, CV_32F);
    hi.convertTo(upper, CV_32F);

    patchTolerance = std::max(kPatchShare * sensitivity, kPatchNoiseFloor);
    cv::Mat sampleMin, sampleMax;
    rawMin.convertTo(sampleMin, CV_32F);
    rawMax.convertTo(sampleMax, CV_32F);
    darkLimit = sampleMin - patchTolerance / 2;
    brightLimit = sampleMax + patchTolerance / 2;
    ownDark = sampleMin - smoothMin * kOwnShare;
    ownBright = sampleMax - smoothMax * kOwnShare;
    const cv::Mat widen = cv::Mat((smoothMax - smoothMin) * amplify) + patchTolerance;
    patchLower = smoothMin - widen;
    patchUpper = smoothMax + widen;

    const cv::Mat smoothMean = smoothSum / double(samples);
    cv::Mat gx, gy;
    cv::Sobel(smoothMean, gx, CV_32F, 1, 0, 3, 0.125, 0, cv::BORDER_REPLICATE);
    cv::Sobel(smoothMean, gy, CV_32F, 0, 1, 3, 0.125, 0, cv::BORDER_REPLICATE);
    cv::magnitude(gx, gy, edge);
    cv::dilate(edge, edge, cv::Mat(), cv::Point(-1, -1), 2, cv::BORDER_REPLICATE);

    const cv::Mat reach = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(kReach, kReach));
    cv::compare(erodedMin, kClipLow, samplesBlack, cv::CMP_LE);
    cv::compare(dilatedMax, kClipHigh, samplesWhite, cv::CMP_GE);
    cv::dilate(samplesBlack, samplesBlack, reach);
    cv::dilate(samplesWhite, samplesWhite, reach);
    valid = true;
    return true;
}

bool GrayMatch::Match(const cv::Mat& part, cv::Mat& out) const
{
    return Judge(part, out, Light(), kAlone);
}

bool GrayMatch::Match(const cv::Mat& part, cv::Mat& out, const Light& frameLight) const
{
    return Judge(part, out, frameLight, kBesideFrame);
}

bool GrayMatch::Judge(const cv::Mat& part, cv::Mat& out, const Light& expected, const Light& allowance) const
{
    if (!valid || part.type() != CV_8UC1 || part.size() != size) {
        out = cv::Mat::zeros(size.height > 0 ? size : part.size(), CV_8UC1);
        return false;
    }
    // What the frame clips: a pixel there cannot be seen to depart towards
    // the clipped end.
    cv::Mat frameWhite, frameBlack, frameOnly, other;
    cv::compare(part, kFrameClipHigh, frameWhite, cv::CMP_GE);
    cv::compare(part, kFrameClipLow, frameBlack, cv::CMP_LE);
    cv::bitwise_and(frameWhite, ~samplesWhite, frameOnly);
    cv::bitwise_and(frameBlack, ~samplesBlack, other);
    cv::bitwise_or(frameOnly, other, frameOnly);
    cv::Mat noDark, noBright;
    cv::bitwise_or(frameWhite, samplesBlack, noDark);
    cv::bitwise_or(frameBlack, samplesWhite, noBright);

    // The part in linear light, then brought to the samples' light:
    // (part - d) / gain.
    const cv::Mat linear = expected.Linear(part);
    cv::Mat smoothPart;
    cv::GaussianBlur(linear, smoothPart, cv::Size(0, 0), kSmoothSigma, 0, cv::BORDER_REPLICATE);
    const Light light = RegionLight(smoothPart, smoothSum, samples, mask, edge, expected, allowance);
    cv::Mat pixel, smooth;
    if (light.b == 0.0 && light.c == 0.0) {
        linear.convertTo(pixel, CV_32F, 1.0 / light.a, -light.d / light.a);
        smoothPart.convertTo(smooth, CV_32F, 1.0 / light.a, -light.d / light.a);
    } else {
        cv::Mat inverse;
        cv::divide(1.0, light.Gain(size), inverse);
        pixel = (linear - light.d).mul(inverse);
        smooth = (smoothPart - light.d).mul(inverse);
    }
    if (cv::countNonZero(frameOnly) > 0) {
        // Where only the frame clips, its reading lies short of the truth:
        // taken there as the samples' mean unless it already reads beyond
        // it, so that no patch around it is dragged towards the clipped end.
        const cv::Mat mean = smoothSum / double(samples);
        cv::Mat filled = pixel.clone(), beyond;
        cv::max(pixel, mean, beyond);
        cv::bitwise_and(frameOnly, frameWhite, other);
        beyond.copyTo(filled, other);
        cv::min(pixel, mean, beyond);
        cv::bitwise_and(frameOnly, frameBlack, other);
        beyond.copyTo(filled, other);
        cv::GaussianBlur(filled, smooth, cv::Size(0, 0), kSmoothSigma, 0, cv::BORDER_REPLICATE);
    }

    cv::Mat dark, bright;
    cv::compare(pixel, lower, dark, cv::CMP_LT);
    cv::compare(pixel, upper, bright, cv::CMP_GT);
    dark.setTo(0, noDark);
    bright.setTo(0, noBright);
    cv::bitwise_or(dark, bright, out);

    const double rim = patchTolerance * kRimShare;
    cv::Mat darkPixel, brightPixel;
    cv::compare(pixel, darkLimit, darkPixel, cv::CMP_LT);
    cv::compare(pixel, brightLimit, brightPixel, cv::CMP_GT);
    darkPixel.setTo(0, noDark);
    brightPixel.setTo(0, noBright);
    const double share = EdgeShare(smooth, smoothMin, smoothMax, edge, mask);
    // The patch limits with this part's edge allowance: smoothed part beyond
    // patchLower - share x g is strong, within rim of it weak.
    cv::Mat darkSide, brightSide, strong, weak, side;
    cv::scaleAdd(edge, share, smooth, darkSide);      // smooth + share g  < patchLower
    cv::scaleAdd(edge, -share, smooth, brightSide);   // smooth - share g  > patchUpper
    cv::compare(darkSide, patchLower, strong, cv::CMP_LT);
    cv::compare(darkSide - rim, patchLower, weak, cv::CMP_LT);
    cv::bitwise_and(strong, darkPixel, strong);
    cv::bitwise_and(weak, darkPixel, weak);
    cv::compare(brightSide, patchUpper, side, cv::CMP_GT);
    cv::bitwise_and(side, brightPixel, side);
    cv::bitwise_or(strong, side, strong);
    cv::compare(brightSide + rim, patchUpper, side, cv::CMP_GT);
    cv::bitwise_and(side, brightPixel, side);
    cv::bitwise_or(weak, side, weak);
    // A pixel departs itself by at least half as much as its neighbourhood
    // does: a good pixel beside a strong defect, whose neighbourhood the
    // defect drags along, is not marked.
    //   raw min - pixel >= (smoothed min - smooth) / 2  <=>  pixel <= ownDark + smooth / 2
    cv::Mat half = smooth * kOwnShare, darkOwn, brightOwn, own;
    cv::compare(pixel - half, ownDark, darkOwn, cv::CMP_LE);
    cv::compare(pixel - half, ownBright, brightOwn, cv::CMP_GE);
    cv::bitwise_and(darkOwn, darkPixel, darkOwn);
    cv::bitwise_and(brightOwn, brightPixel, brightOwn);
    cv::bitwise_or(darkOwn, brightOwn, own);
    cv::bitwise_and(weak, own, weak);
    cv::bitwise_and(strong, own, strong);
    cv::bitwise_and(weak, mask, weak);
    // An object laid over fine texture of high contrast departs from it in a
    // lattice of thin lines, where the texture's own strokes differ from it;
    // closed, the lattice is the object's face, which an opening would
    // otherwise wipe away. Only what the patch rule proves is closed: single
    // pixels' noise is no lattice.
    cv::Mat patch = Hysteresis(weak, strong);
    cv::morphologyEx(patch, patch, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)));
    cv::bitwise_or(out, patch, out);
    cv::bitwise_and(out, mask, out);
    return true;
}
