// GrayMatch: the pixel and patch rules. One pass over the region marks the
// pixels that leave the envelope and the patches that leave the smoothed
// samples' range; the patches' rims are joined to their cores and closed.
#include "graymatch.h"
#include "graymatchparts.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <type_traits>

using namespace GrayMatchParts;

namespace {

constexpr double kOwnShare = 0.5;

// The film rule's tolerance: a share of the patch tolerance, never below
// what the smoothed sensor noise of frame and samples reaches now and then
// (the rule asks for a broad area besides, which such noise never makes).
constexpr double kFilmShare = 0.5;
constexpr double kFilmNoiseFloor = 3.0;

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

} // namespace

namespace GrayMatchParts {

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

} // namespace GrayMatchParts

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
//
// On a clean frame the pixels left are a few the noise lifts, and most
// regions end with nothing marked. The edges' shares cost a third of the
// pass, and are bounded before they are measured: every share lies within
// kEdgeFloor .. kEdgeCeiling (EdgeShare clamps a finite quantile of finite
// ratios: with a gain above 0 the part in the samples' light is finite,
// and the sites' edge strength is above 0). The screen allows the least
// share; the pixels it leaves are asked whether any share within the
// bounds could mark one (MayTake). Only then are the shares measured and
// those pixels judged exactly; else nothing is marked, as the exact rules
// would have marked nothing: each only takes a pixel the bounded test takes.
void GrayMatch::MarkDepartures(Judgement& j) const
{
    const Light& light = j.light;
    j.rim = float(patchTolerance * kRimShare);
    j.ts = float(patchTolerance);
    j.amplify = float(patchAmplify);
    j.ownShare = float(kOwnShare);
    j.b = float(light.b);
    j.g = float(light.g);
    // Half the patch tolerance in whole fixed-point steps, rounded down.
    j.halfFixed = int(std::floor(patchTolerance / 2 * kFixed));
    j.filmTolerance = float(std::max(kFilmShare * patchTolerance, kFilmNoiseFloor));
    j.filmFixed = int(std::floor((double(j.filmTolerance) - patchTolerance * (1.0 - kRimShare)) * kFixed));
    j.out.create(size, CV_8UC1);
    j.out = cv::Scalar::all(0);
    j.u = j.smooth->u.data();
    j.buffers.noFill.assign(size_t(size.width), 0.f);
    j.buffers.fillLine.assign(size_t(size.width), 0.f);
    const auto judgeExactly = [&] { j.shares = EdgeShare(*j.smooth, edgeSites, edgeModel, edgeDirection); };
    const auto lightOfRow = [&](int y) {
        const float v = SideCoordinate(y, size.height);
        return std::make_pair(float(light.a + light.c * v), float(light.d + light.h * v));
    };
    // The gain is a plane: above 0 at the corners, above 0 everywhere.
    const bool positive = light.a - std::abs(light.b) - std::abs(light.c) > 1e-3;
    if (!positive) {
        judgeExactly();
        for (int y = 0; y < size.height; ++y) {
            const auto [row, offsetRow] = lightOfRow(y);
            for (int x = 0; x < size.width; ++x)
                JudgePixel(j, y, x, row, offsetRow);
        }
        return;
    }
    std::vector<cv::Point>& left = j.buffers.screened;
    left.clear();
    j.edgeShare = float(kEdgeFloor);
    for (int y = 0; y < size.height; ++y) {
        const auto [row, offsetRow] = lightOfRow(y);
        int x = 0;
#if CV_SIMD128
        x = ScreenRow(j, y, row, offsetRow);
#endif
        for (; x < size.width; ++x)
            left.emplace_back(x, y);
    }
    std::array<int, 2> film{0, 0};
    bool may = false;
    for (size_t i = 0; i < left.size() && !may; ++i) {
        const auto [row, offsetRow] = lightOfRow(left[i].y);
        may = MayTake(j, left[i].y, left[i].x, row, offsetRow, film);
    }
    if (!may && film[0] < kFilmLeastArea && film[1] < kFilmLeastArea)
        return;
    judgeExactly();
    for (const cv::Point& q : left) {
        const auto [row, offsetRow] = lightOfRow(q.y);
        JudgePixel(j, q.y, q.x, row, offsetRow);
    }
}

#if CV_SIMD128
// Eight at a time in the samples' light, fixed point as the limits are, and
// rounded to the integer below to be compared with a lower limit and above
// with an upper one, so that a pixel the exact rules take is never passed
// over; the pixels either rule may take are left for them (the screened
// list), the edges' allowance read with the judgement's edgeShare. Returns
// where the row's last whole eight end.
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
    const cv::v_int16x8 vFilm = cv::v_setall_s16(short(std::clamp(j.filmFixed, int(SHRT_MIN), int(SHRT_MAX))));
    // The edge allowance (share x edge, fixed point), rounded down.
    const auto along = [&](const ushort* q) {
        return cv::v_reinterpret_as_s16(cv::v_mul_hi(cv::v_load(q), alongShare) << 2);
    };
    // A gain or an offset without a tilt in u (most regions' offset; the
    // gain where the part is taken as it is) is the row's at every pixel:
    // 0 x u adds nothing to the row's (above 0), and its division is made
    // once a row. A zero's sign the offset may so lose is lost in the
    // rounding to fixed point anyway.
    const cv::v_float32x4 rowInverse = toFixed / vrow;
    const auto sweep = [&](auto flatGain, auto flatOffset) {
        int x = 0;
        for (; x + 8 <= size.width; x += 8) {
            cv::v_float32x4 i0 = rowInverse, i1 = rowInverse, vd0 = vdrow, vd1 = vdrow;
            if constexpr (!decltype(flatGain)::value) {
                i0 = toFixed / cv::v_fma(vb, cv::v_load(u + x), vrow);
                i1 = toFixed / cv::v_fma(vb, cv::v_load(u + x + 4), vrow);
            }
            if constexpr (!decltype(flatOffset)::value) {
                vd0 = cv::v_fma(vg, cv::v_load(u + x), vdrow);
                vd1 = cv::v_fma(vg, cv::v_load(u + x + 4), vdrow);
            }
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
            const cv::v_int16x8 film = (patchDown < cv::v_load(pl + x) - vFilm - edgeAllowance)
                | (patchUp > cv::v_load(ph + x) + vFilm + edgeAllowance);
            // Within the quiet band a pixel is taken by neither rule; the film
            // rule looks at the patch alone.
            const cv::v_int16x8 outside = (beyond & rule) | film;
            if (!cv::v_check_any(outside))
                continue;
            const int bits = cv::v_signmask(outside);
            for (int k = 0; k < 8; ++k)
                if (bits & (1 << k))
                    j.buffers.screened.emplace_back(x + k, y);
        }
        return x;
    };
    const std::true_type flat;
    const std::false_type tilted;
    if (j.b == 0.f)
        return j.g == 0.f ? sweep(flat, flat) : sweep(flat, tilted);
    return j.g == 0.f ? sweep(tilted, flat) : sweep(tilted, tilted);
}
#endif

// What the rules read at one pixel besides its patch and the edges' share,
// row and offsetRow the light's gain and offset along its row.
GrayMatch::PixelReading GrayMatch::ReadPixel(const Judgement& j, int y, int x, float row, float offsetRow) const
{
    PixelReading r;
    const float* u = j.u;
    // Fixed point first, as the vector test computes it, to the bit.
    const float fixedInverse = float(kFixed) / (row + j.b * u[x]);
    r.fixed = (j.linear.At(y, x) - (offsetRow + j.g * u[x])) * fixedInverse;
    r.inverse = fixedInverse * kUnfix;
    r.pixel = r.fixed * kUnfix;
    const uchar p = j.part.ptr<uchar>(y)[x], a = allowed.ptr<uchar>(y)[x];
    r.canDark = p < kFrameClipHigh && (a & kMayDarken);
    r.canBright = p > kFrameClipLow && (a & kMayBrighten);
    r.low = float(smoothMin.ptr<ushort>(y)[x]) * kUnfix;
    r.high = float(smoothMax.ptr<ushort>(y)[x]) * kUnfix;
    r.spreadWiden = (r.high - r.low) * j.amplify;
    r.edge = float(edge.ptr<ushort>(y)[x]);
    r.quiet = r.fixed >= float(QuietLow(lower.ptr<uchar>(y)[x], rawMin.ptr<uchar>(y)[x], j.halfFixed))
        && r.fixed <= float(QuietHigh(upper.ptr<uchar>(y)[x], rawMax.ptr<uchar>(y)[x], j.halfFixed));
    r.pixelRule = (r.canDark && r.pixel < float(lower.ptr<uchar>(y)[x]))
        || (r.canBright && r.pixel > float(upper.ptr<uchar>(y)[x]));
    r.rmin = float(rawMin.ptr<uchar>(y)[x]);
    r.rmax = float(rawMax.ptr<uchar>(y)[x]);
    r.dark = r.canDark && r.pixel < r.rmin - j.ts / 2;
    r.bright = r.canBright && r.pixel > r.rmax + j.ts / 2;
    return r;
}

// The rules at one pixel, row and offsetRow the light's gain and offset
// along its row.
void GrayMatch::JudgePixel(Judgement& j, int y, int x, float row, float offsetRow) const
{
    if (!(allowed.ptr<uchar>(y)[x] & kInspected))
        return;
    const PixelReading r = ReadPixel(j, y, x, row, offsetRow);
    const float s = j.smooth->Matched(y, x, r.inverse);
    const float edgeAllowance = float(j.shares[edgeDirection.ptr<uchar>(y)[x]]) * r.edge * kUnfix;
    const float filmWiden = r.spreadWiden + j.filmTolerance + edgeAllowance;
    const bool filmDark = r.canDark && s < r.low - filmWiden, filmBright = r.canBright && s > r.high + filmWiden;
    if (filmDark || filmBright) {
        if (j.film.empty()) {
            j.film = ZeroedScratch(j.buffers.film, size, CV_8UC1);
        }
        j.film.ptr<uchar>(y)[x] = filmDark ? kFilmDark : kFilmBright;
    }
    if (r.quiet)
        return;
    if (r.pixelRule)
        j.out.ptr<uchar>(y)[x] = 255;
    if (!r.dark && !r.bright)
        return;
    const float widen = r.spreadWiden + j.ts;
    const float half = r.pixel - s * j.ownShare;
    if (j.strong.empty()) {
        j.strong = ZeroedScratch(j.buffers.strong, size, CV_8UC1);
        j.weak = ZeroedScratch(j.buffers.weak, size, CV_8UC1);
    }
    uchar& st = j.strong.ptr<uchar>(y)[x];
    uchar& wk = j.weak.ptr<uchar>(y)[x];
    if (r.dark && half <= r.rmin - r.low * j.ownShare) {
        const float side = s + edgeAllowance, limit = r.low - widen;
        st = side < limit ? 255 : 0;
        wk = side - j.rim < limit ? 255 : 0;
    } else if (r.bright && half >= r.rmax - r.high * j.ownShare) {
        const float side = s - edgeAllowance, limit = r.high + widen;
        st = side > limit ? 255 : 0;
        wk = side + j.rim > limit ? 255 : 0;
    }
}

// Whether JudgePixel could mark the pixel, or make it a strong patch, with
// the edges' share anywhere from kEdgeFloor up; counts in `film` (dark,
// bright) whether it could make it a film candidate. Each exact test is
// read with the least share, in the same float steps, which rounding keeps
// in order: what the exact rule takes, this takes. A weak pixel without a
// strong one, and fewer candidates than a film's least area, change
// nothing.
bool GrayMatch::MayTake(Judgement& j, int y, int x, float row, float offsetRow, std::array<int, 2>& film) const
{
    if (!(allowed.ptr<uchar>(y)[x] & kInspected))
        return false;
    const PixelReading r = ReadPixel(j, y, x, row, offsetRow);
    const float s = j.smooth->Matched(y, x, r.inverse);
    const float leastAllowance = float(kEdgeFloor) * r.edge * kUnfix;
    const float filmWiden = r.spreadWiden + j.filmTolerance + leastAllowance;
    film[0] += r.canDark && s < r.low - filmWiden ? 1 : 0;
    film[1] += r.canBright && s > r.high + filmWiden ? 1 : 0;
    if (r.quiet)
        return false;
    if (r.pixelRule)
        return true;
    const float widen = r.spreadWiden + j.ts;
    return (r.dark && s + leastAllowance < r.low - widen) || (r.bright && s - leastAllowance > r.high + widen);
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
