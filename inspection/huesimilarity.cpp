#include "huesimilarity.h"

#include "modelstream.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSmooth = 1.5;           // Gaussian sigma of the vector field, px
constexpr float kKnown = 0.15f;           // sample coherence from which a colour is known
constexpr float kSteady = 0.8f;           // live coherence of a steady colour
constexpr float kBaseTolerance = 0.12f;   // radians (about 5 hue steps)
constexpr float kSpreadGain = 4.0f;       // times the samples' own straying
constexpr float kFaintGain = 0.7f;        // times the samples' per-pixel hue noise
constexpr float kMostTolerance = 1.2f;    // radians (about 49 hue steps)
constexpr float kSpreadCap = 0.15f;       // radians: beyond, straying is the samples' noise
constexpr float kPi = float(CV_PI);
constexpr double kLeastMatch = 0.1;       // normalised match of a move at all

struct Lut {
    cv::Mat cosine, sine;
    Lut() : cosine(1, 256, CV_32F), sine(1, 256, CV_32F)
    {
        for (int h = 0; h < 256; ++h) {
            // Hue 0 is what a grey pixel gives: it carries no direction.
            const double a = 2.0 * CV_PI * h / 255.0;
            cosine.at<float>(h) = h == 0 ? 0.f : float(std::cos(a));
            sine.at<float>(h) = h == 0 ? 0.f : float(std::sin(a));
        }
    }
};

// The smoothed hue vector field of an 8-bit hue image.
void Field(const cv::Mat& hue, cv::Mat& u, cv::Mat& v)
{
    static const Lut lut;
    cv::LUT(hue, lut.cosine, u);
    cv::LUT(hue, lut.sine, v);
    cv::GaussianBlur(u, u, cv::Size(), kSmooth, kSmooth, cv::BORDER_REFLECT);
    cv::GaussianBlur(v, v, cv::Size(), kSmooth, kSmooth, cv::BORDER_REFLECT);
}

// Signed angle (-pi..pi) from the unit direction (du, dv) to the vector (u, v).
float Turn(float du, float dv, float u, float v)
{
    return std::atan2(du * v - dv * u, du * u + dv * v);
}

// img moved by (dx, dy): out(p) = img(p - (dx, dy)), the nearest edge
// pixel where that lies outside.
cv::Mat Moved(const cv::Mat& img, cv::Point d)
{
    if (d == cv::Point())
        return img;
    const int ax = std::abs(d.x), ay = std::abs(d.y);
    cv::Mat pad;
    cv::copyMakeBorder(img, pad, ay, ay, ax, ax, cv::BORDER_REPLICATE);
    return pad(cv::Rect(ax - d.x, ay - d.y, img.cols, img.rows));
}

// Half the search for a field of w x h (keeps the matched inner part large).
int HalfSearch(cv::Size size)
{
    return std::min(HueSimilarity::kSearch, (std::min(size.width, size.height) - 1) / 4) / 2;
}

} // namespace

void HueSimilarity::Clear()
{
    mask.release();
    meanU.release();
    meanV.release();
    coherence.release();
    below.release();
    above.release();
    areaShare.release();
    meanHalf.release();
    selfMatch = 0;
}

bool HueSimilarity::Train(const std::vector<cv::Mat>& samples, const cv::Mat& m)
{
    Clear();
    if (samples.empty())
        return false;
    const cv::Size size = m.size();
    std::vector<cv::Mat> us, vs;
    cv::Mat sumU = cv::Mat::zeros(size, CV_32F), sumV = cv::Mat::zeros(size, CV_32F);
    for (const cv::Mat& s : samples) {
        cv::Mat u, v;
        Field(s, u, v);
        sumU += u;
        sumV += v;
        us.push_back(u);
        vs.push_back(v);
    }
    const float n = float(samples.size());
    cv::Mat du(size, CV_32F), dv(size, CV_32F), coh(size, CV_32F), spread(size, CV_32F, cv::Scalar(0));
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
            const float u = sumU.at<float>(y, x) / n, v = sumV.at<float>(y, x) / n;
            const float len = std::hypot(u, v);
            coh.at<float>(y, x) = len;
            du.at<float>(y, x) = len > 1e-6f ? u / len : 0.f;
            dv.at<float>(y, x) = len > 1e-6f ? v / len : 0.f;
            float worst = 0;
            for (size_t k = 0; k < us.size(); ++k)
                worst = std::max(worst, std::abs(Turn(du.at<float>(y, x), dv.at<float>(y, x), us[k].at<float>(y, x),
                                                       vs[k].at<float>(y, x))));
            spread.at<float>(y, x) = worst;
        }

    // The directions met within reach: the frame may lie that far off.
    cv::Mat lo = cv::Mat::zeros(size, CV_32F), hi = cv::Mat::zeros(size, CV_32F);
    cv::Mat padU, padV, padC;
    const int r = kReach;
    cv::copyMakeBorder(du, padU, r, r, r, r, cv::BORDER_REPLICATE);
    cv::copyMakeBorder(dv, padV, r, r, r, r, cv::BORDER_REPLICATE);
    cv::copyMakeBorder(coh, padC, r, r, r, r, cv::BORDER_REPLICATE);
    const int step = std::max(1, r / 4);
    for (int oy = -r; oy <= r; oy += step)
        for (int ox = -r; ox <= r; ox += step) {
            if (ox * ox + oy * oy > r * r || (ox == 0 && oy == 0))
                continue;
            for (int y = 0; y < size.height; ++y) {
                const float* nu = padU.ptr<float>(y + r + oy) + r + ox;
                const float* nv = padV.ptr<float>(y + r + oy) + r + ox;
                const float* nc = padC.ptr<float>(y + r + oy) + r + ox;
                const float* cu = du.ptr<float>(y);
                const float* cv_ = dv.ptr<float>(y);
                float* l = lo.ptr<float>(y);
                float* h = hi.ptr<float>(y);
                for (int x = 0; x < size.width; ++x) {
                    if (nc[x] < kKnown)
                        continue;
                    const float t = Turn(cu[x], cv_[x], nu[x], nv[x]);
                    l[x] = std::min(l[x], t);
                    h[x] = std::max(h[x], t);
                }
            }
        }
    // A faint colour of the samples gives its direction only roughly.
    // A faint colour gives its hue only roughly: the samples' coherence c
    // (the mean of unit vectors) says how much a pixel's hue scatters,
    // sqrt(-2 ln c) radians, and a frame's colour errors (JPEG, another
    // noise) move the hue in proportion.
    cv::Mat scatter, logC;
    cv::log(cv::max(coh, 1e-3), logC);
    cv::sqrt(-2.0 * logC, scatter);
    // Bounded, so that a clearly other colour is still seen on the faintest
    // tint.
    const cv::Mat tolerance =
        cv::min(kBaseTolerance + kSpreadGain * cv::min(spread, kSpreadCap) + kFaintGain * scatter, kMostTolerance);
    below = lo - tolerance;
    above = hi + tolerance;

    const int h = HalfSearch(size);
    if (h > 0) {
        cv::Mat mean;
        cv::merge(std::vector<cv::Mat>{sumU / n, sumV / n}, mean);
        cv::pyrDown(mean, meanHalf);
        const cv::Mat inner = meanHalf(cv::Rect(h, h, meanHalf.cols - 2 * h, meanHalf.rows - 2 * h));
        selfMatch = inner.dot(inner);
    }

    mask = m.clone();
    meanU = du;
    meanV = dv;
    coherence = coh;
    cv::Mat inspected;
    mask.convertTo(inspected, CV_32F, 1.0 / 255.0);
    cv::boxFilter(inspected, areaShare, CV_32F, cv::Size(kWindow, kWindow), cv::Point(-1, -1), false,
                  cv::BORDER_CONSTANT);
    return true;
}

cv::Point HueSimilarity::Offset(const cv::Mat& u, const cv::Mat& v) const
{
    const int h = HalfSearch(mask.size());
    if (h <= 0 || meanHalf.empty() || selfMatch <= 0)
        return cv::Point();
    cv::Mat live, liveHalf, result;
    cv::merge(std::vector<cv::Mat>{u, v}, live);
    cv::pyrDown(live, liveHalf, meanHalf.size());
    // result(y, x): the samples' inner part against the live field moved by
    // (x - h, y - h) half-size pixels.
    cv::matchTemplate(liveHalf, meanHalf(cv::Rect(h, h, meanHalf.cols - 2 * h, meanHalf.rows - 2 * h)), result,
                      cv::TM_CCOEFF_NORMED);
    double best = 0;
    cv::Point at;
    cv::minMaxLoc(result, nullptr, &best, nullptr, &at);
    if (best < kLeastMatch || best <= result.at<float>(h, h))
        return cv::Point();
    return cv::Point(2 * (at.x - h), 2 * (at.y - h));
}

void HueSimilarity::Findings(const cv::Mat& u, const cv::Mat& v, cv::Point off, cv::Mat& findings) const
{
    // The samples brought to where the live part lies.
    const cv::Mat dirU = Moved(meanU, off), dirV = Moved(meanV, off), coh = Moved(coherence, off);
    const cv::Mat lower = Moved(below, off), upper = Moved(above, off);
    findings = cv::Mat::zeros(u.size(), CV_8UC1);
    // Where the samples' counterpart of a pixel lies outside the region, the
    // samples say nothing about it: that band is not judged in this placement.
    const cv::Rect known = cv::Rect(off, u.size()) & cv::Rect(cv::Point(), u.size());
    for (int y = 0; y < u.rows; ++y) {
        const float *pu = u.ptr<float>(y), *pv = v.ptr<float>(y);
        const float *mu = dirU.ptr<float>(y), *mv = dirV.ptr<float>(y), *c = coh.ptr<float>(y);
        const float *lo = lower.ptr<float>(y), *hi = upper.ptr<float>(y);
        const uchar* m = mask.ptr<uchar>(y);
        uchar* f = findings.ptr<uchar>(y);
        for (int x = 0; x < u.cols; ++x) {
            if (!m[x] || !known.contains(cv::Point(x, y)) || std::hypot(pu[x], pv[x]) < kSteady)
                continue;
            bool found = c[x] < kKnown;
            if (!found && hi[x] - lo[x] < 2 * kPi) {
                const float t = Turn(mu[x], mv[x], pu[x], pv[x]);
                // The allowed arc may run past +-pi: look at the turn both ways round.
                const bool inside = (t >= lo[x] && t <= hi[x]) || (t + 2 * kPi <= hi[x]) || (t - 2 * kPi >= lo[x]);
                found = !inside;
            }
            f[x] = found ? 255 : 0;
        }
    }
}

double HueSimilarity::Score(cv::Mat& findings) const
{
    // Specks of a few pixels are the frame's colour noise, not an object.
    cv::morphologyEx(findings, findings, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(3, 3)));
    cv::Mat found, count;
    findings.convertTo(found, CV_32F, 1.0 / 255.0);
    cv::boxFilter(found, count, CV_32F, cv::Size(kWindow, kWindow), cv::Point(-1, -1), false, cv::BORDER_CONSTANT);
    // A neighbourhood counts once at least half of it (or of a smaller
    // region) is inspected.
    double least = 0;
    cv::minMaxLoc(areaShare, nullptr, &least);
    least = std::max(1.0, std::min(least, double(kWindow * kWindow)) / 2.0);
    double worst = 0;
    for (int y = 0; y < findings.rows; ++y) {
        const float *k = count.ptr<float>(y), *a = areaShare.ptr<float>(y);
        for (int x = 0; x < findings.cols; ++x)
            if (a[x] >= least)
                worst = std::max(worst, double(k[x]) / double(a[x]));
    }
    return 100.0 * (1.0 - std::min(1.0, worst));
}

float HueSimilarity::Match(const cv::Mat& part, cv::Mat& findings) const
{
    findings = cv::Mat::zeros(part.size(), CV_8UC1);
    if (!IsValid() || part.type() != CV_8UC1 || part.size() != mask.size())
        return 0.f;
    cv::Mat u, v;
    Field(part, u, v);
    Findings(u, v, cv::Point(), findings);
    double score = Score(findings);
    // The frame in place, or moved where it matches the samples best,
    // whichever leaves fewer findings.
    const cv::Point off = Offset(u, v);
    if (off != cv::Point() && score < 100) {
        cv::Mat moved;
        Findings(u, v, off, moved);
        const double movedScore = Score(moved);
        if (movedScore > score) {
            score = movedScore;
            findings = moved;
        }
    }
    return float(score);
}

void HueSimilarity::Write(QDataStream& s) const
{
    using namespace ModelStream;
    for (const cv::Mat* m : {&mask, &meanU, &meanV, &coherence, &below, &above, &areaShare, &meanHalf})
        put(s, *m);
    put(s, selfMatch);
}

bool HueSimilarity::Read(QDataStream& s)
{
    using namespace ModelStream;
    HueSimilarity h;
    for (cv::Mat* m : {&h.mask, &h.meanU, &h.meanV, &h.coherence, &h.below, &h.above, &h.areaShare, &h.meanHalf})
        get(s, *m);
    get(s, h.selfMatch);
    if (s.status() != QDataStream::Ok) {
        *this = HueSimilarity();
        return false;
    }
    *this = std::move(h);
    return true;
}
