// GrayMatch: the frame's own tone. Where the frame could not tell the
// camera's tone, the patches another tone it allows clears.
#include "graymatch.h"
#include "graymatchparts.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <numeric>

using namespace GrayMatchParts;

namespace {

// A patch departing under the frame's tone alone is the tone's doing where
// another tone the frame allows brings its pixels at least this share of
// their way back to the samples' range.
constexpr double kToneShare = 0.5;
constexpr int kPatchReach = 2;
constexpr uchar kMayClip = kMayDarken | kMayBrighten;

} // namespace

GrayMatch::Reading GrayMatch::ReadingOf(const Judgement& j, const Light& expected)
{
    return {j.light, j.linear.toned.empty() ? nullptr : &expected.untone};
}

// Each tone is a light of the whole frame, which an object, even one that
// covers the region, does not choose; the region's light is held within the
// same allowance of it. A tone only clears patches of the pixels departing
// under the frame's tone (8-connected, and within kPatchReach of each
// other), and a patch only where it is the tone's doing: no pixel of it
// departs under the other tone, and that tone brings its pixels at least
// kToneShare of their way back to the samples' range. An object departs
// from the samples by more than any tone moves it, and is kept whole. The
// tone taken is the one that clears the most.
void GrayMatch::TakeOwnTone(const cv::Mat& part, cv::Mat& out, const Light& expected, const Light& allowance,
                            const Reading& frameTone) const
{
    if (cv::countNonZero(out) == 0)
        return;
    JudgeBuffers& buffers = ToneTrialBuffers();
    cv::Mat& trial = buffers.trial;
    // Pieces of one finding lie close: a patch takes in what lies within
    // kPatchReach of it.
    cv::Mat labels, joined;
    cv::dilate(out, joined, cv::Mat(), cv::Point(-1, -1), kPatchReach);
    const int count = cv::connectedComponents(joined, labels, 8, CV_32S);
    std::vector<int> area(size_t(count), 0);
    for (int y = 0; y < labels.rows; ++y) {
        const int* l = labels.ptr<int>(y);
        const uchar* o = out.ptr<uchar>(y);
        for (int x = 0; x < labels.cols; ++x)
            area[size_t(l[x])] += o[x] ? 1 : 0;
    }
    const int departing = std::accumulate(area.begin(), area.end(), 0);
    int fewest = departing;
    std::vector<uchar> kept(size_t(count), 1), still;
    std::vector<double> away, back;
    for (const Light& tone : expected.tones) {
        Judgement j(part, trial, buffers);
        JudgeUnder(j, tone, allowance);
        const Reading other = ReadingOf(j, tone);
        still.assign(size_t(count), 0);
        away.assign(size_t(count), 0.0);
        back.assign(size_t(count), 0.0);
        for (int y = 0; y < labels.rows; ++y) {
            const int* l = labels.ptr<int>(y);
            const uchar* o = out.ptr<uchar>(y);
            const uchar* t = trial.ptr<uchar>(y);
            const uchar* a = allowed.ptr<uchar>(y);
            for (int x = 0; x < labels.cols; ++x) {
                if (!o[x])
                    continue;
                still[size_t(l[x])] |= t[x] ? 1 : 0;
                // Where the samples clip, the grey they would show lies
                // beyond what any fit of the frame told: a tone that lifts a
                // part there towards the clipped end brings it back to
                // nothing the samples show (a dark part on steel that clips
                // at white, under a tone that bends the greys near white).
                const bool clips = (a[x] & kMayClip) != kMayClip;
                const float low = float(rawMin.ptr<uchar>(y)[x]), high = float(rawMax.ptr<uchar>(y)[x]);
                const auto beyond = [&](float p) { return double(std::max({0.f, low - p, p - high})); };
                const double before = beyond(frameTone.At(part, y, x));
                away[size_t(l[x])] += before;
                back[size_t(l[x])] += clips ? 0.0 : before - beyond(other.At(part, y, x));
            }
        }
        int n = 0;
        for (int k = 1; k < count; ++k) {
            still[size_t(k)] = still[size_t(k)] || back[size_t(k)] < kToneShare * away[size_t(k)];
            n += still[size_t(k)] ? area[size_t(k)] : 0;
        }
        if (n < fewest) {
            fewest = n;
            kept.swap(still);
            if (n == 0)
                break;
        }
    }
    if (fewest == departing)
        return;
    for (int y = 0; y < labels.rows; ++y) {
        const int* l = labels.ptr<int>(y);
        uchar* o = out.ptr<uchar>(y);
        for (int x = 0; x < labels.cols; ++x)
            if (!kept[size_t(l[x])])
                o[x] = 0;
    }
}
