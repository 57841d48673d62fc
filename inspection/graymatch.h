#pragma once
// The defect model of one region: a per-pixel grey envelope learnt from the
// good template samples. A live pixel that leaves the envelope by more than the
// tolerance is a defect pixel. The rules, their formulae and the file that
// holds each (graymatch*.cpp): docs/defectmodel.md.
//
// Parameters
//   sensitivity  grey levels of departure tolerated beyond the envelope,
//                0..255 (the region's first parameter; 25 by default): a
//                smaller value finds fainter defects.
//   amplify      difference multiple 0..4: how many times the samples' own
//                spread is added to the tolerance.
// The last two Train arguments (passed as 100 and 150) and Create's last one
// are accepted and have no effect.
//
// The samples are folded into running minimum and maximum images as they are
// added, so the model keeps its own data (the caller's buffers may be reused)
// at a fixed cost of a few images whatever the number of samples. Train keeps
// only what judging reads and lets the rest of the folded samples go: a
// trained model takes no more samples and is not trained again (Create it
// anew for that).
//
// A change of light (a lamp, an exposure, a black level, evenly or in a
// gradient) is not a defect; an object that covers much of a region, or a
// region wholly darker or brighter than its surroundings, is. So is a flash
// film: a broad patch only a few grey levels off whose outline is a sharp
// step that the samples do not have. A frame equal to
// any one sample is never a finding. A frame out of focus or shaken is judged
// against the samples blurred the same way.
#include "lightfield.h"
#include "regionring.h"
#include "softenedmodels.h"

#include <opencv2/core.hpp>

#include <array>
#include <functional>
#include <vector>

class QDataStream;

class GrayMatch {
public:
    GrayMatch() = default;

    // Starts an empty model of a w x h region whose inspected pixels are the
    // non-zero pixels of mask (8-bit, w x h; empty = every pixel). Returns false
    // and leaves the model empty for a bad size or mask.
    bool Create(int w, int h, const cv::Mat& mask, int reserved);
    // Adds one good sample (8-bit single channel, w x h). False when the model
    // was not created or the sample does not fit.
    bool AddTemp(const cv::Mat& sample);
    // Builds the envelope from the samples added so far. False (model invalid)
    // without any sample; false, the model unchanged, when it is trained
    // already.
    bool Train(int sensitivity, int amplify, int reserved1, int reserved2);
    bool IsValid() const { return valid; }
    void Clear();

    // out: 8-bit, the part's size, 255 at defect pixels. Returns false, with
    // out all 0 at w x h, when the model is not valid or the part is not an
    // 8-bit single-channel w x h image.
    bool Match(const cv::Mat& part, cv::Mat& out) const;
    // The same, told the light the frame has at this region (Light::In).
    bool Match(const cv::Mat& part, cv::Mat& out, const Light& frameLight) const;

    // The trained model, written as Read takes it back (modelstream.h).
    // Read replaces the model only when the whole of it was read; otherwise
    // it leaves an empty model and returns false.
    void Write(QDataStream& s) const;
    bool Read(QDataStream& s);
    int SampleCount() const { return samples; }
    cv::Size Size() const { return size; }

private:
    // A part with departures that is clearly softer than the samples
    // (softening.h) is judged again against the samples softened the same
    // way; JudgeSofter tells whether it was.
    bool Judge(const cv::Mat& part, cv::Mat& out, const Light& expected, const Light& allowance) const;
    struct Judgement;
    void JudgeUnder(Judgement& j, const Light& expected, const Light& allowance) const;
    struct Reading;
    static Reading ReadingOf(const Judgement& j, const Light& expected);
    void TakeOwnTone(const cv::Mat& part, cv::Mat& out, const Light& expected, const Light& allowance,
                     const Reading& frameTone) const;
    bool JudgeSofter(Judgement& j, const Light& expected, const Light& allowance) const;
    // The model as it would have been trained on its samples each blurred by
    // `kernel` (CV_32F, odd size, summing to 1): the envelope's pictures
    // blurred (a blur of the samples' minimum lies below the blur of each
    // sample, of their maximum above), the edges taken from the blurred
    // mean, and what cannot be told beside clipped samples grown by the
    // kernel's reach.
    GrayMatch Softened(const cv::Mat& kernel) const;
    // A softened model's judgement of part (the region's, or the region's
    // widened by its ring on a model Widened), in place of the sharp one:
    // what `kept`, the border rule, keeps of it.
    cv::Mat JudgeSoftened(const cv::Mat& part, const Light& expected, const Light& allowance,
                          const std::function<cv::Mat(const cv::Mat&)>& kept) const;
    // The model widened by its ring: the region's pictures with the
    // samples' about it (the ring's Wide() in size), inspected within the
    // region alone, for Softened to blur.
    GrayMatch Widened() const;
    // Folds what a sample shows about the region into the ring.
    void FoldRing(const cv::Mat& sample);
    // Within the kernel's reach of the region's border, where the blurred
    // frame holds light from beyond the region that the softened
    // judgement did not see (`seen`: how far it saw beyond each side), out
    // keeps only what the sharp judgement found too.
    static void KeepNearBorder(const cv::Mat& sharp, const cv::Mat& kernel, const RingSides& seen, cv::Mat& out);
    // The pixel rule's limits from the samples' raw range and its eroded
    // minimum and dilated maximum.
    static void PixelLimits(const cv::Mat& low, const cv::Mat& high, const cv::Mat& eroded, const cv::Mat& dilated,
                            int sensitivity, int amplify, cv::Mat& lower, cv::Mat& upper);
    // What the samples allow at each pixel (the bits judging reads), from
    // the inspected pixels and the eroded minimum and dilated maximum.
    static cv::Mat AllowedBits(const cv::Mat& inspected, const cv::Mat& eroded, const cv::Mat& dilated);
    // The edge strength g (fixed point) of a mean smoothed sample, or of
    // its gradient (MeanGradient), which training reads twice.
    static cv::Mat EdgeStrength(const cv::Mat& mean);
    static cv::Mat EdgeStrength(const cv::Mat& gx, const cv::Mat& gy);
    static void MeanGradient(const cv::Mat& mean, cv::Mat& gx, cv::Mat& gy);
    // Judge's steps, in its order, on one judgement's pictures and light.
    void MatchLight(Judgement& j, const Light& expected, const Light& allowance) const;
    void TakeClippedAsMean(Judgement& j) const;
    void MarkDepartures(Judgement& j) const;
    int ScreenRow(Judgement& j, int y, float row, float offsetRow) const;
    struct PixelReading;
    PixelReading ReadPixel(const Judgement& j, int y, int x, float row, float offsetRow) const;
    void JudgePixel(Judgement& j, int y, int x, float row, float offsetRow) const;
    bool MayTake(Judgement& j, int y, int x, float row, float offsetRow, std::array<int, 2>& film) const;
    void CloseLattice(Judgement& j) const;
    void FindFilms(Judgement& j) const;
    // Clears the areas of departures, beside ground that does not depart,
    // that depart by a share of the samples' grey with nothing sharp in or
    // about them once a slowly changing gain is taken out: light the
    // region's plane did not follow (graymatchsoftlight.cpp). What the film
    // rule found stays.
    void ClearSoftLight(Judgement& j) const;
    // The film rule's pictures and its test of one area (graymatchfilm.cpp).
    cv::Mat Departures(const Judgement& j) const;
    cv::Mat MayDepart(const Judgement& j, float side) const;
    bool IsFilm(const Judgement& j, const cv::Mat& departs, float side, cv::Mat& area) const;
    // Derives what judging reads besides what training keeps; a store
    // holds all of it but what PrepareSiteModels looks up.
    void PrepareJudging(const cv::Mat& gx, const cv::Mat& gy);
    void PreparePatchLimits();
    void PrepareDirections(const cv::Mat& gx, const cv::Mat& gy);
    std::vector<cv::Point> FindLightSites() const;
    std::vector<cv::Point> FindEdgeSites() const;
    void PrepareSiteModels();
    // Whether every member judging reads is there, of its size and type.
    bool Judgeable() const;
    // Whether what PrepareJudging derived, read from a store, fits the model.
    bool PreparedFits() const;
    static std::array<cv::Mat GrayMatch::*, 13> Stored();

    cv::Size size;
    cv::Mat mask;   // until trained: then it is a bit of `allowed`
    // Folded as the samples are added: the eroded minimum and dilated maximum
    // and the smoothed samples' sum (float), let go by Train; the raw range
    // and the smoothed samples' range (16-bit fixed point in 1/64 grey level:
    // far finer than any tolerance, half the memory of float), which judging
    // reads.
    cv::Mat erodedMin, dilatedMax, smoothSum;
    cv::Mat rawMin, rawMax, smoothMin, smoothMax;
    // Built by Train: the pixel rule's limits lo - t and hi + t (saturated),
    // the edge strength g (fixed point as above), the mean smoothed sample
    // (float) and per pixel the bits of what the samples allow (inspected,
    // may darken, may brighten: where the samples clip, grown by the
    // smoothing's reach, they may not). What judging reads; the model's store
    // holds these.
    cv::Mat lower, upper, edge, smoothMean, allowed;
    // Derived from the above by PrepareJudging, so that judging does only
    // what depends on the part: per pixel the patch rule's widest limits
    // (16-bit signed fixed point as above); the sites where the region's
    // light is measured with their mean grey and place, and the edge sites
    // where the part's departure along edges is measured with their edge
    // strength and smoothed samples' range (grey levels). The quiet band
    // within which neither rule can take a pixel is worked out in judging
    // from the pixel rule's limits and the raw range.
    cv::Mat patchLow, patchHigh;
    cv::Mat edgeDirection;   // the band of the edges' direction about each pixel
    std::vector<cv::Point> lightSites, edgeSites;
    std::vector<LightPoint> lightModel;
    std::vector<cv::Vec2f> lightRange;   // the smoothed samples' range at each light site
    std::vector<cv::Vec3f> edgeModel;
    // Judging a blurred frame builds the model softened by its blur
    // (Softened); the last few are kept for the frames that follow.
    SoftenedModels softenedModels;
    double patchTolerance = 0;   // ts
    int patchAmplify = 0;
    int trainedSensitivity = 0;
    // The samples about the region, for judging a blurred frame up to the
    // region's border (see regionring.h); empty when the samples were
    // pictures of their own.
    RegionRing ring;
    int samples = 0;
    bool created = false;
    bool valid = false;
};
