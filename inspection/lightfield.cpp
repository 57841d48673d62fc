#include "lightfield.h"

#include "modelstream.h"
#include "orderstatistic.h"
#include "tonesearch.h"

#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr double kPriorLevels = 3.0;      // grey levels per unit of gain error
constexpr double kOffsetPrior = 0.05;     // per grey level of offset error
// per grey level of the offset's tilt: a tilt is told apart from the gain's
// tilt only where dark and bright lie all over the picture, and left to the
// points alone it takes up what the gain's tilt should.
constexpr double kOffsetTiltPrior = 0.05;
constexpr float kAgree = 4.f;             // grey levels a point always may depart and still agree
constexpr float kAgreeSigmas = 2.5f;
constexpr size_t kLeastPoints = 40;
constexpr int kRounds = 4;
// The frame's light is held within what a change of light can be; beyond,
// the regions are judged on what is left, and a dark or blinding frame is NG.
constexpr double kFrameGain = 1.35;
constexpr double kFrameTilt = 0.3;
// Mist lifts the blacks by up to about 50 levels, by more on one side.
constexpr double kFrameOffset = 50.0;
constexpr double kFrameOffsetTilt = 25.0;
// A lens's vignetting: the corners at 60 % of the middle are a bowl of about
// 0.4 (u^2 and v^2 are 1 at the sides); what is steeper is no lens.
constexpr double kFrameBowl = 0.45;
constexpr double kStrongEdge = 12.0;      // grey levels per reduced pixel
constexpr int kStep = 1;                  // every reduced pixel
// The camera's tone: the frame's greys as a power of the templates' (a
// gamma), searched as ToneSearch does, kept only when it brings the points'
// median departure below kPowerGain of a straight line's.
constexpr double kPowerGain = 0.85;
constexpr size_t kPowerPoints = 2000;   // points enough to tell the power
constexpr double kPowerStep = ToneSearch::kStep;

} // namespace

cv::Mat Light::Gain(cv::Size size) const
{
    cv::Mat gain(size, CV_32F);
    for (int y = 0; y < size.height; ++y) {
        float* row = gain.ptr<float>(y);
        const double v = SideCoordinate(y, size.height);
        for (int x = 0; x < size.width; ++x)
            row[x] = float(GainAt(SideCoordinate(x, size.width), v));
    }
    return gain;
}

Light Light::In(const cv::Rect& region, cv::Size frame) const
{
    // u of the frame = u0 + k u' of the region, k its share of the frame's side.
    const double kx = frame.width > 1 ? double(region.width - 1) / double(frame.width - 1) : 0.0;
    const double ky = frame.height > 1 ? double(region.height - 1) / double(frame.height - 1) : 0.0;
    const double ux = SideCoordinate(region.x, frame.width) + kx;
    const double uy = SideCoordinate(region.y, frame.height) + ky;
    // e (u0 + k u')^2 = e u0^2 + 2 e u0 k u' + e k^2 u'^2, and u'^2 is 1/3
    // on the mean over the region. The slow correction is folded in after,
    // as planes of its own: the smooth light alone here.
    const double gain = a + b * ux + c * uy + e * ux * ux + f * uy * uy;
    Light in{gain + (e * kx * kx + f * ky * ky) / 3.0, (b + 2.0 * e * ux) * kx, (c + 2.0 * f * uy) * ky,
             d + g * ux + h * uy, 0.0, 0.0, g * kx, h * ky};
    in.untone = untone;
    FoldSlow(*this, region, frame, in);
    in.tones.reserve(tones.size());
    for (const Light& t : tones)
        in.tones.push_back(t.In(region, frame));
    return in;
}

namespace {

// The points' reference greys raised to the power r (on the 0..255 scale).
std::vector<LightPoint> Powered(const std::vector<LightPoint>& points, double r)
{
    std::vector<LightPoint> out = points;
    for (LightPoint& q : out)
        q.reference = float(255.0 * std::pow(std::max(0.f, q.reference) / 255.0, r));
    return out;
}

// The same, for a search over many powers of the same points: the logarithm
// of each grey is taken once, and a power is then one exp a point.
class PowerSearch {
public:
    explicit PowerSearch(const std::vector<LightPoint>& measured) : points(measured), powered(measured), logs(measured.size())
    {
        for (size_t i = 0; i < measured.size(); ++i)
            logs[i] = std::log(std::max(0.f, measured[i].reference) / 255.0);
    }
    const std::vector<LightPoint>& At(double r)
    {
        if (r == 1.0)
            return points;
        for (size_t i = 0; i < logs.size(); ++i)
            powered[i].reference = float(255.0 * std::exp(r * logs[i]));
        return powered;
    }

private:
    const std::vector<LightPoint>& points;
    std::vector<LightPoint> powered;
    std::vector<double> logs;
};

// The points' departures from a light of FitLight's, which carries no
// slow correction.
void Departures(const std::vector<LightPoint>& points, const Light& l, std::vector<float>& d)
{
    d.resize(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        const LightPoint& q = points[i];
        d[i] = std::abs(q.live - float(l.SmoothGainAt(q.u, q.v) * q.reference + l.SmoothOffsetAt(q.u, q.v)));
    }
}

// FitLight, and the points' departures from the light it gives where
// `departures` is given: the fit's own of its last round where it measured
// them on that light, as it does on most frames, so that a search that
// weighs many fits by their departures does not measure each twice.
Light FitMeasured(const std::vector<LightPoint>& points, const Light& expected, const Light& allowance,
                  std::vector<float>* departures);

// The median departure of the points from the light FitLight gives them.
double FittedDeparture(const std::vector<LightPoint>& points, const Light& allowance)
{
    std::vector<float> d;
    FitMeasured(points, Light(), allowance, &d);
    return double(Median(d));
}

// The light of the points under the power r: gain 1 at the middle, the
// power with the fitted gain and offset as its `untone`.
Light PoweredLight(const std::vector<LightPoint>& points, double r, const Light& allowance)
{
    const Light l = FitLight(Powered(points, r), Light(), allowance);
    // live = (a + b u + c v + e u^2 + f v^2) 255 (ref / 255)^r + d, taken as
    // live = T(s ref) with s = 1 + (b / a r) u + (c / a r) v + (e / a r) u^2
    // + (f / a r) v^2 and T(x) = a 255 (x / 255)^r + d: the frame's greys
    // are brought back through T's inverse.
    const double a = std::abs(l.a) > 1e-6 ? l.a : 1.0;
    const double k = a * r;
    Light toned{1.0, l.b / k, l.c / k, 0.0, l.e / k, l.f / k};
    toned.untone.resize(256);
    for (int g = 0; g < 256; ++g) {
        const double x = (g - l.d) / a;
        toned.untone[size_t(g)] = float(x > 0 ? 255.0 * std::pow(x / 255.0, 1.0 / r) : x);
    }
    return toned;
}

} // namespace

Light FitToned(const std::vector<LightPoint>& points, const Light& allowance)
{
    // The power and the gain are sought with an even offset; its tilt is
    // looked at last.
    Light even = allowance;
    even.g = even.h = 0;
    if (points.size() < kLeastPoints)
        return FitLight(points, Light(), even);
    // A couple of thousand points tell the power as well as all of them.
    std::vector<LightPoint> few;
    const size_t stride = std::max<size_t>(1, points.size() / kPowerPoints);
    for (size_t i = 0; i < points.size(); i += stride)
        few.push_back(points[i]);
    // The power is told by the grey levels, not by where they lie: a bowl
    // could take up some of a power's bend where the bright parts of a
    // scene lie together, so the power is sought with a plane of light.
    Light flat = even;
    flat.e = flat.f = 0;
    PowerSearch search(few);
    const auto departure = [&](double r) {
        return FittedDeparture(search.At(r), flat);
    };
    // A straight line with a tilted offset (mist thicker on one side) is a
    // straight line too: a power is kept only where it beats that as well.
    Light flatTilted = allowance;
    flatTilted.e = flatTilted.f = 0;
    const bool tilts = allowance.g > 0 || allowance.h > 0;
    const double evenLine = departure(1.0);
    const double tiltedLine = tilts ? FittedDeparture(few, flatTilted) : evenLine;
    const double straight = std::min(evenLine, tiltedLine);
    const ToneSearch::Found found = ToneSearch(departure, evenLine, straight).Run();
    double best = found.power;
    const double bestDeparture = found.departure;
    Light out;
    // Kept only when it explains the frame clearly better than a straight line.
    if (best == 1.0 || bestDeparture > straight * kPowerGain) {
        best = 1.0;
        // A haze thicker on one side tilts the offset. The tilt is taken
        // only where it explains the frame clearly better than an even
        // offset: where dark and bright do not lie all over the picture
        // it is hard to tell from the gain's tilt, and the even light, as
        // good there, is the safer guess.
        out = FitLight(points, Light(), tilts && tiltedLine < evenLine * kPowerGain ? allowance : even);
    } else {
        out = PoweredLight(points, best, even);
    }
    // The others the frame cannot tell from it, on the few points: a region
    // that takes one is judged within its own allowance of it anyway.
    for (const auto& [r, d] : found.tried)
        if (std::abs(r - best) > kPowerStep / 4 && d <= bestDeparture * ToneSearch::kSameTone)
            out.tones.push_back(std::abs(r - 1.0) < kPowerStep / 4 ? FitLight(few, Light(), even)
                                                                  : PoweredLight(few, r, even));
    return out;
}

namespace {

// The light's terms as the fit takes them: the gain's a, b, c, e, f and the
// offset's d, g, h, each a point's reference grey times 1, u, v, u^2, v^2,
// or 1, u, v.
constexpr int kTerms = 8;
constexpr int kOffsetTerm = 5;
using Terms = cv::Vec<double, kTerms>;

Terms TermsOf(const Light& l) { return {l.a, l.b, l.c, l.e, l.f, l.d, l.g, l.h}; }
Light LightOf(const Terms& t) { return Light{t[0], t[1], t[2], t[5], t[3], t[4], t[6], t[7]}; }

void Row(const LightPoint& q, double row[kTerms])
{
    const double r = q.reference;
    row[0] = r;
    row[1] = double(q.u) * r;
    row[2] = double(q.v) * r;
    row[3] = double(q.u) * double(q.u) * r;
    row[4] = double(q.v) * double(q.v) * r;
    row[5] = 1.0;
    row[6] = double(q.u);
    row[7] = double(q.v);
}

// The normal equations of the free terms (the others held), with the pull
// towards the expected light in.
struct Normal {
    int free[kTerms];   // the free terms, in order
    int n = 0;
    double ata[kTerms][kTerms] = {};
    double atb[kTerms] = {};

    // Solves for the free terms but `held` (a term index, or -1), which is
    // held at x's value; the others are written into x.
    bool Solve(int held, Terms& x) const
    {
        int idx[kTerms];
        int m = 0, heldAt = -1;
        for (int i = 0; i < n; ++i) {
            if (free[i] == held)
                heldAt = i;
            else
                idx[m++] = i;
        }
        if (m == 0)
            return true;
        // Read only for a real term: with none held there is no x[-1] to take.
        const double heldValue = held >= 0 ? x[held] : 0.0;
        cv::Mat a(m, m, CV_64F), b(m, 1, CV_64F), y;
        for (int i = 0; i < m; ++i) {
            b.at<double>(i) = atb[idx[i]] - (heldAt >= 0 ? ata[idx[i]][heldAt] * heldValue : 0.0);
            for (int j = 0; j < m; ++j)
                a.at<double>(i, j) = ata[idx[i]][idx[j]];
        }
        if (!cv::solve(a, b, y, cv::DECOMP_CHOLESKY))
            return false;
        for (int i = 0; i < m; ++i)
            x[free[idx[i]]] = y.at<double>(i);
        return true;
    }
};

// The sums of the normal equations of the points in use, over the free
// terms alone (N of them, eq.free): a held term's sums are never read, and
// with a plane of light two of the six terms are held. Each sum runs over
// the points in their order, as for all terms at once. Free, when it is not
// 0, names the free terms as bits, so that the common sets of them are
// picked without an index a point.
template <int N, unsigned Free = 0>
double SumFree(const std::vector<LightPoint>& points, const std::vector<uchar>& use, const bool held[kTerms],
               const Terms& e, bool adjust, Normal& eq)
{
    constexpr std::array<int, N> free = [] {
        std::array<int, N> f{};
        for (int r = 0, k = 0; r < N && k < kTerms; ++k)
            if ((Free >> k & 1u) != 0)
                f[size_t(r++)] = k;
        return f;
    }();
    double ata[N][N] = {}, atb[N] = {};
    double n = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        if (!use[i])
            continue;
        double row[kTerms];
        Row(points[i], row);
        double live = points[i].live;
        if (adjust)
            for (int k = 0; k < kTerms; ++k)
                if (held[k])
                    live -= row[k] * e[k];
        double f[N];
#pragma GCC unroll 8
        for (int r = 0; r < N; ++r)
            f[r] = row[Free == 0 ? eq.free[r] : free[size_t(r)]];
#pragma GCC unroll 8
        for (int r = 0; r < N; ++r) {
            atb[r] += f[r] * live;
#pragma GCC unroll 8
            for (int c = r; c < N; ++c)
                ata[r][c] += f[r] * f[c];
        }
        ++n;
    }
    for (int r = 0; r < N; ++r) {
        eq.atb[r] = atb[r];
        for (int c = r; c < N; ++c)
            eq.ata[r][c] = ata[r][c];
    }
    return n;
}

Light FitMeasured(const std::vector<LightPoint>& points, const Light& expected, const Light& allowance,
                  std::vector<float>* departures)
{
    Light light{expected.a, expected.b, expected.c, expected.d, expected.e, expected.f, expected.g, expected.h};
    if (points.size() < kLeastPoints) {
        if (departures)
            Departures(points, light, *departures);
        return light;
    }
    const Terms e = TermsOf(expected), limit = TermsOf(allowance);
    // A term allowed nothing is held where it is expected: the points are
    // taken less what it explains of them, and it is not fitted.
    Normal normal;
    bool held[kTerms];
    for (int k = 0; k < kTerms; ++k) {
        held[k] = !(limit[k] > 0);
        if (!held[k])
            normal.free[normal.n++] = k;
    }
    const double weights[kTerms] = {kPriorLevels * kPriorLevels, kPriorLevels * kPriorLevels,
                                    kPriorLevels * kPriorLevels, kPriorLevels * kPriorLevels,
                                    kPriorLevels * kPriorLevels, kOffsetPrior * kOffsetPrior,
                                    kOffsetTiltPrior * kOffsetTiltPrior, kOffsetTiltPrior * kOffsetTiltPrior};
    // A held term expected at 0 takes nothing from the points.
    bool adjust = false;
    for (int k = 0; k < kTerms; ++k)
        adjust = adjust || (held[k] && e[k] != 0.0);
    std::vector<uchar> use(points.size(), 1);
    std::vector<float> residuals(points.size()), sorted;
    bool measured = false;   // residuals are the departures from light
    for (int round = 0; round < kRounds; ++round) {
        Normal eq = normal;
        double n = 0;
        switch (eq.n) {
        case 1: n = SumFree<1>(points, use, held, e, adjust, eq); break;
        case 2: n = SumFree<2>(points, use, held, e, adjust, eq); break;
        case 3: n = SumFree<3>(points, use, held, e, adjust, eq); break;
        case 4:
            // A plane of light: the gain's a, b, c and the offset.
            n = eq.free[3] == kOffsetTerm && eq.free[2] == 2 ? SumFree<4, 0b100111u>(points, use, held, e, adjust, eq)
                                                               : SumFree<4>(points, use, held, e, adjust, eq);
            break;
        case 5: n = SumFree<5>(points, use, held, e, adjust, eq); break;
        case 6:
            // The gain's five terms and the offset, the frame's light without the offset's tilt.
            n = eq.free[5] == kOffsetTerm ? SumFree<6, 0b111111u>(points, use, held, e, adjust, eq)
                                          : SumFree<6>(points, use, held, e, adjust, eq);
            break;
        case 7: n = SumFree<7>(points, use, held, e, adjust, eq); break;
        case 8: n = SumFree<8, 0b11111111u>(points, use, held, e, adjust, eq); break;
        default: n = double(std::count(use.begin(), use.end(), uchar(1)));
        }
        if (n < double(kLeastPoints))
            break;
        for (int r = 0; r < eq.n; ++r) {
            for (int c = 0; c < r; ++c)
                eq.ata[r][c] = eq.ata[c][r];
            const int k = eq.free[r];
            eq.ata[r][r] += n * weights[k];
            eq.atb[r] += n * weights[k] * e[k];
        }
        Terms fitted = e;
        if (!eq.Solve(-1, fitted))
            break;
        // An offset beyond the allowance is held at its limit, and the gain
        // fitted again to go with it.
        const double d = std::clamp(fitted[kOffsetTerm], e[kOffsetTerm] - limit[kOffsetTerm],
                                    e[kOffsetTerm] + limit[kOffsetTerm]);
        if (d != fitted[kOffsetTerm]) {
            fitted[kOffsetTerm] = d;
            if (!eq.Solve(kOffsetTerm, fitted))
                break;
        }
        for (int k = 0; k < kTerms; ++k)
            if (k != kOffsetTerm)
                fitted[k] = std::clamp(fitted[k], e[k] - limit[k], e[k] + limit[k]);
        light = LightOf(fitted);
        measured = false;
        if (round == kRounds - 1)
            break;
        Departures(points, light, residuals);
        measured = true;
        // A robust spread of the departures: 1.4826 x their median. When it
        // lies within kAgree, as on most frames, kAgree is the bound, and a
        // count tells that without ordering the departures.
        const auto spread = [](float median) { return kAgreeSigmas * 1.4826f * median; };
        const size_t middle = residuals.size() / 2;
        const size_t within = size_t(std::count_if(residuals.begin(), residuals.end(),
                                                   [&](float r) { return spread(r) <= kAgree; }));
        float keep = kAgree;
        if (within <= middle) {
            sorted = residuals;
            keep = std::max(kAgree, spread(NthSmallest(sorted, middle)));
        }
        bool changed = false;
        for (size_t i = 0; i < points.size(); ++i) {
            const uchar agrees = residuals[i] <= keep ? 1 : 0;
            changed |= agrees != use[i];
            use[i] = agrees;
        }
        // The same points give the same fit: the rounds left would repeat it.
        if (!changed)
            break;
    }
    if (departures) {
        if (!measured)
            Departures(points, light, residuals);
        *departures = std::move(residuals);
    }
    return light;
}

} // namespace

Light FitLight(const std::vector<LightPoint>& points, const Light& expected, const Light& allowance)
{
    return FitMeasured(points, expected, allowance, nullptr);
}

void LightField::Clear()
{
    sum.release();
    count = 0;
    reference.release();
    usable.release();
    size = cv::Size();
}

bool LightField::Add(const cv::Mat& templ)
{
    if (templ.empty() || templ.type() != CV_8UC1 || (count > 0 && templ.size() != size))
        return false;
    size = templ.size();
    const cv::Size small(std::max(1, size.width / kReduce), std::max(1, size.height / kReduce));
    cv::Mat reduced;
    cv::resize(templ, reduced, small, 0, 0, cv::INTER_AREA);
    if (count == 0)
        sum = cv::Mat::zeros(small, CV_32F);
    cv::accumulate(reduced, sum);
    ++count;
    return true;
}

void LightField::Finish(const cv::Mat& inspected)
{
    reference.release();
    usable.release();
    if (count == 0)
        return;
    const cv::Mat mean = sum / double(count);
    sum.release();
    cv::Mat gx, gy, edge;
    cv::Sobel(mean, gx, CV_32F, 1, 0, 3, 0.125);
    cv::Sobel(mean, gy, CV_32F, 0, 1, 3, 0.125);
    cv::magnitude(gx, gy, edge);
    cv::Mat smooth = edge < kStrongEdge;
    if (!inspected.empty() && inspected.size() == size) {
        cv::Mat in;
        cv::resize(inspected, in, mean.size(), 0, 0, cv::INTER_AREA);
        smooth &= in == 255;
    }
    usable = cv::Mat::zeros(mean.size(), CV_8UC1);
    usable.setTo(kLit, smooth & (mean >= kLeastLevel) & (mean <= kMostLevel));
    usable.setTo(kShadow, smooth & (mean < kLeastLevel));
    reference = mean;
}

cv::Mat ShrinkByArea(const cv::Mat& grey, cv::Size small)
{
    cv::Mat out;
    const int fx = small.width > 0 ? grey.cols / small.width : 0;
    const int fy = small.height > 0 ? grey.rows / small.height : 0;
    // A factor of 2 both ways OpenCV runs on vectors already (and rounds its
    // own way); only other whole factors are taken here.
    if (grey.type() != CV_8UC1 || fx < 1 || fy < 1 || fx * small.width != grey.cols || fy * small.height != grey.rows
        || (fx == 2 && fy == 2) || fx * fy > 256) {
        cv::resize(grey, out, small, 0, 0, cv::INTER_AREA);
        return out;
    }
    // OpenCV averages any other whole factor a pixel at a time, gathering
    // each block's pixels through a table of offsets; the block's rows summed
    // at once and then its columns run several times faster and give the
    // same bytes (the block's sum times 1 / area, rounded as resize does).
    // A block holds at most 256 pixels: its sums fit 16 bits.
    out.create(small, CV_8UC1);
    const float scale = 1.f / float(fx * fy);
    thread_local std::vector<ushort> line;
    line.resize(size_t(grey.cols));
    for (int y = 0; y < small.height; ++y) {
        std::fill(line.begin(), line.end(), ushort(0));
        ushort* l = line.data();
        for (int r = y * fy; r < (y + 1) * fy; ++r) {
            const uchar* g = grey.ptr<uchar>(r);
            int x = 0;
#if CV_SIMD128
            for (; x + 8 <= grey.cols; x += 8)
                cv::v_store(l + x, cv::v_load(l + x) + cv::v_load_expand(g + x));
#endif
            for (; x < grey.cols; ++x)
                l[x] = ushort(l[x] + g[x]);
        }
        uchar* o = out.ptr<uchar>(y);
        for (int x = 0; x < small.width; ++x, l += fx) {
            int sum = 0;
            for (int k = 0; k < fx; ++k)
                sum += l[k];
            o[x] = cv::saturate_cast<uchar>(float(sum) * scale);
        }
    }
    return out;
}

namespace {

// Whether the frame reads nearly all of the templates' black shadow above
// black: mist lifts every black it lies over, and the shadow then shows the
// frame's black level. A flat grey part lying over much of a black mould
// lifts only what it covers; the black beside it, which cannot be seen to
// darken, must not let the part pass as a black level.
bool ShadowLifted(size_t lifted, size_t seen) { return lifted >= kLeastPoints && 10 * lifted >= 9 * seen; }

// A frame whose black shadow reads lifted (mist, a risen black level)
// shows its black level there, and nothing of its gain or tone: the
// straight light is fitted again with those points in, so that the offset
// follows the lift wherever the shadow lies, even with little or nothing
// lit beside it to measure the light on. The tones stay those the lit
// points allow; a light with a tone is left to the caller.
Light WithLiftedBlack(const Light& toned, const std::vector<LightPoint>& all, bool lifted, const Light& allowance)
{
    if (!lifted || !toned.untone.empty())
        return toned;
    Light straight = FitLight(all, Light(), allowance);
    straight.tones = toned.tones;
    return straight;
}

} // namespace

Light LightField::Fit(const cv::Mat& frame, cv::Mat* reduced) const
{
    if (!IsValid() || frame.size() != size || frame.type() != CV_8UC1)
        return Light();
    const cv::Mat shrunk = ShrinkByArea(frame, reference.size());
    if (reduced)
        *reduced = shrunk;
    std::vector<LightPoint> points, shadow;
    points.reserve(size_t(reference.total() / (kStep * kStep)));
    size_t shadowSeen = 0;
    for (int y = 0; y < reference.rows; y += kStep) {
        const float* r = reference.ptr<float>(y);
        const uchar* l = shrunk.ptr<uchar>(y);
        const uchar* k = usable.ptr<uchar>(y);
        const float v = SideCoordinate(y, reference.rows);
        for (int x = 0; x < reference.cols; x += kStep) {
            shadowSeen += k[x] == kShadow ? 1 : 0;
            if (k[x] && l[x] >= kLeastLevel && l[x] <= kMostLevel)
                (k[x] == kLit ? points : shadow).push_back({r[x], float(l[x]), SideCoordinate(x, reference.cols), v});
        }
    }
    const Light allowance{kFrameGain - 1.0, kFrameTilt, kFrameTilt, kFrameOffset,
                          kFrameBowl,       kFrameBowl, kFrameOffsetTilt, kFrameOffsetTilt};
    // The lifted shadows tell the slow correction the black level where
    // nothing else does.
    std::vector<LightPoint> all = points;
    all.insert(all.end(), shadow.begin(), shadow.end());
    const bool lifted = ShadowLifted(shadow.size(), shadowSeen);
    const Light toned = WithLiftedBlack(FitToned(points, allowance), all, lifted, allowance);
    if (toned.untone.empty())
        return WithSlowLight(all, toned);
    // Mist thickening and thinning over the frame bends the greys of a
    // scene whose bright and dark parts lie apart much as a gamma does: the
    // straight light with its slow correction is taken where it explains
    // the frame clearly better than the power.
    const Light slow = WithSlowLight(all, FitLight(lifted ? all : points, Light(), allowance));
    if (!slow.slow.empty() && LinearDeparture(all, slow) < LinearDeparture(all, toned) * kPowerGain)
        return slow;
    return toned;
}

void LightField::Write(QDataStream& s) const
{
    using namespace ModelStream;
    put(s, sum);
    put(s, count);
    put(s, reference);
    put(s, usable);
    put(s, size);
}

bool LightField::Read(QDataStream& s)
{
    using namespace ModelStream;
    LightField f;
    get(s, f.sum);
    get(s, f.count);
    get(s, f.reference);
    get(s, f.usable);
    get(s, f.size);
    if (s.status() != QDataStream::Ok) {
        Clear();
        return false;
    }
    *this = std::move(f);
    return true;
}
