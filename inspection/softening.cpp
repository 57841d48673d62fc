#include "softening.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

// Round spots of these sigmas (px): a lens out of focus. Below the first a
// frame is as sharp as its templates for the defect model, whose edge
// allowance takes the rest.
constexpr double kSpots[] = {0.8, 1.1, 1.5, 2.0, 2.6, 3.2};
// Lines of these lengths (px, end to end), in kDirections directions: a
// camera that shakes along one way while it exposes.
constexpr double kLines[] = {3, 4, 5, 6, 7, 9, 11};
constexpr int kDirections = 12;
// Taps weighing less than this share of the kernel's largest are left out
// where the kernel is tried at points (the kernel itself keeps them).
constexpr float kLeastTap = 0.02f;
// A point's departure counts up to this many grey levels: an object departs
// from every blur alike, and so weighs no more than its share of the points.
constexpr float kFarLevels = 16.f;
// A kernel is taken only where it leaves at most this share of the sharp
// reference's departure, and less by at least kLeastGain grey levels a
// point: noise and a fraction of a pixel of misplacement are the edge
// allowance's to take, not a blur's. A blurred frame leaves far less; a
// core not retracted, a block of the mould moved by a few pixels, leaves
// more under a line along its move, which must not be taken for a shake.
constexpr double kClearlyBetter = 0.5;
constexpr double kLeastGain = 1.0;
// Too few points tell no blur.
constexpr size_t kLeastSites = 40;

struct Tapped {
    cv::Mat kernel;
    std::vector<cv::Point> offsets;
    std::vector<float> weights;
};

Tapped Taps(const cv::Mat& kernel)
{
    Tapped t;
    t.kernel = kernel;
    double most = 0;
    cv::minMaxLoc(kernel, nullptr, &most);
    const cv::Point centre(kernel.cols / 2, kernel.rows / 2);
    float sum = 0;
    for (int y = 0; y < kernel.rows; ++y)
        for (int x = 0; x < kernel.cols; ++x) {
            const float w = kernel.at<float>(y, x);
            if (w >= kLeastTap * float(most)) {
                t.offsets.emplace_back(x - centre.x, y - centre.y);
                t.weights.push_back(w);
                sum += w;
            }
        }
    for (float& w : t.weights)
        w /= sum;
    return t;
}

cv::Mat Spot(double sigma)
{
    const int radius = int(std::ceil(3 * sigma));
    const cv::Mat g = cv::getGaussianKernel(2 * radius + 1, sigma, CV_32F);
    return g * g.t();
}

// A line of `length` pixels' samples end to end (length 9 along a row: nine
// taps of 1/9), its light spread bilinearly where it runs between pixels.
cv::Mat Line(double length, double degrees)
{
    const double a = degrees * CV_PI / 180.0, half = (length - 1) / 2;
    const int radius = int(std::ceil(half)) + 1;
    cv::Mat k = cv::Mat::zeros(2 * radius + 1, 2 * radius + 1, CV_32F);
    const int steps = int(std::ceil(length * 8));
    for (int i = 0; i <= steps; ++i) {
        const double t = -half + 2 * half * i / steps;
        const double x = radius + t * std::cos(a), y = radius + t * std::sin(a);
        const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
        const float fx = float(x - x0), fy = float(y - y0);
        k.at<float>(y0, x0) += (1 - fx) * (1 - fy);
        k.at<float>(y0, x0 + 1) += fx * (1 - fy);
        k.at<float>(y0 + 1, x0) += (1 - fx) * fy;
        k.at<float>(y0 + 1, x0 + 1) += fx * fy;
    }
    return k / cv::sum(k)[0];
}

const std::vector<Tapped>& Family()
{
    static const std::vector<Tapped> family = [] {
        std::vector<Tapped> f;
        for (const double s : kSpots)
            f.push_back(Taps(Spot(s)));
        for (const double l : kLines)
            for (int d = 0; d < kDirections; ++d)
                f.push_back(Taps(Line(l, 180.0 * d / kDirections)));
        return f;
    }();
    return family;
}

// The mean departure (each held at kFarLevels) of live from the reference
// blurred by the taps, at the sites; the reference's border replicated.
// Each site adds to the mean: once it reaches `enough` it is no less at the
// end, and the rest of the sites are left out (the mean returned is then
// at least `enough`, and no more exact).
double Departure(const cv::Mat& reference, const std::vector<cv::Point>& sites, const std::vector<float>& live,
                 const Tapped* taps, double enough = HUGE_VAL)
{
    constexpr size_t kEveryFew = 32;
    const double n = double(sites.size());
    double sum = 0;
    const int w = reference.cols - 1, h = reference.rows - 1;
    // Where the taps stay within the reference, each is read at a fixed
    // step from the site, with no border to replicate.
    thread_local std::vector<ptrdiff_t> steps;
    int reach = 0;
    if (taps) {
        steps.clear();
        for (const cv::Point& o : taps->offsets) {
            steps.push_back(ptrdiff_t(o.y) * ptrdiff_t(reference.step1()) + o.x);
            reach = std::max({reach, std::abs(o.x), std::abs(o.y)});
        }
    }
    for (size_t i = 0; i < sites.size(); ++i) {
        const cv::Point q = sites[i];
        float blurred = 0;
        if (!taps) {
            blurred = reference.at<float>(q);
        } else if (q.x >= reach && q.y >= reach && q.x + reach <= w && q.y + reach <= h) {
            const float* at = reference.ptr<float>(q.y) + q.x;
            for (size_t k = 0; k < steps.size(); ++k)
                blurred += taps->weights[k] * at[steps[k]];
        } else {
            for (size_t k = 0; k < taps->offsets.size(); ++k) {
                const cv::Point o = taps->offsets[k];
                blurred += taps->weights[k]
                    * reference.ptr<float>(std::clamp(q.y + o.y, 0, h))[std::clamp(q.x + o.x, 0, w)];
            }
        }
        sum += double(std::min(std::abs(live[i] - blurred), kFarLevels));
        if (i % kEveryFew == kEveryFew - 1 && sum / n >= enough)
            return sum / n;
    }
    return sum / n;
}

} // namespace

cv::Mat SofteningKernel(const cv::Mat& reference, const std::vector<cv::Point>& sites, const std::vector<float>& live)
{
    if (sites.size() < kLeastSites || live.size() != sites.size() || reference.type() != CV_32FC1)
        return cv::Mat();
    const double sharp = Departure(reference, sites, live, nullptr);
    // No kernel can take away kLeastGain a point from less: a sharp frame
    // costs no more than this look.
    if (sharp < kLeastGain)
        return cv::Mat();
    double best = sharp;
    const Tapped* chosen = nullptr;
    for (const Tapped& t : Family()) {
        const double d = Departure(reference, sites, live, &t, best);
        if (d < best) {
            best = d;
            chosen = &t;
        }
    }
    if (!chosen || best > kClearlyBetter * sharp || sharp - best < kLeastGain)
        return cv::Mat();
    return chosen->kernel;
}
