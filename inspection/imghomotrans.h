#pragma once
// Feature-based alignment of a live frame onto a template, in two steps.
//
// Coarse: SIFT keypoints of a reduced copy of both images (the template's
// restricted to a mask; reduced so that the template has at most about
// kDetectArea pixels), each live keypoint matched to its two nearest template
// keypoints in an index built once with the template (kept when the nearest
// is clearly nearer, as the best-of-two-nearest rule has it), and a RANSAC
// homography from live to template points.
//
// Fine: patches of the full-size template inside the mask refine the coarse
// homography (PatchRefiner). The frame is warped at full size - unless it lies
// on the template within kStill pixels at every corner: then it is used as it
// is, since the warp's interpolation would only soften fine texture.
//
// The work per frame is one SIFT pass on the reduced frame, the index look-up,
// a few small correlations and the warp; everything of the template is built
// in setTemplate.
//
// A homography is applied only when it is plausible; otherwise the call fails
// and the caller uses the frame unaligned. Plausible means all of:
//   - at least kMinInliers RANSAC inliers, and at least kMinInlierRatio of the
//     matched pairs; a coarse homography of kMinCoarseInliers or more is
//     enough when kMinInliers patches of the fine step confirm it;
//   - the linear part's determinant (after normalising h22 to 1) within
//     kMinDeterminant..kMaxDeterminant: no fold, no mirror, no strong zoom;
//   - the projective denominator h20 x + h21 y + 1 within
//     kMinDenominator..kMaxDenominator at every frame corner: mild perspective,
//     nothing sent through infinity;
//   - the warped frame corners still form a convex quadrilateral of the same
//     orientation;
//   - no frame corner moves by more than kMaxCornerShift of the frame's
//     diagonal.
// Each refusal is logged with its reason (lastReason()).
#include "patchrefiner.h"

#include <QString>

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/stitching/detail/matchers.hpp>

#include <vector>

class QDataStream;

class ImgHomoTrans {
public:
    static constexpr int kMinInliers = 15;
    static constexpr double kMinInlierRatio = 0.25;
    static constexpr double kMinDeterminant = 0.5;
    static constexpr double kMaxDeterminant = 2.0;
    static constexpr double kMinDenominator = 0.8;
    static constexpr double kMaxDenominator = 1.25;
    static constexpr double kMaxCornerShift = 0.15;
    static constexpr double kDetectArea = 150000.0;
    static constexpr int kMinCoarseInliers = 8;
    // A frame whose corners the homography moves by no more than this many
    // pixels is used as it is (not warped).
    static constexpr double kStill = 0.1;

    ImgHomoTrans();

    // Features of image reduced by scale into out, with image index `imageIndex`.
    // Under the reduced mask when it is 8-bit and exactly the reduced size.
    // Nothing happens for an empty image.
    void findFeature(const cv::Mat& image, cv::detail::ImageFeatures& out, int imageIndex);
    // Sets the template (8-bit grey or 3-channel BGR) and its mask (8-bit, the
    // template's size, or empty). False for an empty template or a bad mask
    // (nothing changes then), and when the template yields fewer than
    // minFeatures keypoints (it is kept and used all the same; the count is
    // in templateKeypoints()).
    bool setTemplate(const cv::Mat& templ, const cv::Mat& mask, int minFeatures);
    // Warps image onto the template into out (same size and type as image; an
    // existing buffer of that size and type is written in place). True when a
    // plausible homography was found and applied; otherwise out is untouched.
    bool transImageHomo(cv::Mat image, cv::Mat& out, float matchConf);

    // The trained model, written as Read takes it back (modelstream.h).
    // Read replaces the model only when the whole of it was read; otherwise
    // it leaves an empty model and returns false.
    void Write(QDataStream& s) const;
    bool Read(QDataStream& s);
    int templateKeypoints() const { return int(features[1].keypoints.size()); }
    // Why the last transImageHomo did not align (empty after success).
    QString lastReason() const { return reason; }
    // The homography of the last successful alignment (live to template).
    cv::Mat lastHomography() const { return homography; }
    // Patches found by the fine step of the last successful alignment (0 when
    // the coarse homography was kept).
    int lastPatches() const { return patchesFound; }

    cv::Mat mask;           // the template's mask reduced by scale (empty: none)
    cv::Mat templateMask;   // the template's mask at full size (empty: none)
    std::vector<cv::detail::ImageFeatures> features;
    float scale;

private:
    // The look-up index over the template's descriptors.
    void BuildIndex();
    bool Plausible(const cv::Mat& h, cv::Size frame, int pairs, int inliers, int minInliers);

    QString reason;
    cv::Mat homography;
    cv::Ptr<cv::DescriptorMatcher> index;   // over the template's descriptors
    PatchRefiner fine;
    int patchesFound = 0;
};
