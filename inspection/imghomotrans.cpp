#include "imghomotrans.h"

#include <QDebug>

#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

// Root mean square distance, in template pixels, of h(live) from templ.
double Residual(const cv::Mat& h, const std::vector<cv::Point2f>& live, const std::vector<cv::Point2f>& templ)
{
    std::vector<cv::Point2f> mapped;
    cv::perspectiveTransform(live, mapped, h);
    double sum = 0;
    for (size_t i = 0; i < mapped.size(); ++i) {
        const cv::Point2f d = mapped[i] - templ[i];
        sum += double(d.dot(d));
    }
    return mapped.empty() ? 0.0 : std::sqrt(sum / double(mapped.size()));
}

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

    scale = std::min(1.0f, std::sqrt(float(kDetectArea) / float(area)));
    if (templMask.empty()) {
        mask.release();
        templateMask.release();
    } else {
        cv::resize(templMask, mask, cv::Size(), scale, scale, cv::INTER_NEAREST);
        templateMask = templMask.clone();
    }

    features[1] = cv::detail::ImageFeatures();
    findFeature(templ, features[1], 1);
    index.release();
    const cv::Mat descriptors = features[1].descriptors.getMat(cv::ACCESS_READ).clone();
    if (!descriptors.empty()) {
        index = cv::makePtr<cv::FlannBasedMatcher>();
        index->add(std::vector<cv::Mat>{descriptors});
        index->train();
    }
    cv::Mat grey;
    if (templ.channels() == 3)
        cv::cvtColor(templ, grey, cv::COLOR_BGR2GRAY);
    else
        grey = templ;
    ChoosePatches(grey, templMask);
    const int found = templateKeypoints();
    if (found < minFeatures) {
        qWarning("alignment template has %d keypoints, fewer than the %d wanted: alignment may be unreliable",
                 found, minFeatures);
        return false;
    }
    return true;
}

void ImgHomoTrans::ChoosePatches(const cv::Mat& grey, const cv::Mat& fullMask)
{
    patches.clear();
    centres.clear();
    const int half = kPatch / 2, margin = half + kReach + 1;
    const cv::Rect inner(margin, margin, grey.cols - 2 * margin, grey.rows - 2 * margin);
    if (inner.width <= 0 || inner.height <= 0)
        return;
    // Corners whose whole patch and search reach lie inside the mask.
    cv::Mat allowed = cv::Mat::zeros(grey.size(), CV_8UC1);
    allowed(inner).setTo(255);
    if (!fullMask.empty()) {
        cv::Mat shrunk;
        cv::erode(fullMask, shrunk, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * margin + 1, 2 * margin + 1)));
        cv::bitwise_and(allowed, shrunk, allowed);
    }
    std::vector<cv::Point2f> corners;
    cv::goodFeaturesToTrack(grey, corners, kMaxPatches, 0.01, std::min(grey.cols, grey.rows) / 12.0, allowed, 7);
    for (const cv::Point2f& c : corners) {
        const cv::Point at(cvRound(c.x), cvRound(c.y));
        patches.push_back(grey(cv::Rect(at.x - half, at.y - half, kPatch, kPatch)).clone());
        centres.emplace_back(float(at.x), float(at.y));
    }
}

cv::Mat ImgHomoTrans::Refine(const cv::Mat& grey, const cv::Mat& h)
{
    patchesFound = 0;
    if (patches.size() < size_t(kMinPatches))
        return h;
    const cv::Mat back = h.inv();
    const int half = kPatch / 2, side = kPatch + 2 * kReach;
    std::vector<cv::Point2f> live, templ;
    for (size_t i = 0; i < patches.size(); ++i) {
        // The window around the patch's place, in template coordinates,
        // pulled from the live frame through the coarse homography.
        const cv::Point2d origin(centres[i].x - half - kReach, centres[i].y - half - kReach);
        const cv::Mat shift = (cv::Mat_<double>(3, 3) << 1, 0, origin.x, 0, 1, origin.y, 0, 0, 1);
        cv::Mat window, score;
        cv::warpPerspective(grey, window, back * shift, cv::Size(side, side), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                            cv::BORDER_CONSTANT, cv::Scalar(0));
        cv::matchTemplate(window, patches[i], score, cv::TM_CCOEFF_NORMED);
        double best = 0;
        cv::Point peak;
        cv::minMaxLoc(score, nullptr, &best, nullptr, &peak);
        if (best < kMinPatchScore || peak.x <= 0 || peak.y <= 0 || peak.x >= score.cols - 1 || peak.y >= score.rows - 1)
            continue;
        // The peak to a fraction of a pixel: the vertex of a parabola through
        // it and its neighbours, in x and in y.
        auto vertex = [](float a, float b, float c) {
            const float d = a - 2 * b + c;
            return std::abs(d) > 1e-6f ? 0.5f * (a - c) / d : 0.0f;
        };
        const float dx = vertex(score.at<float>(peak.y, peak.x - 1), best, score.at<float>(peak.y, peak.x + 1));
        const float dy = vertex(score.at<float>(peak.y - 1, peak.x), best, score.at<float>(peak.y + 1, peak.x));
        // The template point seen at window point (peak + d + half).
        const cv::Point2d w(origin.x + peak.x + dx + half, origin.y + peak.y + dy + half);
        const double z = back.at<double>(2, 0) * w.x + back.at<double>(2, 1) * w.y + back.at<double>(2, 2);
        live.emplace_back(float((back.at<double>(0, 0) * w.x + back.at<double>(0, 1) * w.y + back.at<double>(0, 2)) / z),
                          float((back.at<double>(1, 0) * w.x + back.at<double>(1, 1) * w.y + back.at<double>(1, 2)) / z));
        templ.push_back(centres[i]);
    }
    if (live.size() < size_t(kMinPatches))
        return h;
    std::vector<uchar> inliers;
    const cv::Mat fine = cv::findHomography(live, templ, cv::RANSAC, 1.0, inliers, 2000, 0.995);
    const int kept = int(std::count(inliers.begin(), inliers.end(), uchar(1)));
    if (fine.empty() || kept < kMinPatches)
        return h;
    patchesFound = kept;
    // A camera that shifted or turned in its mount moves the picture by an
    // affine map; the homography's two perspective terms then only fit the
    // patches' noise. The affine map fitted to the same patches is kept when
    // it fits them as well (it is warped in half the time, too).
    std::vector<cv::Point2f> liveIn, templIn;
    for (size_t i = 0; i < inliers.size(); ++i)
        if (inliers[i]) {
            liveIn.push_back(live[i]);
            templIn.push_back(templ[i]);
        }
    const cv::Mat affine = cv::estimateAffine2D(liveIn, templIn, cv::noArray(), cv::LMEDS);
    if (affine.empty())
        return fine;
    cv::Mat flat = cv::Mat::eye(3, 3, CV_64F);
    affine.copyTo(flat.rowRange(0, 2));
    if (Residual(flat, liveIn, templIn) <= Residual(fine, liveIn, templIn) + kAffineSlack)
        return flat;
    return fine;
}

bool ImgHomoTrans::Plausible(const cv::Mat& h, cv::Size frame, int pairs, int inliers, int minInliers)
{
    if (inliers < minInliers || inliers < kMinInlierRatio * pairs) {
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

    std::vector<cv::Point2f> live, templ;
    const cv::Mat liveDescriptors = features[0].descriptors.getMat(cv::ACCESS_READ);
    if (index && !liveDescriptors.empty()) {
        std::vector<std::vector<cv::DMatch>> nearest;
        index->knnMatch(liveDescriptors, nearest, 2);
        for (const std::vector<cv::DMatch>& m : nearest) {
            if (m.size() < 2 || !(m[0].distance < (1.f - matchConf) * m[1].distance))
                continue;
            if (m[0].queryIdx < 0 || m[0].trainIdx < 0 || size_t(m[0].queryIdx) >= features[0].keypoints.size()
                || size_t(m[0].trainIdx) >= features[1].keypoints.size())
                continue;
            live.push_back(features[0].keypoints[size_t(m[0].queryIdx)].pt / scale);
            templ.push_back(features[1].keypoints[size_t(m[0].trainIdx)].pt / scale);
        }
    }
    if (live.size() < 4) {
        reason = QString("only %1 matched pairs").arg(live.size());
        qInfo("alignment skipped: %s", qPrintable(reason));
        return false;
    }

    std::vector<uchar> inlierMask;
    // A reduced pixel is 1 / scale full pixels: the threshold allows for it.
    const double threshold = std::max(3.0, 1.5 / double(scale));
    cv::Mat h = cv::findHomography(live, templ, cv::RANSAC, threshold, inlierMask, 2000, 0.995);
    if (h.empty()) {
        reason = "no homography found";
        qInfo("alignment skipped: %s", qPrintable(reason));
        return false;
    }
    // A coarse homography on few keypoints is only a guess until the patches
    // confirm it; without them it needs kMinInliers of its own.
    int inliers = int(std::count(inlierMask.begin(), inlierMask.end(), uchar(1)));
    if (!Plausible(h, image.size(), int(live.size()), inliers, kMinInliers)) {
        // Few keypoints let RANSAC settle on a wild homography; a camera that
        // moved or turned is a rotation and a shift, which four degrees of
        // freedom fit on fewer pairs. The patches then fit the rest.
        std::vector<uchar> partialMask;
        const cv::Mat a = cv::estimateAffinePartial2D(live, templ, partialMask, cv::RANSAC, threshold, 2000, 0.995);
        if (!a.empty()) {
            h = cv::Mat::eye(3, 3, CV_64F);
            a.copyTo(h.rowRange(0, 2));
            inliers = int(std::count(partialMask.begin(), partialMask.end(), uchar(1)));
        }
    }
    if (!Plausible(h, image.size(), int(live.size()), inliers, kMinCoarseInliers)) {
        qWarning("alignment refused, frame used unaligned: %s", qPrintable(reason));
        return false;
    }
    cv::Mat grey;
    if (image.channels() == 3)
        cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
    else
        grey = image;
    cv::Mat fine = Refine(grey, h);
    if (patchesFound >= kMinInliers)
        fine = Refine(grey, fine);
    if (patchesFound >= kMinInliers && Plausible(fine, image.size(), patchesFound, patchesFound, kMinInliers)) {
        h = fine;
    } else {
        patchesFound = 0;
        if (!Plausible(h, image.size(), int(live.size()), inliers, kMinInliers)) {
            qWarning("alignment refused, frame used unaligned: %s", qPrintable(reason));
            return false;
        }
    }
    reason.clear();
    homography = h.clone();
    const bool flat = h.at<double>(2, 0) == 0.0 && h.at<double>(2, 1) == 0.0 && h.at<double>(2, 2) == 1.0;
    auto warp = [&](cv::Mat& to) {
        if (flat)
            cv::warpAffine(image, to, h.rowRange(0, 2), image.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
        else
            cv::warpPerspective(image, to, h, image.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
    };
    if (!out.empty() && out.data == image.data) {
        cv::Mat warped;
        warp(warped);
        warped.copyTo(out);
    } else {
        warp(out);
    }
    return true;
}
