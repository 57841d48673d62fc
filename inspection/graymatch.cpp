#include "graymatch.h"

#include "modelstream.h"
#include "orderstatistic.h"

#include "regionmodelmask.h"
#include "softenedpathtally.h"
#include "softening.h"

#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <memory>
#include <numeric>
#include <optional>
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
// Every second pixel each way: the light of a region is smooth, and more
// points tell it no better.
constexpr int kLightStep = 2;
constexpr int kLightLeastPoints = 40;
// A patch departing under the frame's tone alone is the tone's doing where
// another tone the frame allows brings its pixels at least this share of
// their way back to the samples' range.
constexpr double kToneShare = 0.5;
constexpr int kPatchReach = 2;
// A region's light is a plane of gain and an offset: some hundreds of points
// tell it as well as thousands, at a fraction of the cost.
constexpr size_t kLightPoints = 500;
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
// Enough for the quantile of each of the edges' four directions.
constexpr size_t kEdgeSites = 1000;
constexpr size_t kEdgeLeastCount = 20;
// Edges are told apart by direction, in this many bands of 180 / n degrees
// about 0, 45, 90 and 135, each with its own share.
constexpr int kEdgeDirections = 4;
// The last share, of pixels whose edges run in no one direction, is the
// largest of the others.
using EdgeShares = std::array<double, kEdgeDirections + 1>;
// The direction at a pixel is that of the edges within about this many
// pixels: a shoulder of an edge takes the edge's.
constexpr double kDirectionReach = 2.0;
// Edges run in one direction where the gradients' doubled-angle mean keeps
// at least this share of their strength.
constexpr double kOneDirection = 0.6;
// The edges of one direction set their share at most this many times their
// median departure.
constexpr double kEdgeSpread = 2.0;
// The smoothed samples' range and the edge strength are kept as 16-bit fixed
// point in 1/64 grey level.
constexpr double kFixed = 64.0;
constexpr float kUnfix = float(1.0 / kFixed);
// The smoothing's kernel reaches this far (sigma 1: 9 taps, as a Gaussian
// blur of float pictures takes it).
constexpr int kSmoothRadius = 4;
// What the samples allow at a pixel, one bit each.
constexpr uchar kInspected = 1, kMayDarken = 2, kMayBrighten = 4;

// The smoothing (a Gaussian of kSmoothSigma, float) of an 8-bit or float
// picture into dst. From 8 bits the first pass reads the bytes themselves:
// the same sums as over a float copy, without making one. A part is a view
// of the frame: its own edge is replicated, as the samples' was.
void Smooth(const cv::Mat& m, cv::Mat& dst)
{
    static const cv::Mat kernel = cv::getGaussianKernel(2 * kSmoothRadius + 1, kSmoothSigma, CV_32F);
    cv::sepFilter2D(m, dst, CV_32F, kernel, kernel, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE | cv::BORDER_ISOLATED);
}

// The quiet band at a pixel (in the samples' light, fixed point): within it
// a pixel is neither a defect by the pixel rule nor far enough beyond the raw
// samples for the patch rule to look at it. Worked out in whole fixed-point
// steps, alike for the vector test and the one-by-one rules, and never wider
// than the exact band. Judging works it out where it needs it: kept per
// pixel, it would cost more memory than any other part of the model.
inline int QuietLow(uchar lower, uchar rawMin, int halfFixed)
{
    return std::max(int(lower) * int(kFixed), std::max(SHRT_MIN, int(rawMin) * int(kFixed) - halfFixed));
}
inline int QuietHigh(uchar upper, uchar rawMax, int halfFixed)
{
    return std::min(int(upper) * int(kFixed), std::min(SHRT_MAX, int(rawMax) * int(kFixed) + halfFixed));
}

cv::Mat Smoothed(const cv::Mat& m)
{
    cv::Mat s;
    Smooth(m, s);
    return s;
}

// The sites thinned evenly to at most `most`.
std::vector<cv::Point> Thinned(std::vector<cv::Point> sites, size_t most)
{
    if (sites.size() <= most)
        return sites;
    std::vector<cv::Point> kept;
    kept.reserve(most);
    for (size_t i = 0; i < most; ++i)
        kept.push_back(sites[i * sites.size() / most]);
    return kept;
}

// A picture of `size` and `type` on `buffer`, which grows as needed and is
// kept from one region to the next: regions of every size are judged each
// cycle, and fresh pictures for each cost more than the judging.
cv::Mat Scratch(cv::Mat& buffer, cv::Size size, int type)
{
    const size_t bytes = size_t(size.area()) * CV_ELEM_SIZE(type);
    if (buffer.empty() || buffer.total() < bytes)
        buffer.create(1, int(std::max<size_t>(bytes, 1)), CV_8UC1);
    return cv::Mat(size, type, buffer.data);
}

// The pictures of one judgement, one set per thread (cameras are judged side
// by side).
struct JudgeBuffers {
    cv::Mat linear, smooth, raw, codes, change, strong, weak;
    std::vector<float> noFill, fillLine;   // a row of the patch's correction
    cv::Mat trial;                         // a region's judgement under another tone
};

JudgeBuffers& ThreadBuffers()
{
    thread_local JudgeBuffers buffers;
    return buffers;
}

// Whether a light is the unchanged one, the camera's tone included.
bool IsUnchanged(const Light& l)
{
    return l.a == 1.0 && l.b == 0.0 && l.c == 0.0 && l.d == 0.0 && l.e == 0.0 && l.f == 0.0 && l.untone.empty();
}

// The part in linear light: through the frame's tone into a float picture
// when the frame has one; otherwise its 8-bit greys are linear already and
// are read as they are, a float copy being read no more than once a pixel.
struct LinearPart {
    const cv::Mat& part;
    cv::Mat toned;   // float; empty without a tone

    float At(int y, int x) const { return toned.empty() ? float(part.ptr<uchar>(y)[x]) : toned.ptr<float>(y)[x]; }
#if CV_SIMD128
    // Four at a time along row y, from x.
    struct Row {
        const float* toned;
        const uchar* grey;
        cv::v_float32x4 Load(int x) const
        {
            return toned ? cv::v_load(toned + x) : cv::v_cvt_f32(cv::v_reinterpret_as_s32(cv::v_load_expand_q(grey + x)));
        }
    };
    Row RowAt(int y) const { return {toned.empty() ? nullptr : toned.ptr<float>(y), part.ptr<uchar>(y)}; }
#endif
};

// What the frame clips where the samples do not, per pixel of codes:
// kClippedWhite where the part reads within noise of white and the samples
// may brighten there, kClippedBlack within noise of black where they may
// darken, 0 elsewhere. Returns the box of the clipped pixels (empty: none),
// codes written at least within it.
constexpr uchar kClippedWhite = 1, kClippedBlack = 2;
// Whether any pixel of an 8-bit picture reads at most low or at least high
// (a plain scan of the rows; a region judged clean passes it on every
// inspection).
bool Reaches(const cv::Mat& m, uchar low, uchar high)
{
    for (int y = 0; y < m.rows; ++y) {
        const uchar* p = m.ptr<uchar>(y);
        int x = 0;
#if CV_SIMD128
        const cv::v_uint8x16 vl = cv::v_setall_u8(low), vh = cv::v_setall_u8(high);
        cv::v_uint8x16 any = cv::v_setzero_u8();
        for (; x + 16 <= m.cols; x += 16) {
            const cv::v_uint8x16 v = cv::v_load(p + x);
            any = any | (v <= vl) | (v >= vh);
        }
        if (cv::v_check_any(any))
            return true;
#endif
        for (; x < m.cols; ++x)
            if (p[x] <= low || p[x] >= high)
                return true;
    }
    return false;
}

cv::Rect FrameClipped(const cv::Mat& part, const cv::Mat& allowed, cv::Mat& codes)
{
    if (!Reaches(part, kFrameClipLow, kFrameClipHigh))
        return cv::Rect();
    const auto code = [](uchar p, uchar a) {
        return uchar(p >= kFrameClipHigh && (a & kMayBrighten) ? kClippedWhite
                     : p <= kFrameClipLow && (a & kMayDarken) ? kClippedBlack : 0);
    };
    int top = -1, bottom = -1, left = part.cols, right = -1;
    for (int y = 0; y < part.rows; ++y) {
        const uchar* p = part.ptr<uchar>(y);
        const uchar* a = allowed.ptr<uchar>(y);
        uchar* e = codes.ptr<uchar>(y);
        int first = -1, last = -1;
        int x = 0;
#if CV_SIMD128
        const cv::v_uint8x16 high = cv::v_setall_u8(kFrameClipHigh), low = cv::v_setall_u8(kFrameClipLow);
        const cv::v_uint8x16 brighten = cv::v_setall_u8(kMayBrighten), darken = cv::v_setall_u8(kMayDarken);
        const cv::v_uint8x16 white = cv::v_setall_u8(kClippedWhite), black = cv::v_setall_u8(kClippedBlack);
        const cv::v_uint8x16 none = cv::v_setzero_u8();
        for (; x + 16 <= part.cols; x += 16) {
            const cv::v_uint8x16 pv = cv::v_load(p + x), av = cv::v_load(a + x);
            const cv::v_uint8x16 w = (pv >= high) & ((av & brighten) != none);
            const cv::v_uint8x16 b = (pv <= low) & ((av & darken) != none);
            const cv::v_uint8x16 any = w | b;
            cv::v_store(e + x, (w & white) | (b & ~w & black));
            if (cv::v_check_any(any)) {
                first = first < 0 ? x + cv::v_scan_forward(any) : first;
                const int bits = cv::v_signmask(any);
                int k = 15;
                while (!(bits >> k & 1))
                    --k;
                last = x + k;
            }
        }
#endif
        for (; x < part.cols; ++x) {
            e[x] = code(p[x], a[x]);
            if (e[x]) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
        if (first >= 0) {
            top = top < 0 ? y : top;
            bottom = y;
            left = std::min(left, first);
            right = std::max(right, last);
        }
    }
    return top < 0 ? cv::Rect() : cv::Rect(left, top, right - left + 1, bottom - top + 1);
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

// How far the smoothed part at the light's sites lies outside the smoothed
// samples' range there once brought to the samples' light (grey levels,
// each site's share held at kFarLevels, so that an object weighs no more
// than a share of the sites). Sites the fit could not use are left out
// here too; `used` counts the others.
constexpr float kFarLevels = 16.f;
double RangeDeparture(const cv::Mat& smoothPart, const std::vector<cv::Point>& sites,
                      const std::vector<LightPoint>& model, const std::vector<cv::Vec2f>& range, const Light& light,
                      size_t* used = nullptr)
{
    double sum = 0;
    size_t n = 0;
    for (size_t i = 0; i < sites.size(); ++i) {
        const float live = smoothPart.at<float>(sites[i]);
        if (live < kLeastLightLevel || live > kMostLightLevel)
            continue;
        ++n;
        const LightPoint& q = model[i];
        const float s = (live - float(light.OffsetAt(q.u, q.v))) / float(light.GainAt(q.u, q.v));
        // The range is kept to 1/64 grey level: a part equal to a sample
        // may read that much beyond it.
        const float beyond = std::max({0.f, range[i][0] - s, s - range[i][1]}) - kUnfix;
        sum += double(std::clamp(beyond, 0.f, kFarLevels));
    }
    if (used)
        *used = n;
    return sum;
}

// The smoothed part brought to the samples' light, pixel by pixel: the
// smoothed part in linear light under the region's light, plus, where the
// frame clipped, the smoothed correction that takes the clipped pixels as
// the samples' mean unless they read beyond it.
struct MatchedSmooth {
    const cv::Mat& smoothPart;   // float, linear light
    const float a, b, c, d;      // the region's light: gain a + b u + c v,
    const float g, h;            // offset d + g u + h v
    cv::Mat fill;                // float, the correction within fillRect
    cv::Rect fillRect;
    std::vector<float> u;        // u of each column

    MatchedSmooth(const cv::Mat& part, const Light& light)
        : smoothPart(part), a(float(light.a)), b(float(light.b)), c(float(light.c)), d(float(light.d)),
          g(float(light.g)), h(float(light.h)), u(size_t(part.cols))
    {
        for (int x = 0; x < smoothPart.cols; ++x)
            u[size_t(x)] = SideCoordinate(x, smoothPart.cols);
    }
    float InverseGain(int x, float v) const { return 1.f / (a + b * u[size_t(x)] + c * v); }
    float OffsetAt(int x, float v) const { return d + g * u[size_t(x)] + h * v; }
    float At(int y, int x, float v) const { return Matched(y, x, InverseGain(x, v)); }
    float Matched(int y, int x, float inverseGain) const
    {
        const float offset = OffsetAt(x, SideCoordinate(y, smoothPart.rows));
        float s = (smoothPart.ptr<float>(y)[x] - offset) * inverseGain;
        if (fillRect.contains(cv::Point(x, y)))
            s += fill.ptr<float>(y - fillRect.y)[x - fillRect.x];
        return s;
    }
};

// A high quantile of the ratios (reordered), kEdgeQuantile; with `robust`,
// at most kEdgeSpread times their median, so that an object covering a good
// share of them does not set it.
double RatioQuantile(std::vector<float>& r, bool robust)
{
    const size_t at = size_t(double(r.size() - 1) * kEdgeQuantile);
    double q = double(NthSmallest(r, at));
    if (robust)
        q = std::min(q, kEdgeSpread * double(NthSmallest(r, std::min(r.size() / 2, at))));
    return q;
}

// How many grey levels per unit of the mean sample's edge strength the part
// departs from the samples along edges: a part placed a fraction of a pixel
// off, or seen softer, departs there in proportion to the edge. Read as a high
// quantile of departure / edge over the region's edge sites, so the few edge
// pixels a foreign object covers do not set it. A shake or a shift softens
// or moves the edges across its way and leaves those along it as they were:
// the edges of each direction may ask for more than all together, read
// there as well, within kEdgeSpread times their median, since the edges of
// one direction are few and an object may cover many of them.
EdgeShares EdgeShare(const MatchedSmooth& smooth, const std::vector<cv::Point>& sites,
                     const std::vector<cv::Vec3f>& model, const cv::Mat& direction)
{
    EdgeShares shares;
    shares.fill(kEdgeCeiling);
    if (sites.size() < kEdgeLeastCount)
        return shares;
    // Kept from one region to the next, as the judging's pictures are.
    thread_local std::vector<float> all;
    thread_local std::array<std::vector<float>, kEdgeDirections + 1> ratios;
    all.resize(sites.size());
    for (std::vector<float>& r : ratios)
        r.clear();
    for (size_t i = 0; i < sites.size(); ++i) {
        const cv::Point q = sites[i];
        const cv::Vec3f& m = model[i];   // edge strength, slo, shi
        const float p = smooth.At(q.y, q.x, SideCoordinate(q.y, smooth.smoothPart.rows));
        all[i] = std::max({0.f, m[1] - p, p - m[2]}) / m[0];
        ratios[direction.at<uchar>(q)].push_back(all[i]);
    }
    const double base = RatioQuantile(all, false);
    for (int k = 0; k < kEdgeDirections; ++k) {
        std::vector<float>& r = ratios[size_t(k)];
        const double q = r.size() < kEdgeLeastCount ? base : std::max(base, RatioQuantile(r, true));
        shares[size_t(k)] = std::clamp(q * kEdgeMargin, kEdgeFloor, kEdgeCeiling);
    }
    shares[kEdgeDirections] = *std::max_element(shares.begin(), shares.begin() + kEdgeDirections);
    return shares;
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
    for (cv::Mat* m : {&smoothMin, &smoothMax, &smoothSum, &lower, &upper, &edge, &smoothMean, &allowed, &patchLow,
                       &patchHigh})
        m->release();
    lightSites.clear();
    edgeSites.clear();
    edgeModel.clear();
    lightModel.clear();
    lightRange.clear();
    ring.Clear();
    trainedSensitivity = 0;
    softenedModels.Clear();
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

GrayMatch GrayMatch::Softened(const cv::Mat& kernel) const
{
    GrayMatch s;
    s.size = size;
    s.samples = samples;
    s.created = created;
    s.patchTolerance = patchTolerance;
    s.patchAmplify = patchAmplify;
    // A shake's kernel is mostly empty: filtered by its taps alone, about
    // the same middle, the sums are the same and far fewer.
    const cv::Rect taps = cv::boundingRect(kernel != 0);
    const cv::Mat used = kernel(taps);
    const cv::Point anchor = cv::Point(kernel.cols / 2, kernel.rows / 2) - taps.tl();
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

// How far beyond the region the samples are kept: as far as the widest
// softening kernel reaches (and a little farther, for longer ones), so that
// blurred, the samples hold what a blurred frame holds up to the region's
// border. Within the border, the smoothing's reach, a picture smoothed over
// the samples' surroundings differs from one smoothed over the region.
constexpr int kRingReach = 12;
constexpr int kRingInside = kSmoothRadius;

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

void GrayMatch::MeanGradient(const cv::Mat& mean, cv::Mat& gx, cv::Mat& gy)
{
    cv::Sobel(mean, gx, CV_32F, 1, 0, 3, 0.125, 0, cv::BORDER_REPLICATE);
    cv::Sobel(mean, gy, CV_32F, 0, 1, 3, 0.125, 0, cv::BORDER_REPLICATE);
}

cv::Mat GrayMatch::EdgeStrength(const cv::Mat& mean)
{
    cv::Mat gx, gy;
    MeanGradient(mean, gx, gy);
    return EdgeStrength(gx, gy);
}

cv::Mat GrayMatch::EdgeStrength(const cv::Mat& gx, const cv::Mat& gy)
{
    cv::Mat gradient, strength;
    cv::magnitude(gx, gy, gradient);
    cv::dilate(gradient, gradient, cv::Mat(), cv::Point(-1, -1), 2, cv::BORDER_REPLICATE);
    gradient.convertTo(strength, CV_16U, kFixed);
    return strength;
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

// The direction of the edges about each pixel, from the mean sample's
// gradient in doubled angle (so that the two sides of a line agree),
// averaged over kDirectionReach. Where the edges about a pixel run in no one
// direction (a corner, a junction, a knot of texture), any shake or shift
// moves some of them: such a pixel takes the largest share of all.
void GrayMatch::PrepareDirections(const cv::Mat& gx, const cv::Mat& gy)
{
    cv::Mat xx, xy, yy, cosine, sine, energy, angle, length;
    cv::multiply(gx, gy, xy, 2.0);
    cv::multiply(gx, gx, xx);
    cv::multiply(gy, gy, yy);
    cv::subtract(xx, yy, cosine);
    cv::add(xx, yy, energy);
    const cv::Size whole(0, 0);
    cv::GaussianBlur(cosine, cosine, whole, kDirectionReach, 0, cv::BORDER_REPLICATE);
    cv::GaussianBlur(xy, sine, whole, kDirectionReach, 0, cv::BORDER_REPLICATE);
    cv::GaussianBlur(energy, energy, whole, kDirectionReach, 0, cv::BORDER_REPLICATE);
    cv::cartToPolar(cosine, sine, length, angle);   // 0 .. 2 pi, twice the edge's direction
    const float band = float(2.0 * CV_PI / kEdgeDirections), oneWay = float(kOneDirection);
    edgeDirection.create(size, CV_8UC1);
    for (int y = 0; y < size.height; ++y) {
        const float* a = angle.ptr<float>(y);
        const float* l = length.ptr<float>(y);
        const float* e = energy.ptr<float>(y);
        uchar* dir = edgeDirection.ptr<uchar>(y);
        for (int x = 0; x < size.width; ++x)
            dir[x] = l[x] >= oneWay * e[x] ? uchar(int(a[x] / band + 0.5f) % kEdgeDirections) : uchar(kEdgeDirections);
    }
}

// Where the part's departure along edges is measured.
std::vector<cv::Point> GrayMatch::FindEdgeSites() const
{
    std::vector<cv::Point> sites;
    for (int y = 0; y < size.height; y += kEdgeStep) {
        const uchar* k = allowed.ptr<uchar>(y);
        const ushort* e = edge.ptr<ushort>(y);
        for (int x = 0; x < size.width; x += kEdgeStep)
            if ((k[x] & kInspected) && float(e[x]) * kUnfix >= kEdgeLeast)
                sites.emplace_back(x, y);
    }
    return Thinned(sites, kEdgeSites);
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

bool GrayMatch::Match(const cv::Mat& part, cv::Mat& out) const
{
    return Judge(part, out, Light(), kAlone);
}

bool GrayMatch::Match(const cv::Mat& part, cv::Mat& out, const Light& frameLight) const
{
    return Judge(part, out, frameLight, kBesideFrame);
}

// One judgement's part, working pictures and light, handed from step to
// step.
struct GrayMatch::Judgement {
    Judgement(const cv::Mat& p, cv::Mat& o, JudgeBuffers& working)
        : part(p), out(o), buffers(working), linear{p, cv::Mat()}
    {
    }

    const cv::Mat& part;
    cv::Mat& out;
    JudgeBuffers& buffers;
    LinearPart linear;
    cv::Mat smoothPart;
    Light light;   // the region's, or the unchanged one
    std::optional<MatchedSmooth> smooth;
    EdgeShares shares;
    // The pixel rules' limits (see MarkDepartures).
    float rim = 0, ts = 0, amplify = 0, ownShare = 0, b = 0, g = 0;
    float edgeShare = 0;   // the least share of any direction
    int halfFixed = 0;
    const float* u = nullptr;
    cv::Mat strong, weak;   // made when the first pixel needs them
};

// How a judgement read the part: the region's light, and the tone the part
// was brought through (none: its greys as they are).
struct GrayMatch::Reading {
    Light light;
    const std::vector<float>* untone = nullptr;

    // Pixel (x, y) of the part in the samples' light.
    float At(const cv::Mat& part, int y, int x) const
    {
        const uchar p = part.ptr<uchar>(y)[x];
        const float linear = untone ? (*untone)[p] : float(p);
        const double u = SideCoordinate(x, part.cols), v = SideCoordinate(y, part.rows);
        return float((linear - light.OffsetAt(u, v)) / light.GainAt(u, v));
    }
};

GrayMatch::Reading GrayMatch::ReadingOf(const Judgement& j, const Light& expected)
{
    return {j.light, j.linear.toned.empty() ? nullptr : &expected.untone};
}

bool GrayMatch::Judge(const cv::Mat& part, cv::Mat& out, const Light& expected, const Light& allowance) const
{
    if (!valid || part.type() != CV_8UC1 || part.size() != size) {
        out = cv::Mat::zeros(size.height > 0 ? size : part.size(), CV_8UC1);
        return false;
    }
    Judgement j(part, out, ThreadBuffers());
    JudgeUnder(j, expected, allowance);
    // Where the frame could not tell the camera's tone, a region that
    // departs under the one taken is judged under the others the frame
    // allows as well, and under the one it departs least under where that
    // is clearly less.
    if (!expected.tones.empty())
        TakeOwnTone(part, out, expected, allowance, ReadingOf(j, expected));
    if (cv::countNonZero(out) > 0)
        JudgeSofter(j, expected, allowance);
    return true;
}

void GrayMatch::JudgeUnder(Judgement& j, const Light& expected, const Light& allowance) const
{
    MatchLight(j, expected, allowance);
    j.smooth.emplace(j.smoothPart, j.light);
    TakeClippedAsMean(j);
    j.shares = EdgeShare(*j.smooth, edgeSites, edgeModel, edgeDirection);
    MarkDepartures(j);
    CloseLattice(j);
}

// Each tone is a light of the whole frame, which an object, even one that
// covers the region, does not choose; the region's light is held within the
// same allowance of it. A tone only clears patches of the pixels departing
// under the frame's tone (8-connected, and within kPatchReach of each
// other), and a patch only where it is the tone's doing: no pixel of it
// departs under the other tone, and that tone brings its pixels at least
// kToneShare of their way back to the samples' range. An object departs
// from the samples by more than any tone moves it, and is kept whole. The
// tone taken is the one that clears the most.
void GrayMatch::TakeOwnTone(const cv::Mat& part, cv::Mat& out, const Light& expected, const Light& allowance,
                            const Reading& frameTone) const
{
    if (cv::countNonZero(out) == 0)
        return;
    JudgeBuffers& buffers = ThreadBuffers();
    cv::Mat& trial = buffers.trial;
    // Pieces of one finding lie close: a patch takes in what lies within
    // kPatchReach of it.
    cv::Mat labels, joined;
    cv::dilate(out, joined, cv::Mat(), cv::Point(-1, -1), kPatchReach);
    const int count = cv::connectedComponents(joined, labels, 8, CV_32S);
    std::vector<int> area(size_t(count), 0);
    for (int y = 0; y < labels.rows; ++y) {
        const int* l = labels.ptr<int>(y);
        const uchar* o = out.ptr<uchar>(y);
        for (int x = 0; x < labels.cols; ++x)
            area[size_t(l[x])] += o[x] ? 1 : 0;
    }
    const int departing = std::accumulate(area.begin(), area.end(), 0);
    int fewest = departing;
    std::vector<uchar> kept(size_t(count), 1), still;
    std::vector<double> away, back;
    for (const Light& tone : expected.tones) {
        Judgement j(part, trial, buffers);
        JudgeUnder(j, tone, allowance);
        const Reading other = ReadingOf(j, tone);
        still.assign(size_t(count), 0);
        away.assign(size_t(count), 0.0);
        back.assign(size_t(count), 0.0);
        for (int y = 0; y < labels.rows; ++y) {
            const int* l = labels.ptr<int>(y);
            const uchar* o = out.ptr<uchar>(y);
            const uchar* t = trial.ptr<uchar>(y);
            for (int x = 0; x < labels.cols; ++x) {
                if (!o[x])
                    continue;
                still[size_t(l[x])] |= t[x] ? 1 : 0;
                const float low = float(rawMin.ptr<uchar>(y)[x]), high = float(rawMax.ptr<uchar>(y)[x]);
                const auto beyond = [&](float p) { return double(std::max({0.f, low - p, p - high})); };
                const double before = beyond(frameTone.At(part, y, x));
                away[size_t(l[x])] += before;
                back[size_t(l[x])] += before - beyond(other.At(part, y, x));
            }
        }
        int n = 0;
        for (int k = 1; k < count; ++k) {
            still[size_t(k)] = still[size_t(k)] || back[size_t(k)] < kToneShare * away[size_t(k)];
            n += still[size_t(k)] ? area[size_t(k)] : 0;
        }
        if (n < fewest) {
            fewest = n;
            kept.swap(still);
            if (n == 0)
                break;
        }
    }
    if (fewest == departing)
        return;
    for (int y = 0; y < labels.rows; ++y) {
        const int* l = labels.ptr<int>(y);
        uchar* o = out.ptr<uchar>(y);
        for (int x = 0; x < labels.cols; ++x)
            if (!kept[size_t(l[x])])
                o[x] = 0;
    }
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
        size_t used = 0;
        const double unchanged = RangeDeparture(raw, lightSites, lightModel, lightRange, Light(), &used);
        if (used >= kLightLeastPoints
            && unchanged <= RangeDeparture(smoothPart, lightSites, lightModel, lightRange, light)) {
            light = Light();
            if (!linear.toned.empty()) {
                linear.toned = cv::Mat();
                smoothPart = raw;
            }
        }
    }
}

// A shaken or defocused camera departs along every edge: where a blur of
// the samples lays them clearly closer onto the part, it is judged against
// the samples so blurred. What a blur cannot explain, an object's own edge
// or area, departs from them too.
void GrayMatch::JudgeSofter(Judgement& j, const Light& expected, const Light& allowance) const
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
        return;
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

// What the frame clips (a reading within noise of black or white): a
// pixel there cannot be seen to depart towards the clipped end. Where
// the samples do not clip there, the frame reads short of the truth:
// its patch takes the samples' mean unless it reads beyond it, so that
// no patch around it is dragged towards the clipped end. The smoothing
// is linear, so that is the smoothed part plus the smoothed change of
// those pixels, which is nothing beyond the smoothing's reach of them.
void GrayMatch::TakeClippedAsMean(Judgement& j) const
{
    const cv::Mat& part = j.part;
    JudgeBuffers& buffers = j.buffers;
    const LinearPart& linear = j.linear;
    MatchedSmooth& smooth = *j.smooth;
    cv::Mat codes = Scratch(buffers.codes, size, CV_8UC1);
    const cv::Rect box = FrameClipped(part, allowed, codes);
    if (box.empty())
        return;
    const int reach = kSmoothRadius + 1;
    smooth.fillRect = (box + cv::Size(2 * reach, 2 * reach) - cv::Point(reach, reach)) & cv::Rect(cv::Point(), size);
    cv::Mat change = Scratch(buffers.change, smooth.fillRect.size(), CV_32FC1);
    change.setTo(0);
    for (int y = box.y; y < box.br().y; ++y) {
        const float v = SideCoordinate(y, size.height);
        const uchar* e = codes.ptr<uchar>(y);
        const float* m = smoothMean.ptr<float>(y);
        float* c = change.ptr<float>(y - smooth.fillRect.y) - smooth.fillRect.x;
        int x = box.x;
#if CV_SIMD128
        const float row = smooth.a + smooth.c * v;
        const LinearPart::Row line = linear.RowAt(y);
        const cv::v_float32x4 vrow = cv::v_setall_f32(row), vb = cv::v_setall_f32(smooth.b);
        const cv::v_float32x4 vdrow = cv::v_setall_f32(smooth.d + smooth.h * v), vg = cv::v_setall_f32(smooth.g);
        const cv::v_float32x4 one = cv::v_setall_f32(1.f);
        const cv::v_float32x4 zero = cv::v_setzero_f32();
        const cv::v_uint32x4 white = cv::v_setall_u32(kClippedWhite), black = cv::v_setall_u32(kClippedBlack);
        for (; x + 4 <= box.br().x; x += 4) {
            const cv::v_uint32x4 code = cv::v_load_expand_q(e + x);
            const cv::v_float32x4 isWhite = cv::v_reinterpret_as_f32(code == white);
            const cv::v_float32x4 isBlack = cv::v_reinterpret_as_f32(code == black);
            const cv::v_float32x4 ux = cv::v_load(smooth.u.data() + x);
            const cv::v_float32x4 inverse = one / cv::v_fma(vb, ux, vrow);
            const cv::v_float32x4 away = cv::v_load(m + x) - (line.Load(x) - cv::v_fma(vg, ux, vdrow)) * inverse;
            cv::v_store(c + x, (isWhite & cv::v_max(zero, away)) | (isBlack & cv::v_min(zero, away)));
        }
#endif
        for (; x < box.br().x; ++x) {
            if (!e[x])
                continue;
            const float pixel = (linear.At(y, x) - smooth.OffsetAt(x, v)) * smooth.InverseGain(x, v);
            c[x] = e[x] == kClippedWhite ? std::max(0.f, m[x] - pixel) : std::min(0.f, m[x] - pixel);
        }
    }
    // A frame that clips where the samples are bright too reads beyond
    // their mean: nothing to take back.
    if (cv::countNonZero(change) > 0)
        Smooth(change, smooth.fill);
    else
        smooth.fillRect = cv::Rect();
}

// One pass over the region, each pixel brought to the samples' light,
// (linear - d) / gain:
//   pixel rule  outside lower .. upper;
//   patch rule  the pixel itself more than ts/2 beyond the raw samples'
//               range, by at least half as much as its patch lies beyond
//               the smoothed samples' range (a good pixel beside a strong
//               defect, whose patch the defect drags along, is not
//               marked), and its patch beyond that range widened by
//               amplify x its spread + ts + share x edge (the share of
//               the edge's direction) (strong), or
//               within the rim of it (weak).
// Most pixels can be taken by neither rule: within the quiet band, or
// within the pixel rule's limits with a patch within the patch rule's
// widest limits and this part's edge allowance. Eight at a time these
// are told apart (with a gain above 0), and only the other pixels are
// looked at one by one.
void GrayMatch::MarkDepartures(Judgement& j) const
{
    const Light& light = j.light;
    j.rim = float(patchTolerance * kRimShare);
    j.ts = float(patchTolerance);
    j.amplify = float(patchAmplify);
    j.ownShare = float(kOwnShare);
    j.b = float(light.b);
    j.g = float(light.g);
    // The vector test may pass a pixel over only where no direction's
    // share could take it: it allows the least of them.
    j.edgeShare = float(kEdgeCeiling);
    for (const double share : j.shares)
        j.edgeShare = std::isnan(share) ? 0.f : std::min(j.edgeShare, float(share));
    // Half the patch tolerance in whole fixed-point steps, rounded down.
    j.halfFixed = int(std::floor(patchTolerance / 2 * kFixed));
    j.out.create(size, CV_8UC1);
    j.out.setTo(0);
    j.u = j.smooth->u.data();
    j.buffers.noFill.assign(size_t(size.width), 0.f);
    j.buffers.fillLine.assign(size_t(size.width), 0.f);
    // The gain is a plane: above 0 at the corners, above 0 everywhere.
    const bool positive = light.a - std::abs(light.b) - std::abs(light.c) > 1e-3;
    for (int y = 0; y < size.height; ++y) {
        const float v = SideCoordinate(y, size.height);
        const float row = float(light.a + light.c * v);
        const float offsetRow = float(light.d + light.h * v);
        int x = 0;
#if CV_SIMD128
        if (positive)
            x = ScreenRow(j, y, row, offsetRow);
#endif
        for (; x < size.width; ++x)
            JudgePixel(j, y, x, row, offsetRow);
    }
}

#if CV_SIMD128
// Eight at a time in the samples' light, fixed point as the limits are, and
// rounded to the integer below to be compared with a lower limit and above
// with an upper one, so that a pixel the exact rules take is never passed
// over; the pixels either rule may take are judged one by one. Returns where
// the row's last whole eight end.
int GrayMatch::ScreenRow(Judgement& j, int y, float row, float offsetRow) const
{
    const MatchedSmooth& smooth = *j.smooth;
    const float* u = j.u;
    const float edgeShare = j.edgeShare;
    const LinearPart::Row line = j.linear.RowAt(y);
    const float* sp = j.smoothPart.ptr<float>(y);
    const uchar* lo = lower.ptr<uchar>(y);
    const uchar* hi = upper.ptr<uchar>(y);
    const uchar* rmin = rawMin.ptr<uchar>(y);
    const uchar* rmax = rawMax.ptr<uchar>(y);
    const short* pl = patchLow.ptr<short>(y);
    const short* ph = patchHigh.ptr<short>(y);
    const ushort* e = edge.ptr<ushort>(y);
    // The patch's correction where the frame clips, 0 elsewhere.
    const float* f = j.buffers.noFill.data();
    if (y >= smooth.fillRect.y && y < smooth.fillRect.br().y) {
        const float* c = smooth.fill.ptr<float>(y - smooth.fillRect.y);
        std::copy(c, c + smooth.fillRect.width, j.buffers.fillLine.begin() + smooth.fillRect.x);
        f = j.buffers.fillLine.data();
    }
    const cv::v_float32x4 vrow = cv::v_setall_f32(row), vb = cv::v_setall_f32(j.b);
    const cv::v_float32x4 vdrow = cv::v_setall_f32(offsetRow), vg = cv::v_setall_f32(j.g);
    const cv::v_float32x4 toFixed = cv::v_setall_f32(float(kFixed)), half = cv::v_setall_f32(0.5f);
    // share / 4 in 1/65536 (the share is at most kEdgeCeiling, 2).
    const cv::v_uint16x8 alongShare =
        cv::v_setall_u16(edgeShare > 0 ? ushort(std::floor(std::min(edgeShare, 2.f) * 16384.f)) : ushort(0));
    const auto down = [&](const cv::v_float32x4& f0, const cv::v_float32x4& f1) {
        return cv::v_pack(cv::v_round(f0 - half), cv::v_round(f1 - half));
    };
    const auto up = [&](const cv::v_float32x4& f0, const cv::v_float32x4& f1) {
        return cv::v_pack(cv::v_round(f0 + half), cv::v_round(f1 + half));
    };
    const auto grey = [&](const uchar* q) { return cv::v_reinterpret_as_s16(cv::v_load_expand(q) << 6); };
    const cv::v_int16x8 vHalf = cv::v_setall_s16(short(std::min(j.halfFixed, int(SHRT_MAX))));
    // The edge allowance (share x edge, fixed point), rounded down.
    const auto along = [&](const ushort* q) {
        return cv::v_reinterpret_as_s16(cv::v_mul_hi(cv::v_load(q), alongShare) << 2);
    };
    int x = 0;
    for (; x + 8 <= size.width; x += 8) {
        const cv::v_float32x4 u0 = cv::v_load(u + x), u1 = cv::v_load(u + x + 4);
        const cv::v_float32x4 i0 = toFixed / cv::v_fma(vb, u0, vrow);
        const cv::v_float32x4 i1 = toFixed / cv::v_fma(vb, u1, vrow);
        const cv::v_float32x4 vd0 = cv::v_fma(vg, u0, vdrow), vd1 = cv::v_fma(vg, u1, vdrow);
        const cv::v_float32x4 p0 = (line.Load(x) - vd0) * i0, p1 = (line.Load(x + 4) - vd1) * i1;
        const cv::v_float32x4 s0 = cv::v_fma(cv::v_load(f + x), toFixed, (cv::v_load(sp + x) - vd0) * i0);
        const cv::v_float32x4 s1 = cv::v_fma(cv::v_load(f + x + 4), toFixed, (cv::v_load(sp + x + 4) - vd1) * i1);
        const cv::v_int16x8 pixelDown = down(p0, p1), pixelUp = up(p0, p1);
        const cv::v_int16x8 patchDown = down(s0, s1), patchUp = up(s0, s1);
        // The quiet band as QuietLow and QuietHigh work it out (saturated).
        const cv::v_int16x8 quietLow = cv::v_max(grey(lo + x), grey(rmin + x) - vHalf);
        const cv::v_int16x8 quietHigh = cv::v_min(grey(hi + x), grey(rmax + x) + vHalf);
        const cv::v_int16x8 beyond = (pixelDown < quietLow) | (pixelUp > quietHigh);
        const cv::v_int16x8 edgeAllowance = along(e + x);
        const cv::v_int16x8 rule = (pixelDown < grey(lo + x)) | (pixelUp > grey(hi + x))
            | (patchDown < cv::v_load(pl + x) - edgeAllowance) | (patchUp > cv::v_load(ph + x) + edgeAllowance);
        // Within the quiet band a pixel is taken by neither rule.
        const cv::v_int16x8 outside = beyond & rule;
        if (!cv::v_check_any(outside))
            continue;
        const int bits = cv::v_signmask(outside);
        for (int k = 0; k < 8; ++k)
            if (bits & (1 << k))
                JudgePixel(j, y, x + k, row, offsetRow);
    }
    return x;
}
#endif

// Both rules at one pixel, row and offsetRow the light's gain and offset
// along its row.
void GrayMatch::JudgePixel(Judgement& j, int y, int x, float row, float offsetRow) const
{
    if (!(allowed.ptr<uchar>(y)[x] & kInspected))
        return;
    const float* u = j.u;
    const float b = j.b, g = j.g, ts = j.ts;
    // Fixed point first, as the vector test computes it, to the bit.
    const float fixedInverse = float(kFixed) / (row + b * u[x]);
    const float fixed = (j.linear.At(y, x) - (offsetRow + g * u[x])) * fixedInverse;
    const float inverse = fixedInverse * kUnfix, pixel = fixed * kUnfix;
    if (fixed >= float(QuietLow(lower.ptr<uchar>(y)[x], rawMin.ptr<uchar>(y)[x], j.halfFixed))
        && fixed <= float(QuietHigh(upper.ptr<uchar>(y)[x], rawMax.ptr<uchar>(y)[x], j.halfFixed)))
        return;
    const uchar p = j.part.ptr<uchar>(y)[x], a = allowed.ptr<uchar>(y)[x];
    const bool canDark = p < kFrameClipHigh && (a & kMayDarken);
    const bool canBright = p > kFrameClipLow && (a & kMayBrighten);
    if ((canDark && pixel < float(lower.ptr<uchar>(y)[x])) || (canBright && pixel > float(upper.ptr<uchar>(y)[x])))
        j.out.ptr<uchar>(y)[x] = 255;
    const float rmin = float(rawMin.ptr<uchar>(y)[x]), rmax = float(rawMax.ptr<uchar>(y)[x]);
    const bool dark = canDark && pixel < rmin - ts / 2;
    const bool bright = canBright && pixel > rmax + ts / 2;
    if (!dark && !bright)
        return;
    const float s = j.smooth->Matched(y, x, inverse);
    const float low = float(smoothMin.ptr<ushort>(y)[x]) * kUnfix;
    const float high = float(smoothMax.ptr<ushort>(y)[x]) * kUnfix;
    const float widen = (high - low) * j.amplify + ts;
    const float half = pixel - s * j.ownShare;
    const float edgeAllowance =
        float(j.shares[edgeDirection.ptr<uchar>(y)[x]]) * float(edge.ptr<ushort>(y)[x]) * kUnfix;
    if (j.strong.empty()) {
        j.strong = Scratch(j.buffers.strong, size, CV_8UC1);
        j.weak = Scratch(j.buffers.weak, size, CV_8UC1);
        j.strong.setTo(0);
        j.weak.setTo(0);
    }
    uchar& st = j.strong.ptr<uchar>(y)[x];
    uchar& wk = j.weak.ptr<uchar>(y)[x];
    if (dark && half <= rmin - low * j.ownShare) {
        const float side = s + edgeAllowance, limit = low - widen;
        st = side < limit ? 255 : 0;
        wk = side - j.rim < limit ? 255 : 0;
    } else if (bright && half >= rmax - high * j.ownShare) {
        const float side = s - edgeAllowance, limit = high + widen;
        st = side > limit ? 255 : 0;
        wk = side + j.rim > limit ? 255 : 0;
    }
}

// An object laid over fine texture of high contrast departs from it in a
// lattice of thin lines, where the texture's own strokes differ from it;
// closed, the lattice is the object's face, which an opening would
// otherwise wipe away. Only what the patch rule proves is closed: single
// pixels' noise is no lattice.
void GrayMatch::CloseLattice(Judgement& j) const
{
    if (j.strong.empty() || cv::countNonZero(j.strong) == 0)
        return;
    cv::Mat patch = Hysteresis(j.weak, j.strong);
    cv::morphologyEx(patch, patch, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)));
    cv::bitwise_or(j.out, patch, j.out);
    cv::Mat inspected;
    cv::bitwise_and(allowed, cv::Scalar(kInspected), inspected);
    j.out.setTo(0, inspected == 0);
}

// What a model is stored as: the folded samples (held only until it is
// trained), then what judging reads. The rest is derived again on reading.
std::array<cv::Mat GrayMatch::*, 13> GrayMatch::Stored()
{
    return {&GrayMatch::mask,  &GrayMatch::erodedMin, &GrayMatch::dilatedMax, &GrayMatch::smoothSum,
            &GrayMatch::rawMin, &GrayMatch::rawMax,   &GrayMatch::smoothMin,  &GrayMatch::smoothMax,
            &GrayMatch::lower, &GrayMatch::upper,     &GrayMatch::edge,       &GrayMatch::smoothMean,
            &GrayMatch::allowed};
}

void GrayMatch::Write(QDataStream& s) const
{
    using namespace ModelStream;
    put(s, size);
    for (cv::Mat GrayMatch::*m : Stored())
        put(s, this->*m);
    put(s, patchTolerance);
    put(s, patchAmplify);
    put(s, samples);
    put(s, created);
    put(s, valid);
    put(s, patchLow);
    put(s, patchHigh);
    put(s, lightSites);
    put(s, edgeSites);
    put(s, trainedSensitivity);
    ring.Write(s);
    put(s, edgeDirection);
}

bool GrayMatch::Read(QDataStream& s)
{
    using namespace ModelStream;
    GrayMatch g;
    get(s, g.size);
    for (cv::Mat GrayMatch::*m : Stored())
        get(s, g.*m);
    get(s, g.patchTolerance);
    get(s, g.patchAmplify);
    get(s, g.samples);
    get(s, g.created);
    get(s, g.valid);
    get(s, g.patchLow);
    get(s, g.patchHigh);
    get(s, g.lightSites);
    get(s, g.edgeSites);
    get(s, g.trainedSensitivity);
    const bool ringRead = g.ring.Read(s, g.size);
    get(s, g.edgeDirection);
    if (!ringRead || s.status() != QDataStream::Ok || (g.valid && (!g.Judgeable() || !g.PreparedFits()))) {
        *this = GrayMatch();
        return false;
    }
    // What judging reads at the sites is looked up again: a few hundred
    // values, where the limits and the sites themselves take a look at
    // every pixel.
    if (g.valid)
        g.PrepareSiteModels();
    *this = std::move(g);
    return true;
}

bool GrayMatch::PreparedFits() const
{
    const auto fits = [this](const cv::Mat& m, int type) { return m.type() == type && m.size() == size; };
    const auto within = [this](const std::vector<cv::Point>& sites, size_t most) {
        const cv::Rect whole(cv::Point(0, 0), size);
        return sites.size() <= most
            && std::all_of(sites.begin(), sites.end(), [&whole](const cv::Point& q) { return whole.contains(q); });
    };
    // Each direction a band of the share table, or the one past them (no one
    // direction).
    return fits(patchLow, CV_16SC1) && fits(patchHigh, CV_16SC1) && fits(edgeDirection, CV_8UC1)
        && cv::checkRange(edgeDirection, true, nullptr, 0, kEdgeDirections + 1) && within(lightSites, kLightPoints)
        && within(edgeSites, kEdgeSites);
}

bool GrayMatch::Judgeable() const
{
    const auto fits = [this](const cv::Mat& m, int type) { return m.type() == type && m.size() == size; };
    return samples > 0 && created && size.area() > 0 && fits(rawMin, CV_8UC1)
        && fits(rawMax, CV_8UC1) && fits(smoothMin, CV_16UC1) && fits(smoothMax, CV_16UC1) && fits(lower, CV_8UC1)
        && fits(upper, CV_8UC1) && fits(edge, CV_16UC1) && fits(smoothMean, CV_32FC1) && fits(allowed, CV_8UC1);
}
