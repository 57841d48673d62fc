#include "softening.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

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

// Where the frame lies when it was blurred: a camera that shakes while it
// exposes is seen where it spent the exposure, which need not be the middle
// of its way, and positioning puts a frame back by whole pixels or a part
// of one. The kernel's centre may so lie up to this many pixels off its
// middle each way.
constexpr double kMostShift = 1.0;
// The family is a coarse net: a shake of 9 px at 20 degrees falls between
// its lines, and leaves a departure a finer kernel does not. The kernel it
// chooses is refined by these first steps, halved kRefineLevels times
// (length or sigma, direction, centre).
constexpr double kLengthStep = 1.0, kSigmaStep = 0.3, kDegreeStep = 7.5, kShiftStep = 0.5;
constexpr int kRefineLevels = 3;
constexpr int kRefineRounds = 6;
constexpr size_t kRefineSites = 250;
constexpr double kLongestLine = 13, kWidestSpot = 3.6;
// Where no kernel of the net takes away this share of the departure, the
// frame departs for another cause (an object on a sharp frame): it is not
// refined. A net's kernel near the frame's blur takes away far more.
constexpr double kWorthRefining = 0.9;

// One kernel of the family, as a line or a round spot, with its centre.
struct Shape {
    bool line = false;
    double size = 0;      // a line's length or a spot's sigma (px)
    double degrees = 0;   // a line's direction
    double dx = 0, dy = 0;
};

struct Tapped {
    Shape shape;
    cv::Mat kernel;
    std::vector<cv::Point> offsets;
    std::vector<float> weights;
};

Tapped Taps(const Shape& shape, const cv::Mat& kernel)
{
    Tapped t;
    t.shape = shape;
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

// A round spot of `sigma` px centred (dx, dy) off the kernel's middle.
cv::Mat Spot(double sigma, double dx, double dy)
{
    const int radius = int(std::ceil(3 * sigma + std::max(std::abs(dx), std::abs(dy))));
    cv::Mat k(2 * radius + 1, 2 * radius + 1, CV_32F);
    for (int y = 0; y < k.rows; ++y)
        for (int x = 0; x < k.cols; ++x) {
            const double u = x - radius - dx, v = y - radius - dy;
            k.at<float>(y, x) = float(std::exp(-(u * u + v * v) / (2 * sigma * sigma)));
        }
    return k / cv::sum(k)[0];
}

// A line of `length` pixels' samples end to end (length 9 along a row: nine
// taps of 1/9), centred (dx, dy) off the kernel's middle, its light spread
// bilinearly where it runs between pixels.
cv::Mat Line(double length, double degrees, double dx, double dy)
{
    const double a = degrees * CV_PI / 180.0, half = (length - 1) / 2;
    const int radius = int(std::ceil(half + std::max(std::abs(dx), std::abs(dy)))) + 1;
    cv::Mat k = cv::Mat::zeros(2 * radius + 1, 2 * radius + 1, CV_32F);
    const int steps = int(std::ceil(length * 8));
    for (int i = 0; i <= steps; ++i) {
        const double t = -half + 2 * half * i / steps;
        const double x = radius + dx + t * std::cos(a), y = radius + dy + t * std::sin(a);
        const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
        const float fx = float(x - x0), fy = float(y - y0);
        k.at<float>(y0, x0) += (1 - fx) * (1 - fy);
        k.at<float>(y0, x0 + 1) += fx * (1 - fy);
        k.at<float>(y0 + 1, x0) += (1 - fx) * fy;
        k.at<float>(y0 + 1, x0 + 1) += fx * fy;
    }
    return k / cv::sum(k)[0];
}

Tapped Made(const Shape& s)
{
    return Taps(s, s.line ? Line(s.size, s.degrees, s.dx, s.dy) : Spot(s.size, s.dx, s.dy));
}

const std::vector<Tapped>& Family()
{
    static const std::vector<Tapped> family = [] {
        std::vector<Tapped> f;
        for (const double s : kSpots)
            f.push_back(Made({false, s, 0, 0, 0}));
        for (const double l : kLines)
            for (int d = 0; d < kDirections; ++d)
                f.push_back(Made({true, l, 180.0 * d / kDirections, 0, 0}));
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

// The moves the refinement tries, in steps of (size, direction, centre
// across, centre down). A line's length and direction move together too:
// a shake across fine grooves is told by how far it reaches across them,
// which a longer line at a flatter angle reaches as well.
struct Move {
    int size, degrees, dx, dy;
};
constexpr Move kLineMoves[] = {{1, 0, 0, 0},  {-1, 0, 0, 0}, {0, 1, 0, 0},  {0, -1, 0, 0},
                               {1, 1, 0, 0},  {1, -1, 0, 0}, {-1, 1, 0, 0}, {-1, -1, 0, 0},
                               {0, 0, 1, 0},  {0, 0, -1, 0}, {0, 0, 0, 1},  {0, 0, 0, -1}};
constexpr Move kSpotMoves[] = {{1, 0, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, -1, 0}, {0, 0, 0, 1}, {0, 0, 0, -1}};

// `s` moved by `m` in steps of `size`, `degrees` and `shift`, or nothing
// where that leaves the family's bounds.
std::optional<Shape> Moved(Shape s, const Move& m, double size, double degrees, double shift)
{
    s.size += m.size * size;
    s.degrees += m.degrees * degrees;
    s.dx += m.dx * shift;
    s.dy += m.dy * shift;
    const double smallest = s.line ? kLines[0] : kSpots[0], largest = s.line ? kLongestLine : kWidestSpot;
    if (s.size < smallest || s.size > largest || std::abs(s.dx) > kMostShift || std::abs(s.dy) > kMostShift)
        return std::nullopt;
    return s;
}

// The family's kernel moved, by the move that lays the blurred reference
// closest onto the frame, while one does; the steps halved when none does.
// Told on an even share of the sites, at most kRefineSites: the search
// tries many kernels, and its moves are told by far fewer points than a
// blur from none.
Tapped Refined(const cv::Mat& reference, const std::vector<cv::Point>& allSites, const std::vector<float>& allLive,
               const Tapped& start)
{
    std::vector<cv::Point> sites;
    std::vector<float> live;
    const size_t stride = std::max<size_t>(1, allSites.size() / kRefineSites);
    for (size_t i = 0; i < allSites.size(); i += stride) {
        sites.push_back(allSites[i]);
        live.push_back(allLive[i]);
    }
    double departure = Departure(reference, sites, live, &start);
    Tapped best = start;
    const bool line = start.shape.line;
    double size = line ? kLengthStep : kSigmaStep, degrees = kDegreeStep, shift = kShiftStep;
    for (int level = 0; level < kRefineLevels; ++level) {
        for (int round = 0; round < kRefineRounds; ++round) {
            std::optional<Tapped> next;
            double least = departure;
            const auto tryMove = [&](const Move& m) {
                const std::optional<Shape> tried = Moved(best.shape, m, size, degrees, shift);
                if (!tried)
                    return;
                Tapped t = Made(*tried);
                const double d = Departure(reference, sites, live, &t);
                if (d < least) {
                    least = d;
                    next = std::move(t);
                }
            };
            if (line)
                std::for_each(std::begin(kLineMoves), std::end(kLineMoves), tryMove);
            else
                std::for_each(std::begin(kSpotMoves), std::end(kSpotMoves), tryMove);
            if (!next)
                break;
            best = std::move(*next);
            departure = least;
        }
        size /= 2;
        degrees /= 2;
        shift /= 2;
    }
    return best;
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
    if (!chosen || best > kWorthRefining * sharp)
        return cv::Mat();
    // Refined on a share of the sites, the kernel may fit all of them a
    // little worse than the net's own: the better of the two is taken.
    const Tapped refined = Refined(reference, sites, live, *chosen);
    const double departure = Departure(reference, sites, live, &refined);
    const cv::Mat kernel = departure < best ? refined.kernel : chosen->kernel;
    best = std::min(best, departure);
    if (sharp - best < kLeastGain || best > kClearlyBetter * sharp)
        return cv::Mat();
    return kernel;
}
