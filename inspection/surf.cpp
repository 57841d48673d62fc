/*
 * Builds the similarity model of one region. Create sets the region's size and mask. Each AddTemp
 * adds a deep copy of one sample and keeps the last parameters. Train trims the mask by a border
 * of radius and precomputes each sample's masked inner pixels and sums. Match then slides that
 * inner window over every shift, scores it against every prepared sample and marks differences at
 * the best one. Hue models hand training and matching to HueSimilarity, and Write and Read stream
 * every field in one shared order.
 */
#include "surf.h"

#include "modelstream.h"

#include "regionmodelmask.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {
// Train compares each sample's variance with this value squared (4).
constexpr double kFlatStdDev = 2.0;
}

void SURF::Clear()
{
    size = cv::Size();
    mask.release();
    samples.clear();
    prepared.clear();
    innerMask.release();
    count = 0;
    created = false;
    valid = false;
    hueImages = false;
    hue.Clear();
}

bool SURF::Create(int w, int h, const cv::Mat& m, bool hueModel)
{
    // Clearing first means a failed Create leaves no model behind.
    Clear();
    if (!RegionModelMask(w, h, m, mask))
        return false;
    size = cv::Size(w, h);
    created = true;
    hueImages = hueModel;
    return true;
}

bool SURF::AddTemp(const cv::Mat& sample, int s, int d, int least)
{
    if (!created || sample.type() != CV_8UC1 || sample.size() != size)
        return false;
    samples.push_back(sample.clone());
    // Out-of-range values are pulled in: a shift of 12 becomes 8, and a diff of 0 becomes 1, so
    // the flat score never divides by zero.
    shift = std::clamp(s, 0, 8);
    diff = std::clamp(d, 1, 255);
    minScore = least;
    // Any new sample voids earlier training, so Train must run again before Match scores.
    valid = false;
    return true;
}

bool SURF::Train(int, int, int, int)
{
    // Valid is reset first, so every early return leaves an invalid model.
    valid = false;
    prepared.clear();
    if (!created || samples.empty())
        return false;
    if (hueImages) {
        valid = cv::countNonZero(mask) > 0 && hue.Train(samples, mask);
        return valid;
    }
    // Radius fits the region so the inner window is never empty: with a 5 x 5 region and a shift
    // of 8, radius is min(8, 2, 2) = 2, leaving a 1 x 1 window.
    radius = std::min({shift, (size.width - 1) / 2, (size.height - 1) / 2});
    const cv::Rect inner(radius, radius, size.width - 2 * radius, size.height - 2 * radius);
    innerMask = mask(inner).clone();
    count = cv::countNonZero(innerMask);
    if (count == 0)
        return false;
    for (const cv::Mat& s : samples) {
        Prepared p;
        // Zeroing pixels outside innerMask makes every later sum and dot product cover masked
        // pixels only, with count as n.
        cv::bitwise_and(s(inner), innerMask, p.masked);
        p.sum = cv::sum(p.masked)[0];
        p.sumSq = p.masked.dot(p.masked);
        // This is the mean-square deviation over the n masked pixels, so a sample is flat when its
        // standard deviation is below 2.
        const double var = p.sumSq / count - (p.sum / count) * (p.sum / count);
        p.flat = var < kFlatStdDev * kFlatStdDev;
        prepared.push_back(std::move(p));
    }
    valid = true;
    return true;
}

float SURF::Match(cv::Mat& part, cv::Mat& out) const
{
    const bool usable = valid && part.type() == CV_8UC1 && part.size() == size;
    out.create(usable ? size : (part.empty() ? size : part.size()), CV_8UC1);
    out.setTo(0);
    if (!usable)
        return 0.f;
    if (hueImages)
        return hue.Match(part, out);

    const cv::Size innerSize(size.width - 2 * radius, size.height - 2 * radius);
    const double n = count;
    double best = -1;
    cv::Rect bestRoi;
    size_t bestSample = 0;
    cv::Mat live;
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            // The window starts at radius + dx, so it stays inside the part: at dx = -radius it
            // starts at x = 0, and at +radius it ends at the part's edge.
            const cv::Rect roi(cv::Point(radius + dx, radius + dy), innerSize);
            cv::bitwise_and(part(roi), innerMask, live);
            const double sa = cv::sum(live)[0];
            const double saa = live.dot(live);
            const double varA = saa - sa * sa / n;
            for (size_t k = 0; k < prepared.size(); ++k) {
                const Prepared& p = prepared[k];
                const double sab = live.dot(p.masked);
                double score;
                if (p.flat) {
                    // The sum of (a - b)² is saa - 2·sab + sumSq. With rms 25 and diff 50, the
                    // score is 50.
                    const double rms = std::sqrt(std::max(0.0, (saa - 2 * sab + p.sumSq) / n));
                    score = 100.0 * std::max(0.0, 1.0 - rms / diff);
                } else {
                    const double varB = p.sumSq - p.sum * p.sum / n;
                    const double den = std::sqrt(std::max(0.0, varA) * varB);
                    // A flat live window makes den vanish and scores 0 against a textured sample.
                    const double r = den > 1e-9 ? (sab - sa * p.sum / n) / den : 0.0;
                    score = 100.0 * std::clamp(r, 0.0, 1.0);
                }
                // Scores are never below 0 and best starts at -1, so the first candidate always
                // sets bestRoi. On a tie, the earlier shift and sample win.
                if (score > best) {
                    best = score;
                    bestRoi = roi;
                    bestSample = k;
                }
            }
        }
    }

    cv::Mat difference;
    // Only the sample is masked here. The AND below clears differences outside innerMask, and
    // setTo(0) keeps the border band at 0.
    cv::absdiff(part(bestRoi), prepared[bestSample].masked, difference);
    cv::Mat findings = out(cv::Rect(cv::Point(radius, radius), innerSize));
    cv::compare(difference, diff, findings, cv::CMP_GT);
    cv::bitwise_and(findings, innerMask, findings);
    return float(best);
}

void SURF::Write(QDataStream& s) const
{
    using namespace ModelStream;
    // Read takes the fields back in exactly this order.
    put(s, size);
    put(s, mask);
    put(s, samples);
    put(s, int(prepared.size()));
    for (const Prepared& p : prepared) {
        put(s, p.masked);
        put(s, p.sum);
        put(s, p.sumSq);
        put(s, p.flat);
    }
    put(s, innerMask);
    put(s, radius);
    put(s, count);
    put(s, shift);
    put(s, diff);
    put(s, minScore);
    put(s, created);
    put(s, valid);
    put(s, hueImages);
    hue.Write(s);
}

bool SURF::Read(QDataStream& s)
{
    using namespace ModelStream;
    // Reading into a temporary model keeps this model unchanged until the whole read succeeds.
    SURF m;
    get(s, m.size);
    get(s, m.mask);
    get(s, m.samples);
    m.prepared.resize(size_t(getCount(s, 1 << 16)));
    for (Prepared& p : m.prepared) {
        get(s, p.masked);
        get(s, p.sum);
        get(s, p.sumSq);
        get(s, p.flat);
    }
    get(s, m.innerMask);
    get(s, m.radius);
    get(s, m.count);
    get(s, m.shift);
    get(s, m.diff);
    get(s, m.minScore);
    get(s, m.created);
    get(s, m.valid);
    get(s, m.hueImages);
    // The stream status is checked once, after every field; any failure leaves an empty model.
    if (!m.hue.Read(s) || s.status() != QDataStream::Ok) {
        *this = SURF();
        return false;
    }
    *this = std::move(m);
    return true;
}
