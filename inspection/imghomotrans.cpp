#include "imghomotrans.h"

#include <QDebug>

#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {
constexpr double kMaxReducedArea = 500000.0;

// Twice the signed area of triangle a b c.
double Cross(cv::Point2d a, cv::Point2d b, cv::Point2d c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}
} // namespace

ImgHomoTrans::ImgHomoTrans() : features(2), scale(1.0f) {}

void ImgHomoTrans::findFeature(const cv::Mat& image, cv::detail::ImageFeatures& out, int index)
{
    if (image.empty())
        return;
    cv::Mat grey;
    if (image.channels() == 3)
        cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
    else
        grey = image;
    cv::Mat reduced;
    cv::resize(grey, reduced, cv::Size(), scale, scale, cv::INTER_LINEAR_EXACT);

    cv::Ptr<cv::SIFT> sift = cv::SIFT::create(0, 3, 0.04, 10, 1.6);
    if (!mask.empty() && mask.type() == CV_8UC1 && mask.size() == reduced.size())
        cv::detail::computeImageFeatures(sift, reduced, out, mask);
    else
        cv::detail::computeImageFeatures(sift, reduced, out);
    out.img_idx = index;
}

bool ImgHomoTrans::setTemplate(const cv::Mat& templ, const cv::Mat& templMask, int minFeatures)
{
    if (features.size() != 2) {
        features.clear();
        features.resize(2);
    }
    const double area = double(templ.rows) * double(templ.cols);
    if (area <= 0)
        return false;
    if (!templMask.empty() && (templMask.type() != CV_8UC1 || templMask.size() != templ.size()))
        return false;

    scale = std::min(1.0f, std::sqrt(float(kMaxReducedArea) / float(area)));
    if (templMask.empty())
        mask.release();
    else
        cv::resize(templMask, mask, cv::Size(), scale, scale, cv::INTER_NEAREST);

    features[1] = cv::detail::ImageFeatures();
    findFeature(templ, features[1], 1);
    const int found = templateKeypoints();
    if (found < minFeatures) {
        qWarning("alignment template has %d keypoints, fewer than the %d wanted: alignment may be unreliable",
                 found, minFeatures);
        return false;
    }
    return true;
}

bool ImgHomoTrans::Plausible(const cv::Mat& h, cv::Size frame, int pairs, int inliers)
{
    if (inliers < kMinInliers || inliers < kMinInlierRatio * pairs) {
        reason = QString("too few inliers (%1 of %2 pairs)").arg(inliers).arg(pairs);
        return false;
    }
    const double h22 = h.at<double>(2, 2);
    if (!std::isfinite(h22) || std::abs(h22) < 1e-12) {
        reason = "degenerate homography";
        return false;
    }
    cv::Matx33d m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m(r, c) = h.at<double>(r, c) / h22;
    const double det = m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0);
    if (!(det >= kMinDeterminant && det <= kMaxDeterminant)) {
        reason = QString("scale or fold out of range (determinant %1)").arg(det, 0, 'g', 4);
        return false;
    }

    const double w = frame.width, hgt = frame.height;
    const cv::Point2d corners[4] = {{0, 0}, {w, 0}, {w, hgt}, {0, hgt}};
    cv::Point2d moved[4];
    double worstShift = 0;
    for (int i = 0; i < 4; ++i) {
        const cv::Point2d& p = corners[i];
        const double d = m(2, 0) * p.x + m(2, 1) * p.y + 1.0;
        if (!(d >= kMinDenominator && d <= kMaxDenominator)) {
            reason = QString("perspective too strong (denominator %1 at a corner)").arg(d, 0, 'g', 4);
            return false;
        }
        moved[i] = cv::Point2d((m(0, 0) * p.x + m(0, 1) * p.y + m(0, 2)) / d,
                               (m(1, 0) * p.x + m(1, 1) * p.y + m(1, 2)) / d);
        worstShift = std::max(worstShift, std::hypot(moved[i].x - p.x, moved[i].y - p.y));
    }
    for (int i = 0; i < 4; ++i) {
        if (Cross(moved[i], moved[(i + 1) % 4], moved[(i + 2) % 4]) <= 0) {
            reason = "warped frame is folded";
            return false;
        }
    }
    const double limit = kMaxCornerShift * std::hypot(w, hgt);
    if (worstShift > limit) {
        reason = QString("corners move too far (%1 px, limit %2 px)").arg(worstShift, 0, 'f', 1).arg(limit, 0, 'f', 1);
        return false;
    }
    return true;
}

bool ImgHomoTrans::transImageHomo(cv::Mat image, cv::Mat& out, float matchConf)
{
    reason.clear();
    if (image.empty()) {
        reason = "empty image";
        return false;
    }
    if (features.size() != 2)
        features.resize(2);
    features[0] = cv::detail::ImageFeatures();
    findFeature(image, features[0], 0);

    std::vector<cv::detail::MatchesInfo> matches;
    cv::detail::BestOf2NearestMatcher matcher(false, matchConf, 6, 6);
    matcher(features, matches);
    matcher.collectGarbage();

    std::vector<cv::Point2f> live, templ;
    for (size_t r = 0; r < std::min<size_t>(2, matches.size()); ++r) {
        for (const cv::DMatch& m : matches[r].matches) {
            if (m.queryIdx < 0 || m.trainIdx < 0 || size_t(m.queryIdx) >= features[0].keypoints.size()
                || size_t(m.trainIdx) >= features[1].keypoints.size())
                continue;
            live.push_back(features[0].keypoints[size_t(m.queryIdx)].pt / scale);
            templ.push_back(features[1].keypoints[size_t(m.trainIdx)].pt / scale);
        }
    }
    if (live.size() < 4) {
        reason = QString("only %1 matched pairs").arg(live.size());
        qInfo("alignment skipped: %s", qPrintable(reason));
        return false;
    }

    std::vector<uchar> inlierMask;
    const cv::Mat h = cv::findHomography(live, templ, cv::RANSAC, 3.0, inlierMask, 2000, 0.995);
    if (h.empty()) {
        reason = "no homography found";
        qInfo("alignment skipped: %s", qPrintable(reason));
        return false;
    }
    const int inliers = int(std::count(inlierMask.begin(), inlierMask.end(), uchar(1)));
    if (!Plausible(h, image.size(), int(live.size()), inliers)) {
        qWarning("alignment refused, frame used unaligned: %s", qPrintable(reason));
        return false;
    }

    homography = h.clone();
    if (!out.empty() && out.data == image.data) {
        cv::Mat warped;
        cv::warpPerspective(image, warped, h, image.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
        warped.copyTo(out);
    } else {
        cv::warpPerspective(image, out, h, image.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
    }
    return true;
}
