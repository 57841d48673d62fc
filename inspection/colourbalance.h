#pragma once
// How a colour camera's white balance on a live frame differs from the one
// its templates were taken with.
//
// A white balance is a gain per colour channel. Grey judging tolerates a
// gain; hue judging sees one on every weakly coloured surface: grey steel
// a few per cent redder turns its hue around the circle. Hue depends on the
// ratios of the channels alone, so what counts is two numbers: the gains of
// bytes 0 and 2 of a pixel against byte 1.
//
// ColourBalance keeps the templates' mean at a size reduced by kReduce over
// the judged area, as the logarithms of those two ratios. A live frame,
// reduced alike, gives the same logarithms; their difference, wherever
// neither is near black or clipped, is the balance's change plus whatever a
// part, a shadow's colour or a misplaced edge adds there. The median over
// the judged area is the balance: a part is a small share of it and does
// not move it, a light that dims or bands all channels alike leaves the
// ratios as they were. The correction is bounded (kMostGain): a camera's
// balance drifts by some per cent, and what changes the colour of the
// whole judged area by more is no balance to be corrected away. Nor is a
// grey haze (spray mist): it pulls each surface's ratios toward grey by as
// much as the surface is coloured, which the median would read as a balance
// wherever one colour covers most of the judged area. A change that grows
// with the templates' own ratios across surfaces of different colour is
// therefore left alone: the hue is judged as it came.
#include <opencv2/core.hpp>

class QDataStream;

class ColourBalance {
public:
    static constexpr int kReduce = 8;          // px of the frame per reduced pixel, each way
    static constexpr double kMostGain = 0.15;  // the correction stays within 1 -+ this per channel
    // How closely Fit tells a gain: on frames without a change of balance
    // (light, mist, blur, noise, compression and their mixes) it stays
    // within 1 -+ this. A grey surface, made coloured by so small an error,
    // would be judged as coloured where the templates saw grey.
    static constexpr float kPrecision = 0.015f;

    // A template: 8-bit, three channels (bytes 0, 1, 2 of a pixel).
    void Add(const cv::Mat& colour);
    // judged: 0/255 of the templates' size (empty: the whole picture). A
    // reference without usable pixels leaves the model empty.
    void Finish(const cv::Mat& judged);
    void Clear();
    bool IsValid() const { return !reference.empty(); }

    // The gains for bytes 0, 1 and 2 that bring the live frame (8-bit, three
    // channels, the templates' size) back to the templates' balance; byte 1's
    // is 1. All 1 without a model or without enough usable pixels.
    cv::Vec3f Fit(const cv::Mat& live) const;

    // The model, written as Read takes it back (modelstream.h). Read
    // replaces it only when the whole of it was read; otherwise it leaves an
    // empty model and returns false.
    void Write(QDataStream& s) const;
    bool Read(QDataStream& s);

private:
    cv::Mat sum;          // the templates added so far, reduced, CV_32FC3
    int added = 0;
    cv::Size frameSize;   // the templates' size
    cv::Mat reference;    // CV_32FC2: log(byte 0 / byte 1), log(byte 2 / byte 1); empty until finished
    cv::Mat usable;       // 8-bit: 255 where the reference is judged and neither dark nor clipped
};
