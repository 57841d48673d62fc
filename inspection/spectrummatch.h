#ifndef SPECTRUMMATCH_H
#define SPECTRUMMATCH_H

#include <opencv2/core.hpp>

// Zero-mean normalised correlation of one 8-bit image against many 8-bit
// templates, as cv::matchTemplate's TM_CCOEFF_NORMED gives it: a coarse
// search tries one template for every angle against the same image, and
// the image's spectrum and window sums are taken once for all of them.
class SpectrumMatch {
public:
    explicit SpectrumMatch(const cv::Mat& image);
    // result: (image - templ + 1) scores in -1..1 (CV_32F); templ no larger
    // than the image.
    void Match(const cv::Mat& templ, cv::Mat& result) const;

private:
    cv::Mat image;
    cv::Size dftSize;
    cv::Mat spectrum;     // of the image, zero-padded to dftSize
    cv::Mat sum, sqsum;   // the image's integrals (CV_64F)
};

#endif
