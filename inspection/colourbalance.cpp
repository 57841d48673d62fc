#include "colourbalance.h"

#include "modelstream.h"
#include "orderstatistic.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A reduced pixel whose channels all lie within these tells its ratios:
// nearer black its few levels are mostly noise, nearer white a channel may
// have clipped.
constexpr float kDark = 10.f;
constexpr float kBright = 235.f;
// Fewer usable reduced pixels than this tell no balance.
constexpr int kLeast = 16;
// A haze is told from a balance by the slope of the ratios' change against
// the templates' ratios, over kBins of the surfaces ordered by colour, when
// their log ratios span kLeastSpread at least.
constexpr int kBins = 8;
constexpr float kLeastSpread = 0.1f;
constexpr float kMostSlope = 0.1f;

cv::Mat Reduced(const cv::Mat& colour, cv::Size size)
{
    cv::Mat small, f;
    cv::resize(colour, small, size, 0, 0, cv::INTER_AREA);
    small.convertTo(f, CV_32FC3);
    return f;
}

bool Usable(const cv::Vec3f& p)
{
    return p[0] >= kDark && p[1] >= kDark && p[2] >= kDark && p[0] <= kBright && p[1] <= kBright && p[2] <= kBright;
}

using Pairs = std::vector<cv::Point2f>;   // (the templates' log ratio, the frame's minus it)

// The median of the changes of the pairs [from, to).
float MedianChange(Pairs::const_iterator from, Pairs::const_iterator to)
{
    std::vector<float> d;
    d.reserve(size_t(to - from));
    for (auto p = from; p != to; ++p)
        d.push_back(p->y);
    return Median(d);
}

// Whether the change of a log ratio grows with the templates' own log ratio
// (by kMostSlope or more per unit of it) across surfaces of clearly
// different colour. The pairs are ordered by the reference and cut into
// kBins of equal count; a line through the bins' medians of reference and
// change gives the slope, so that a part or a misplaced edge, a minority in
// every bin, does not tilt it. Surfaces all of one colour tell no slope.
bool Greyed(Pairs pairs)
{
    std::sort(pairs.begin(), pairs.end(), [](const cv::Point2f& a, const cv::Point2f& b) { return a.x < b.x; });
    Pairs bins;
    for (int b = 0; b < kBins; ++b) {
        const auto from = pairs.begin() + std::ptrdiff_t(pairs.size() * size_t(b) / kBins);
        const auto to = pairs.begin() + std::ptrdiff_t(pairs.size() * size_t(b + 1) / kBins);
        if (from != to)
            bins.emplace_back((from + (to - from) / 2)->x, MedianChange(from, to));
    }
    if (bins.size() < 2 || bins.back().x - bins.front().x < kLeastSpread)
        return false;
    cv::Vec4f line;
    cv::fitLine(bins, line, cv::DIST_L2, 0, 0.01, 0.01);
    if (std::abs(line[0]) < 1e-6f)
        return false;
    const float slope = line[1] / line[0];
    return std::abs(slope) >= kMostSlope;
}

} // namespace

void ColourBalance::Clear()
{
    *this = ColourBalance();
}

void ColourBalance::Add(const cv::Mat& colour)
{
    if (colour.empty() || colour.type() != CV_8UC3 || (added > 0 && colour.size() != frameSize))
        return;
    frameSize = colour.size();
    const cv::Size size(std::max(1, frameSize.width / kReduce), std::max(1, frameSize.height / kReduce));
    const cv::Mat r = Reduced(colour, size);
    if (added == 0)
        sum = r;
    else
        sum += r;
    ++added;
}

void ColourBalance::Finish(const cv::Mat& judged)
{
    reference.release();
    usable.release();
    if (added == 0)
        return;
    const cv::Mat mean = sum / double(added);
    // A reduced pixel counts where most of it is judged.
    cv::Mat inside(mean.size(), CV_8UC1, cv::Scalar(255));
    if (!judged.empty() && judged.size() == frameSize)
        cv::resize(judged, inside, mean.size(), 0, 0, cv::INTER_AREA);
    cv::Mat ref(mean.size(), CV_32FC2, cv::Scalar(0, 0)), use(mean.size(), CV_8UC1, cv::Scalar(0));
    int count = 0;
    for (int y = 0; y < mean.rows; ++y)
        for (int x = 0; x < mean.cols; ++x) {
            const cv::Vec3f p = mean.at<cv::Vec3f>(y, x);
            if (inside.at<uchar>(y, x) < 128 || !Usable(p))
                continue;
            ref.at<cv::Vec2f>(y, x) = cv::Vec2f(std::log(p[0] / p[1]), std::log(p[2] / p[1]));
            use.at<uchar>(y, x) = 255;
            ++count;
        }
    sum.release();
    added = 0;
    if (count < kLeast)
        return;
    reference = ref;
    usable = use;
}

cv::Vec3f ColourBalance::Fit(const cv::Mat& live) const
{
    const cv::Vec3f none(1.f, 1.f, 1.f);
    if (!IsValid() || live.type() != CV_8UC3 || live.size() != frameSize)
        return none;
    const cv::Mat small = Reduced(live, reference.size());
    Pairs pair0, pair2;
    pair0.reserve(size_t(reference.total()));
    pair2.reserve(size_t(reference.total()));
    for (int y = 0; y < small.rows; ++y) {
        const cv::Vec3f* p = small.ptr<cv::Vec3f>(y);
        const cv::Vec2f* r = reference.ptr<cv::Vec2f>(y);
        const uchar* u = usable.ptr<uchar>(y);
        for (int x = 0; x < small.cols; ++x) {
            if (!u[x] || !Usable(p[x]))
                continue;
            pair0.emplace_back(r[x][0], std::log(p[x][0] / p[x][1]) - r[x][0]);
            pair2.emplace_back(r[x][1], std::log(p[x][2] / p[x][1]) - r[x][1]);
        }
    }
    if (int(pair0.size()) < kLeast)
        return none;
    // A balance moves every surface's ratio alike; a grey haze moves each
    // toward grey, the more the more coloured the surface was. Where the
    // change follows the surfaces' own colour it is no balance, and the
    // hue is judged as it came.
    if (Greyed(pair0) || Greyed(pair2))
        return none;
    const float most = float(std::log(1.0 + kMostGain));
    const float least = float(std::log(1.0 - kMostGain));
    // The live channel is the templates' times exp(median): undo it.
    const float g0 = std::exp(-std::clamp(MedianChange(pair0.cbegin(), pair0.cend()), least, most));
    const float g2 = std::exp(-std::clamp(MedianChange(pair2.cbegin(), pair2.cend()), least, most));
    return cv::Vec3f(g0, 1.f, g2);
}

void ColourBalance::Write(QDataStream& s) const
{
    using namespace ModelStream;
    put(s, frameSize);
    put(s, reference);
    put(s, usable);
}

bool ColourBalance::Read(QDataStream& s)
{
    using namespace ModelStream;
    ColourBalance b;
    get(s, b.frameSize);
    get(s, b.reference);
    get(s, b.usable);
    const bool fits = b.reference.empty()
        ? b.usable.empty()
        : b.reference.type() == CV_32FC2 && b.usable.type() == CV_8UC1 && b.usable.size() == b.reference.size();
    if (s.status() != QDataStream::Ok || !fits) {
        *this = ColourBalance();
        return false;
    }
    *this = std::move(b);
    return true;
}
