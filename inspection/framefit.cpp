#include "framefit.h"
#include "modelstream.h"

#include <QDataStream>

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace {

// Cells of the sampling grid, in level pixels: a point every 16 full-size
// pixels on the half size copy, every 32 on the quarter.
constexpr int kCell = 8;
// Least gradient (grey levels a pixel) for a cell to hold a point.
constexpr float kLeastGradient = 2.0f;
// The start is the pattern's pose or the frame as it is: within a pixel or
// two of the place, where the least squares settle in a few steps.
constexpr int kQuarterIterations = 20;
constexpr int kHalfIterations = 10;
// Settled: the last step moved no point by more than this (level pixels).
constexpr double kSettled = 0.01;

// map (full size) as seen on a level reduced by `scale`.
cv::Mat AtScale(const cv::Mat& map, double scale)
{
    const cv::Mat s = (cv::Mat_<double>(3, 3) << scale, 0, 0, 0, scale, 0, 0, 0, 1);
    const cv::Mat u = (cv::Mat_<double>(3, 3) << 1 / scale, 0, 0, 0, 1 / scale, 0, 0, 0, 1);
    return s * map * u;
}

bool Affine(const cv::Mat& map)
{
    return map.at<double>(2, 0) == 0.0 && map.at<double>(2, 1) == 0.0 && map.at<double>(2, 2) == 1.0;
}

// Bilinear grey of an 8-bit image at p; false outside.
bool Grey(const cv::Mat& img, double x, double y, float& out)
{
    if (!(x >= 0.0 && y >= 0.0 && x <= img.cols - 1.001 && y <= img.rows - 1.001))
        return false;
    const int x0 = int(x), y0 = int(y);
    const double fx = x - x0, fy = y - y0;
    const uchar* r0 = img.ptr<uchar>(y0) + x0;
    const uchar* r1 = img.ptr<uchar>(y0 + 1) + x0;
    out = float((r0[0] * (1 - fx) + r0[1] * fx) * (1 - fy) + (r1[0] * (1 - fx) + r1[1] * fx) * fy);
    return true;
}

// Zero-mean normalised correlation of a and b where `inside` is set.
double Correlation(const std::vector<float>& a, const std::vector<float>& b, const std::vector<uchar>& inside)
{
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0, n = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!inside[i])
            continue;
        sa += a[i];
        sb += b[i];
        saa += double(a[i]) * a[i];
        sbb += double(b[i]) * b[i];
        sab += double(a[i]) * b[i];
        ++n;
    }
    if (n < 2)
        return 0.0;
    const double va = saa - sa * sa / n, vb = sbb - sb * sb / n;
    if (va <= 0.0 || vb <= 0.0)
        return 0.0;
    return (sab - sa * sb / n) / std::sqrt(va * vb);
}

} // namespace

FrameFit::Level FrameFit::MakeLevel(const cv::Mat& templ, const cv::Mat& area, double scale)
{
    Level l;
    l.scale = scale;
    l.size = templ.size();
    cv::Mat a;
    cv::resize(area, a, templ.size(), 0, 0, cv::INTER_AREA);
    cv::Mat gx, gy;
    cv::Sobel(templ, gx, CV_32F, 1, 0, 3, 1.0 / 8.0);
    cv::Sobel(templ, gy, CV_32F, 0, 1, 3, 1.0 / 8.0);
    cv::Mat magnitude;
    cv::magnitude(gx, gy, magnitude);
    // A point needs its neighbours inside the picture for a gradient.
    for (int y0 = 1; y0 + 1 < templ.rows; y0 += kCell)
        for (int x0 = 1; x0 + 1 < templ.cols; x0 += kCell) {
            const cv::Rect cell = cv::Rect(x0, y0, kCell, kCell) & cv::Rect(1, 1, templ.cols - 2, templ.rows - 2);
            float most = kLeastGradient;
            cv::Point at(-1, -1);
            for (int y = cell.y; y < cell.br().y; ++y)
                for (int x = cell.x; x < cell.br().x; ++x)
                    if (a.at<uchar>(y, x) >= 128 && magnitude.at<float>(y, x) > most) {
                        most = magnitude.at<float>(y, x);
                        at = cv::Point(x, y);
                    }
            if (at.x < 0)
                continue;
            l.points.emplace_back(float(at.x), float(at.y));
            l.values.push_back(float(templ.at<uchar>(at)));
            l.gradients.emplace_back(gx.at<float>(at), gy.at<float>(at));
        }
    cv::Point2f sum(0, 0);
    for (const cv::Point2f& p : l.points)
        sum += p;
    if (!l.points.empty())
        l.centre = sum / float(l.points.size());
    return l;
}

void FrameFit::Build(const cv::Mat& templ, const cv::Mat& area)
{
    Clear();
    if (templ.empty() || templ.type() != CV_8UC1 || templ.cols < 16 || templ.rows < 16)
        return;
    cv::Mat full;
    if (area.empty() || area.size() != templ.size() || area.type() != CV_8UC1 || cv::countNonZero(area) == 0)
        full = cv::Mat(templ.size(), CV_8UC1, cv::Scalar(255));
    else
        full = area != 0;
    bounds = cv::boundingRect(full);
    cv::Mat h, q;
    cv::pyrDown(templ, h);
    cv::pyrDown(h, q);
    half = MakeLevel(h, full, 0.5);
    quarter = MakeLevel(q, full, 0.25);
    if (half.points.size() < 3 || quarter.points.size() < 3)   // nothing to fit to
        Clear();
}

FrameFit::Reduced FrameFit::Reduce(const cv::Mat& frame) const
{
    Reduced r;
    if (!Valid() || frame.empty() || frame.type() != CV_8UC1)
        return r;
    cv::pyrDown(frame, r.half);
    cv::pyrDown(r.half, r.quarter);
    if (r.half.size() != half.size || r.quarter.size() != quarter.size)
        return Reduced();
    return r;
}

bool FrameFit::Sample(const Level& level, const cv::Mat& frame, const cv::Mat& m, std::vector<float>& out,
                      std::vector<uchar>& inside)
{
    out.assign(level.points.size(), 0.f);
    inside.assign(level.points.size(), 0);
    const double* r0 = m.ptr<double>(0);
    const double* r1 = m.ptr<double>(1);
    const double* r2 = m.ptr<double>(2);
    size_t n = 0;
    for (size_t i = 0; i < level.points.size(); ++i) {
        const double x = level.points[i].x, y = level.points[i].y;
        const double d = r2[0] * x + r2[1] * y + r2[2];
        if (std::abs(d) < 1e-9)
            continue;
        if (Grey(frame, (r0[0] * x + r0[1] * y + r0[2]) / d, (r1[0] * x + r1[1] * y + r1[2]) / d, out[i])) {
            inside[i] = 1;
            ++n;
        }
    }
    return 2 * n >= level.points.size();
}

double FrameFit::LevelFit(const Level& level, const cv::Mat& frame, const cv::Mat& map)
{
    const cv::Mat m = AtScale(map, level.scale).inv();   // template to frame
    std::vector<float> seen;
    std::vector<uchar> inside;
    if (!Sample(level, frame, m, seen, inside))
        return -1.0;
    return Correlation(level.values, seen, inside);
}

double FrameFit::Fit(const Reduced& frame, const cv::Mat& map) const
{
    if (!Valid() || frame.half.empty())
        return -1.0;
    return LevelFit(half, frame.half, map);
}

// The frame's brightness and contrast brought to the template's: the
// residual of every point inside, template minus matched frame grey.
static bool Residuals(const std::vector<float>& values, const std::vector<float>& seen,
                      const std::vector<uchar>& inside, std::vector<double>& out)
{
    double st = 0, ss = 0, stt = 0, sss = 0, n = 0;
    for (size_t i = 0; i < seen.size(); ++i)
        if (inside[i]) {
            st += values[i];
            ss += seen[i];
            stt += double(values[i]) * values[i];
            sss += double(seen[i]) * seen[i];
            ++n;
        }
    if (n < 2)
        return false;
    const double vt = stt - st * st / n, vs = sss - ss * ss / n;
    if (vt <= 0.0 || vs <= 0.0)
        return false;
    const double gain = std::sqrt(vt / vs), mt = st / n, ms = ss / n;
    out.assign(seen.size(), 0.0);
    for (size_t i = 0; i < seen.size(); ++i)
        if (inside[i])
            out[i] = (seen[i] - ms) * gain + mt - values[i];
    return true;
}

bool FrameFit::LevelRefine(const Level& level, const cv::Mat& frame, cv::Mat& map, Moves moves, int iterations)
{
    const cv::Mat start = AtScale(map, level.scale);
    if (!Affine(start))
        return false;
    // Inverse compositional least squares: the steps are taken on the
    // template's side, whose gradients and normal matrix are fixed. The
    // parameters: shift x and y, turn and scale about the points' centroid;
    // a move left out keeps a unit row in the normal matrix and no slope.
    const bool turn = moves == Moves::ShiftTurn || moves == Moves::ShiftTurnScale;
    const bool zoom = moves == Moves::ShiftScale || moves == Moves::ShiftTurnScale;
    const cv::Point2f c = level.centre;
    std::vector<cv::Vec4d> steepest(level.points.size());
    cv::Matx44d normal = cv::Matx44d::zeros();
    for (size_t i = 0; i < level.points.size(); ++i) {
        const cv::Point2f& g = level.gradients[i];
        const cv::Point2f d = level.points[i] - c;
        steepest[i] = cv::Vec4d(g.x, g.y, turn ? -g.x * d.y + g.y * d.x : 0.0, zoom ? g.x * d.x + g.y * d.y : 0.0);
        normal += steepest[i] * steepest[i].t();
    }
    if (!turn)
        normal(2, 2) = 1.0;
    if (!zoom)
        normal(3, 3) = 1.0;
    cv::Matx44d inverse;
    if (cv::invert(normal, inverse, cv::DECOMP_CHOLESKY) == 0.0)
        return false;
    cv::Mat w = start.inv();   // template to frame
    std::vector<float> seen;
    std::vector<uchar> inside;
    std::vector<double> residual;
    bool settled = false;
    for (int it = 0; it < iterations && !settled; ++it) {
        if (!Sample(level, frame, w, seen, inside) || !Residuals(level.values, seen, inside, residual))
            return false;
        cv::Vec4d b(0, 0, 0, 0);
        for (size_t i = 0; i < seen.size(); ++i)
            if (inside[i])
                b += steepest[i] * residual[i];
        const cv::Vec4d step = inverse * b;
        const double dx = step[0], dy = step[1], da = turn ? step[2] : 0.0, ds = zoom ? step[3] : 0.0;
        // The step as a map of the template, about the points' centroid.
        const double cs = (1.0 + ds) * std::cos(da), sn = (1.0 + ds) * std::sin(da);
        const cv::Mat delta = (cv::Mat_<double>(3, 3) << cs, -sn, c.x - cs * c.x + sn * c.y + dx, sn, cs,
                               c.y - sn * c.x - cs * c.y + dy, 0, 0, 1);
        w = w * delta.inv();
        if (!cv::checkRange(w))
            return false;
        const double far = std::max(std::abs(c.x), std::abs(c.y)) + std::max(level.size.width, level.size.height);
        settled = std::hypot(dx, dy) + (std::abs(da) + std::abs(ds)) * far < kSettled;
    }
    map = AtScale(w.inv(), 1.0 / level.scale);
    return true;
}

// As LevelRefine, with the eight parameters of a homography. The points are
// taken about their centroid and in units of the level's larger side, so
// that the perspective terms are of the size of the others.
bool FrameFit::LevelBend(const Level& level, const cv::Mat& frame, cv::Mat& map, int iterations)
{
    using Vec8d = cv::Vec<double, 8>;
    using Matx88d = cv::Matx<double, 8, 8>;
    const double unit = std::max(level.size.width, level.size.height);
    const cv::Point2f c = level.centre;
    // Normalised coordinates: n = T p.
    const cv::Mat t = (cv::Mat_<double>(3, 3) << 1 / unit, 0, -c.x / unit, 0, 1 / unit, -c.y / unit, 0, 0, 1);
    std::vector<Vec8d> steepest(level.points.size());
    Matx88d normal = Matx88d::zeros();
    for (size_t i = 0; i < level.points.size(); ++i) {
        // The gradient in normalised units, times the warp's Jacobian at
        // the identity.
        const double gx = level.gradients[i].x * unit, gy = level.gradients[i].y * unit;
        const double x = (level.points[i].x - c.x) / unit, y = (level.points[i].y - c.y) / unit;
        steepest[i] = Vec8d(gx * x, gy * x, gx * y, gy * y, gx, gy, -(gx * x + gy * y) * x, -(gx * x + gy * y) * y);
        normal += steepest[i] * steepest[i].t();
    }
    Matx88d inverse;
    if (cv::invert(normal, inverse, cv::DECOMP_CHOLESKY) == 0.0)
        return false;
    cv::Mat w = AtScale(map, level.scale).inv();   // template to frame
    std::vector<float> seen;
    std::vector<uchar> inside;
    std::vector<double> residual;
    bool settled = false;
    for (int it = 0; it < iterations && !settled; ++it) {
        if (!Sample(level, frame, w, seen, inside) || !Residuals(level.values, seen, inside, residual))
            return false;
        Vec8d b = Vec8d::all(0);
        for (size_t i = 0; i < seen.size(); ++i)
            if (inside[i])
                b += steepest[i] * residual[i];
        const Vec8d p = inverse * b;
        const cv::Mat delta = (cv::Mat_<double>(3, 3) << 1 + p[0], p[2], p[4], p[1], 1 + p[3], p[5], p[6], p[7], 1);
        w = w * cv::Mat(t.inv() * delta * t).inv();
        if (!cv::checkRange(w))
            return false;
        // How far the step moves a corner of the level, in level pixels.
        double most = 0;
        for (double x : {-0.5, 0.5})
            for (double y : {-0.5, 0.5}) {
                const double d = 1 + p[6] * x + p[7] * y;
                const double mx = ((1 + p[0]) * x + p[2] * y + p[4]) / d - x;
                const double my = (p[1] * x + (1 + p[3]) * y + p[5]) / d - y;
                most = std::max(most, std::hypot(mx, my) * unit);
            }
        settled = most < kSettled;
    }
    map = AtScale(w.inv(), 1.0 / level.scale);
    return true;
}

bool FrameFit::Refine(const Reduced& frame, cv::Mat& map, Moves moves) const
{
    if (!Valid() || frame.quarter.empty())
        return false;
    if (moves == Moves::Perspective) {
        // From a rigid pose within a pixel or two: the half size copy alone,
        // where a tilt of a pixel at the corners shows.
        cv::Mat m = map.clone();
        if (!LevelBend(half, frame.half, m, kQuarterIterations))
            return false;
        map = m;
        return true;
    }
    if (!Affine(map))
        return false;
    cv::Mat m = map.clone();
    if (LevelRefine(quarter, frame.quarter, m, moves, kQuarterIterations)) {
        // The half size copy places it to a fraction of a full-size pixel;
        // where it does not settle the quarter's estimate stands.
        cv::Mat finer = m.clone();
        if (LevelRefine(half, frame.half, finer, moves, kHalfIterations))
            m = finer;
    } else if (!LevelRefine(half, frame.half, m, moves, kQuarterIterations)) {
        // Texture as fine as grooves a few pixels apart is gone from the
        // quarter size copy: only the half size one can tell.
        return false;
    }
    map = m;
    return true;
}

double FrameFit::Reach(const cv::Mat& map, const cv::Mat& other) const
{
    const cv::Rect b = bounds.empty() ? cv::Rect(0, 0, 1, 1) : bounds;
    const std::vector<cv::Point2d> corners = {cv::Point2d(b.x, b.y), cv::Point2d(b.br().x, b.y),
                                              cv::Point2d(b.br().x, b.br().y), cv::Point2d(b.x, b.br().y)};
    std::vector<cv::Point2d> a, o;
    cv::perspectiveTransform(corners, a, map);
    cv::perspectiveTransform(corners, o, other);
    double most = 0;
    for (size_t i = 0; i < corners.size(); ++i)
        most = std::max(most, cv::norm(a[i] - o[i]));
    return most;
}

void FrameFit::Write(QDataStream& s) const
{
    using namespace ModelStream;
    for (const Level* l : {&half, &quarter}) {
        put(s, l->points);
        put(s, l->values);
        put(s, l->gradients);
        put(s, l->centre);
        put(s, l->size);
        put(s, l->scale);
    }
    put(s, bounds);
}

bool FrameFit::Read(QDataStream& s)
{
    using namespace ModelStream;
    FrameFit f;
    for (Level* l : {&f.half, &f.quarter}) {
        get(s, l->points);
        get(s, l->values);
        get(s, l->gradients);
        get(s, l->centre);
        get(s, l->size);
        get(s, l->scale);
        if (l->values.size() != l->points.size() || l->gradients.size() != l->points.size()) {
            Clear();
            return false;
        }
    }
    get(s, f.bounds);
    if (s.status() != QDataStream::Ok) {
        Clear();
        return false;
    }
    *this = std::move(f);
    return true;
}
