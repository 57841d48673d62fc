// GrayMatch: the film rule. A thin sheet of flash left in the mould lets the
// ground show through: it departs from the samples by a few grey levels
// only, less than the patch rule's tolerance, but evenly over a broad area,
// and its outline is a step of a pixel or two. Light never draws such an
// outline: a shadow's edge or a band ramps over tens of pixels, and a
// light that a region's plane does not follow leaves broad departures with
// soft flanks. So a broad patch of faint departure whose outline is sharp,
// where the samples have no edge of their own, is a defect.
#include "graymatch.h"
#include "graymatchparts.h"
#include "orderstatistic.h"

#include <opencv2/imgproc.hpp>

#include <array>
#include <cmath>
#include <vector>

using namespace GrayMatchParts;

namespace {

// A film (at least kFilmLeastArea) has a core that lies this far inside its
// outline.
constexpr float kFilmCoreDepth = 3.f;
constexpr int kFilmLeastCore = 16;
// Over a film only a step of 6 levels, the candidates are a lace of the
// pixels the noise lifts over the tolerance: closed across this many px,
// the lace is one area.
constexpr int kFilmJoin = 3;
// The departure is read across the outline from this far outside to this
// far inside, by whole pixels of distance.
constexpr int kFilmReach = 8;
// Outside, from kFilmFar on, the ground is as the samples show it: the
// level the step rises from.
constexpr int kFilmFar = 5;
// The step: within kFilmSharp px either side of the outline at least this
// share of it is climbed (a step blurred by a pixel climbs nearly all of it
// there, a ramp over 8 px half of it, a shadow's edge a tenth), and the
// level outside lies this close to the samples, as a share of the level
// inside: a film leaves the ground beside it as it was, while a gain or a
// tone the region's light did not follow moves the ground beside as well,
// by a share of its grey.
constexpr int kFilmSharp = 2;
constexpr float kFilmSharpShare = 0.65f;
constexpr float kFilmOutsideShare = 0.1f;
// The samples' own climb across the outline, as a multiple of the step:
// over texture a film's outline crosses the samples' edges every way, and
// they climb little on average; a departure that a pixel of misplacement
// or a tone left where the samples' grey turns has an edge of the samples
// along its whole outline, many times its step.
constexpr double kFilmOwnEdge = 2.0;
// A film is faint: a departure of more than this share of the patch
// tolerance is the patch rule's to find and to measure.
constexpr double kFilmMostShare = 2.0;

// area (8-bit, 0 or 255) with its holes filled: noise or an edge of the
// samples leaves gaps in a film's candidates that are film all the same.
cv::Mat Filled(const cv::Mat& area)
{
    cv::Mat framed;
    cv::copyMakeBorder(area, framed, 1, 1, 1, 1, cv::BORDER_CONSTANT, cv::Scalar(0));
    cv::floodFill(framed, cv::Point(0, 0), cv::Scalar(128));
    cv::Mat filled = framed(cv::Rect(1, 1, area.cols, area.rows)) != 128;
    return filled;
}

// The median of `toward` over the core of `area` (its pixels at least
// kFilmCoreDepth inside its outline); false where the core is too small
// to tell.
bool CoreLevel(const cv::Mat& toward, const cv::Mat& area, double& level)
{
    const cv::Rect box = cv::boundingRect(area);
    if (box.empty())
        return false;
    cv::Mat framed, depth;
    cv::copyMakeBorder(area(box), framed, 1, 1, 1, 1, cv::BORDER_CONSTANT, cv::Scalar(0));
    cv::distanceTransform(framed, depth, cv::DIST_L2, 3);
    std::vector<float> core;
    for (int y = 0; y < box.height; ++y) {
        const float* d = depth.ptr<float>(y + 1) + 1;
        const float* t = toward.ptr<float>(box.y + y) + box.x;
        for (int x = 0; x < box.width; ++x)
            if (d[x] >= kFilmCoreDepth && !std::isnan(t[x]))
                core.push_back(t[x]);
    }
    if (int(core.size()) < kFilmLeastCore)
        return false;
    level = double(Median(core));
    return true;
}

} // namespace

// The film rule's candidates, closed across the gaps noise leaves and
// taken apart by side, are defects where they make up a film (IsFilm).
void GrayMatch::FindFilms(Judgement& j) const
{
    if (j.film.empty())
        return;
    const cv::Mat joining = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * kFilmJoin + 1, 2 * kFilmJoin + 1));
    cv::Mat departs;   // made when a first area is large enough to ask
    bool found = false;
    for (const uchar code : {kFilmDark, kFilmBright}) {
        cv::Mat candidates = j.film == code;
        if (cv::countNonZero(candidates) < kFilmLeastArea)
            continue;
        cv::morphologyEx(candidates, candidates, cv::MORPH_CLOSE, joining);
        cv::Mat labels, stats, centroids;
        const int n = cv::connectedComponentsWithStats(candidates, labels, stats, centroids, 8, CV_32S);
        cv::Mat asked = cv::Mat::zeros(size, CV_8UC1);   // within a film already asked about
        for (int k = 1; k < n; ++k) {
            if (stats.at<int>(k, cv::CC_STAT_AREA) < kFilmLeastArea)
                continue;
            cv::Mat area = labels == k;
            if (cv::countNonZero(asked & area) > 0)
                continue;
            if (departs.empty())
                departs = Departures(j);
            area = Filled(area);
            const bool film = IsFilm(j, departs, code == kFilmDark ? -1.f : 1.f, area);
            asked |= area;
            if (film)
                j.out.setTo(255, area);
            found = found || film;
        }
    }
    if (!found)
        return;
    // Holes filled may hold pixels not inspected.
    cv::Mat inspected;
    cv::bitwise_and(allowed, cv::Scalar(kInspected), inspected);
    j.out.setTo(0, inspected == 0);
}

// Where the part may depart to `side` as the pixel rule allows it: where
// neither the samples nor the frame clip at that end.
cv::Mat GrayMatch::MayDepart(const Judgement& j, float side) const
{
    cv::Mat may(size, CV_8UC1);
    const uchar bit = side < 0 ? kMayDarken : kMayBrighten;
    for (int y = 0; y < size.height; ++y) {
        const uchar* k = allowed.ptr<uchar>(y);
        const uchar* p = j.part.ptr<uchar>(y);
        uchar* m = may.ptr<uchar>(y);
        for (int x = 0; x < size.width; ++x) {
            const bool unclipped = side < 0 ? p[x] < kFrameClipHigh : p[x] > kFrameClipLow;
            m[x] = (k[x] & kInspected) && (k[x] & bit) && unclipped ? 255 : 0;
        }
    }
    return may;
}

// The smoothed part in the samples' light less the mean smoothed sample,
// over the region (float; NaN where not inspected).
cv::Mat GrayMatch::Departures(const Judgement& j) const
{
    cv::Mat departs(size, CV_32F, cv::Scalar(std::nanf("")));
    for (int y = 0; y < size.height; ++y) {
        const float gainRow = float(j.light.a + j.light.c * SideCoordinate(y, size.height));
        const uchar* k = allowed.ptr<uchar>(y);
        const float* mean = smoothMean.ptr<float>(y);
        float* d = departs.ptr<float>(y);
        for (int x = 0; x < size.width; ++x)
            if (k[x] & kInspected)
                d[x] = j.smooth->Matched(y, x, 1.f / (gainRow + j.b * j.u[x])) - mean[x];
    }
    return departs;
}

// Whether the candidates `area` (8-bit, the region's size, 255 where they
// lie) departing to `side` (-1 darker, 1 brighter; `departs` as
// Departures gives it) are a film; `area` then becomes the film. The
// candidates' level is the median departure of their core; the film is
// where the departure reaches half that level, joined to the candidates,
// its outline where a step is half climbed. Read along the distance from
// that outline (inside positive), the departure tells the level beside it
// and how sharply it climbs, and the mean smoothed sample whether the
// samples have an edge of their own there.
bool GrayMatch::IsFilm(const Judgement& j, const cv::Mat& departs, float side, cv::Mat& area) const
{
    cv::Mat toward;   // the departure towards `side`
    cv::multiply(departs, cv::Scalar(side), toward);
    double level = 0;
    if (!CoreLevel(toward, area, level) || level > kFilmMostShare * j.ts)
        return false;
    cv::Mat half = toward >= float(level / 2);
    half &= MayDepart(j, side);
    half |= area;
    area = Hysteresis(half, area);
    area = Filled(area);
    if (!CoreLevel(toward, area, level) || level > kFilmMostShare * j.ts)
        return false;

    const cv::Rect bounds = cv::boundingRect(area);
    const cv::Rect box = cv::Rect(bounds.x - kFilmReach - 1, bounds.y - kFilmReach - 1,
                                  bounds.width + 2 * kFilmReach + 2, bounds.height + 2 * kFilmReach + 2)
        & cv::Rect(cv::Point(), size);
    cv::Mat inside, outside;
    cv::distanceTransform(area(box), inside, cv::DIST_L2, 3);
    cv::distanceTransform(area(box) == 0, outside, cv::DIST_L2, 3);
    constexpr int bins = 2 * kFilmReach + 1;
    std::array<double, bins> departure{}, samplesMean{};
    std::array<int, bins> counts{};
    for (int y = 0; y < box.height; ++y) {
        const float* mean = smoothMean.ptr<float>(box.y + y) + box.x;
        const float* d = toward.ptr<float>(box.y + y) + box.x;
        const float* in = inside.ptr<float>(y);
        const float* out = outside.ptr<float>(y);
        for (int x = 0; x < box.width; ++x) {
            if (std::isnan(d[x]))
                continue;
            const int bin = int(std::lround(in[x] > 0 ? in[x] : -out[x]));
            if (bin < -kFilmReach || bin > kFilmReach)
                continue;
            departure[size_t(bin + kFilmReach)] += d[x];
            samplesMean[size_t(bin + kFilmReach)] += mean[x];
            ++counts[size_t(bin + kFilmReach)];
        }
    }
    const auto at = [&](int d, const std::array<double, bins>& sums) {
        const size_t i = size_t(d + kFilmReach);
        return counts[i] > 0 ? sums[i] / counts[i] : 0.0;
    };
    double far = 0;
    int farCount = 0;
    for (int d = -kFilmReach; d <= -kFilmFar; ++d) {
        far += departure[size_t(d + kFilmReach)];
        farCount += counts[size_t(d + kFilmReach)];
    }
    if (farCount == 0 || counts[size_t(kFilmReach - kFilmSharp)] == 0 || counts[size_t(kFilmReach + kFilmSharp)] == 0)
        return false;
    const double beside = far / farCount, step = level - beside;
    const double climbed = at(kFilmSharp, departure) - at(-kFilmSharp, departure);
    const double samplesStep = std::abs(at(kFilmSharp, samplesMean) - at(-kFilmSharp, samplesMean));
    if (step < j.filmTolerance || beside > kFilmOutsideShare * level)
        return false;
    return climbed >= kFilmSharpShare * step && samplesStep <= kFilmOwnEdge * step;
}
