#pragma once
// The similarity model of one region (the name is the one the engine has
// always used; it is not the SURF feature detector): how much the live region
// looks like the good template samples, on the 0..100 scale of the region's
// minimum score, and where it differs.
//
// Score: the best over the samples, and over shifts of the live part by up to
// `shift` pixels either way, of
//   - a textured sample (grey standard deviation under the mask of 2 or more):
//     100 x max(0, r), r the zero-mean normalised correlation of part and
//     sample under the mask (brightness and contrast changes do not count);
//   - a flat sample: 100 x max(0, 1 - rms / diff), rms the root mean square
//     grey difference of part and sample under the mask (a flat surface is
//     judged by its grey level, which correlation cannot see).
// The inspected area is the mask less a border of `shift` pixels, so every
// shift compares the same sample pixels.
//
// Findings: 255 where |part - best sample| > diff under the mask, at the best
// shift; 0 elsewhere, including the border band.
//
// Parameters of AddTemp (the last call's values count):
//   shift     pixels searched either way, 0..8 (the engine passes 1);
//   diff      grey difference that makes a finding and scales the flat score,
//             1..255 (the engine passes 50);
//   minScore  the region's minimum score, kept for the caller (MinScore()).
// Train's four arguments are accepted and have no effect.
//
// A model created for hue images (a colour camera judging hue) scores and
// finds as HueSimilarity states instead: correlation of hue is meaningless
// where the surface is grey.
#include "huesimilarity.h"

#include <opencv2/core.hpp>

#include <vector>

class QDataStream;

class SURF {
public:
    SURF() = default;

    // Starts an empty model of a w x h region; mask: 8-bit w x h, non-zero =
    // inspected (empty = every pixel). False and no model for a bad size/mask.
    // hue: the samples and parts are hue images (RGBA2Hue).
    bool Create(int w, int h, const cv::Mat& mask, bool hue = false);
    // Adds a deep copy of one good sample (8-bit single channel, w x h).
    bool AddTemp(const cv::Mat& sample, int shift, int diff, int minScore);
    // Prepares the samples. False (model invalid) without samples or when the
    // mask leaves no inspected pixel inside the border band.
    bool Train(int, int, int, int);
    bool IsValid() const { return valid; }
    void Clear();

    // Score 0..100 as above; out becomes an 8-bit image of the part's size.
    // A model that is not valid or a part that is not 8-bit w x h gives 0 and
    // an all-0 out.
    float Match(cv::Mat& part, cv::Mat& out) const;

    // The trained model, written as Read takes it back (modelstream.h).
    // Read replaces the model only when the whole of it was read; otherwise
    // it leaves an empty model and returns false.
    void Write(QDataStream& s) const;
    bool Read(QDataStream& s);
    int MinScore() const { return minScore; }
    int SampleCount() const { return int(samples.size()); }

private:
    struct Prepared {
        cv::Mat masked;   // inner part of the sample, 0 outside the mask
        double sum = 0, sumSq = 0;
        bool flat = false;
    };

    cv::Size size;
    cv::Mat mask;                    // 0/255
    std::vector<cv::Mat> samples;
    std::vector<Prepared> prepared;
    cv::Mat innerMask;
    int radius = 1;                  // shift actually used (fits the region)
    int count = 0;                   // inspected pixels of innerMask
    int shift = 1;
    int diff = 50;
    int minScore = 0;
    bool created = false;
    bool valid = false;
    bool hueImages = false;
    HueSimilarity hue;
};
