#pragma once
// Similarity of a region's hue image (RGBA2Hue: 0..254 around the colour
// circle, 254 beside 0; grey pixels give 0) to its good samples.
//
// Hue carries no saturation: on grey steel it is noise, on a coloured surface
// it is steady. So the model judges colour where colour is seen, and never
// leaves out a place because its samples are noisy there:
//   - Every image is read as a field of unit vectors on the hue circle (a hue
//     of exactly 0 counts as grey: no vector), smoothed over a few pixels. The
//     length of the smoothed vector is the coherence: near 1 on a uniformly
//     coloured surface or object, small on noise.
//   - The samples give per pixel their mean direction, their coherence, how
//     far each sample's direction strays from the mean, and the directions
//     met within `kReach` pixels.
//   - An unaligned colour frame may lie off the samples: the live field is
//     compared in place and where it best matches the samples' mean field,
//     within `kSearch` pixels; the placement with fewer findings counts.
//   - A live pixel is a finding where the live hue is coherent and its
//     direction lies outside what the samples allow there: beyond the
//     directions met nearby by more than a tolerance that grows with the
//     samples' own spread and their hue scatter (a faint tint gives its hue
//     only roughly; bounded, so a clearly other colour is still seen there);
//     where the samples show no steady colour at all, any steady colour is a
//     finding (a coloured object on grey steel).
//   - Noise stays incoherent and is never a finding, so grey steel under
//     noise, blur, JPEG or another brightness stays OK.
// Score: 100 x (1 - the largest share of findings, less specks of a few
// pixels, in any kWindow x kWindow neighbourhood of the inspected pixels), on
// the 0..100 scale of the region's minimum score: a coloured object covering
// a fifth of such a neighbourhood brings the score to 80.
#include <opencv2/core.hpp>

#include <vector>

class QDataStream;

class HueSimilarity {
public:
    static constexpr int kSearch = 40;     // px the frame may lie off the samples
    static constexpr int kReach = 6;       // px left after the search (a turn inside the region)
    static constexpr int kWindow = 11;     // neighbourhood of the score, px

    // samples: 8-bit hue images of mask's size; mask: 0/255. False (model
    // empty) without samples.
    bool Train(const std::vector<cv::Mat>& samples, const cv::Mat& mask);
    void Clear();
    bool IsValid() const { return !meanU.empty(); }

    // The trained model, written as Read takes it back (modelstream.h).
    // Read replaces the model only when the whole of it was read; otherwise
    // it leaves an empty model and returns false.
    void Write(QDataStream& s) const;
    bool Read(QDataStream& s);
    // Findings (0/255, the part's size) and the score 0..100. The part must
    // be 8-bit of the trained size.
    float Match(const cv::Mat& part, cv::Mat& findings) const;

private:
    cv::Point Offset(const cv::Mat& u, const cv::Mat& v) const;
    void Findings(const cv::Mat& u, const cv::Mat& v, cv::Point off, cv::Mat& findings) const;
    double Score(cv::Mat& findings) const;

    cv::Mat mask;                 // 0/255
    cv::Mat meanU, meanV;         // unit mean direction of the samples (0 where none)
    cv::Mat coherence;            // length of the mean smoothed vector, 0..1
    cv::Mat below, above;         // allowed deviation from the mean direction, radians
    cv::Mat areaShare;            // share of inspected pixels in each score neighbourhood
    cv::Mat meanHalf;             // the samples' mean field (u, v) at half size, for the search
    double selfMatch = 0;         // its energy (inner part): no search on an empty field
};
