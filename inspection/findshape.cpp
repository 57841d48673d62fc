#include "findshape.h"

#include "modelstream.h"
#include "spectrummatch.h"

#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int kMinModelPixels = 16;
constexpr double kMinModelStdDev = 3.0;
constexpr int kMinLevelSide = 32;
constexpr int kMaxReductions = 5;
constexpr int kMaxSamples = 2048;
constexpr int kMaxCandidates = 3;
constexpr int kPositionReach = 2;       // pixels tried either way on the coarse level
constexpr size_t kRefineAllLevels = 2;  // levels on which every candidate is refined
constexpr int kWholeSamples = 16384;    // the whole pattern's samples, at most
constexpr double kAmbiguous = 0.05;     // sample scores this close may be another pose
constexpr double kWholeTie = 0.005;     // whole scores this close: the least turn wins
constexpr double kCoarseTie = 0.05;     // top-level scores this close may be a period apart
constexpr double kMoveTie = 0.02;       // refined scores this close: the least move wins
constexpr double kDistinctPlace = 2.0;  // full-size pixels between two places, not two estimates of one

double Radians(double deg) { return deg * CV_PI / 180.0; }
double Degrees(double rad) { return rad * 180.0 / CV_PI; }

// Bilinear grey value at (x, y); the point must lie inside the image.
inline float Bilinear(const cv::Mat& img, float x, float y)
{
    const int x0 = int(x), y0 = int(y);
    const int x1 = std::min(x0 + 1, img.cols - 1), y1 = std::min(y0 + 1, img.rows - 1);
    const float fx = x - float(x0), fy = y - float(y0);
    const uchar* r0 = img.ptr<uchar>(y0);
    const uchar* r1 = img.ptr<uchar>(y1);
    const float top = float(r0[x0]) + fx * float(int(r0[x1]) - int(r0[x0]));
    const float bottom = float(r1[x0]) + fx * float(int(r1[x1]) - int(r1[x0]));
    return top + fy * (bottom - top);
}

} // namespace

void FindShape::Clear()
{
    valid = false;
    levels.clear();
    turned.clear();
    whole = Level();
    size = cv::Size();
}

bool FindShape::CreateShape(const cv::Mat& model, double, int, int range, int rx, int ry, bool, int maskValue,
                            cv::Mat mask, int least, int)
{
    Clear();
    if (model.empty() || model.type() != CV_8UC1)
        return false;
    if (!mask.empty() && (mask.type() != CV_8UC1 || mask.size() != model.size()))
        return false;

    Level base;
    model.copyTo(base.model);
    if (mask.empty())
        base.mask = cv::Mat(model.size(), CV_8UC1, cv::Scalar(255));
    else if (maskValue >= 1 && maskValue <= 255)
        cv::compare(mask, maskValue, base.mask, cv::CMP_EQ);
    else
        cv::compare(mask, 0, base.mask, cv::CMP_NE);

    if (cv::countNonZero(base.mask) < kMinModelPixels)
        return false;
    cv::Scalar mean, dev;
    cv::meanStdDev(base.model, mean, dev, base.mask);
    if (dev[0] < kMinModelStdDev)
        return false;

    base.ref = cv::Point2f(float(model.cols / 2), float(model.rows / 2));
    levels.push_back(std::move(base));
    while (int(levels.size()) <= kMaxReductions) {
        const Level& last = levels.back();
        if ((std::min(last.model.cols, last.model.rows) + 1) / 2 < kMinLevelSide)
            break;
        Level next;
        cv::pyrDown(last.model, next.model);
        cv::pyrDown(last.mask, next.mask);
        // Keep only reduced pixels made wholly of model pixels.
        cv::compare(next.mask, 255, next.mask, cv::CMP_EQ);
        if (cv::countNonZero(next.mask) < kMinModelPixels)
            break;
        next.ref = last.ref * 0.5f;
        levels.push_back(std::move(next));
    }
    for (Level& level : levels)
        BuildLevel(level);
    BuildWhole();

    size = model.size();
    angleRange = std::clamp(range, 0, 180);
    refX = rx;
    refY = ry;
    minScore = least;
    BuildTurned();
    valid = true;
    return true;
}

void FindShape::BuildLevel(Level& level) const
{
    cv::Mat gx, gy, grad;
    cv::Sobel(level.model, gx, CV_32F, 1, 0);
    cv::Sobel(level.model, gy, CV_32F, 0, 1);
    cv::magnitude(gx, gy, grad);

    const int count = cv::countNonZero(level.mask);
    const int cell = std::max(1, int(std::ceil(std::sqrt(double(count) / kMaxSamples))));
    std::vector<cv::Point> points;
    for (int cy = 0; cy < level.model.rows; cy += cell) {
        for (int cx = 0; cx < level.model.cols; cx += cell) {
            cv::Point best(-1, -1);
            float bestGrad = -1.f;
            for (int y = cy; y < std::min(cy + cell, level.model.rows); ++y) {
                const uchar* m = level.mask.ptr<uchar>(y);
                const float* g = grad.ptr<float>(y);
                for (int x = cx; x < std::min(cx + cell, level.model.cols); ++x) {
                    if (m[x] && g[x] > bestGrad) {
                        bestGrad = g[x];
                        best = cv::Point(x, y);
                    }
                }
            }
            if (best.x >= 0)
                points.push_back(best);
        }
    }

    level.offsets.clear();
    level.values.clear();
    level.radius = 1.f;
    for (const cv::Point& p : points) {
        const cv::Point2f o(float(p.x) - level.ref.x, float(p.y) - level.ref.y);
        level.offsets.push_back(o);
        level.values.push_back(level.model.at<uchar>(p));
        level.radius = std::max(level.radius, float(std::hypot(o.x, o.y)));
    }
    Summarise(level);
}

// The values are whole grey levels: their sums are exact in any order, and
// so is what a placement takes off them for the samples it leaves out.
void FindShape::Summarise(Level& level)
{
    level.sum = 0;
    level.sumSquares = 0;
    for (const float v : level.values) {
        level.sum += v;
        level.sumSquares += double(v) * v;
    }
}

void FindShape::BuildWhole()
{
    const Level& base = levels.front();
    whole = Level();
    whole.ref = base.ref;
    const int count = cv::countNonZero(base.mask);
    const int step = std::max(1, int(std::ceil(std::sqrt(double(count) / kWholeSamples))));
    for (int y = 0; y < base.model.rows; y += step) {
        const uchar* m = base.mask.ptr<uchar>(y);
        const uchar* v = base.model.ptr<uchar>(y);
        for (int x = 0; x < base.model.cols; x += step) {
            if (!m[x])
                continue;
            const cv::Point2f o(float(x) - base.ref.x, float(y) - base.ref.y);
            whole.offsets.push_back(o);
            whole.values.push_back(v[x]);
            whole.radius = std::max(whole.radius, float(std::hypot(o.x, o.y)));
        }
    }
    Summarise(whole);
}

// The coarse search runs cv::matchTemplate without a mask where it can: a
// masked match costs several correlations, an unmasked one a single one. A
// turned (or masked) top-level model is therefore cut to the largest rectangle
// about its reference point that lies wholly under its mask; only when that
// keeps less than a quarter of the model does the masked match run. The cut
// only steers the coarse search: every candidate is then scored on the whole
// model's sample points.
static void CutToMask(cv::Mat& templ, cv::Mat& mask, cv::Point2f& ref)
{
    if (cv::countNonZero(mask) == int(mask.total())) {
        mask.release();
        return;
    }
    for (int step = 20; step >= 10; --step) {
        const float s = step / 20.f;
        const int w = int(std::lround(s * float(templ.cols))), h = int(std::lround(s * float(templ.rows)));
        const cv::Rect cut = cv::Rect(int(std::lround(ref.x - w / 2.f)), int(std::lround(ref.y - h / 2.f)), w, h)
            & cv::Rect(0, 0, templ.cols, templ.rows);
        if (cut.width < 4 || cut.height < 4)
            break;
        if (cv::countNonZero(mask(cut)) == int(cut.area())) {
            templ = templ(cut).clone();
            ref -= cv::Point2f(cut.tl());
            mask.release();
            return;
        }
    }
}

void FindShape::BuildTurned()
{
    const Level& top = levels.back();
    std::vector<double> angles{0.0};
    if (angleRange > 0) {
        // About two pixels of movement at the farthest model point per step;
        // the refinement on the same level halves the remaining error.
        const double step = Degrees(std::atan(2.0 / top.radius));
        const int n = std::max(1, int(std::ceil(angleRange / step)));
        const double fine = double(angleRange) / n;
        angles.clear();
        for (int k = -n; k <= n; ++k) {
            if (angleRange == 180 && k == n)
                break; // +180 is -180
            angles.push_back(k * fine);
        }
    }

    turned.clear();
    for (double a : angles) {
        Turned t;
        t.angle = a;
        if (a == 0.0) {
            t.templ = top.model.clone();
            t.mask = top.mask.clone();
            t.ref = top.ref;
        } else {
            cv::Mat rot = cv::getRotationMatrix2D(top.ref, a, 1.0);
            const cv::Rect2f box =
                cv::RotatedRect(top.ref, cv::Size2f(top.model.size()), float(-a)).boundingRect2f();
            rot.at<double>(0, 2) -= box.x;
            rot.at<double>(1, 2) -= box.y;
            const cv::Size canvas(int(std::ceil(box.width)), int(std::ceil(box.height)));
            cv::warpAffine(top.model, t.templ, rot, canvas, cv::INTER_LINEAR, cv::BORDER_CONSTANT, 0);
            cv::warpAffine(top.mask, t.mask, rot, canvas, cv::INTER_LINEAR, cv::BORDER_CONSTANT, 0);
            cv::compare(t.mask, 255, t.mask, cv::CMP_EQ);
            t.ref = cv::Point2f(float(rot.at<double>(0, 0) * top.ref.x + rot.at<double>(0, 1) * top.ref.y
                                      + rot.at<double>(0, 2)),
                                float(rot.at<double>(1, 0) * top.ref.x + rot.at<double>(1, 1) * top.ref.y
                                      + rot.at<double>(1, 2)));
        }
        CutToMask(t.templ, t.mask, t.ref);
        turned.push_back(std::move(t));
    }
}

// Zero-mean normalised correlation of the level's samples, placed with the
// level's reference point at top + ref and turned by angle, against image,
// over the samples that fall inside the image. -1 when fewer than half do.
double FindShape::Score(const Level& level, const cv::Mat& image, cv::Point top, double angle) const
{
    const size_t n = level.offsets.size();
    if (n == 0)
        return -1;
    const float cx = float(top.x) + level.ref.x, cy = float(top.y) + level.ref.y;
    const float maxX = float(image.cols - 1), maxY = float(image.rows - 1);
    const float c = float(std::cos(Radians(angle))), sn = float(std::sin(Radians(angle)));
    const bool straight = angle == 0.0;
    double sm = level.sum, smm = level.sumSquares, sma = 0, sa = 0, saa = 0;
    size_t inside = n;
    const auto add = [&](double m, double v) {
        sma += m * v;
        sa += v;
        saa += v * v;
    };
    const auto leave = [&](double m) {
        sm -= m;
        smm -= m * m;
        --inside;
    };
    // One sample as the placement puts it; false where it falls outside.
    const auto sample = [&](const cv::Point2f& o, double& v) {
        if (straight) {
            // Whole pixels: the offsets are pixel positions less the reference.
            const int x = int(std::lround(cx + o.x)), y = int(std::lround(cy + o.y));
            if (x < 0 || y < 0 || x >= image.cols || y >= image.rows)
                return false;
            v = image.ptr<uchar>(y)[x];
            return true;
        }
        // As cv::getRotationMatrix2D turns: x' = c x + s y, y' = -s x + c y.
        const float x = cx + c * o.x + sn * o.y;
        const float y = cy - sn * o.x + c * o.y;
        if (x < 0.f || y < 0.f || x > maxX || y > maxY)
            return false;
        v = Bilinear(image, x, y);
        return true;
    };
    size_t i = 0;
#if CV_SIMD128
    // A turned placement, four samples at a time: the same float steps as
    // one by one, so the score does not depend on how it was reached, and
    // the sums taken in the same order.
    if (!straight) {
        const cv::v_float32x4 vcx = cv::v_setall_f32(cx), vcy = cv::v_setall_f32(cy);
        const cv::v_float32x4 vc = cv::v_setall_f32(c), vs = cv::v_setall_f32(sn);
        const cv::v_float32x4 zero = cv::v_setzero_f32(), vmaxX = cv::v_setall_f32(maxX),
                              vmaxY = cv::v_setall_f32(maxY);
        const float* offsets = reinterpret_cast<const float*>(level.offsets.data());
        alignas(16) float xs[4], ys[4], vs4[4];
        alignas(16) int x0s[4], y0s[4];
        for (; i + 4 <= n; i += 4) {
            cv::v_float32x4 ox, oy;
            cv::v_load_deinterleave(offsets + 2 * i, ox, oy);
            const cv::v_float32x4 x = vcx + vc * ox + vs * oy;
            const cv::v_float32x4 y = vcy - vs * ox + vc * oy;
            const cv::v_float32x4 out = (x < zero) | (y < zero) | (x > vmaxX) | (y > vmaxY);
            if (cv::v_check_any(cv::v_reinterpret_as_s32(out))) {
                for (size_t k = i; k < i + 4; ++k) {
                    double v;
                    if (sample(level.offsets[k], v))
                        add(level.values[k], v);
                    else
                        leave(level.values[k]);
                }
                continue;
            }
            const cv::v_int32x4 x0 = cv::v_trunc(x), y0 = cv::v_trunc(y);
            cv::v_store_aligned(xs, x - cv::v_cvt_f32(x0));
            cv::v_store_aligned(ys, y - cv::v_cvt_f32(y0));
            cv::v_store_aligned(x0s, x0);
            cv::v_store_aligned(y0s, y0);
            std::array<int, 4> p00, p01, p10, p11;
            for (int k = 0; k < 4; ++k) {
                const int x1 = std::min(x0s[k] + 1, image.cols - 1), y1 = std::min(y0s[k] + 1, image.rows - 1);
                const uchar* r0 = image.ptr<uchar>(y0s[k]);
                const uchar* r1 = image.ptr<uchar>(y1);
                p00[size_t(k)] = r0[x0s[k]];
                p01[size_t(k)] = r0[x1];
                p10[size_t(k)] = r1[x0s[k]];
                p11[size_t(k)] = r1[x1];
            }
            const auto pixels = [](const std::array<int, 4>& p) {
                return cv::v_cvt_f32(cv::v_int32x4(p[0], p[1], p[2], p[3]));
            };
            const cv::v_float32x4 fx = cv::v_load_aligned(xs), fy = cv::v_load_aligned(ys);
            const cv::v_float32x4 a00 = pixels(p00), a10 = pixels(p10);
            const cv::v_float32x4 upper = a00 + fx * (pixels(p01) - a00);
            const cv::v_float32x4 lower = a10 + fx * (pixels(p11) - a10);
            cv::v_store_aligned(vs4, upper + fy * (lower - upper));
            for (int k = 0; k < 4; ++k)
                add(level.values[i + size_t(k)], vs4[k]);
        }
    }
#endif
    for (; i < n; ++i) {
        double v;
        if (sample(level.offsets[i], v))
            add(level.values[i], v);
        else
            leave(level.values[i]);
    }
    if (inside * 2 < n)
        return -1;
    const double k = double(inside);
    const double varM = smm - sm * sm / k, varA = saa - sa * sa / k;
    if (varM <= 1e-6 * k || varA <= 1e-6 * k)
        return 0;
    return (sma - sm * sa / k) / std::sqrt(varM * varA);
}

// Refines c on its own level (unless own is false) and on every finer level
// down to `to`: each finer level doubles the position. On its own level the
// position is tried within kPositionReach pixels, on finer levels within one
// pixel; with a rotation search also one fine angle step either way.
FindShape::Candidate FindShape::Refine(const std::vector<cv::Mat>& pyramid, Candidate c, size_t to, bool own,
                                       bool turn) const
{
    const size_t start = c.level;
    for (size_t li = start + 1; li-- > to;) {
        if (li == start && !own)
            continue;
        const Level& level = levels[li];
        if (li < c.level)
            c.top *= 2;
        c.level = li;
        const int reach = li == start ? kPositionReach : 1;
        const double step = angleRange > 0 && turn ? Degrees(std::atan(1.0 / level.radius)) : 0.0;
        const int turns = step > 0 ? 1 : 0;
        Candidate best = c;
        best.score = -2;
        for (int da = -turns; da <= turns; ++da) {
            const double a = std::clamp(c.angle + da * step, -double(angleRange), double(angleRange));
            for (int dy = -reach; dy <= reach; ++dy) {
                for (int dx = -reach; dx <= reach; ++dx) {
                    const cv::Point p = c.top + cv::Point(dx, dy);
                    const double s = Score(level, pyramid[li], p, a);
                    if (s > best.score) {
                        best.score = s;
                        best.top = p;
                        best.angle = a;
                    }
                }
            }
        }
        c = best;
    }
    return c;
}

bool FindShape::Find(cv::Mat& search, int, int* x, int* y, double* score, double* angle) const
{
    return Search(search, x, y, score, angle, nullptr);
}

bool FindShape::Find(cv::Mat& search, int, int* x, int* y, double* score, double* angle, cv::Point home) const
{
    return Search(search, x, y, score, angle, &home);
}

bool FindShape::Search(cv::Mat& search, int* x, int* y, double* score, double* angle, const cv::Point* home) const
{
    if (!valid || search.empty() || search.type() != CV_8UC1 || search.cols < size.width || search.rows < size.height)
        return false;

    const size_t topLevel = levels.size() - 1;
    std::vector<cv::Mat> pyramid(levels.size());
    pyramid[0] = search;
    for (size_t l = 1; l < levels.size(); ++l)
        cv::pyrDown(pyramid[l - 1], pyramid[l]);
    const Level& topModel = levels[topLevel];
    // The pattern may reach past the search image's edges (the default window
    // ends at the frame's edges): the coarse search runs on a mirrored border
    // of half the model, and the refinement scores only what lies inside.
    const cv::Point pad((topModel.model.cols + 1) / 2, (topModel.model.rows + 1) / 2);
    cv::Mat top;
    cv::copyMakeBorder(pyramid[topLevel], top, pad.y, pad.y, pad.x, pad.x, cv::BORDER_REFLECT_101);

    // Where the reference point lies unmoved, as a candidate's top on a
    // level, and how far a candidate lies from it (full-size pixels).
    const cv::Point2d homeTop = home ? cv::Point2d(refX - home->x - levels[0].ref.x, refY - home->y - levels[0].ref.y)
                                     : cv::Point2d();
    const auto moved = [&](const Candidate& c) {
        const double f = double(1 << c.level);
        return std::hypot(c.top.x * f - homeTop.x, c.top.y * f - homeTop.y);
    };

    // Exhaustive search on the top level: the two best places for every
    // angle, and the local best nearest home among those that score alike.
    std::vector<Candidate> coarse, peaks;
    const SpectrumMatch spectra(top);
    for (const Turned& t : turned) {
        if (t.templ.cols > top.cols || t.templ.rows > top.rows)
            continue;
        cv::Mat res;
        if (t.mask.empty())
            spectra.Match(t.templ, res);
        else
            cv::matchTemplate(top, t.templ, res, cv::TM_CCOEFF_NORMED, t.mask);
        cv::patchNaNs(res, -1);
        cv::min(res, 1.0, res);
        const auto place = [&](cv::Point at) {
            return cv::Point(int(std::lround(at.x + t.ref.x - topModel.ref.x)) - pad.x,
                             int(std::lround(at.y + t.ref.y - topModel.ref.y)) - pad.y);
        };
        if (home) {
            // Every local best of this angle: a periodic pattern has one a
            // period apart.
            cv::Mat most;
            cv::dilate(res, most, cv::Mat());
            for (int yy = 0; yy < res.rows; ++yy)
                for (int xx = 0; xx < res.cols; ++xx) {
                    const float v = res.at<float>(yy, xx);
                    if (v > -1.f && v >= most.at<float>(yy, xx)) {
                        Candidate c;
                        c.top = place(cv::Point(xx, yy));
                        c.angle = t.angle;
                        c.score = v;
                        c.level = topLevel;
                        peaks.push_back(c);
                    }
                }
        }
        const int reach = std::max(2, std::min(t.templ.cols, t.templ.rows) / 4);
        for (int k = 0; k < 2; ++k) {
            double best;
            cv::Point at;
            cv::minMaxLoc(res, nullptr, &best, nullptr, &at);
            if (best <= -1)
                break;
            Candidate c;
            c.top = place(at);
            c.angle = t.angle;
            c.score = best;
            coarse.push_back(c);
            cv::rectangle(res, cv::Rect(at.x - reach, at.y - reach, 2 * reach + 1, 2 * reach + 1), cv::Scalar(-1),
                          cv::FILLED);
        }
    }
    if (coarse.empty())
        return false;
    std::stable_sort(coarse.begin(), coarse.end(),
                     [](const Candidate& a, const Candidate& b) { return a.score > b.score; });

    const double angleStep = angleRange > 0 ? Degrees(std::atan(1.0 / topModel.radius)) : 1.0;
    std::vector<Candidate> chosen;
    const auto known = [&](const Candidate& c) {
        return std::any_of(chosen.begin(), chosen.end(), [&](const Candidate& o) {
            return std::abs(o.top.x - c.top.x) <= 2 && std::abs(o.top.y - c.top.y) <= 2
                && std::abs(o.angle - c.angle) <= 2 * angleStep;
        });
    };
    for (const Candidate& c : coarse) {
        if (!known(c))
            chosen.push_back(c);
        if (int(chosen.size()) == kMaxCandidates)
            break;
    }
    if (home) {
        // The local best nearest home of those that score alike.
        const Candidate* near = nullptr;
        for (const Candidate& p : peaks)
            if (p.score >= coarse.front().score - kCoarseTie && (!near || moved(p) < moved(*near)))
                near = &p;
        if (near && !known(*near))
            chosen.push_back(*near);
    }

    // Every candidate is refined on the upper levels; only the best one goes on
    // to the finer, costlier ones.
    const size_t split = topLevel + 1 >= kRefineAllLevels ? topLevel + 1 - kRefineAllLevels : 0;
    Candidate best;
    best.score = -2;
    std::vector<Candidate> refined;
    for (Candidate c : chosen) {
        c.level = topLevel;
        c = Refine(pyramid, c, split, true);
        refined.push_back(c);
        if (c.score > best.score)
            best = c;
    }
    if (best.score < -1)
        return false;
    if (home) {
        // Of the places that score alike, the least moved.
        const double most = best.score;
        for (const Candidate& c : refined)
            if (c.score >= most - kMoveTie && moved(c) < moved(best))
                best = c;
    }
    const Candidate upper = best;
    best = Refine(pyramid, best, 0, false);
    if (best.score < -1)
        return false;
    if (best.angle != 0.0) {
        // A turn is taken only when the whole pattern shows it.
        std::vector<Candidate> rivals;
        Candidate still = best;
        still.angle = 0.0;
        rivals.push_back(Refine(pyramid, still, 0, true, false));
        for (const Candidate& c : refined)
            if ((c.top != upper.top || c.angle != upper.angle) && c.score >= upper.score - kAmbiguous)
                rivals.push_back(Refine(pyramid, c, 0, false));
        double bestWhole = Score(whole, pyramid[0], best.top, best.angle);
        for (const Candidate& r : rivals) {
            if (r.score < best.score - kAmbiguous)
                continue;
            const double w = Score(whole, pyramid[0], r.top, r.angle);
            // Known where the pattern lies unmoved, a place farther off
            // must be clearly better, and one nearer wins when alike.
            const bool farther = home && moved(r) > moved(best) + kDistinctPlace;
            const bool nearer = home && moved(r) + kDistinctPlace < moved(best);
            const bool better = farther ? w > bestWhole + kMoveTie
                : nearer ? w >= bestWhole - kMoveTie
                         : w > bestWhole + kWholeTie
                    || (w >= bestWhole - kWholeTie && std::abs(r.angle) < std::abs(best.angle));
            if (better) {
                best = r;
                bestWhole = w;
            }
        }
    }

    const double s = 100.0 * std::max(0.0, best.score);
    const int fx = best.top.x + int(levels[0].ref.x);
    const int fy = best.top.y + int(levels[0].ref.y);
    if (x)
        *x = refX - fx;
    if (y)
        *y = refY - fy;
    if (score)
        *score = s;
    if (angle)
        *angle = best.angle == 0.0 ? 0.0 : -best.angle;
    return s >= minScore;
}

double FindShape::ScoreAt(const cv::Mat& search, int x, int y, double angle) const
{
    return PlacedScore(levels.empty() ? whole : levels[0], search, x, y, angle);
}

double FindShape::WholeScoreAt(const cv::Mat& search, int x, int y, double angle) const
{
    return PlacedScore(whole, search, x, y, angle);
}

// The score of level's samples placed as Find would report the pose.
double FindShape::PlacedScore(const Level& level, const cv::Mat& search, int x, int y, double angle) const
{
    if (!valid || search.empty() || search.type() != CV_8UC1)
        return -1;
    const cv::Point top(refX - x - int(level.ref.x), refY - y - int(level.ref.y));
    const double r = Score(level, search, top, angle == 0.0 ? 0.0 : -angle);
    return r < -1 + 1e-9 ? -1 : 100.0 * std::max(0.0, r);
}

void FindShape::Write(QDataStream& s) const
{
    using namespace ModelStream;
    const auto putLevel = [&s](const Level& l) {
        put(s, l.model);
        put(s, l.mask);
        put(s, l.ref);
        put(s, l.offsets);
        put(s, l.values);
        put(s, l.radius);
    };
    put(s, valid);
    put(s, angleRange);
    put(s, refX);
    put(s, refY);
    put(s, minScore);
    put(s, size);
    put(s, int(levels.size()));
    for (const Level& l : levels)
        putLevel(l);
    putLevel(whole);
    put(s, int(turned.size()));
    for (const Turned& t : turned) {
        put(s, t.angle);
        put(s, t.templ);
        put(s, t.mask);
        put(s, t.ref);
    }
}

bool FindShape::Read(QDataStream& s)
{
    using namespace ModelStream;
    const auto getLevel = [&s](Level& l) {
        get(s, l.model);
        get(s, l.mask);
        get(s, l.ref);
        get(s, l.offsets);
        get(s, l.values);
        get(s, l.radius);
        Summarise(l);
    };
    FindShape m;
    get(s, m.valid);
    get(s, m.angleRange);
    get(s, m.refX);
    get(s, m.refY);
    get(s, m.minScore);
    get(s, m.size);
    m.levels.resize(size_t(getCount(s, 64)));
    for (Level& l : m.levels)
        getLevel(l);
    getLevel(m.whole);
    m.turned.resize(size_t(getCount(s, 1 << 16)));
    for (Turned& t : m.turned) {
        get(s, t.angle);
        get(s, t.templ);
        get(s, t.mask);
        get(s, t.ref);
    }
    if (s.status() != QDataStream::Ok) {
        Clear();
        return false;
    }
    *this = std::move(m);
    return true;
}
