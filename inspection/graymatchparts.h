#pragma once
// What the files of GrayMatch (the defect model, split by rule: graymatch*.cpp)
// share: the constants more than one rule reads, the working pictures of a
// judgement and the steps' hand-over. Not for use outside the model.
#include "graymatch.h"

#include <opencv2/core.hpp>
#include <opencv2/core/hal/intrin.hpp>

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

namespace GrayMatchParts {

constexpr float kLeastLightLevel = 6.f;     // clipped or nearly: not fitted
constexpr float kMostLightLevel = 246.f;
constexpr int kLightLeastPoints = 40;
// A region's light is a plane of gain and an offset: some hundreds of points
// tell it as well as thousands, at a fraction of the cost.
constexpr size_t kLightPoints = 500;
// The frame's own reading of a clipped pixel carries the sensor's noise: a
// reading within this of black or white may be clipped. An object that
// departs by less from the clipped end is below any tolerance.
constexpr int kFrameClipLow = 17, kFrameClipHigh = kClippedWhiteFrom;
constexpr double kRimShare = 0.7;   // rim: within this share of ts of the strong limit
// Edge tolerance: grey levels allowed per unit of edge strength, measured per
// part (EdgeShare) and held within floor .. ceiling; the ceiling, taken where a
// region has too few edges to measure, is as wide as the fixed allowance of
// one pixel's misplacement plus the whole edge strength used to be.
constexpr double kEdgeCeiling = 2.0, kEdgeFloor = 0.3;
// Enough for the quantile of each of the edges' four directions.
constexpr size_t kEdgeSites = 1000;
// Edges are told apart by direction, in this many bands of 180 / n degrees
// about 0, 45, 90 and 135, each with its own share.
constexpr int kEdgeDirections = 4;
// The last share, of pixels whose edges run in no one direction, is the
// largest of the others.
using EdgeShares = std::array<double, kEdgeDirections + 1>;
// The smoothed samples' range and the edge strength are kept as 16-bit fixed
// point in 1/64 grey level.
constexpr double kFixed = 64.0;
constexpr float kUnfix = float(1.0 / kFixed);
// The smoothing's kernel reaches this far (sigma 1: 9 taps, as a Gaussian
// blur of float pictures takes it).
constexpr int kSmoothRadius = 4;
// What the samples allow at a pixel, one bit each.
constexpr uchar kInspected = 1, kMayDarken = 2, kMayBrighten = 4;
// The film rule's candidates, by the side they depart to.
constexpr uchar kFilmDark = 1, kFilmBright = 2;
// A film is broad: far more than the few pixels smoothed noise clumps into.
// The film rule asks about no side with fewer candidates.
constexpr int kFilmLeastArea = 64;
// How far beyond the region the samples are kept: as far as the widest
// softening kernel reaches (and a little farther, for longer ones), so that
// blurred, the samples hold what a blurred frame holds up to the region's
// border.
constexpr int kRingReach = 12;

// The smoothing (a Gaussian of sigma 1, float) of an 8-bit or float picture
// into dst, and the same as a new picture.
void Smooth(const cv::Mat& m, cv::Mat& dst);
cv::Mat Smoothed(const cv::Mat& m);

// Keeps the 8-connected components of weak that hold a pixel of strong
// (graymatchpixels.cpp).
cv::Mat Hysteresis(const cv::Mat& weak, const cv::Mat& strong);
// r grown by `by` on every side, within a picture of size `within`.
inline cv::Rect Grown(const cv::Rect& r, int by, cv::Size within)
{
    return (r + cv::Size(2 * by, 2 * by) - cv::Point(by, by)) & cv::Rect(cv::Point(), within);
}

// The sites thinned evenly to at most `most`.
std::vector<cv::Point> Thinned(std::vector<cv::Point> sites, size_t most);

// A picture of `size` and `type` on `buffer`, which grows as needed and is
// kept from one region to the next: regions of every size are judged each
// cycle, and fresh pictures for each cost more than the judging.
cv::Mat Scratch(cv::Mat& buffer, cv::Size size, int type);
// The same, all 0.
cv::Mat ZeroedScratch(cv::Mat& buffer, cv::Size size, int type);

// The pictures of one judgement, one set per thread (cameras are judged side
// by side).
struct JudgeBuffers {
    cv::Mat linear, smooth, raw, codes, change, strong, weak;
    cv::Mat film;                          // the film rule's candidates (graymatchfilm.cpp)
    std::vector<float> noFill, fillLine;   // a row of the patch's correction
    std::vector<cv::Point> screened;       // the pixels the screen leaves to the rules
    std::vector<float> atSites;            // the smoothed part at the light's sites
    cv::Mat trial;                         // a region's judgement under another tone
};

JudgeBuffers& ThreadBuffers();
// Where a region is judged again under another tone, that judgement works in
// buffers of its own: the rules that run after it (the soft-light rule) read
// the first judgement's smoothed part, which must still be the first tone's.
JudgeBuffers& ToneTrialBuffers();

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
    // At (x, y), v being the side coordinate of row y.
    float At(int y, int x, float v) const { return MatchedAt(y, x, v, InverseGain(x, v)); }
    float Matched(int y, int x, float inverseGain) const
    {
        return MatchedAt(y, x, SideCoordinate(y, smoothPart.rows), inverseGain);
    }
    float MatchedAt(int y, int x, float v, float inverseGain) const
    {
        const float offset = OffsetAt(x, v);
        float s = (smoothPart.ptr<float>(y)[x] - offset) * inverseGain;
        if (fillRect.contains(cv::Point(x, y)))
            s += fill.ptr<float>(y - fillRect.y)[x - fillRect.x];
        return s;
    }
};

// The part's departure beyond the samples' range at each edge site, per unit
// of the mean sample's edge strength there, into out (one a site;
// graymatchedges.cpp).
void EdgeRatios(const MatchedSmooth& smooth, const std::vector<cv::Point>& sites,
                const std::vector<cv::Vec3f>& model, float* out);

// The share of edge strength the part departs by along the edges of each
// direction (graymatchedges.cpp).
EdgeShares EdgeShare(const MatchedSmooth& smooth, const std::vector<cv::Point>& sites,
                     const std::vector<cv::Vec3f>& model, const cv::Mat& direction);

} // namespace GrayMatchParts

// One judgement's part, working pictures and light, handed from step to
// step.
struct GrayMatch::Judgement {
    Judgement(const cv::Mat& p, cv::Mat& o, GrayMatchParts::JudgeBuffers& working)
        : part(p), out(o), buffers(working), linear{p, cv::Mat()}
    {
    }

    const cv::Mat& part;
    cv::Mat& out;
    GrayMatchParts::JudgeBuffers& buffers;
    GrayMatchParts::LinearPart linear;
    cv::Mat smoothPart;
    Light light;   // the region's, or the unchanged one
    std::optional<GrayMatchParts::MatchedSmooth> smooth;
    GrayMatchParts::EdgeShares shares;
    // The pixel rules' limits (see MarkDepartures).
    float rim = 0, ts = 0, amplify = 0, ownShare = 0, b = 0, g = 0;
    float edgeShare = 0;   // the least share the screen allows: the floor every share keeps
    int halfFixed = 0;
    // The film rule: how far a patch must lie beyond the smoothed samples'
    // range, widened as the patch rule widens it, to be a candidate; the
    // same in whole fixed-point steps beyond the patch rule's widest
    // limits, rounded down, for the vector test.
    float filmTolerance = 0;
    int filmFixed = 0;
    const float* u = nullptr;
    cv::Mat strong, weak;   // made when the first pixel needs them
    // The film rule's candidates: kFilmDark or kFilmBright; made when the
    // first pixel needs them.
    cv::Mat film;
    // The defects before the film rule added its films (empty: it had no
    // candidates, and added none).
    cv::Mat beforeFilms;
};

// What the pixel rules read at one pixel besides its patch and the edges'
// share (GrayMatch::ReadPixel): the pixel in the samples' light (fixed
// point and grey levels), 1 / gain, the sides it may depart to, the
// smoothed samples' range and its widening by their spread, the edge
// strength (fixed point), whether it lies in the quiet band, whether the
// pixel rule takes it, the raw samples' range, and whether it lies more
// than ts/2 beyond that range, dark or bright.
struct GrayMatch::PixelReading {
    float fixed = 0, pixel = 0, inverse = 0;
    bool canDark = false, canBright = false;
    float low = 0, high = 0, spreadWiden = 0, edge = 0;
    bool quiet = false, pixelRule = false;
    float rmin = 0, rmax = 0;
    bool dark = false, bright = false;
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
