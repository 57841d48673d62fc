#pragma once
// The fine step of an alignment: small patches of the full-size template,
// chosen once at strong corners inside a mask, are looked for in a live frame
// around the places a coarse map (live to template) gives them (kReach pixels
// either way, on the frame warped by it, normalised correlation, peak to a
// fraction of a pixel). The homography fitted to the patches that are found
// replaces the coarse map - or the affine map fitted to the same patches, when
// it fits them as well (within kAffineSlack px): a camera that shifted or
// turned is an affine motion, and the affine map is warped in half the time.
#include <opencv2/core.hpp>

#include <vector>

class QDataStream;

class PatchRefiner {
public:
    static constexpr int kPatch = 21;
    static constexpr int kReach = 5;
    static constexpr int kMaxPatches = 48;
    static constexpr double kMinPatchScore = 0.8;
    static constexpr int kMinPatches = 8;
    // An affine fit to the patches is preferred to the homography when its
    // residual is at most this many pixels larger.
    static constexpr double kAffineSlack = 0.02;
    // The rigid fine map is the patches' shift, with the coarse map's turn and
    // scale or with none, unless the patches' own turn and scale fit them
    // better than that shift alone would by this chance.
    static constexpr double kTurnChance = 0.001;

    // Chooses the patches of an 8-bit grey template whose whole patch and
    // search reach lie inside mask (8-bit, the template's size; empty: the
    // whole template).
    void Choose(const cv::Mat& grey, const cv::Mat& mask);
    // The fine map (3x3, live to template) from the coarse one h, or h itself
    // when fewer than kMinPatches patches are found. Rigid: a turn, a shift
    // and a common scale only - patches in a small part of the picture fix
    // no more than that for the rest of it - and the turn and scale only as
    // far as the patches tell them (kTurnChance).
    cv::Mat Refine(const cv::Mat& grey, const cv::Mat& h, bool rigid = false);
    // The trained model, written as Read takes it back (modelstream.h).
    // Read replaces the model only when the whole of it was read; otherwise
    // it leaves an empty model and returns false.
    void Write(QDataStream& s) const;
    bool Read(QDataStream& s);
    // Patches found by the last Refine that the fine map fits (0 when h was kept).
    int found() const { return foundCount; }
    int chosen() const { return int(patches.size()); }

private:
    std::vector<cv::Mat> patches;           // kPatch x kPatch template patches
    std::vector<cv::Point2f> centres;       // their centres in the template
    int foundCount = 0;
};
