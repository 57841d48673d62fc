// GrayMatch: light the region's plane did not follow. A soft shadow's edge
// ramps over 40-80 px; where it crosses a region, the region's light (a
// plane) and the frame's shaped light leave a few percent of gain on its
// darker side, which on bright ground departs beyond the patch rule's
// tolerance. Such a departure is a gain: the part there is the samples'
// picture, texture and all, only darker or brighter by a share of its grey
// that changes slowly from pixel to pixel. A part, a runner, a film or a
// core that stands off is not: it replaces the ground or moves it, or it
// draws an outline a pixel or two wide. So an area of departures that
// departs to one side by a share of the samples' grey, with no sharp line
// in or about it once a slowly changing gain is taken out, is light, not a
// finding.
#include "graymatch.h"
#include "graymatchparts.h"
#include "orderstatistic.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

using namespace GrayMatchParts;

namespace {

// Areas smaller than this are left as they are: the sensor's noise, which
// the engine's opening takes, and nothing a shadow leaves.
constexpr int kLeastArea = 5;
// A region is asked only where one area is this large at least: a shadow's
// ramp leaves such an area, with fragments beside it that are asked too;
// the sensor's noise on a clean frame leaves only clumps of a few pixels,
// and asking about them would cost every sharp frame the windows below.
constexpr int kLeastAsked = 40;
// Nor is a region asked whose marks number fewer than this: the sensor's
// noise scatters a few dozen over a region of a sharp frame, and even
// labelling them costs; a shadow that crosses a region leaves far more.
constexpr int kLeastMarked = 100;
// The gain is told where the samples are this bright at least: below, a
// grey tells the black level and the noise, not a share of light.
constexpr float kLeastGrey = 24.f;
// The slowly changing gain: a least-squares gain over a Gaussian window of
// this sigma. A shadow's ramp bends far more slowly; a step a pixel or two
// wide is cut in half by it, so that what the gain leaves climbs by half
// the step across the outline, all along it.
constexpr double kGainSigma = 6.0;
// What the gain leaves is read averaged over this sigma: the sensor's
// noise drops, a step's climb stays.
constexpr double kLeftSigma = 1.5;
// Light takes away a third at most and adds less: a departure of a larger
// share of the samples' grey is no light.
constexpr float kMostShare = 0.35f;
// Almost all of an area departs to one side, and almost none of it lies on
// ground too dark to tell a gain.
constexpr float kLeastOneSide = 0.9f, kMostDark = 0.1f;
// A sharp line: what the gain leaves, once the frame's placement and
// sharpness are taken out of it too, climbs by this many grey levels a
// pixel or more, over at least kLine pixels joined, within kLineReach of
// the area. A shadow's ramp and the sensor's noise climb far slower; so
// does what the gain leaves beside the samples' edges where the ramp
// crosses them. Where the samples have edges of their own, what the fit
// leaves of a frame's placement may climb so too: such a line keeps an
// area as a part's would, which costs a false alarm at worst, never a
// part.
constexpr float kClimb = 0.9f;
constexpr int kLine = 16, kLineReach = 16;
// Light with a shape leaves ground in the region as the samples show it
// (the lit side of a shadow's edge): at least this share of the region's
// told ground departs by less than half the area's departure. An area with
// no such ground beside it is an object that covers the region, or a
// region wholly darker or brighter than the frame's light says, and stays.
constexpr float kLeastQuietShare = 0.2f;
// The samples' own strong edges: where the mean sample climbs this many
// grey levels a pixel or more (its gradient's energy about the pixel, over
// a Gaussian of kEdgeSigma, which spans a thin rim's crest and both flanks).
// A frame a fraction of a pixel off or a shade softer, or a gain a few
// percent off on an edge's bright side, leaves a climb along them there in
// proportion to the edge, across the whole region alike; a part shows it
// only where it lies.
constexpr double kEdgeSigma = 2.0;
constexpr float kOwnEdge = 16.f;
// So a line on such an edge near an area keeps it only where it climbs
// clearly more, for the edge's climb, than the region's strong edges away
// from the asked areas do: more than kPlacedMargin times their 95th
// percentile. Fewer than kLeastPlaced such edge pixels tell nothing, and
// every line keeps its area; nor is a climb of more than kMostPlaced of the
// edge's own ever taken for placement, whatever the region shows.
constexpr float kPlacedMargin = 2.f, kMostPlaced = 0.07f;
constexpr int kLeastPlaced = 200;

// Whether the marks may hold an 8-connected area of kLeastAsked pixels:
// labelled on cells of 2 x 2 pixels, an area lies within one component of
// the cells that hold a mark, so a component holding fewer marks than that
// holds no such area. A quarter of the pixels to label: most regions of a
// sharp clean frame that get this far hold scattered noise alone.
bool MayHoldLargeArea(const cv::Mat& out)
{
    const int rows = (out.rows + 1) / 2, cols = (out.cols + 1) / 2;
    cv::Mat cells(rows, cols, CV_8UC1);
    for (int y = 0; y < rows; ++y) {
        const uchar* top = out.ptr<uchar>(2 * y);
        const uchar* bottom = out.ptr<uchar>(std::min(2 * y + 1, out.rows - 1));
        const bool lastRow = 2 * y + 1 >= out.rows;
        uchar* c = cells.ptr<uchar>(y);
        for (int x = 0; x < cols; ++x) {
            const int x0 = 2 * x, x1 = std::min(2 * x + 1, out.cols - 1);
            const bool lastCol = x1 == x0;
            c[x] = uchar((top[x0] != 0) + (!lastCol && top[x1] != 0) + (!lastRow && bottom[x0] != 0)
                         + (!lastRow && !lastCol && bottom[x1] != 0));
        }
    }
    cv::Mat labels;
    const int n = cv::connectedComponents(cells > 0, labels, 8, CV_32S);
    std::vector<int> held(size_t(n), 0);
    for (int y = 0; y < rows; ++y) {
        const int* l = labels.ptr<int>(y);
        const uchar* c = cells.ptr<uchar>(y);
        for (int x = 0; x < cols; ++x)
            held[size_t(l[x])] += c[x];
    }
    return std::any_of(held.begin() + 1, held.end(), [](int marks) { return marks >= kLeastAsked; });
}

// How steeply the samples' mean climbs about each pixel (grey levels a
// pixel): the root of its gradient's energy (mx, my: its slope along x and
// y) over a Gaussian of kEdgeSigma.
cv::Mat OwnEdges(const cv::Mat& mx, const cv::Mat& my)
{
    cv::Mat energy;
    cv::GaussianBlur(mx.mul(mx) + my.mul(my), energy, cv::Size(0, 0), kEdgeSigma, kEdgeSigma, cv::BORDER_REPLICATE);
    cv::sqrt(energy, energy);
    return energy;
}

// What the slowly changing gain leaves of r (told where w, 0 elsewhere):
// r - G(w r M) / G(w M^2) M, with den = G(w M^2).
cv::Mat GainLeft(const cv::Mat& r, const cv::Mat& m, const cv::Mat& den)
{
    cv::Mat num, left(r.size(), CV_32F);
    cv::GaussianBlur(r.mul(m), num, cv::Size(0, 0), kGainSigma, kGainSigma, cv::BORDER_REPLICATE);
    for (int y = 0; y < r.rows; ++y) {
        const float* nr = num.ptr<float>(y);
        const float* de = den.ptr<float>(y);
        const float* rr = r.ptr<float>(y);
        const float* mr = m.ptr<float>(y);
        float* l = left.ptr<float>(y);
        for (int x = 0; x < r.cols; ++x)
            l[x] = de[x] > 0.f ? rr[x] - nr[x] / de[x] * mr[x] : 0.f;
    }
    return left;
}

// The least share of an offset that what the gain leaves of it must keep,
// over the told ground, for the offset to be fitted.
constexpr double kOffsetTold = 0.02;

// The frame's placement and sharpness against the samples' mean, and an
// offset the region's light left, taken out of what the gain leaves
// (`left`, in place): a frame moved by (u, v) a fraction of a pixel departs
// by u Mx + v My, one a shade sharper or softer than the mean of the
// samples by c Lap(M); both in proportion to the samples' own edges, the
// same over the whole region, shadow or not (a shadow scales them by its
// gain, which the slowly changing gain takes). An offset o the same over
// the region is no gain: on grain, whose grey changes from pixel to pixel,
// a gain over a window takes it only as the window's share, o G(w M) /
// G(w M^2) M, and leaves o less that, which follows the grain and climbs
// with it. The four are fitted by least squares over the region's told
// ground to what the gain leaves, each after the gain has taken its own
// share (a gain over a window that holds an edge takes part of a placement
// with it). Where the samples have no edge the first three are nought, and
// on plain ground the gain takes all of the offset: a film or a part there
// keeps all its outline, and one that lies across a few edges moves a fit
// over the whole region little. `w` is 1 on the told ground, `told` pixels.
void TakeOutPlacement(cv::Mat& left, const cv::Mat& mx, const cv::Mat& my, const cv::Mat& mean, const cv::Mat& m,
                      const cv::Mat& w, int told, const cv::Mat& den)
{
    cv::Mat lap;
    cv::Laplacian(mean, lap, CV_32F, 1, 1, 0, cv::BORDER_REPLICATE);
    std::array<cv::Mat, 4> r{GainLeft(mx.mul(w), m, den), GainLeft(my.mul(w), m, den), GainLeft(lap.mul(w), m, den),
                             GainLeft(w, m, den)};
    cv::Matx44d a;
    cv::Vec4d b;
    // Both are nought where no gain is told.
    for (int p = 0; p < 4; ++p) {
        b[p] = r[size_t(p)].dot(left);
        for (int q = p; q < 4; ++q)
            a(p, q) = a(q, p) = r[size_t(p)].dot(r[size_t(q)]);
    }
    // Where the gain takes nearly all of an offset (ground with little
    // grain: what it leaves of one is under kOffsetTold of it, root mean
    // square over the told ground), the leftover is too faint to tell an
    // offset from: fitted there, it came out as large as it was ill told
    // and drew the grain into what the gain leaves. No offset is taken.
    const bool offsetTold = a(3, 3) >= kOffsetTold * kOffsetTold * std::max(1.0, double(told));
    // A ridge of a millionth of the largest term: a region with no edge
    // along one way fixes nothing along it, and takes nothing out.
    const double ridge = 1e-6 * std::max({a(0, 0), a(1, 1), a(2, 2), offsetTold ? a(3, 3) : 0.0, 1e-12});
    if (!offsetTold) {
        for (int p = 0; p < 3; ++p)
            a(p, 3) = a(3, p) = 0.0;
        a(3, 3) = 1.0;
        b[3] = 0.0;
    }
    for (int p = 0; p < 4; ++p)
        a(p, p) += ridge;
    cv::Vec4d c;
    if (!cv::solve(a, b, c, cv::DECOMP_CHOLESKY))
        return;
    for (int p = 0; p < 4; ++p)
        cv::scaleAdd(r[size_t(p)], -c[p], left, left);
}

// The share of its own edge's climb up to which a line on the samples'
// strong edges is what the whole region shows (0: no line is): from the
// region's strong edges that lie farther than kLineReach from every asked
// area (`asked`), where a gain is told (`weight`).
float PlacedClimb(const cv::Mat& climb, const cv::Mat& edges, const cv::Mat& weight, const cv::Mat& asked)
{
    cv::Mat near;
    cv::dilate(asked, near, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * kLineReach + 1, 2 * kLineReach + 1)));
    std::vector<float> placed;
    for (int y = 0; y < climb.rows; ++y) {
        const float* c = climb.ptr<float>(y);
        const float* e = edges.ptr<float>(y);
        const float* wt = weight.ptr<float>(y);
        const uchar* n = near.ptr<uchar>(y);
        for (int x = 0; x < climb.cols; ++x)
            if (!n[x] && wt[x] > 0.5f && e[x] >= kOwnEdge)
                placed.push_back(c[x] / e[x]);
    }
    if (int(placed.size()) < kLeastPlaced)
        return 0.f;
    return std::min(kPlacedMargin * NthSmallest(placed, placed.size() * 95 / 100), kMostPlaced);
}

} // namespace

void GrayMatch::ClearSoftLight(Judgement& j) const
{
    if (cv::countNonZero(j.out) < kLeastMarked || !MayHoldLargeArea(j.out))
        return;
    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(j.out, labels, stats, centroids, 8, CV_32S);
    std::vector<int> asked;
    bool large = false;
    for (int i = 1; i < n; ++i)
        large = large || stats.at<int>(i, cv::CC_STAT_AREA) >= kLeastAsked;
    if (!large)
        return;
    for (int i = 1; i < n; ++i)
        if (stats.at<int>(i, cv::CC_STAT_AREA) >= kLeastArea)
            asked.push_back(i);
    if (asked.empty())
        return;
    // Worked out over the whole region: the region's edges away from the
    // areas tell what a line on them near an area is.
    const cv::Mat departs = Departures(j);
    // D = the departure, M = the mean smoothed sample, w = 1 where a gain is
    // told; the gain k = G(w D M) / G(w M^2), and what it leaves, less the
    // frame's placement and sharpness and the light's offset (R), averaged:
    // E = G(w R) / G(w).
    cv::Mat d(size, CV_32F), m(size, CV_32F), w(size, CV_32F);
    int toldCount = 0;
    for (int y = 0; y < size.height; ++y) {
        const float* dep = departs.ptr<float>(y);
        const float* mean = smoothMean.ptr<float>(y);
        float* dr = d.ptr<float>(y);
        float* mr = m.ptr<float>(y);
        float* wr = w.ptr<float>(y);
        for (int x = 0; x < size.width; ++x) {
            const bool told = !std::isnan(dep[x]) && mean[x] >= kLeastGrey;
            dr[x] = told ? dep[x] : 0.f;
            mr[x] = told ? mean[x] : 0.f;
            wr[x] = told ? 1.f : 0.f;
            toldCount += told ? 1 : 0;
        }
    }
    cv::Mat den, mx, my;
    cv::GaussianBlur(m.mul(m), den, cv::Size(0, 0), kGainSigma, kGainSigma, cv::BORDER_REPLICATE);
    cv::Mat left = GainLeft(d, m, den);
    cv::Sobel(smoothMean, mx, CV_32F, 1, 0, 3, 1.0 / 8, 0, cv::BORDER_REPLICATE);
    cv::Sobel(smoothMean, my, CV_32F, 0, 1, 3, 1.0 / 8, 0, cv::BORDER_REPLICATE);
    TakeOutPlacement(left, mx, my, smoothMean, m, w, toldCount, den);
    cv::Mat leftSum, weight;
    cv::GaussianBlur(left, leftSum, cv::Size(0, 0), kLeftSigma, kLeftSigma, cv::BORDER_REPLICATE);
    cv::GaussianBlur(w, weight, cv::Size(0, 0), kLeftSigma, kLeftSigma, cv::BORDER_REPLICATE);
    cv::Mat averaged = leftSum / cv::max(weight, 0.05f), gx, gy, climb;
    cv::Sobel(averaged, gx, CV_32F, 1, 0, 3, 1.0 / 8, 0, cv::BORDER_REPLICATE);
    cv::Sobel(averaged, gy, CV_32F, 0, 1, 3, 1.0 / 8, 0, cv::BORDER_REPLICATE);
    cv::magnitude(gx, gy, climb);
    std::vector<uchar> isAsked(size_t(n), 0);
    for (const int i : asked)
        isAsked[size_t(i)] = 255;
    cv::Mat askedAreas(size, CV_8UC1);
    for (int y = 0; y < size.height; ++y) {
        const int* l = labels.ptr<int>(y);
        uchar* a = askedAreas.ptr<uchar>(y);
        for (int x = 0; x < size.width; ++x)
            a[x] = isAsked[size_t(l[x])];
    }
    const cv::Mat edges = OwnEdges(mx, my);
    const float placed = PlacedClimb(climb, edges, weight, askedAreas);
    cv::Mat sharp(size, CV_8UC1);
    for (int y = 0; y < size.height; ++y) {
        const float* c = climb.ptr<float>(y);
        const float* e = edges.ptr<float>(y);
        const float* wt = weight.ptr<float>(y);
        uchar* o = sharp.ptr<uchar>(y);
        for (int x = 0; x < size.width; ++x)
            o[x] = wt[x] > 0.5f && c[x] >= kClimb && !(e[x] >= kOwnEdge && c[x] <= placed * e[x]) ? 255 : 0;
    }
    // The sharp lines long enough to be an outline.
    cv::Mat lineLabels, lineStats, lineCentroids;
    const int lines = cv::connectedComponentsWithStats(sharp, lineLabels, lineStats, lineCentroids, 8, CV_32S);
    cv::Mat outline = cv::Mat::zeros(size, CV_8UC1);
    for (int k = 1; k < lines; ++k)
        if (lineStats.at<int>(k, cv::CC_STAT_AREA) >= kLine)
            outline.setTo(255, lineLabels == k);
    cv::dilate(outline, outline, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * kLineReach + 1, 2 * kLineReach + 1)));

    // The region's told ground, by how far it departs.
    std::vector<float> ground;
    for (int y = 0; y < size.height; ++y) {
        const float* dep = departs.ptr<float>(y);
        const float* mean = smoothMean.ptr<float>(y);
        for (int x = 0; x < size.width; ++x)
            if (!std::isnan(dep[x]) && mean[x] >= kLeastGrey)
                ground.push_back(std::abs(dep[x]));
    }
    std::vector<float> share, depth;
    for (const int i : asked) {
        const cv::Rect box(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                           stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT));
        share.clear();
        depth.clear();
        int dark = 0, up = 0, down = 0, nearLine = 0, film = 0;
        for (int y = 0; y < box.height; ++y) {
            const int* l = labels.ptr<int>(box.y + y) + box.x;
            const float* dr = d.ptr<float>(box.y + y) + box.x;
            const float* mr = m.ptr<float>(box.y + y) + box.x;
            const uchar* o = outline.ptr<uchar>(box.y + y) + box.x;
            for (int x = 0; x < box.width; ++x) {
                if (l[x] != i)
                    continue;
                nearLine += o[x] ? 1 : 0;
                film += !j.beforeFilms.empty() && !j.beforeFilms.ptr<uchar>(box.y + y)[box.x + x] ? 1 : 0;
                if (mr[x] <= 0.f) {
                    ++dark;
                    continue;
                }
                share.push_back(std::abs(dr[x]) / mr[x]);
                depth.push_back(std::abs(dr[x]));
                up += dr[x] > 0 ? 1 : 0;
                down += dr[x] < 0 ? 1 : 0;
            }
        }
        const int told = int(share.size());
        if (nearLine > 0 || film > 0 || told == 0 || float(dark) > kMostDark * float(told + dark)
            || float(std::max(up, down)) < kLeastOneSide * float(told)
            || NthSmallest(share, share.size() * 9 / 10) > kMostShare)
            continue;
        const float half = Median(depth) / 2;
        const auto quiet = std::count_if(ground.begin(), ground.end(), [half](float g) { return g < half; });
        if (float(quiet) < kLeastQuietShare * float(ground.size()))
            continue;
        j.out(box).setTo(0, labels(box) == i);
    }
}
