#include "spectrummatch.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>

SpectrumMatch::SpectrumMatch(const cv::Mat& img) : image(img)
{
    CV_Assert(img.type() == CV_8UC1);
    // The correlation is wanted only where the template lies wholly on the
    // image: a transform the image's size wraps nothing into those places.
    dftSize = cv::Size(cv::getOptimalDFTSize(img.cols), cv::getOptimalDFTSize(img.rows));
    // Taken about its mean, which the zero-mean templates do not see: the
    // sums stay small and the transform loses less to rounding.
    cv::Mat padded = cv::Mat::zeros(dftSize, CV_32F);
    img.convertTo(padded(cv::Rect(cv::Point(), img.size())), CV_32F, 1.0, -cv::mean(img)[0]);
    cv::dft(padded, spectrum, 0, img.rows);
    cv::integral(img, sum, sqsum, CV_64F, CV_64F);
}

void SpectrumMatch::Match(const cv::Mat& templ, cv::Mat& result) const
{
    CV_Assert(templ.type() == CV_8UC1 && templ.cols <= image.cols && templ.rows <= image.rows);
    const cv::Size out(image.cols - templ.cols + 1, image.rows - templ.rows + 1);
    cv::Scalar mean, sdv;
    cv::meanStdDev(templ, mean, sdv);
    const double area = double(templ.total());
    const double templNorm = sdv[0] * sdv[0];
    if (templNorm < DBL_EPSILON) {
        // A flat template scores alike everywhere.
        result.create(out, CV_32F);
        result.setTo(1);
        return;
    }
    const double templScale = std::sqrt(templNorm) * std::sqrt(area);

    cv::Mat padded = cv::Mat::zeros(dftSize, CV_32F), templSpectrum, product, corr;
    templ.convertTo(padded(cv::Rect(cv::Point(), templ.size())), CV_32F, 1.0, -mean[0]);
    cv::dft(padded, templSpectrum, 0, templ.rows);
    cv::mulSpectrums(spectrum, templSpectrum, product, 0, true);
    cv::dft(product, corr, cv::DFT_INVERSE | cv::DFT_SCALE | cv::DFT_REAL_OUTPUT, out.height);

    result.create(out, CV_32F);
    for (int y = 0; y < out.height; ++y) {
        const double* s0 = sum.ptr<double>(y);
        const double* s1 = sum.ptr<double>(y + templ.rows);
        const double* q0 = sqsum.ptr<double>(y);
        const double* q1 = sqsum.ptr<double>(y + templ.rows);
        const float* c = corr.ptr<float>(y);
        float* r = result.ptr<float>(y);
        for (int x = 0; x < out.width; ++x) {
            const int w = x + templ.cols;
            const double windowSum = s0[x] - s0[w] - s1[x] + s1[w];
            const double windowSquares = q0[x] - q0[w] - q1[x] + q1[w];
            // Against the zero-mean template, the window's own mean drops out.
            double num = c[x];
            const double spread = std::max(windowSquares - windowSum * windowSum / area, 0.0);
            // A flat window, within the sums' rounding, correlates with nothing.
            const double t = spread <= std::min(0.5, 10 * FLT_EPSILON * windowSquares) ? 0 : std::sqrt(spread) * templScale;
            if (std::abs(num) < t)
                num /= t;
            else if (std::abs(num) < t * 1.125)
                num = num > 0 ? 1 : -1;
            else
                num = 0;
            r[x] = float(num);
        }
    }
}
