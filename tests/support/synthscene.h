#pragma once
// Deterministic synthetic grey scenes for the inspection tests and benchmarks:
// a textured plate of random shapes, optionally with sensor-like noise.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace synth {

// A textured 8-bit scene of w x h: a mid-grey plate with random filled
// circles, rectangles and lines of random grey levels, softened by a small blur.
inline cv::Mat Scene(int w, int h, uint64_t seed = 1, int shapes = -1)
{
    cv::RNG rng(seed);
    cv::Mat img(h, w, CV_8UC1, cv::Scalar(110));
    if (shapes < 0)
        shapes = std::max(40, w * h / 1000);
    for (int i = 0; i < shapes; ++i) {
        const cv::Point c(rng.uniform(0, w), rng.uniform(0, h));
        const int grey = rng.uniform(20, 235);
        const int size = rng.uniform(4, std::max(6, std::min(w, h) / 12));
        switch (rng.uniform(0, 3)) {
        case 0:
            cv::circle(img, c, size, cv::Scalar(grey), cv::FILLED, cv::LINE_AA);
            break;
        case 1:
            cv::rectangle(img, cv::Rect(c.x, c.y, size, rng.uniform(4, size + 5)), cv::Scalar(grey), cv::FILLED);
            break;
        default:
            cv::line(img, c, c + cv::Point(rng.uniform(-size, size), rng.uniform(-size, size)) * 2, cv::Scalar(grey),
                     rng.uniform(1, 4), cv::LINE_AA);
        }
    }
    cv::GaussianBlur(img, img, cv::Size(3, 3), 0.8);
    return img;
}

// img plus zero-mean Gaussian noise of the given standard deviation, on
// every channel.
inline cv::Mat Noisy(const cv::Mat& img, double sigma, uint64_t seed)
{
    cv::RNG rng(seed);
    cv::Mat noise(img.size(), CV_MAKETYPE(CV_16S, img.channels()));
    rng.fill(noise, cv::RNG::NORMAL, 0, sigma);
    cv::Mat out;
    cv::add(img, noise, out, cv::noArray(), CV_8U);
    return out;
}

// A flat grey image with a few soft marks; little texture elsewhere.
inline cv::Mat Flat(int w, int h, int grey)
{
    return cv::Mat(h, w, CV_8UC1, cv::Scalar(grey));
}

// img turned by angle degrees (counter-clockwise positive, as
// cv::getRotationMatrix2D counts) about centre and then moved by shift.
inline cv::Mat Turned(const cv::Mat& img, cv::Point2f centre, double angle, cv::Point2f shift)
{
    cv::Mat m = cv::getRotationMatrix2D(centre, angle, 1.0);
    m.at<double>(0, 2) += shift.x;
    m.at<double>(1, 2) += shift.y;
    cv::Mat out;
    cv::warpAffine(img, out, m, img.size(), cv::INTER_LINEAR, cv::BORDER_REFLECT);
    return out;
}

} // namespace synth
