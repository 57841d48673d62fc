// GrayMatch: the model's life (created, cleared), the order of a judgement's
// steps, and the working pictures the rules share.
#include "graymatch.h"
#include "graymatchparts.h"

#include "regionmodelmask.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

using namespace GrayMatchParts;

namespace {

constexpr double kSmoothSigma = 1.0;

// Light matching: how far a region's light may depart from what is expected
// of it. Alone, a region may be lit up to 20% brighter or darker, tilted a
// little, with 4 grey levels of offset; told the frame's light, it keeps close
// to it, so that an object that covers a region is not taken for light.
const Light kAlone{0.2, 0.1, 0.1, 4.0};
const Light kBesideFrame{0.06, 0.04, 0.04, 6.0};

} // namespace

namespace GrayMatchParts {

// The smoothing (a Gaussian of kSmoothSigma, float) of an 8-bit or float
// picture into dst. From 8 bits the first pass reads the bytes themselves:
// the same sums as over a float copy, without making one. A part is a view
// of the frame: its own edge is replicated, as the samples' was.
void Smooth(const cv::Mat& m, cv::Mat& dst)
{
    static const cv::Mat kernel = cv::getGaussianKernel(2 * kSmoothRadius + 1, kSmoothSigma, CV_32F);
    cv::sepFilter2D(m, dst, CV_32F, kernel, kernel, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE | cv::BORDER_ISOLATED);
}

cv::Mat Smoothed(const cv::Mat& m)
{
    cv::Mat s;
    Smooth(m, s);
    return s;
}

// The sites thinned evenly to at most `most`.
std::vector<cv::Point> Thinned(std::vector<cv::Point> sites, size_t most)
{
    if (sites.size() <= most)
        return sites;
    std::vector<cv::Point> kept;
    kept.reserve(most);
    for (size_t i = 0; i < most; ++i)
        kept.push_back(sites[i * sites.size() / most]);
    return kept;
}

// A picture of `size` and `type` on `buffer`, which grows as needed and is
// kept from one region to the next: regions of every size are judged each
// cycle, and fresh pictures for each cost more than the judging.
cv::Mat Scratch(cv::Mat& buffer, cv::Size size, int type)
{
    const size_t bytes = size_t(size.area()) * CV_ELEM_SIZE(type);
    if (buffer.empty() || buffer.total() < bytes)
        buffer.create(1, int(std::max<size_t>(bytes, 1)), CV_8UC1);
    return cv::Mat(size, type, buffer.data);
}

// Assigned a scalar of 0 a picture is cleared by memset; setTo(0) copies
// the scalar a block at a time, several times dearer at a region's size,
// and a region clears up to four pictures.
cv::Mat ZeroedScratch(cv::Mat& buffer, cv::Size size, int type)
{
    cv::Mat m = Scratch(buffer, size, type);
    m = cv::Scalar::all(0);
    return m;
}

JudgeBuffers& ThreadBuffers()
{
    thread_local JudgeBuffers buffers;
    return buffers;
}

JudgeBuffers& ToneTrialBuffers()
{
    thread_local JudgeBuffers buffers;
    return buffers;
}

} // namespace GrayMatchParts

void GrayMatch::Clear()
{
    size = cv::Size();
    mask.release();
    erodedMin.release();
    dilatedMax.release();
    rawMin.release();
    rawMax.release();
    for (cv::Mat* m : {&smoothMin, &smoothMax, &smoothSum, &lower, &upper, &edge, &smoothMean, &allowed, &patchLow,
                       &patchHigh})
        m->release();
    lightSites.clear();
    edgeSites.clear();
    edgeModel.clear();
    lightModel.clear();
    lightRange.clear();
    ring.Clear();
    trainedSensitivity = 0;
    softenedModels.Clear();
    samples = 0;
    created = false;
    valid = false;
}

bool GrayMatch::Create(int w, int h, const cv::Mat& m, int)
{
    Clear();
    if (!RegionModelMask(w, h, m, mask))
        return false;
    size = cv::Size(w, h);
    created = true;
    return true;
}

bool GrayMatch::Match(const cv::Mat& part, cv::Mat& out) const
{
    return Judge(part, out, Light(), kAlone);
}

bool GrayMatch::Match(const cv::Mat& part, cv::Mat& out, const Light& frameLight) const
{
    return Judge(part, out, frameLight, kBesideFrame);
}

bool GrayMatch::Judge(const cv::Mat& part, cv::Mat& out, const Light& expected, const Light& allowance) const
{
    if (!valid || part.type() != CV_8UC1 || part.size() != size) {
        out = cv::Mat::zeros(size.height > 0 ? size : part.size(), CV_8UC1);
        return false;
    }
    Judgement j(part, out, ThreadBuffers());
    JudgeUnder(j, expected, allowance);
    // Where the frame could not tell the camera's tone, a region that
    // departs under the one taken is judged under the others the frame
    // allows as well, and under the one it departs least under where that
    // is clearly less.
    if (!expected.tones.empty())
        TakeOwnTone(part, out, expected, allowance, ReadingOf(j, expected));
    // A frame as sharp as the samples: what a shadow's ramp leaves is light
    // where nothing sharp lies in or about it. A blurred frame softens a
    // part's outline as much as light's: the softened model judges it.
    if (cv::countNonZero(out) > 0 && !JudgeSofter(j, expected, allowance))
        ClearSoftLight(j);
    return true;
}

void GrayMatch::JudgeUnder(Judgement& j, const Light& expected, const Light& allowance) const
{
    MatchLight(j, expected, allowance);
    j.smooth.emplace(j.smoothPart, j.light);
    TakeClippedAsMean(j);
    MarkDepartures(j);
    CloseLattice(j);
    if (!j.film.empty())
        j.out.copyTo(j.beforeFilms);
    FindFilms(j);
}
