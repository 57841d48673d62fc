#include "lightfield.h"

#include "orderstatistic.h"

#include <opencv2/core/hal/intrin.hpp>

#include <algorithm>
#include <cmath>

// The slow correction of a frame's light: what the smooth light (a gain
// bowl and a tilted offset) leaves of the points where mist thickens and
// thins, taken up by a gain and an offset at each node of a coarse grid.
// The grid is far coarser than any object the panel must find, and a node
// is fitted on the points of a sixth of the frame about it, refitted on
// those that agree: a foreign object is a small share of them.

namespace {

// Nodes across and down: cells of about a fifth of the frame, finer than
// mist's patches (a third of the frame) and far coarser than an object.
constexpr int kNodesX = 6, kNodesY = 5;
constexpr int kUnknowns = 2 * kNodesX * kNodesY;
// Each node's correction is drawn towards none as the frame's light is
// towards what is expected (FitLight), and held within what mist does
// beyond the smooth light.
constexpr double kGainPrior = 3.0;     // grey levels per unit of gain error
constexpr double kOffsetPrior = 0.05;  // per grey level of offset error
constexpr double kMostGain = 0.15, kMostOffset = 25.0;
constexpr float kAgree = 4.f;
constexpr float kAgreeSigmas = 2.5f;
constexpr int kRounds = 3;
// A node's gain and offset are told apart only by many points of many
// greys: with fewer the grid bends to the scene's greys as a gamma would.
constexpr size_t kLeastPoints = 50 * kNodesX * kNodesY;
constexpr size_t kSlowPoints = 8000;
// Kept only where it brings the points' median departure below this share
// of the smooth light's: on a frame the smooth light explains, the
// correction fits noise and is left out.
constexpr double kClearlyBetter = 0.8;

// The four nodes about u, v and their bilinear weights.
struct Corners {
    int at[4];
    float w[4];
};

Corners CornersAt(double u, double v)
{
    const double fx = std::clamp((u + 1.0) / 2.0 * (kNodesX - 1), 0.0, double(kNodesX - 1));
    const double fy = std::clamp((v + 1.0) / 2.0 * (kNodesY - 1), 0.0, double(kNodesY - 1));
    const int x0 = std::min(int(fx), kNodesX - 2), y0 = std::min(int(fy), kNodesY - 2);
    const float wx = float(fx - x0), wy = float(fy - y0);
    Corners c;
    c.at[0] = y0 * kNodesX + x0;
    c.at[1] = c.at[0] + 1;
    c.at[2] = c.at[0] + kNodesX;
    c.at[3] = c.at[2] + 1;
    c.w[0] = (1 - wx) * (1 - wy);
    c.w[1] = wx * (1 - wy);
    c.w[2] = (1 - wx) * wy;
    c.w[3] = wx * wy;
    return c;
}

// The normal equations of the slow correction: the gain of node k is
// unknown 2k, its offset 2k+1. A point's unknowns rise in order (its nodes
// do, gain before offset), so each product goes to the upper half alone,
// whose mirror the lower half is made once all points are in.
//
// The points come row by row, a dozen or so at a time in one cell of the
// grid, and a cell's points add to the same sums: over such a run the sums
// are kept in registers, taken from the matrix before it and put back after,
// each in the order of the points as one point at a time would add it, so
// the sums are the same to the bit. A node's gain and offset lie side by
// side in every row and are added two at a time; in a node's offset row
// that adds one product below the diagonal too, which the mirror
// overwrites.
#if CV_SIMD128_64F
struct CellRun {
    const std::vector<LightPoint>& points;
    const std::vector<float>& residual;
    const std::vector<Corners>& corners;
    const std::vector<uchar>& use;
    size_t from, to;   // the points of one cell: [from, to)
};

// A point's products of node l: its gain (weight times grey) and offset
// (weight) terms side by side.
cv::v_float64x2 Terms(const CellRun& run, size_t i, int l)
{
    const float w = run.corners[i].w[l];
    return cv::v_float64x2(w * double(run.points[i].reference), double(w));
}

// The run's products in the rows of nodes First .. Last - 1 of the cell.
template <int First, int Last>
void AddRows(const CellRun& run, double* m)
{
    constexpr int kSums = [] {
        int n = 0;
        for (int k = First; k < Last; ++k)
            n += 2 * (4 - k);
        return n;
    }();
    const int* at = run.corners[run.from].at;
    cv::v_float64x2 sum[kSums];
    double* where[kSums];
    int s = 0;
#pragma GCC unroll 4
    for (int k = First; k < Last; ++k)
#pragma GCC unroll 4
        for (int l = k; l < 4; ++l) {
            where[s++] = m + 2 * at[k] * kUnknowns + 2 * at[l];
            where[s++] = m + (2 * at[k] + 1) * kUnknowns + 2 * at[l];
        }
#pragma GCC unroll 16
    for (int k = 0; k < kSums; ++k)
        sum[k] = cv::v_load(where[k]);
    for (size_t i = run.from; i < run.to; ++i) {
        if (!run.use[i])
            continue;
        cv::v_float64x2 f[4];
#pragma GCC unroll 4
        for (int l = First; l < 4; ++l)
            f[l] = Terms(run, i, l);
        int n = 0;
#pragma GCC unroll 4
        for (int k = First; k < Last; ++k) {
            const cv::v_float64x2 gain = cv::v_setall_f64(f[k].get0());
            const cv::v_float64x2 offset = cv::v_setall_f64(double(run.corners[i].w[k]));
#pragma GCC unroll 4
            for (int l = k; l < 4; ++l) {
                sum[n] = sum[n] + gain * f[l];
                sum[n + 1] = sum[n + 1] + offset * f[l];
                n += 2;
            }
        }
    }
#pragma GCC unroll 16
    for (int k = 0; k < kSums; ++k)
        cv::v_store(where[k], sum[k]);
}

// The run's right-hand sides (terms times departure) and its nodes' weights
// (the nodes of a cell lie in two pairs side by side).
void AddSides(const CellRun& run, double* r, double* weight)
{
    const int* at = run.corners[run.from].at;
    cv::v_float64x2 side[4];
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k)
        side[k] = cv::v_load(r + 2 * at[k]);
    cv::v_float64x2 top = cv::v_load(weight + at[0]), bottom = cv::v_load(weight + at[2]);
    for (size_t i = run.from; i < run.to; ++i) {
        if (!run.use[i])
            continue;
        const cv::v_float64x2 departure = cv::v_setall_f64(double(run.residual[i]));
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k)
            side[k] = side[k] + Terms(run, i, k) * departure;
        const float* w = run.corners[i].w;
        top = top + cv::v_float64x2(double(w[0]), double(w[1]));
        bottom = bottom + cv::v_float64x2(double(w[2]), double(w[3]));
    }
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k)
        cv::v_store(r + 2 * at[k], side[k]);
    cv::v_store(weight + at[0], top);
    cv::v_store(weight + at[2], bottom);
}

#endif

// Adds the points in use to the normal equations (upper half), a cell's
// run at a time.
void AddPoints(const std::vector<LightPoint>& points, const std::vector<float>& residual,
               const std::vector<Corners>& corners, const std::vector<uchar>& use, double* m, double* r,
               double* weight)
{
#if CV_SIMD128_64F
    for (size_t from = 0; from < points.size();) {
        size_t to = from + 1;
        while (to < points.size() && corners[to].at[0] == corners[from].at[0])
            ++to;
        const CellRun run{points, residual, corners, use, from, to};
        AddRows<0, 1>(run, m);
        AddRows<1, 3>(run, m);
        AddRows<3, 4>(run, m);
        AddSides(run, r, weight);
        from = to;
    }
#else
    // One point at a time, each sum in the same order.
    for (size_t i = 0; i < points.size(); ++i) {
        if (!use[i])
            continue;
        const Corners& c = corners[i];
        int idx[8];
        double f[8];
        for (int k = 0; k < 4; ++k) {
            idx[2 * k] = 2 * c.at[k];
            idx[2 * k + 1] = 2 * c.at[k] + 1;
            f[2 * k] = c.w[k] * double(points[i].reference);
            f[2 * k + 1] = c.w[k];
            weight[c.at[k]] += c.w[k];
        }
        for (int p = 0; p < 8; ++p) {
            r[idx[p]] += f[p] * residual[i];
            for (int q = p; q < 8; ++q)
                m[idx[p] * kUnknowns + idx[q]] += f[p] * f[q];
        }
    }
#endif
}

} // namespace

cv::Vec2f Light::SlowAt(double u, double v) const
{
    if (!HasSlow())
        return {0.f, 0.f};
    const Corners about = CornersAt(u, v);
    const cv::Vec2f* n = slow.ptr<cv::Vec2f>();
    cv::Vec2f out(0.f, 0.f);
    for (int k = 0; k < 4; ++k)
        out += n[about.at[k]] * about.w[k];
    return out;
}

double LinearDeparture(const std::vector<LightPoint>& points, const Light& light)
{
    std::vector<float> d(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        const LightPoint& q = points[i];
        float live = q.live;
        if (light.untone.size() == 256)
            live = light.untone[size_t(std::clamp(int(std::lround(q.live)), 0, 255))];
        d[i] = std::abs(live - float(light.GainAt(q.u, q.v) * q.reference + light.OffsetAt(q.u, q.v)));
    }
    return double(Median(d));
}

Light WithSlowLight(const std::vector<LightPoint>& all, const Light& base)
{
    if (all.size() < kLeastPoints || !base.untone.empty() || !base.slow.empty())
        return base;
    // Some thousands of points, spread evenly, tell the nodes as well as all.
    std::vector<LightPoint> points;
    const size_t stride = std::max<size_t>(1, all.size() / kSlowPoints);
    points.reserve(all.size() / stride + 1);
    for (size_t i = 0; i < all.size(); i += stride)
        points.push_back(all[i]);
    std::vector<float> residual(points.size());
    std::vector<Corners> corners(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        const LightPoint& q = points[i];
        residual[i] = q.live - float(base.SmoothGainAt(q.u, q.v) * q.reference + base.SmoothOffsetAt(q.u, q.v));
        corners[i] = CornersAt(q.u, q.v);
    }
    std::vector<float> sorted(residual.size());
    for (size_t i = 0; i < residual.size(); ++i)
        sorted[i] = std::abs(residual[i]);
    const double smooth = double(Median(sorted));
    std::vector<uchar> use(points.size(), 1);
    cv::Mat nodes = cv::Mat::zeros(kNodesY, kNodesX, CV_32FC2);
    std::vector<float> left(points.size());
    for (int round = 0; round < kRounds; ++round) {
        cv::Mat ata = cv::Mat::zeros(kUnknowns, kUnknowns, CV_64F), atb = cv::Mat::zeros(kUnknowns, 1, CV_64F);
        std::vector<double> weight(kNodesX * kNodesY, 0.0);
        double* m = ata.ptr<double>();
        double* r = atb.ptr<double>();
        AddPoints(points, residual, corners, use, m, r, weight.data());
        for (int p = 0; p < kUnknowns; ++p)
            for (int q = 0; q < p; ++q)
                m[p * kUnknowns + q] = m[q * kUnknowns + p];
        for (int k = 0; k < kNodesX * kNodesY; ++k) {
            // A node with no points at all keeps no correction.
            const double n = std::max(weight[size_t(k)], 1.0);
            m[2 * k * kUnknowns + 2 * k] += n * kGainPrior * kGainPrior;
            m[(2 * k + 1) * kUnknowns + 2 * k + 1] += n * kOffsetPrior * kOffsetPrior;
        }
        cv::Mat x;
        if (!cv::solve(ata, atb, x, cv::DECOMP_CHOLESKY))
            return base;
        cv::Vec2f* n = nodes.ptr<cv::Vec2f>();
        for (int k = 0; k < kNodesX * kNodesY; ++k)
            n[k] = cv::Vec2f(float(std::clamp(x.at<double>(2 * k), -kMostGain, kMostGain)),
                             float(std::clamp(x.at<double>(2 * k + 1), -kMostOffset, kMostOffset)));
        for (size_t i = 0; i < points.size(); ++i) {
            const Corners& c = corners[i];
            cv::Vec2f s(0.f, 0.f);
            for (int k = 0; k < 4; ++k)
                s += n[c.at[k]] * c.w[k];
            left[i] = std::abs(residual[i] - (s[0] * points[i].reference + s[1]));
        }
        if (round == kRounds - 1)
            break;
        // A robust spread of what is left: 1.4826 x its median. When it lies
        // within kAgree, as on most frames, kAgree is the bound, and a count
        // tells that without ordering the departures.
        const auto spread = [](float median) { return kAgreeSigmas * 1.4826f * median; };
        const size_t middle = left.size() / 2;
        float keep = kAgree;
        if (size_t(std::count_if(left.begin(), left.end(), [&](float l) { return spread(l) <= kAgree; })) <= middle) {
            sorted = left;
            keep = std::max(kAgree, spread(NthSmallest(sorted, middle)));
        }
        bool changed = false;
        for (size_t i = 0; i < points.size(); ++i) {
            const uchar agrees = left[i] <= keep ? 1 : 0;
            changed |= agrees != use[i];
            use[i] = agrees;
        }
        // The same points give the same nodes: the rounds left would repeat
        // them.
        if (!changed)
            break;
    }
    // Whether the median of what is left reaches kClearlyBetter of the smooth
    // light's: the upper half of it (from the median up) all does.
    const double bound = smooth * kClearlyBetter;
    if (size_t(std::count_if(left.begin(), left.end(), [&](float l) { return double(l) >= bound; }))
        >= left.size() - left.size() / 2)
        return base;
    Light out = base;
    out.slow = nodes;
    return out;
}

void FoldSlow(const Light& frame, const cv::Rect& region, cv::Size size, Light& in)
{
    if (frame.slow.empty())
        return;
    // The correction over the region as a plane of gain and one of offset,
    // in the region's own u and v: least squares on a 5 x 5 lattice of it.
    constexpr int kLattice = 5;
    cv::Mat a(kLattice * kLattice, 3, CV_64F), y(kLattice * kLattice, 2, CV_64F);
    for (int j = 0; j < kLattice; ++j)
        for (int i = 0; i < kLattice; ++i) {
            const int row = j * kLattice + i;
            const double ur = -1.0 + 2.0 * i / (kLattice - 1), vr = -1.0 + 2.0 * j / (kLattice - 1);
            const double px = region.x + (ur + 1.0) / 2.0 * (region.width - 1);
            const double py = region.y + (vr + 1.0) / 2.0 * (region.height - 1);
            const double uf = size.width > 1 ? 2.0 * px / (size.width - 1) - 1.0 : 0.0;
            const double vf = size.height > 1 ? 2.0 * py / (size.height - 1) - 1.0 : 0.0;
            const cv::Vec2f s = frame.SlowAt(uf, vf);
            a.at<double>(row, 0) = 1.0;
            a.at<double>(row, 1) = ur;
            a.at<double>(row, 2) = vr;
            y.at<double>(row, 0) = s[0];
            y.at<double>(row, 1) = s[1];
        }
    cv::Mat p;
    if (!cv::solve(a, y, p, cv::DECOMP_SVD))
        return;
    in.a += p.at<double>(0, 0);
    in.b += p.at<double>(1, 0);
    in.c += p.at<double>(2, 0);
    in.d += p.at<double>(0, 1);
    in.g += p.at<double>(1, 1);
    in.h += p.at<double>(2, 1);
}
