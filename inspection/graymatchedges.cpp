// GrayMatch: edges. The mean sample's edge strength and the edges'
// direction about each pixel, where the part's departure along edges is
// measured, and the share of edge strength each direction allows.
#include "graymatch.h"
#include "graymatchparts.h"

#include "orderstatistic.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

using namespace GrayMatchParts;

namespace {

constexpr double kEdgeQuantile = 0.9;
constexpr double kEdgeMargin = 1.5;
constexpr float kEdgeLeast = 4.f;   // grey levels per pixel that make an edge pixel
constexpr int kEdgeStep = 2;

constexpr size_t kEdgeLeastCount = 20;

// The direction at a pixel is that of the edges within about this many
// pixels: a shoulder of an edge takes the edge's.
constexpr double kDirectionReach = 2.0;
// Edges run in one direction where the gradients' doubled-angle mean keeps
// at least this share of their strength.
constexpr double kOneDirection = 0.6;
// The edges of one direction set their share at most this many times their
// median departure.
constexpr double kEdgeSpread = 2.0;

// A high quantile of the ratios (reordered), kEdgeQuantile; with `robust`,
// at most kEdgeSpread times their median, so that an object covering a good
// share of them does not set it.
double RatioQuantile(std::vector<float>& r, bool robust)
{
    const size_t at = size_t(double(r.size() - 1) * kEdgeQuantile);
    if (!robust)
        return double(NthSmallest(r, at));
    const auto [median, high] = NthSmallestPair(r, std::min(r.size() / 2, at), at);
    return std::min(double(high), kEdgeSpread * double(median));
}

} // namespace

namespace GrayMatchParts {

void EdgeRatios(const MatchedSmooth& smooth, const std::vector<cv::Point>& sites,
                const std::vector<cv::Vec3f>& model, float* out)
{
    const int rows = smooth.smoothPart.rows;
    // The sites run along rows: a row's side coordinate (a division) is
    // worked out once for all of its sites.
    int row = -1;
    float v = 0.f;
    const auto sideOf = [&](int y) {
        if (y != row) {
            row = y;
            v = SideCoordinate(row, rows);
        }
        return v;
    };
    size_t i = 0;
#if CV_SIMD128
    // Four sites at a time, each step as the single site's below takes it,
    // so that the ratios are the same to the bit: the two divisions a site
    // were most of the cost.
    const cv::v_float32x4 va = cv::v_setall_f32(smooth.a), vb = cv::v_setall_f32(smooth.b);
    const cv::v_float32x4 vc = cv::v_setall_f32(smooth.c), vd = cv::v_setall_f32(smooth.d);
    const cv::v_float32x4 vg = cv::v_setall_f32(smooth.g), vh = cv::v_setall_f32(smooth.h);
    const cv::v_float32x4 one = cv::v_setall_f32(1.f), zero = cv::v_setzero_f32();
    for (; i + 4 <= sites.size(); i += 4) {
        float part[4], u[4], side[4], fill[4];
        int filled[4];
        for (size_t k = 0; k < 4; ++k) {
            const cv::Point q = sites[i + k];
            side[k] = sideOf(q.y);
            u[k] = smooth.u[size_t(q.x)];
            part[k] = smooth.smoothPart.ptr<float>(q.y)[q.x];
            const bool in = smooth.fillRect.contains(q);
            filled[k] = in ? -1 : 0;
            fill[k] = in ? smooth.fill.ptr<float>(q.y - smooth.fillRect.y)[q.x - smooth.fillRect.x] : 0.f;
        }
        const cv::v_float32x4 vu(u[0], u[1], u[2], u[3]), vv(side[0], side[1], side[2], side[3]);
        const cv::v_float32x4 inverse = one / (va + vb * vu + vc * vv);
        cv::v_float32x4 p = (cv::v_float32x4(part[0], part[1], part[2], part[3]) - (vd + vg * vu + vh * vv)) * inverse;
        const cv::v_float32x4 in = cv::v_reinterpret_as_f32(cv::v_int32x4(filled[0], filled[1], filled[2], filled[3]));
        p = cv::v_select(in, p + cv::v_float32x4(fill[0], fill[1], fill[2], fill[3]), p);
        cv::v_float32x4 strength, low, high;   // edge strength, slo, shi
        cv::v_load_deinterleave(&model[i][0], strength, low, high);
        // std::max(a, b) is b > a ? b : a, as the vector max of (b, a) is:
        // a NaN or a signed zero comes out as the single site's does.
        const cv::v_float32x4 ratio = cv::v_max(p - high, cv::v_max(low - p, zero)) / strength;
        cv::v_store(out + i, ratio);
    }
#endif
    for (; i < sites.size(); ++i) {
        const cv::Point q = sites[i];
        const cv::Vec3f& m = model[i];   // edge strength, slo, shi
        const float p = smooth.At(q.y, q.x, sideOf(q.y));
        out[i] = std::max(std::max(0.f, m[1] - p), p - m[2]) / m[0];
    }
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
    // Kept from one region to the next, as the judging's pictures are;
    // looked up once, not at every site.
    thread_local std::vector<float> allKept;
    thread_local std::array<std::vector<float>, kEdgeDirections + 1> ratiosKept;
    std::vector<float>& all = allKept;
    std::array<std::vector<float>, kEdgeDirections + 1>& ratios = ratiosKept;
    all.resize(sites.size());
    for (std::vector<float>& r : ratios)
        r.clear();
    // The model's direction picture is seldom in the cache by now: its
    // sites' bytes are asked for first, and arrive while the ratios are read.
    for (const cv::Point& q : sites)
        __builtin_prefetch(direction.ptr<uchar>(q.y) + q.x);
    EdgeRatios(smooth, sites, model, all.data());
    for (size_t i = 0; i < sites.size(); ++i)
        ratios[direction.at<uchar>(sites[i])].push_back(all[i]);
    const double base = RatioQuantile(all, false);
    for (int k = 0; k < kEdgeDirections; ++k) {
        std::vector<float>& r = ratios[size_t(k)];
        const double q = r.size() < kEdgeLeastCount ? base : std::max(base, RatioQuantile(r, true));
        shares[size_t(k)] = std::clamp(q * kEdgeMargin, kEdgeFloor, kEdgeCeiling);
    }
    shares[kEdgeDirections] = *std::max_element(shares.begin(), shares.begin() + kEdgeDirections);
    return shares;
}

} // namespace GrayMatchParts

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
