#include "framefit.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kQuarterIterations = 40;
constexpr int kHalfIterations = 8;
constexpr double kConverged = 1e-5;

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

} // namespace

FrameFit::Level FrameFit::MakeLevel(const cv::Mat& templ, const cv::Mat& area, double scale)
{
    Level l;
    l.scale = scale;
    templ.convertTo(l.templ, CV_32F);
    cv::Mat a;
    cv::resize(area, a, templ.size(), 0, 0, cv::INTER_AREA);
    // Only reduced pixels that lie wholly in the area count.
    l.area = a >= 255;
    if (cv::countNonZero(l.area) == 0)
        l.area = cv::Mat(templ.size(), CV_8UC1, cv::Scalar(255));
    const double mean = cv::mean(l.templ, l.area)[0];
    l.centred = cv::Mat::zeros(templ.size(), CV_32F);
    cv::subtract(l.templ, cv::Scalar(mean), l.centred, l.area);
    l.norm = cv::norm(l.centred);
    return l;
}

void FrameFit::Build(const cv::Mat& templ, const cv::Mat& area)
{
    Clear();
    if (templ.empty() || templ.type() != CV_8UC1)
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
    if (half.norm <= 0.0 || quarter.norm <= 0.0)   // a flat template: nothing to fit to
        Clear();
}

FrameFit::Reduced FrameFit::Reduce(const cv::Mat& frame) const
{
    Reduced r;
    if (!Valid() || frame.empty() || frame.type() != CV_8UC1)
        return r;
    cv::pyrDown(frame, r.half);
    cv::pyrDown(r.half, r.quarter);
    if (r.half.size() != half.templ.size() || r.quarter.size() != quarter.templ.size())
        return Reduced();
    return r;
}

double FrameFit::LevelFit(const Level& level, const cv::Mat& frame, const cv::Mat& map) const
{
    const cv::Mat m = AtScale(map, level.scale);
    cv::Mat placed;
    // Replicated borders: what a move brings in from outside the frame fits
    // badly, as it would be judged.
    if (Affine(m))
        cv::warpAffine(frame, placed, m.rowRange(0, 2), frame.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    else
        cv::warpPerspective(frame, placed, m, frame.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    cv::Mat f;
    placed.convertTo(f, CV_32F);
    cv::Scalar mean, sd;
    cv::meanStdDev(f, mean, sd, level.area);
    const double n = double(cv::countNonZero(level.area));
    const double spread = sd[0] * std::sqrt(n);
    if (spread <= 0.0 || level.norm <= 0.0)
        return 0.0;
    // centred is 0 outside the area and sums to 0 inside it: its product with
    // the frame is the covariance over the area.
    return level.centred.dot(f) / (level.norm * spread);
}

double FrameFit::Fit(const Reduced& frame, const cv::Mat& map) const
{
    if (!Valid() || frame.half.empty())
        return -1.0;
    return LevelFit(half, frame.half, map);
}

bool FrameFit::LevelRefine(const Level& level, const cv::Mat& frame, cv::Mat& map, bool turn, int iterations)
{
    // ECC's warp takes template points to frame points: the inverse of ours.
    const cv::Mat m = AtScale(map, level.scale);
    if (!Affine(m))
        return false;
    cv::Mat warp;
    cv::Mat(m.inv()).rowRange(0, 2).convertTo(warp, CV_32F);
    cv::Mat f;
    frame.convertTo(f, CV_32F);
    try {
        cv::findTransformECC(level.templ, f, warp, turn ? cv::MOTION_EUCLIDEAN : cv::MOTION_TRANSLATION,
                             cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, iterations, kConverged),
                             level.area, 3);
    } catch (const cv::Exception&) {
        return false;   // no convergence: the frame holds nothing to fit
    }
    cv::Mat w = cv::Mat::eye(3, 3, CV_64F);
    warp.convertTo(w.rowRange(0, 2), CV_64F);
    if (!cv::checkRange(w))
        return false;
    map = AtScale(w.inv(), 1.0 / level.scale);
    return true;
}

bool FrameFit::Refine(const Reduced& frame, cv::Mat& map, bool turn) const
{
    if (!Valid() || frame.quarter.empty() || !Affine(map))
        return false;
    cv::Mat m = map.clone();
    if (LevelRefine(quarter, frame.quarter, m, turn, kQuarterIterations)) {
        // The half size copy places it to a fraction of a full-size pixel;
        // where it does not converge the quarter's estimate stands.
        LevelRefine(half, frame.half, m, turn, kHalfIterations);
    } else if (!LevelRefine(half, frame.half, m, turn, kQuarterIterations)) {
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
