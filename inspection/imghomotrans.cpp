/*
 * Aligns a live frame onto a template. setTemplate runs SIFT on a downscaled template, builds a
 * FLANN index of its descriptors and gives the full-size grey template to fine. transImageHomo
 * runs the same detection on the frame at the same scale. It ratio-tests the matches and fits a
 * RANSAC homography, falling back to a partial affine fit. The fit is checked by Plausible,
 * refined through fine, and the frame is warped onto the template. setTemplate or Read must come
 * first: scale, mask, the template features and the index are shared state, and Read rebuilds the
 * index.
 */
#include "imghomotrans.h"

#include "modelstream.h"

#include <QDebug>

#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

// Fixed generator state for FLANN training; see BuildIndex.
constexpr uint64_t kIndexSeed = 0x4d504d44;

// Whether h moves every corner of a frame of `size` by at most `most` pixels.
bool StillWithin(const cv::Mat& h, cv::Size size, double most)
{
    // The corners lie at the frame's outer extents (width, height), not at the last pixel.
    const std::vector<cv::Point2f> corners = {cv::Point2f(0, 0), cv::Point2f(float(size.width), 0),
                                              cv::Point2f(float(size.width), float(size.height)),
                                              cv::Point2f(0, float(size.height))};
    std::vector<cv::Point2f> moved;
    cv::perspectiveTransform(corners, moved, h);
    for (size_t i = 0; i < corners.size(); ++i)
        if (cv::norm(moved[i] - corners[i]) > most)
            return false;
    return true;
}

// Twice the signed area of triangle a b c.
double Cross(cv::Point2d a, cv::Point2d b, cv::Point2d c)
{
    // With the corner order used in Plausible and y pointing down, an unwarped frame gives a
    // positive value, e.g. w·h at (0,0),(w,0),(w,h).
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}
} // namespace

// Slot 0 holds the live frame's features and slot 1 the template's.
ImgHomoTrans::ImgHomoTrans() : features(2), scale(1.0f) {}

void ImgHomoTrans::findFeature(const cv::Mat& image, cv::detail::ImageFeatures& out, int imageIndex)
{
    if (image.empty())
        return;
    cv::Mat grey;
    if (image.channels() == 3)
        cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
    else
        grey = image;
    cv::Mat reduced;
    // Frames are reduced by the template's scale, so both sides are compared at one resolution;
    // keypoints are later divided by scale.
    cv::resize(grey, reduced, cv::Size(), scale, scale, cv::INTER_LINEAR_EXACT);

    // nfeatures 0 sets no cap on the number of keypoints.
    cv::Ptr<cv::SIFT> sift = cv::SIFT::create(0, 3, 0.04, 10, 1.6);
    // The mask was reduced with the template, so it applies only to images of the template's size;
    // others are searched whole.
    if (!mask.empty() && mask.type() == CV_8UC1 && mask.size() == reduced.size())
        cv::detail::computeImageFeatures(sift, reduced, out, mask);
    else
        cv::detail::computeImageFeatures(sift, reduced, out);
    out.img_idx = imageIndex;
}

bool ImgHomoTrans::setTemplate(const cv::Mat& templ, const cv::Mat& templMask, int minFeatures)
{
    if (features.size() != 2) {
        features.clear();
        features.resize(2);
    }
    const double area = double(templ.rows) * double(templ.cols);
    // An empty template is refused before scale would divide by its area.
    if (area <= 0)
        return false;
    if (!templMask.empty() && (templMask.type() != CV_8UC1 || templMask.size() != templ.size()))
        return false;

    // Never enlarges: a template four times kDetectArea gets scale 0.5, and a smaller one gets
    // scale 1.
    scale = std::min(1.0f, std::sqrt(float(kDetectArea) / float(area)));
    if (templMask.empty()) {
        mask.release();
        templateMask.release();
    } else {
        // Nearest-neighbour keeps the mask binary.
        cv::resize(templMask, mask, cv::Size(), scale, scale, cv::INTER_NEAREST);
        templateMask = templMask.clone();
    }

    features[1] = cv::detail::ImageFeatures();
    findFeature(templ, features[1], 1);
    BuildIndex();
    cv::Mat grey;
    if (templ.channels() == 3)
        cv::cvtColor(templ, grey, cv::COLOR_BGR2GRAY);
    else
        grey = templ;
    fine.Choose(grey, templMask);
    // The template, index and fine stay set even when false is returned here.
    const int found = templateKeypoints();
    if (found < minFeatures) {
        qWarning("alignment template has %d keypoints, fewer than the %d wanted: alignment may be unreliable",
                 found, minFeatures);
        return false;
    }
    return true;
}

void ImgHomoTrans::BuildIndex()
{
    index.release();
    // The index gets its own copy of the descriptors.
    const cv::Mat descriptors = features[1].descriptors.getMat(cv::ACCESS_READ).clone();
    // Without descriptors the index stays null, and transImageHomo then finds no pairs.
    if (!descriptors.empty()) {
        index = cv::makePtr<cv::FlannBasedMatcher>();
        index->add(std::vector<cv::Mat>{descriptors});
        // FLANN draws its trees from the thread's OpenCV generator. Seeded,
        // the same template gives the same index, and so the same alignment
        // of a frame, whenever it is set or read back from the model store,
        // whatever the thread ran before; the generator is left as it was.
        cv::RNG& rng = cv::theRNG();
        // The thread's generator state is restored after training.
        const uint64_t kept = rng.state;
        rng.state = kIndexSeed;
        index->train();
        rng.state = kept;
    }
}

bool ImgHomoTrans::Plausible(const cv::Mat& h, cv::Size frame, int pairs, int inliers, int minInliers)
{
    // Both an absolute count and a share of the pairs are required.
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
    // Determinant of the linear part: the area scale, negative for a mirrored frame.
    const double det = m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0);
    // Written negated so that NaN is also refused.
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
        // A denominator near zero or negative sends that corner towards infinity or flips it.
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
        // Every consecutive corner triple must keep the positive orientation, so the warped
        // quadrilateral stays convex and unmirrored.
        if (Cross(moved[i], moved[(i + 1) % 4], moved[(i + 2) % 4]) <= 0) {
            reason = "warped frame is folded";
            return false;
        }
    }
    // Bounded by a fraction of the diagonal: a 1600×1200 frame has a 2000 px diagonal.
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
    // Features from the previous frame are reset before detection.
    features[0] = cv::detail::ImageFeatures();
    findFeature(image, features[0], 0);

    std::vector<cv::Point2f> live, templ;
    const cv::Mat liveDescriptors = features[0].descriptors.getMat(cv::ACCESS_READ);
    if (index && !liveDescriptors.empty()) {
        std::vector<std::vector<cv::DMatch>> nearest;
        index->knnMatch(liveDescriptors, nearest, 2);
        for (const std::vector<cv::DMatch>& m : nearest) {
            // Ratio test: with matchConf 0.3, the best distance must be below 0.7 of the second
            // best.
            if (m.size() < 2 || !(m[0].distance < (1.f - matchConf) * m[1].distance))
                continue;
            if (m[0].queryIdx < 0 || m[0].trainIdx < 0 || size_t(m[0].queryIdx) >= features[0].keypoints.size()
                || size_t(m[0].trainIdx) >= features[1].keypoints.size())
                continue;
            // Back to full-resolution coordinates.
            live.push_back(features[0].keypoints[size_t(m[0].queryIdx)].pt / scale);
            templ.push_back(features[1].keypoints[size_t(m[0].trainIdx)].pt / scale);
        }
    }
    // A homography needs at least four pairs.
    if (live.size() < 4) {
        reason = QString("only %1 matched pairs").arg(live.size());
        qInfo("alignment skipped: %s", qPrintable(reason));
        return false;
    }

    std::vector<uchar> inlierMask;
    // A reduced pixel is 1 / scale full pixels: the threshold allows for it.
    const double threshold = std::max(3.0, 1.5 / double(scale));
    // Maps live points onto template points.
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
        // When this fit fails, h and inliers keep the homography's values.
        const cv::Mat a = cv::estimateAffinePartial2D(live, templ, partialMask, cv::RANSAC, threshold, 2000, 0.995);
        if (!a.empty()) {
            // The 2×3 affine becomes a 3×3 matrix with bottom row 0 0 1.
            h = cv::Mat::eye(3, 3, CV_64F);
            a.copyTo(h.rowRange(0, 2));
            inliers = int(std::count(partialMask.begin(), partialMask.end(), uchar(1)));
        }
    }
    // The looser kMinCoarseInliers holds here because the patches may still confirm the fit below.
    if (!Plausible(h, image.size(), int(live.size()), inliers, kMinCoarseInliers)) {
        qWarning("alignment refused, frame used unaligned: %s", qPrintable(reason));
        return false;
    }
    cv::Mat grey;
    if (image.channels() == 3)
        cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
    else
        grey = image;
    // A second pass starts from the first refinement once enough patches were found.
    cv::Mat refined = fine.Refine(grey, h);
    if (fine.found() >= kMinInliers)
        refined = fine.Refine(grey, refined);
    patchesFound = fine.found();
    // The patch count is passed as both pairs and inliers, so only the count and geometry checks
    // bite.
    if (patchesFound >= kMinInliers && Plausible(refined, image.size(), patchesFound, patchesFound, kMinInliers)) {
        h = refined;
    } else {
        patchesFound = 0;
        // Without the patches, the coarse fit must reach kMinInliers itself.
        if (!Plausible(h, image.size(), int(live.size()), inliers, kMinInliers)) {
            qWarning("alignment refused, frame used unaligned: %s", qPrintable(reason));
            return false;
        }
    }
    reason.clear();
    homography = h.clone();
    // An exact bottom row of 0 0 1 allows the cheaper affine warp.
    const bool flat = h.at<double>(2, 0) == 0.0 && h.at<double>(2, 1) == 0.0 && h.at<double>(2, 2) == 1.0;
    // A frame that lies on the template to a small fraction of a pixel is
    // taken as it is: warping it would only blur its finest texture, which
    // the templates show sharp.
    const bool still = StillWithin(h, image.size(), kStill);
    auto warp = [&](cv::Mat& to) {
        if (still)
            image.copyTo(to);
        else if (flat)
            cv::warpAffine(image, to, h.rowRange(0, 2), image.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
        else
            cv::warpPerspective(image, to, h, image.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
    };
    // out holding the image's data is warped via a temporary; when still, it already holds the
    // frame.
    if (!out.empty() && out.data == image.data) {
        if (still)
            return true;
        cv::Mat warped;
        warp(warped);
        warped.copyTo(out);
    } else {
        warp(out);
    }
    return true;
}

void ImgHomoTrans::Write(QDataStream& s) const
{
    using namespace ModelStream;
    // Only the template's side: the live side and the last result belong
    // to a frame.
    const cv::detail::ImageFeatures& t = features.size() == 2 ? features[1] : cv::detail::ImageFeatures();
    put(s, t.img_idx);
    put(s, t.img_size);
    put(s, t.keypoints);
    put(s, t.descriptors.getMat(cv::ACCESS_READ));
    put(s, mask);
    put(s, templateMask);
    put(s, scale);
    fine.Write(s);
}

bool ImgHomoTrans::Read(QDataStream& s)
{
    using namespace ModelStream;
    // Read into a fresh object, so a failure resets this model to empty rather than mixing parts.
    ImgHomoTrans h;
    cv::detail::ImageFeatures& t = h.features[1];
    get(s, t.img_idx);
    get(s, t.img_size);
    get(s, t.keypoints);
    cv::Mat descriptors;
    get(s, descriptors);
    // ImageFeatures keeps descriptors as a UMat.
    descriptors.copyTo(t.descriptors);
    get(s, h.mask);
    get(s, h.templateMask);
    get(s, h.scale);
    // Each descriptor row must belong to a keypoint.
    if (!h.fine.Read(s) || s.status() != QDataStream::Ok
        || (!descriptors.empty() && descriptors.rows != int(t.keypoints.size()))) {
        *this = ImgHomoTrans();
        return false;
    }
    // The seeded index is built as setTemplate built it.
    h.BuildIndex();
    *this = std::move(h);
    return true;
}
