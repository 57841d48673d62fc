// GrayMatch: the samples about the region, folded into the ring as they are
// added, and the model widened by them for the softened model to blur.
#include "graymatch.h"
#include "graymatchparts.h"

#include <opencv2/imgproc.hpp>

using namespace GrayMatchParts;

namespace {

// Within the ring's border, the smoothing's reach, a picture smoothed over
// the samples' surroundings differs from one smoothed over the region.
constexpr int kRingInside = kSmoothRadius;

} // namespace

void GrayMatch::FoldRing(const cv::Mat& sample)
{
    const RingSides sides = SidesAround(sample, kRingReach);
    if (samples == 0)
        ring.Start(size, sides, kRingInside);
    // Samples that are not all cut alike from pictures of one size tell
    // nothing about the region's surroundings together.
    if (ring.IsEmpty() || sides != ring.Sides()) {
        ring.Clear();
        return;
    }
    // Smoothed over what lies beyond the ring too, as far as the picture
    // reaches, as a frame's part is smoothed within the wide part.
    const RingSides farther = SidesAround(sample, kRingReach + kSmoothRadius);
    cv::Mat smooth, fixed;
    Smooth(Widen(sample, farther), smooth);
    const cv::Rect wide(farther.left - sides.left, farther.top - sides.top, ring.Wide().width, ring.Wide().height);
    smooth(wide).convertTo(fixed, CV_16U, kFixed);
    const cv::Mat raw = Widen(sample, sides);
    ring.Fold(RegionRing::kRawMin, raw);
    ring.Fold(RegionRing::kRawMax, raw);
    ring.Fold(RegionRing::kSmoothMin, fixed);
    ring.Fold(RegionRing::kSmoothMax, fixed);
}

GrayMatch GrayMatch::Widened() const
{
    GrayMatch w;
    w.size = ring.Wide();
    w.samples = samples;
    w.created = created;
    w.valid = valid;
    w.patchTolerance = patchTolerance;
    w.patchAmplify = patchAmplify;
    w.trainedSensitivity = trainedSensitivity;
    w.rawMin = ring.Around(RegionRing::kRawMin, rawMin);
    w.rawMax = ring.Around(RegionRing::kRawMax, rawMax);
    w.smoothMin = ring.Around(RegionRing::kSmoothMin, smoothMin);
    w.smoothMax = ring.Around(RegionRing::kSmoothMax, smoothMax);
    const cv::Mat square = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3));
    cv::Mat eroded, dilated;
    cv::erode(w.rawMin, eroded, square, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
    cv::dilate(w.rawMax, dilated, square, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
    PixelLimits(w.rawMin, w.rawMax, eroded, dilated, trainedSensitivity, patchAmplify, w.lower, w.upper);
    cv::Mat inspected = cv::Mat::zeros(w.size, CV_8UC1);
    cv::bitwise_and(allowed, cv::Scalar(kInspected), inspected(ring.Inner()));
    w.allowed = AllowedBits(inspected, eroded, dilated);
    // About the region the mean sample is taken as the middle of the
    // samples' smoothed range: it sets the blurred samples' light and
    // edges, which a level or two there hardly moves.
    cv::Mat middle;
    cv::addWeighted(w.smoothMin, 0.5 * kUnfix, w.smoothMax, 0.5 * kUnfix, 0.0, middle, CV_32F);
    const cv::Rect core = ring.Core();
    if (!core.empty())
        smoothMean(core - ring.Inner().tl()).copyTo(middle(core));
    w.smoothMean = middle;
    const RingSides& sides = ring.Sides();
    cv::copyMakeBorder(edgeDirection, w.edgeDirection, sides.top, sides.bottom, sides.left, sides.right,
                       cv::BORDER_REPLICATE);
    return w;
}
