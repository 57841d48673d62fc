#include "graymatch.h"

#include "modelstream.h"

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
// Every second pixel each way: the light of a region is smooth, and more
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
// The smoothed samples' range and the edge strength are kept as 16-bit fixed
// point in 1/64 grey level.
constexpr double kFixed = 64.0;
constexpr float kUnfix = float(1.0 / kFixed);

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
    const float strongEdge = float(kLightEdge * kFixed);
    const cv::Size size = smoothPart.size();
    // Every second pixel each way, unless the region is too small for that.
    const int step = size.area() >= int(kLightLeastPoints) * kLightStep * kLightStep * 4 ? kLightStep : 1;
    for (int y = 0; y < size.height; y += step) {
        const float* p = smoothPart.ptr<float>(y);
        const float* m = smoothSum.ptr<float>(y);
        const uchar* k = mask.ptr<uchar>(y);
        const ushort* e = edge.ptr<ushort>(y);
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
// The smoothed part brought to the samples' light, pixel by pixel: from the
// smoothed part in linear light and the region's light, or, where the frame
// clipped, from a smoothed picture already matched.
struct MatchedSmooth {
    const cv::Mat& smoothPart;   // float, linear light
    const cv::Mat& matched;      // float, already matched; empty: use smoothPart
    const Light& light;
    std::vector<float> u;        // u of each column

    MatchedSmooth(const cv::Mat& smoothPart, const cv::Mat& matched, const Light& light)
        : smoothPart(smoothPart), matched(matched), light(light), u(size_t(smoothPart.cols))
    {
        for (int x = 0; x < smoothPart.cols; ++x)
            u[size_t(x)] = SideCoordinate(x, smoothPart.cols);
    }
    float InverseGain(int x, float v) const { return float(1.0 / (light.a + light.b * u[size_t(x)] + light.c * v)); }
    float At(int y, int x, float v) const
    {
        if (!matched.empty())
            return matched.ptr<float>(y)[x];
        return (smoothPart.ptr<float>(y)[x] - float(light.d)) * InverseGain(x, v);
    }
};

double EdgeShare(const MatchedSmooth& smooth, const cv::Mat& lo, const cv::Mat& hi, const cv::Mat& edge,
                 const cv::Mat& mask)
{
    std::vector<float> ratios;
    const int rows = lo.rows, cols = lo.cols;
    for (int y = 0; y < rows; y += kEdgeStep) {
        const ushort* a = lo.ptr<ushort>(y);
        const ushort* b = hi.ptr<ushort>(y);
        const ushort* e = edge.ptr<ushort>(y);
        const uchar* k = mask.ptr<uchar>(y);
        const float v = SideCoordinate(y, rows);
        for (int x = 0; x < cols; x += kEdgeStep) {
            const float g = float(e[x]) * kUnfix;
            if (k[x] && g >= kEdgeLeast) {
                const float p = smooth.At(y, x, v);
                ratios.push_back(std::max({0.f, float(a[x]) * kUnfix - p, p - float(b[x]) * kUnfix}) / g);
            }
        }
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
    for (cv::Mat* m : {&smoothMin, &smoothMax, &smoothSum, &lower, &upper, &edge, &samplesBlack, &samplesWhite})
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
    lo.convertTo(lower, CV_8U);
    hi.convertTo(upper, CV_8U);

    patchTolerance = std::max(kPatchShare * sensitivity, kPatchNoiseFloor);
    patchAmplify = amplify;
    const cv::Mat smoothMean = smoothSum / double(samples);
    cv::Mat gx, gy, gradient;
    cv::Sobel(smoothMean, gx, CV_32F, 1, 0, 3, 0.125, 0, cv::BORDER_REPLICATE);
    cv::Sobel(smoothMean, gy, CV_32F, 0, 1, 3, 0.125, 0, cv::BORDER_REPLICATE);
    cv::magnitude(gx, gy, gradient);
    cv::dilate(gradient, gradient, cv::Mat(), cv::Point(-1, -1), 2, cv::BORDER_REPLICATE);
    gradient.convertTo(edge, CV_16U, kFixed);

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
    // The part in linear light (through the frame's tone, when it has one).
    std::vector<float> lut(256);
    for (int g = 0; g < 256; ++g)
        lut[size_t(g)] = expected.untone.size() == 256 ? expected.untone[size_t(g)] : float(g);
    cv::Mat linear, smoothPart;
    cv::LUT(part, cv::Mat(1, 256, CV_32F, lut.data()), linear);
    cv::GaussianBlur(linear, smoothPart, cv::Size(0, 0), kSmoothSigma, 0, cv::BORDER_REPLICATE);
    const Light light = RegionLight(smoothPart, smoothSum, samples, mask, edge, expected, allowance);

    // What the frame clips (a reading within noise of black or white): a
    // pixel there cannot be seen to depart towards the clipped end. Where
    // the samples do not clip there, the frame reads short of the truth:
    // its patch takes the samples' mean unless it reads beyond it, so that
    // no patch around it is dragged towards the clipped end.
    double least = 0, most = 0;
    cv::minMaxLoc(part, &least, &most);
    cv::Mat matched;
    if (least <= kFrameClipLow || most >= kFrameClipHigh) {
        cv::Mat frameWhite, frameBlack, white, black;
        cv::compare(part, kFrameClipHigh, frameWhite, cv::CMP_GE);
        cv::compare(part, kFrameClipLow, frameBlack, cv::CMP_LE);
        cv::bitwise_and(frameWhite, ~samplesWhite, white);
        cv::bitwise_and(frameBlack, ~samplesBlack, black);
        if (cv::countNonZero(white) > 0 || cv::countNonZero(black) > 0) {
            cv::Mat pixel = (linear - light.d) / light.Gain(size);
            const cv::Mat mean = smoothSum / double(samples);
            cv::Mat beyond;
            cv::max(pixel, mean, beyond);
            beyond.copyTo(pixel, white);
            cv::min(pixel, mean, beyond);
            beyond.copyTo(pixel, black);
            cv::GaussianBlur(pixel, matched, cv::Size(0, 0), kSmoothSigma, 0, cv::BORDER_REPLICATE);
        }
    }
    const MatchedSmooth smooth(smoothPart, matched, light);
    const double share = EdgeShare(smooth, smoothMin, smoothMax, edge, mask);

    // One pass over the region, each pixel brought to the samples' light,
    // (linear - d) / gain:
    //   pixel rule  outside lower .. upper;
    //   patch rule  the pixel itself more than ts/2 beyond the raw samples'
    //               range, by at least half as much as its patch lies beyond
    //               the smoothed samples' range (a good pixel beside a strong
    //               defect, whose patch the defect drags along, is not
    //               marked), and its patch beyond that range widened by
    //               amplify x its spread + ts + share x edge (strong), or
    //               within the rim of it (weak).
    const float rim = float(patchTolerance * kRimShare), ts = float(patchTolerance);
    const float amplify = float(patchAmplify), ownShare = float(kOwnShare);
    const float d = float(light.d), edgeShare = float(share);
    out.create(size, CV_8UC1);
    cv::Mat strong(size, CV_8UC1), weak(size, CV_8UC1);
    // The inverse gain along a row: 1 / (a + b u + c v) = 1 / (row + b u).
    std::vector<float> inverse(size_t(size.width));
    const bool flat = light.b == 0.0 && light.c == 0.0;
    const bool filled = !matched.empty();
    for (int y = 0; y < size.height; ++y) {
        const float v = SideCoordinate(y, size.height);
        const double row = light.a + light.c * v;
        for (int x = 0; x < size.width; ++x)
            inverse[size_t(x)] = flat && x > 0 ? inverse[0] : float(1.0 / (row + light.b * smooth.u[size_t(x)]));
        const float* sp = filled ? matched.ptr<float>(y) : smoothPart.ptr<float>(y);
        const float spOffset = filled ? 0.f : d;
        const uchar* p = part.ptr<uchar>(y);
        const uchar* k = mask.ptr<uchar>(y);
        const uchar* sb = samplesBlack.ptr<uchar>(y);
        const uchar* sw = samplesWhite.ptr<uchar>(y);
        const uchar* lo = lower.ptr<uchar>(y);
        const uchar* hi = upper.ptr<uchar>(y);
        const uchar* rmin = rawMin.ptr<uchar>(y);
        const uchar* rmax = rawMax.ptr<uchar>(y);
        const ushort* smin = smoothMin.ptr<ushort>(y);
        const ushort* smax = smoothMax.ptr<ushort>(y);
        const ushort* e = edge.ptr<ushort>(y);
        uchar* o = out.ptr<uchar>(y);
        uchar* st = strong.ptr<uchar>(y);
        uchar* wk = weak.ptr<uchar>(y);
        for (int x = 0; x < size.width; ++x) {
            o[x] = st[x] = wk[x] = 0;
            if (!k[x])
                continue;
            const float pixel = (lut[p[x]] - d) * inverse[size_t(x)];
            const bool canDark = p[x] < kFrameClipHigh && !sb[x];
            const bool canBright = p[x] > kFrameClipLow && !sw[x];
            if ((canDark && pixel < float(lo[x])) || (canBright && pixel > float(hi[x])))
                o[x] = 255;
            const bool dark = canDark && pixel < float(rmin[x]) - ts / 2;
            const bool bright = canBright && pixel > float(rmax[x]) + ts / 2;
            if (!dark && !bright)
                continue;
            const float s = filled ? sp[x] : (sp[x] - spOffset) * inverse[size_t(x)];
            const float low = float(smin[x]) * kUnfix, high = float(smax[x]) * kUnfix;
            const float widen = (high - low) * amplify + ts;
            const float half = pixel - s * ownShare;
            const float g = edgeShare * float(e[x]) * kUnfix;
            if (dark && half <= float(rmin[x]) - low * ownShare) {
                const float side = s + g, limit = low - widen;
                st[x] = side < limit ? 255 : 0;
                wk[x] = side - rim < limit ? 255 : 0;
            } else if (bright && half >= float(rmax[x]) - high * ownShare) {
                const float side = s - g, limit = high + widen;
                st[x] = side > limit ? 255 : 0;
                wk[x] = side + rim > limit ? 255 : 0;
            }
        }
    }
    // An object laid over fine texture of high contrast departs from it in a
    // lattice of thin lines, where the texture's own strokes differ from it;
    // closed, the lattice is the object's face, which an opening would
    // otherwise wipe away. Only what the patch rule proves is closed: single
    // pixels' noise is no lattice.
    if (cv::countNonZero(strong) > 0) {
        cv::Mat patch = Hysteresis(weak, strong);
        cv::morphologyEx(patch, patch, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)));
        cv::bitwise_or(out, patch, out);
        cv::bitwise_and(out, mask, out);
    }
    return true;
}

void GrayMatch::Write(QDataStream& s) const
{
    using namespace ModelStream;
    put(s, size);
    for (const cv::Mat* m : {&mask, &erodedMin, &dilatedMax, &rawMin, &rawMax, &smoothMin, &smoothMax, &smoothSum, &lower,
                             &upper, &edge, &samplesBlack, &samplesWhite})
        put(s, *m);
    put(s, patchTolerance);
    put(s, patchAmplify);
    put(s, samples);
    put(s, created);
    put(s, valid);
}

bool GrayMatch::Read(QDataStream& s)
{
    using namespace ModelStream;
    GrayMatch g;
    get(s, g.size);
    for (cv::Mat* m : {&g.mask, &g.erodedMin, &g.dilatedMax, &g.rawMin, &g.rawMax, &g.smoothMin, &g.smoothMax,
                       &g.smoothSum, &g.lower, &g.upper, &g.edge, &g.samplesBlack, &g.samplesWhite})
        get(s, *m);
    get(s, g.patchTolerance);
    get(s, g.patchAmplify);
    get(s, g.samples);
    get(s, g.created);
    get(s, g.valid);
    if (s.status() != QDataStream::Ok) {
        *this = GrayMatch();
        return false;
    }
    *this = std::move(g);
    return true;
}
