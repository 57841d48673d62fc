// GrayMatch: the region's light. Where it is measured, how it is fitted on
// the part, and when the part is better taken as it is.
#include "graymatch.h"
#include "graymatchparts.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

using namespace GrayMatchParts;

namespace {

constexpr double kLightEdge = 12.0;         // grey levels per pixel: too strong an edge to fit on
// Every second pixel each way: the light of a region is smooth, and more
// points tell it no better.
constexpr int kLightStep = 2;

// Whether a light is the unchanged one, the camera's tone included.
bool IsUnchanged(const Light& l)
{
    return l.a == 1.0 && l.b == 0.0 && l.c == 0.0 && l.d == 0.0 && l.e == 0.0 && l.f == 0.0 && l.untone.empty();
}

// The light on the region as it looks: the points are the smoothed part
// against the mean smoothed sample at the sites chosen in training (inspected,
// neither clipped nor on a strong edge in the samples), where the part is not
// clipped either. Held within `allowance` of the expected light: what lies
// beyond is left for the judging to see.
Light RegionLight(const cv::Mat& smoothPart, const std::vector<cv::Point>& sites,
                  const std::vector<LightPoint>& model, const Light& expected, const Light& allowance)
{
    std::vector<LightPoint> points;
    points.reserve(sites.size());
    for (size_t i = 0; i < sites.size(); ++i) {
        const float live = smoothPart.at<float>(sites[i]);
        if (live < kLeastLightLevel || live > kMostLightLevel)
            continue;
        LightPoint q = model[i];
        q.live = live;
        points.push_back(q);
    }
    return FitLight(points, expected, allowance);
}

// The smoothed part at the light's sites, read once for the fit's checks.
void AtSites(const cv::Mat& smoothPart, const std::vector<cv::Point>& sites, std::vector<float>& live)
{
    live.resize(sites.size());
    for (size_t i = 0; i < sites.size(); ++i)
        live[i] = smoothPart.at<float>(sites[i]);
}

// How far the smoothed part at the light's sites (`live`, read there) lies
// outside the smoothed samples' range there once brought to the samples'
// light (grey levels, each site's share held at kFarLevels, so that an
// object weighs no more than a share of the sites). Sites the fit could not
// use are left out here too; `used` counts the others. Every region of
// every frame asks this twice: the unchanged light leaves the part as it
// is, a plane is read without the light's general accessors, and the
// shares are bounded four at a time, without a branch on which side of
// the range a site lies (anybody's guess): the same sum to the bit.
constexpr float kFarLevels = 16.f;
double RangeDeparture(const std::vector<float>& live, const std::vector<LightPoint>& model,
                      const std::vector<cv::Vec2f>& range, const Light& light, size_t* used = nullptr)
{
    const bool plane = light.e == 0.0 && light.f == 0.0 && light.slow.empty();
    const bool unchanged = plane && light.a == 1.0 && light.b == 0.0 && light.c == 0.0 && light.d == 0.0
        && light.g == 0.0 && light.h == 0.0;
    // The part in the samples' light at each site, then each site's share;
    // a site left out reads the range's low end, and so adds 0.
    thread_local std::vector<float> sharesKept;
    std::vector<float>& share = sharesKept;
    share.resize(live.size());
    size_t n = 0;
    for (size_t i = 0; i < live.size(); ++i) {
        if (live[i] < kLeastLightLevel || live[i] > kMostLightLevel) {
            share[i] = range[i][0];
            continue;
        }
        ++n;
        share[i] = live[i];
        if (!unchanged) {
            const double u = model[i].u, v = model[i].v;
            const double offset = plane ? light.d + light.g * u + light.h * v : light.OffsetAt(u, v);
            const double gain = plane ? light.a + light.b * u + light.c * v : light.GainAt(u, v);
            share[i] = (live[i] - float(offset)) / float(gain);
        }
    }
    size_t i = 0;
#if CV_SIMD128
    // (The largest of 0 and the two sides may differ from the pairwise
    // one in the sign of a zero alone, which taking kUnfix off drops.)
    const float* bounds = range.empty() ? nullptr : &range[0][0];
    const cv::v_float32x4 zero = cv::v_setzero_f32(), unfix = cv::v_setall_f32(kUnfix);
    const cv::v_float32x4 far = cv::v_setall_f32(kFarLevels);
    for (; i + 4 <= share.size(); i += 4) {
        cv::v_float32x4 low, high;
        cv::v_load_deinterleave(bounds + 2 * i, low, high);
        const cv::v_float32x4 s = cv::v_load(share.data() + i);
        const cv::v_float32x4 beyond = cv::v_max(cv::v_max(zero, low - s), s - high) - unfix;
        cv::v_store(share.data() + i, cv::v_min(cv::v_max(beyond, zero), far));
    }
#endif
    for (; i < share.size(); ++i) {
        // The range is kept to 1/64 grey level: a part equal to a sample
        // may read that much beyond it.
        const float s = share[i];
        const float beyond = std::max({0.f, range[i][0] - s, s - range[i][1]}) - kUnfix;
        share[i] = std::clamp(beyond, 0.f, kFarLevels);
    }
    double sum = 0;
    for (const float s : share)
        sum += double(s);
    if (used)
        *used = n;
    return sum;
}

} // namespace

// Where the region's light is measured: inspected pixels of a sparse grid
// where the samples are neither clipped nor on a strong edge.
std::vector<cv::Point> GrayMatch::FindLightSites() const
{
    const float strongEdge = float(kLightEdge * kFixed);
    const int step = size.area() >= int(kLightLeastPoints) * kLightStep * kLightStep * 4 ? kLightStep : 1;
    std::vector<cv::Point> sites;
    for (int y = 0; y < size.height; y += step) {
        const float* m = smoothMean.ptr<float>(y);
        const uchar* k = allowed.ptr<uchar>(y);
        const ushort* e = edge.ptr<ushort>(y);
        for (int x = 0; x < size.width; x += step)
            if ((k[x] & kInspected) && e[x] <= strongEdge && m[x] >= kLeastLightLevel && m[x] <= kMostLightLevel)
                sites.emplace_back(x, y);
    }
    return Thinned(sites, kLightPoints);
}

// The part smoothed, in linear light, and the region's light fitted on it;
// or the part as it is, where that lies closer to the samples' range.
void GrayMatch::MatchLight(Judgement& j, const Light& expected, const Light& allowance) const
{
    const cv::Mat& part = j.part;
    JudgeBuffers& buffers = j.buffers;
    LinearPart& linear = j.linear;
    cv::Mat& smoothPart = j.smoothPart;
    smoothPart = Scratch(buffers.smooth, size, CV_32FC1);
    if (expected.untone.size() == 256) {
        linear.toned = Scratch(buffers.linear, size, CV_32FC1);
        cv::LUT(part, cv::Mat(1, 256, CV_32F, const_cast<float*>(expected.untone.data())), linear.toned);
        Smooth(linear.toned, smoothPart);
    } else {
        Smooth(part, smoothPart);
    }
    Light& light = j.light;
    light = RegionLight(smoothPart, lightSites, lightModel, expected, allowance);
    // The samples may differ among themselves - one taken with a part still
    // in the cavity, or under another light - and the fit, made against
    // their mean, then lands between them. A part that lies within the
    // samples' range as it is, unchanged light and tone, is taken so: a
    // frame equal to any one good sample is never a finding.
    if (!IsUnchanged(light) || !linear.toned.empty()) {
        cv::Mat raw = smoothPart;
        if (!linear.toned.empty()) {
            raw = Scratch(buffers.raw, size, CV_32FC1);
            Smooth(part, raw);
        }
        // Only where the part shows enough of its light to tell: a region
        // that clips nearly all over tells nothing, and keeps the frame's.
        std::vector<float>& atSites = buffers.atSites;
        AtSites(raw, lightSites, atSites);
        size_t used = 0;
        const double unchanged = RangeDeparture(atSites, lightModel, lightRange, Light(), &used);
        if (raw.data != smoothPart.data)
            AtSites(smoothPart, lightSites, atSites);
        if (used >= kLightLeastPoints && unchanged <= RangeDeparture(atSites, lightModel, lightRange, light)) {
            light = Light();
            if (!linear.toned.empty()) {
                linear.toned = cv::Mat();
                smoothPart = raw;
            }
        }
    }
}
