// GrayMatch: the softened model. A frame out of focus or shaken judged
// against the samples blurred the same way, up to the region's border.
#include "graymatch.h"
#include "graymatchparts.h"

#include "softenedpathtally.h"
#include "softening.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <memory>

using namespace GrayMatchParts;

namespace {

// A region's light (over the region's u and v) as the light of a wide
// picture about it (over the wide picture's), the region at `inner`.
Light AboutRegion(const Light& l, cv::Size region, const cv::Rect& inner, cv::Size wide)
{
    // u of the region = k u' + u0, u' that of the wide picture.
    const auto scale = [](int n, int w) { return n > 1 ? double(w - 1) / double(n - 1) : 0.0; };
    const auto start = [](int n, int w, int at) { return n > 1 ? double(w - 1 - 2 * at) / double(n - 1) - 1.0 : 0.0; };
    const double kx = scale(region.width, wide.width), ky = scale(region.height, wide.height);
    const double ux = start(region.width, wide.width, inner.x), uy = start(region.height, wide.height, inner.y);
    Light w(l.a + l.b * ux + l.c * uy + l.e * ux * ux + l.f * uy * uy, (l.b + 2.0 * l.e * ux) * kx,
            (l.c + 2.0 * l.f * uy) * ky, l.d + l.g * ux + l.h * uy, l.e * kx * kx, l.f * ky * ky, l.g * kx, l.h * ky);
    w.untone = l.untone;
    w.slow = l.slow;
    for (const Light& t : l.tones)
        w.tones.push_back(AboutRegion(t, region, inner, wide));
    return w;
}

} // namespace

GrayMatch GrayMatch::Softened(const cv::Mat& kernel) const
{
    GrayMatch s;
    s.size = size;
    s.samples = samples;
    s.created = created;
    s.patchTolerance = patchTolerance;
    s.patchAmplify = patchAmplify;
    // A shake's kernel is mostly empty: filtered by its taps alone, about
    // the same middle, the sums are the same and far fewer. A shake seen a
    // pixel off its middle may have no tap in the middle's row or column:
    // the taps are taken with the middle, which the filter is laid about.
    const cv::Point middle(kernel.cols / 2, kernel.rows / 2);
    const cv::Rect taps = cv::boundingRect(kernel != 0) | cv::Rect(middle, cv::Size(1, 1));
    const cv::Mat used = kernel(taps);
    const cv::Point anchor = middle - taps.tl();
    const auto blur = [&used, &anchor](const cv::Mat& m) {
        cv::Mat b;
        cv::filter2D(m, b, -1, used, anchor, 0, cv::BORDER_REPLICATE);
        return b;
    };
    s.rawMin = blur(rawMin);
    s.rawMax = blur(rawMax);
    s.smoothMin = blur(smoothMin);
    s.smoothMax = blur(smoothMax);
    s.lower = blur(lower);
    s.upper = blur(upper);
    s.smoothMean = blur(smoothMean);
    s.edge = EdgeStrength(s.smoothMean);
    s.edgeDirection = edgeDirection;
    // A blurred pixel takes light from as far as the kernel reaches: from a
    // clipped sample's unknown grey too.
    cv::Mat reach, cannotDarken, cannotBrighten;
    cv::compare(kernel, 0, reach, cv::CMP_GT);
    cv::compare(allowed & kMayDarken, 0, cannotDarken, cv::CMP_EQ);
    cv::compare(allowed & kMayBrighten, 0, cannotBrighten, cv::CMP_EQ);
    cv::dilate(cannotDarken, cannotDarken, reach);
    cv::dilate(cannotBrighten, cannotBrighten, reach);
    s.allowed.create(size, CV_8UC1);
    for (int y = 0; y < size.height; ++y) {
        const uchar* a = allowed.ptr<uchar>(y);
        const uchar* dark = cannotDarken.ptr<uchar>(y);
        const uchar* bright = cannotBrighten.ptr<uchar>(y);
        uchar* to = s.allowed.ptr<uchar>(y);
        for (int x = 0; x < size.width; ++x)
            to[x] = uchar((a[x] & kInspected) | (dark[x] ? 0 : kMayDarken) | (bright[x] ? 0 : kMayBrighten));
    }
    // The edges run as the samples' do: their directions are kept.
    s.PreparePatchLimits();
    s.lightSites = s.FindLightSites();
    s.edgeSites = s.FindEdgeSites();
    s.PrepareSiteModels();
    s.valid = true;
    return s;
}

// The blurred frame takes light from beyond the region, as far as the
// kernel reaches, which the region's samples never saw: within that reach of
// the region's border (and the smoothing's beside it) the softened
// judgement cannot tell, and a pixel there is a defect only where the
// sharp judgement found one too.
void GrayMatch::KeepNearBorder(const cv::Mat& sharp, const cv::Mat& kernel, const RingSides& seen, cv::Mat& out)
{
    const int reach = kernel.cols / 2 + 2;
    const auto unseen = [reach](int side) { return std::max(0, reach - side); };
    const int top = unseen(seen.top), left = unseen(seen.left);
    const cv::Rect inner = cv::Rect(left, top, out.cols - left - unseen(seen.right), out.rows - top - unseen(seen.bottom))
        & cv::Rect(cv::Point(), out.size());
    if (inner.size() == out.size())
        return;
    cv::Mat keep = sharp.clone();
    if (!inner.empty())
        keep(inner).setTo(255);
    cv::bitwise_and(out, keep, out);
}

// A shaken or defocused camera departs along every edge: where a blur of
// the samples lays them clearly closer onto the part, it is judged against
// the samples so blurred. What a blur cannot explain, an object's own edge
// or area, departs from them too.
bool GrayMatch::JudgeSofter(Judgement& j, const Light& expected, const Light& allowance) const
{
    const SoftenedPathTimer timer;
    ++SoftenedPathTally::Here().looked;
    std::vector<float> live(edgeSites.size());
    for (size_t i = 0; i < edgeSites.size(); ++i)
        live[i] = j.smooth->At(edgeSites[i].y, edgeSites[i].x, SideCoordinate(edgeSites[i].y, size.height));
    cv::Mat kernel;
    {
        const SoftenedPathTimer choosing(&SoftenedPathTally::choosingMs);
        kernel = SofteningKernel(smoothMean, edgeSites, live);
    }
    if (kernel.empty())
        return false;
    ++SoftenedPathTally::Here().softened;
    // Where the part's picture shows what the ring keeps about the region,
    // it is judged over the region and its ring, so that the blur of what
    // lies beyond the border is the samples' too.
    const bool wide = !ring.IsEmpty() && SidesAround(j.part, kRingReach).Covers(ring.Sides());
    const SoftenedModels::Model model = softenedModels.For(kernel, wide, [this, &kernel, wide] {
        const SoftenedPathTimer building(&SoftenedPathTally::buildingMs);
        ++SoftenedPathTally::Here().built;
        return std::make_shared<const GrayMatch>(wide ? Widened().Softened(kernel) : Softened(kernel));
    });
    const cv::Mat sharp = j.out.clone();
    const RingSides seen = wide ? ring.Sides() : RingSides();
    const cv::Rect inner = wide ? ring.Inner() : cv::Rect(cv::Point(), size);
    // What the border rule keeps of a softened judgement over the model's picture.
    const auto kept = [&sharp, &kernel, &seen, &inner](const cv::Mat& judged) {
        cv::Mat out = judged(inner).clone();
        KeepNearBorder(sharp, kernel, seen, out);
        return out;
    };
    const cv::Mat judged = wide ? model->JudgeSoftened(Widen(j.part, seen), AboutRegion(expected, size, inner, model->size),
                                                       allowance, kept)
                                : model->JudgeSoftened(j.part, expected, allowance, kept);
    judged.copyTo(j.out);
    return true;
}

// As Judge judges without looking for blur, then what `kept` keeps of it.
// The other tones' pass only clears pixels: where nothing is kept, it
// cannot change the outcome and is left out.
cv::Mat GrayMatch::JudgeSoftened(const cv::Mat& part, const Light& expected, const Light& allowance,
                                 const std::function<cv::Mat(const cv::Mat&)>& kept) const
{
    cv::Mat out;
    Judgement j(part, out, ThreadBuffers());
    JudgeUnder(j, expected, allowance);
    cv::Mat result = kept(out);
    if (!expected.tones.empty() && cv::countNonZero(result) > 0) {
        TakeOwnTone(part, out, expected, allowance, ReadingOf(j, expected));
        result = kept(out);
    }
    return result;
}
