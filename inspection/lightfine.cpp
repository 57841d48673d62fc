#include "lightfield.h"

#include "orderstatistic.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

// Light finer than the smooth light and its slow correction: rolling-shutter
// bands and soft shadows, measured on the reduced frame as the gain by which
// each reduced pixel departs from the frame's fitted light.

namespace {

// Greys where a ratio of gains is told: the template's grey under the
// light, above the black level, of at least this many levels.
constexpr float kLeastLit = 24.f;
// What light can do beyond the smooth light: a shadow takes away a third
// at most, a band a tenth; a pixel departing farther is no light.
constexpr float kLeastRatio = 0.55f, kMostRatio = 1.45f;
// A band's row is told where a quarter of its width or more is usable; a
// row of which an eighth or more is usable, where no row about it is
// (kMostUntold).
constexpr int kRowShare = 4, kRowShareAlone = 8;
// The median's window, in reduced pixels (8 px each): 168 px, so that a
// part of up to about 110 px across is less than half of any window and
// never moves its median; a shadow's edge, soft over 40-80 px, is followed
// as a median follows a ramp.
constexpr int kWindow = 21;
constexpr float kLevelsPerGain = 250.f;   // the median's 8-bit scale: 0.4 % a level, 0.49-1.51
// A window's median is told where this share of it is known.
constexpr float kLeastKnown = 0.2f;
// Where a window knows less (dark ground, strong edges, the gaps between
// regions), the told windows' field is carried in, weighed by a Gaussian
// of kCarrySigma reduced pixels (80 px), as far as they weigh
// kCarryLeast of all about it; beyond, it eases to the smooth light. Never
// where kMostWhite or more of the window is ground the templates read near
// white: there clipping and the ceiling tell the light, and they only ever
// lower the estimate.
constexpr double kCarrySigma = 10.0;
constexpr float kCarryLeast = 0.2f, kMostWhite = 0.5f;
// Bands and the broad field are told apart by turns: each measured on the
// frame with the other taken out.
constexpr int kTurns = 3;
// A shape is looked for only where the frame shows one: a row departing
// from the smooth light by kRowShape across the width (bands), or a block
// of kBlock x kBlock reduced pixels by kBlockShape (a shadow, a patch of
// light). Below both, the smooth light explains the frame.
constexpr float kRowShape = 0.012f, kBlockShape = 0.03f;
constexpr int kBlock = 10;
// The broad field's departures below this are the median's noise over
// texture, never taken out; the bands, a median over a whole row, are
// taken out whole.
constexpr float kFieldNoise = 0.008f;
// A lone departure: a patch of at most kLoneMost reduced pixels across (a
// part of up to about 110 px) whose departure from the estimated light
// reaches kLoneSigmas times the spread of the departures about it, and at
// least kLoneLeast; the patch is all that departs by kLoneReach of that
// about it. Patches of fewer than kLoneLeastArea reduced pixels move no
// window's median. A patch stands alone where, in a ring kLoneRing reduced
// pixels wide about it (beyond kLoneRim, its soft outline), the
// departures' median is below kLoneRingShare of its own.
constexpr int kLoneMost = 14, kLoneLeastArea = 4, kLoneRim = 1, kLoneRing = 3;
constexpr float kLoneSigmas = 3.f, kLoneLeast = 0.02f, kLoneReach = 0.5f, kLoneRingShare = 0.35f;
// A patch has a sharp outline where, on a line across its outline, its
// departure falls between two neighbouring reduced pixels (8 px apart) by
// kSharpFall of its own departure or more (the median over its outline).
// A part's edge is a pixel or two even where its step is small, and the
// reduction spreads it over two reduced pixels at most; light ramps over
// 40 px or more (a shadow's edge, a band), and what the estimate leaves of
// it falls by a fifth of its height or less from one reduced pixel to the
// next. A patch enclosed so is no light, whether or not its ring follows
// the light. Where a part joins what the estimate leaves of the light
// beside it into one patch, the part is the core of the patch departing by
// kCoreShare of the patch's height (its 90th percentile) or more.
constexpr float kSharpFall = 0.35f, kCoreShare = 0.5f;
// A reduced pixel of ground the templates clip tells the frame's light
// where it reads at most this: a mean of 64 pixels, of which (with the
// sensor's noise, a sigma of about 3 levels) few clip, and those by a
// level or two, a fraction of a level on the mean.
constexpr uchar kCeilingLevel = 252;
// Ground the templates clip: a reduced pixel of theirs reads this or more
// (nearly all of its 64 pixels at white).
constexpr float kClippedTemplate = 253.f;
// A ceiling is taken into the light's estimate only where the frame reads
// this or more. Steel whose grey lies beyond white reads its light times
// that grey, and tells a light too bright by as much as its grey lies
// beyond: by up to a quarter where it reads 200 (a fifth of the light
// gone), and more under a deeper shadow, where it lifted the light of the
// ground beside it.
constexpr uchar kTakenLevel = 200;
// The departures' spread on an 8-bit scale: 0.1 % a level.
constexpr float kSpreadLevels = 1000.f;
// A lone patch takes the gains about it, weighed by a Gaussian of
// kFillSigma reduced pixels, where they weigh kFillLeast or more.
constexpr double kFillSigma = 4.0;
constexpr float kFillLeast = 0.05f;

float Shrunk(float departure, float noise)
{
    const float m = std::max(0.f, std::abs(departure) - noise);
    return departure < 0 ? -m : m;
}

// A row whose band is not told: too little of it is usable (the gaps
// between regions, a dark groove across the frame, ground the templates
// clip). A band varies smoothly: across untold rows it is drawn straight
// between the told rows about them. Across a stretch longer than a band
// (bands are 20-70 reduced rows apart), a band has risen and fallen
// unseen, and a line drawn between its ends would invent a gain there that
// only an object on that ground could contradict: the rows take the
// smooth light (a band of 1), eased towards it from the told rows' values,
// where the little ground they have does not tell them either.
// Across shorter stretches the line stays: there the broad field's windows
// know little more than the rows do, and a band of 1 would leave the light
// to a median that a bright object in those rows can lean.
constexpr float kUntold = -1.f;
constexpr int kMostUntold = 16, kEaseRows = 4;

// Across a stretch of untold rows longer than kMostUntold, the rows told by
// a smaller share of their width (`alone`): the usable ground beside
// clipped steel or a dark groove running down the frame. Where rows about
// them tell the band, such a row is better drawn from those (a part on
// the little ground it has could lean its median), but across more than a
// band nothing else tells it, and the smooth light's own guess there is
// bent by the bands beside that ground.
void TakeAloneAcrossLongStretches(std::vector<float>& band, const std::vector<float>& alone)
{
    const int n = int(band.size());
    int before = -1;
    for (int y = 0; y <= n; ++y) {
        if (y < n && band[size_t(y)] == kUntold)
            continue;
        if (y - before - 1 > kMostUntold)
            for (int k = before + 1; k < y; ++k)
                band[size_t(k)] = alone[size_t(k)];
        before = y;
    }
}

// Rolling-shutter bands repeat down the frame at the lamp's beat: a wave
// whose period is the same from band to band. Across a short stretch of
// untold rows a straight line cuts off a crest or a trough that falls in
// it, by as much as the bands' depth where the stretch is half a band
// long, as clipped ground or a dark groove across the middle of the frame
// leaves it. Where one wave (its period kLeastPeriod .. kMostPeriod
// reduced rows: 2-8 bands down a frame of 1080 rows) follows the told rows
// closely, within kWaveFit of its own depth (rms), and is at least
// kRowShape deep, it is drawn across such a stretch, bent by a line to
// meet the told rows at both ends, within the told rows' own range. Only
// the told rows draw it: a part on the stretch's little ground cannot
// lean it. Light that repeats otherwise, or bands too few to tell a period
// by (fewer than kLeastWaveRows told rows), keep the line.
constexpr float kLeastPeriod = 16.f, kMostPeriod = 80.f, kPeriodStep = 0.5f, kWaveFit = 0.25f;
constexpr int kLeastWaveRows = 40;

// The terms of a wave of `period` at row `y` of `n`: a bend down the frame
// (the bands are measured against the smooth light, whose own bend down
// the frame takes up some of theirs) and the wave.
cv::Matx<double, 5, 1> WaveTerms(int y, int n, double period)
{
    const double v = double(y) / n - 0.5, t = 2 * CV_PI * y / period;
    return cv::Matx<double, 5, 1>(1.0, v, v * v, std::sin(t), std::cos(t));
}

// The wave that fits the told rows of `band` best, at every row; empty
// where none fits well enough.
std::vector<float> BandWave(const std::vector<float>& band)
{
    const int n = int(band.size());
    std::vector<int> told;
    for (int y = 0; y < n; ++y)
        if (band[size_t(y)] != kUntold)
            told.push_back(y);
    if (int(told.size()) < kLeastWaveRows || int(told.size()) == n)
        return std::vector<float>();
    double bestRms = -1, bestPeriod = 0;
    cv::Matx<double, 5, 1> best;
    double squares = 0;
    for (const int y : told)
        squares += double(band[size_t(y)]) * band[size_t(y)];
    for (float period = kLeastPeriod; period <= kMostPeriod; period += kPeriodStep) {
        cv::Matx<double, 5, 5> a = cv::Matx<double, 5, 5>::zeros();
        cv::Matx<double, 5, 1> b = cv::Matx<double, 5, 1>::zeros();
        for (const int y : told) {
            const cv::Matx<double, 5, 1> x = WaveTerms(y, n, period);
            a += x * x.t();
            b += x * double(band[size_t(y)]);
        }
        cv::Matx<double, 5, 1> c;
        if (!cv::solve(a, b, c, cv::DECOMP_CHOLESKY))
            continue;
        // The residuals' squares from the sums: |band|^2 - 2 c.b + c'Ac.
        const double rms = std::sqrt(std::max(0.0, squares - 2 * c.dot(b) + c.dot(a * c)) / double(told.size()));
        if (bestRms < 0 || rms < bestRms) {
            bestRms = rms;
            bestPeriod = period;
            best = c;
        }
    }
    const double depth = std::hypot(best(3), best(4));
    if (bestRms < 0 || depth < kRowShape || bestRms > kWaveFit * depth)
        return std::vector<float>();
    // Bands repeat at one depth: a crest or trough drawn across a stretch
    // reaches no farther than those told. Where the frame clips a crest, the
    // rows told about it are all the wave knows of its height.
    float lowest = band[size_t(told.front())], highest = lowest;
    for (const int y : told) {
        lowest = std::min(lowest, band[size_t(y)]);
        highest = std::max(highest, band[size_t(y)]);
    }
    std::vector<float> wave(static_cast<size_t>(n));
    for (int y = 0; y < n; ++y)
        wave[size_t(y)] = std::clamp(float(best.dot(WaveTerms(y, n, bestPeriod))), lowest, highest);
    return wave;
}

// `clips`: rows of which the frame clips a share that hides a crest's
// height (empty: none); no wave is drawn across a stretch holding one.
void FillUntold(std::vector<float>& band, const std::vector<uchar>& clips)
{
    const int n = int(band.size());
    // The wave is fitted to the rows told before any is drawn, only where a
    // short stretch asks for it.
    const std::vector<float> told = band;
    std::vector<float> wave;
    bool fitted = false;
    int before = -1;
    for (int y = 0; y <= n; ++y) {
        if (y < n && band[size_t(y)] == kUntold)
            continue;
        // Rows before+1 .. y-1 are untold.
        const bool drawn = y - before - 1 <= kMostUntold;
        for (int k = before + 1; k < y; ++k) {
            if (before < 0 && y == n) {
                band[size_t(k)] = 1.f;
                continue;
            }
            const float a = before >= 0 ? band[size_t(before)] : band[size_t(y)];
            const float b = y < n ? band[size_t(y)] : a;
            if (drawn) {
                const float t = before >= 0 && y < n ? float(k - before) / float(y - before) : 0.f;
                const bool hidden = !clips.empty()
                    && std::any_of(clips.begin() + before + 1, clips.begin() + y, [](uchar c) { return c != 0; });
                if (before >= 0 && y < n && !fitted && !hidden) {
                    wave = BandWave(told);
                    fitted = true;
                }
                if (!wave.empty() && !hidden && before >= 0 && y < n) {
                    const float ra = a - wave[size_t(before)], rb = b - wave[size_t(y)];
                    band[size_t(k)] = wave[size_t(k)] + ra + (rb - ra) * t;
                    continue;
                }
                band[size_t(k)] = a + (b - a) * t;
                continue;
            }
            // Eased from the nearer told row towards 1 over a few rows.
            const int from = before >= 0 && (y == n || k - before <= y - k) ? before : y;
            const float ease = std::max(0.f, 1.f - float(std::abs(k - from)) / float(kEaseRows));
            band[size_t(k)] = 1.f + (band[size_t(from)] - 1.f) * ease;
        }
        before = y;
    }
}

// Known values counted against a median's distance from 1: all of them,
// those `least` or more above 1, those `least` or more below it.
struct Departing {
    int n = 0, up = 0, down = 0;
    void Add(float value, float least)
    {
        ++n;
        up += value - 1.f >= least ? 1 : 0;
        down += 1.f - value >= least ? 1 : 0;
    }
    // Whether their median (the (n/2)-th smallest) lies `least` or more
    // from 1: it is among the `up` largest, or among the `down` smallest.
    // Counted, not ordered: on a frame whose light has no shape every row
    // and block is asked, on every inspection.
    bool MedianDeparts() const { return up >= n - n / 2 || down > n / 2; }
};

// Whether the departures `ratio` (known where `known`) show light with a
// shape: rows or blocks away from 1.
bool ShowsShape(const cv::Mat& ratio, const cv::Mat& known)
{
    const int blocksAcross = ratio.cols / kBlock, blocked = ratio.rows / kBlock * kBlock;
    std::vector<Departing> blocks;
    for (int y = 0; y < ratio.rows; ++y) {
        if (y % kBlock == 0)
            blocks.assign(size_t(blocksAcross), Departing());
        const float* q = ratio.ptr<float>(y);
        const uchar* w = known.ptr<uchar>(y);
        Departing row;
        for (int x = 0; x < ratio.cols; ++x) {
            if (!w[x])
                continue;
            row.Add(q[x], kRowShape);
            if (y < blocked && x < blocksAcross * kBlock)
                blocks[size_t(x / kBlock)].Add(q[x], kBlockShape);
        }
        if (row.n * kRowShare >= ratio.cols && row.MedianDeparts())
            return true;
        if (y < blocked && y % kBlock == kBlock - 1)
            for (const Departing& block : blocks)
                if (block.n * 2 >= kBlock * kBlock && block.MedianDeparts())
                    return true;
    }
    return false;
}

// The broad field and the bands of the gains `ratio`, told where `known`.
// Where a window knows too little, the field of the told windows about it,
// or the smooth light `smooth` where none is near or where `whiteShare`
// (the share of each window the templates read near white) is large.
void EstimateShapedLight(const cv::Mat& ratio, const cv::Mat& known, const cv::Mat& smooth, const cv::Mat& whiteShare,
                         cv::Mat& field, std::vector<float>& band, const std::vector<uchar>& clips,
                         const cv::Mat& leastOnly = cv::Mat())
{
    const int rows = ratio.rows, cols = ratio.cols;
    cv::Mat knownF, share;
    known.convertTo(knownF, CV_32F, 1.0 / 255);
    cv::boxFilter(knownF, share, CV_32F, cv::Size(kWindow, kWindow), cv::Point(-1, -1), true, cv::BORDER_REPLICATE);
    // The told windows, and how much of them lies about each reduced pixel.
    // A part on the little ground of a window that knows too little could
    // hold that window's median; carried in from windows that know enough,
    // the field there owes nothing to that ground.
    const cv::Mat toldMask = share >= kLeastKnown;
    cv::Mat told, toldNear, carried;
    toldMask.convertTo(told, CV_32F, 1.0 / 255);
    cv::GaussianBlur(told, toldNear, cv::Size(0, 0), kCarrySigma, kCarrySigma, cv::BORDER_CONSTANT);
    const bool carries = cv::countNonZero(toldMask) < rows * cols;
    // The broad field (the whole gain, not a departure from the smooth
    // light: where a shadow bends the smooth light's fit, that fit
    // overshoots beside the shadow in ridges narrower than any window a part
    // cannot move, and a median would take them for parts), and the bands
    // on it, each measured with the other taken out. The first bands are
    // measured against the smooth light; a shadow over part of a row pulls
    // them a little, and the next turn, with the shadow known, no more.
    field = smooth.clone();
    band.assign(size_t(rows), 1.f);
    cv::Mat levels(ratio.size(), CV_8UC1), median;
    std::vector<float> values, alone(size_t(rows), kUntold);
    for (int turn = 0; turn < kTurns; ++turn) {
        // Bands: each row's median departure from the field across the width.
        // Pixels that tell only a least light (`leastOnly`) count where the
        // row has too little else to tell its band: a band is a whole row,
        // and a brighter patch of light over a highlight in it is no band.
        for (int y = 0; y < rows; ++y) {
            const float* q = ratio.ptr<float>(y);
            const float* f = field.ptr<float>(y);
            const uchar* w = known.ptr<uchar>(y);
            const uchar* c = leastOnly.empty() ? nullptr : leastOnly.ptr<uchar>(y);
            values.clear();
            for (int x = 0; x < cols; ++x)
                if (w[x] && !(c && c[x]))
                    values.push_back(q[x] / f[x]);
            if (c && int(values.size()) * kRowShare < cols)
                for (int x = 0; x < cols; ++x)
                    if (w[x] && c[x])
                        values.push_back(q[x] / f[x]);
            alone[size_t(y)] = int(values.size()) * kRowShareAlone >= cols ? Median(values) : kUntold;
            band[size_t(y)] = int(values.size()) * kRowShare >= cols ? alone[size_t(y)] : kUntold;
        }
        TakeAloneAcrossLongStretches(band, alone);
        FillUntold(band, clips);
        cv::Mat bands(rows, 1, CV_32F, band.data());
        cv::GaussianBlur(bands, bands, cv::Size(1, 3), 0, 0.7, cv::BORDER_REPLICATE);
        // The field: the median over broad windows of the known pixels alone,
        // bands taken out; the unknown ones stand in as the darkest and the
        // brightest level by turns, which leaves a median where it was.
        for (int y = 0; y < rows; ++y) {
            const float* q = ratio.ptr<float>(y);
            const uchar* w = known.ptr<uchar>(y);
            uchar* o = levels.ptr<uchar>(y);
            for (int x = 0; x < cols; ++x)
                o[x] = w[x] ? cv::saturate_cast<uchar>(128.f + (q[x] / band[size_t(y)] - 1.f) * kLevelsPerGain)
                            : uchar((x + y) % 2 ? 255 : 0);
        }
        cv::medianBlur(levels, median, kWindow);
        for (int y = 0; y < rows; ++y) {
            const uchar* m = median.ptr<uchar>(y);
            const float* k = share.ptr<float>(y);
            const float* sm = smooth.ptr<float>(y);
            float* f = field.ptr<float>(y);
            for (int x = 0; x < cols; ++x)
                f[x] = k[x] < kLeastKnown ? sm[x] : 1.f + (float(m[x]) - 128.f) / kLevelsPerGain;
        }
        if (carries) {
            // The told field's departure from the smooth light, carried in
            // (normalised convolution).
            cv::Mat departure = field / cv::max(smooth, 0.1f) - 1.f;
            departure.setTo(0.f, ~toldMask);
            cv::GaussianBlur(departure, carried, cv::Size(0, 0), kCarrySigma, kCarrySigma, cv::BORDER_CONSTANT);
            for (int y = 0; y < rows; ++y) {
                const float* k = share.ptr<float>(y);
                const float* n = toldNear.ptr<float>(y);
                const float* d = carried.ptr<float>(y);
                const float* ws = whiteShare.ptr<float>(y);
                const float* sm = smooth.ptr<float>(y);
                float* f = field.ptr<float>(y);
                for (int x = 0; x < cols; ++x) {
                    if (!(k[x] < kLeastKnown && ws[x] < kMostWhite && n[x] > 0.f))
                        continue;
                    // Within the median's noise a carried departure is what
                    // the bands and texture leave, no light: it eases in
                    // from there over as much again.
                    const float carry = std::min(1.f, n[x] / kCarryLeast) * d[x] / n[x];
                    f[x] = sm[x] * (1.f + carry * std::clamp((std::abs(carry) - kFieldNoise) / kFieldNoise, 0.f, 1.f));
                }
            }
        }
        // The median's steps smoothed away (light bends no sharper than this).
        cv::GaussianBlur(field, field, cv::Size(0, 0), 1.2, 1.2, cv::BORDER_REPLICATE);
    }
}

// Whether the patch `patch` (a mask; departures `departure` from the
// light's estimate, told where `known`) has a sharp outline: along each
// step out of it, from the pixel inside its outline to two pixels beyond,
// its departure falls between two neighbouring known pixels by kSharpFall
// of the patch's own departure (the median of its pixels) or more, in the
// median over its outline.
bool SharpOutline(const cv::Mat& departure, const cv::Mat& known, const cv::Mat& patch)
{
    std::vector<float> own, falls;
    double sum = 0;
    for (int y = 0; y < patch.rows; ++y)
        for (int x = 0; x < patch.cols; ++x)
            if (patch.at<uchar>(y, x)) {
                own.push_back(std::abs(departure.at<float>(y, x)));
                sum += departure.at<float>(y, x);
            }
    if (int(own.size()) < kLoneLeastArea)
        return false;
    const float sign = sum < 0 ? -1.f : 1.f;
    static const cv::Point kSteps[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    const cv::Rect frame(0, 0, patch.cols, patch.rows);
    const auto told = [&](cv::Point q) { return frame.contains(q) && known.at<uchar>(q); };
    for (int y = 0; y < patch.rows; ++y)
        for (int x = 0; x < patch.cols; ++x) {
            const cv::Point p(x, y);
            if (!patch.at<uchar>(p))
                continue;
            for (const cv::Point& step : kSteps) {
                if (!told(p + step) || patch.at<uchar>(p + step))
                    continue;
                // The line across the outline: one pixel in, the outline
                // pixel, and two out.
                float fall = 0;
                for (int k = -1; k <= 1; ++k) {
                    const cv::Point from = p + k * step, to = from + step;
                    if (told(from) && told(to))
                        fall = std::max(fall, sign * (departure.at<float>(from) - departure.at<float>(to)));
                }
                falls.push_back(fall);
            }
        }
    return int(falls.size()) >= kLoneLeastArea && Median(falls) >= kSharpFall * Median(own);
}

// Whether the patch `patch` departs alone (departures `off`, told where
// `known`): in a ring about it the light is followed. Beside a shadow's
// edge the estimate's miss runs on along the edge and to its other side.
bool Alone(const cv::Mat& off, const cv::Mat& known, const cv::Mat& patch)
{
    cv::Mat inner, ring;
    cv::dilate(patch, inner, cv::Mat(), cv::Point(-1, -1), kLoneRim);
    cv::dilate(patch, ring, cv::Mat(), cv::Point(-1, -1), kLoneRing);
    ring &= ~inner & known;
    std::vector<float> in, out;
    for (int y = 0; y < patch.rows; ++y) {
        const uchar* p = patch.ptr<uchar>(y);
        const uchar* r = ring.ptr<uchar>(y);
        const float* o = off.ptr<float>(y);
        for (int x = 0; x < patch.cols; ++x) {
            if (p[x])
                in.push_back(o[x]);
            if (r[x])
                out.push_back(o[x]);
        }
    }
    return int(out.size()) >= kLoneLeastArea && Median(out) < kLoneRingShare * Median(in);
}

// The known pixels that depart from the field and bands as a part does:
// by more than the texture's spread, in a patch no larger than a part,
// and the rim about it. Light departs from its own estimate along a
// shadow's whole edge or a band's whole row, never in a patch alone.
cv::Mat LoneDepartures(const cv::Mat& ratio, const cv::Mat& known, const cv::Mat& field, const std::vector<float>& band)
{
    // Each known pixel's departure, and the spread of the departures about
    // it (their median over a window as broad as the field's: texture that
    // the light's estimate follows less closely, as in a deep shadow,
    // departs more all over, and no patch of it stands alone).
    cv::Mat off = cv::Mat::zeros(ratio.size(), CV_32F), signedOff = cv::Mat::zeros(ratio.size(), CV_32F),
            levels(ratio.size(), CV_8UC1), spread;
    for (int y = 0; y < ratio.rows; ++y) {
        const float* q = ratio.ptr<float>(y);
        const float* f = field.ptr<float>(y);
        const uchar* w = known.ptr<uchar>(y);
        float* o = off.ptr<float>(y);
        float* so = signedOff.ptr<float>(y);
        uchar* l = levels.ptr<uchar>(y);
        for (int x = 0; x < ratio.cols; ++x) {
            if (w[x]) {
                so[x] = q[x] / (f[x] * band[size_t(y)]) - 1.f;
                o[x] = std::abs(so[x]);
            }
            l[x] = w[x] ? cv::saturate_cast<uchar>(o[x] * kSpreadLevels) : uchar((x + y) % 2 ? 255 : 0);
        }
    }
    cv::medianBlur(levels, spread, kWindow);
    cv::Mat limit;
    spread.convertTo(limit, CV_32F, kLoneSigmas * 1.4826 / kSpreadLevels);
    limit = cv::max(limit, kLoneLeast);
    cv::Mat lone = cv::Mat::zeros(ratio.size(), CV_8UC1);
    // A patch is what departs by half the limit about a point departing by
    // all of it: light not yet followed reaches along the shadow's edge at
    // that level, and a part's patch ends at its outline.
    cv::Mat near = (off > limit * kLoneReach) & known, labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(near, labels, stats, centroids, 8, CV_32S);
    std::vector<uchar> reaches(size_t(n), 0);
    for (int y = 0; y < ratio.rows; ++y) {
        const int* l = labels.ptr<int>(y);
        const float* o = off.ptr<float>(y);
        const float* m = limit.ptr<float>(y);
        for (int x = 0; x < ratio.cols; ++x)
            if (o[x] > m[x])
                reaches[size_t(l[x])] = 1;
    }
    for (int i = 1; i < n; ++i) {
        const cv::Rect box(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                           stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT));
        if (!reaches[size_t(i)] || stats.at<int>(i, cv::CC_STAT_AREA) < kLoneLeastArea)
            continue;
        const cv::Rect around = (box + cv::Size(2 * kLoneRing, 2 * kLoneRing) - cv::Point(kLoneRing, kLoneRing))
            & cv::Rect(0, 0, ratio.cols, ratio.rows);
        const cv::Mat patch = labels(around) == i;
        if (box.width <= kLoneMost && box.height <= kLoneMost
            && (Alone(off(around), known(around), patch) || SharpOutline(signedOff(around), known(around), patch))) {
            lone(around).setTo(255, patch);
            continue;
        }
        // A part beside a shadow's edge joins what the estimate leaves of the
        // light there into one patch; its own outline is where it departs by
        // half the patch's height.
        std::vector<float> in;
        for (int y = 0; y < around.height; ++y)
            for (int x = 0; x < around.width; ++x)
                if (patch.at<uchar>(y, x))
                    in.push_back(off(around).at<float>(y, x));
        const float height = NthSmallest(in, in.size() * 9 / 10);
        cv::Mat core = patch & (off(around) > kCoreShare * height), coreLabels, coreStats, coreCentroids;
        const int cores = cv::connectedComponentsWithStats(core, coreLabels, coreStats, coreCentroids, 8, CV_32S);
        for (int c = 1; c < cores; ++c) {
            if (coreStats.at<int>(c, cv::CC_STAT_WIDTH) > kLoneMost || coreStats.at<int>(c, cv::CC_STAT_HEIGHT) > kLoneMost
                || coreStats.at<int>(c, cv::CC_STAT_AREA) < kLoneLeastArea)
                continue;
            const cv::Mat part = coreLabels == c;
            if (SharpOutline(signedOff(around), known(around), part))
                lone(around).setTo(255, part);
        }
    }
    cv::dilate(lone, lone, cv::Mat(), cv::Point(-1, -1), kLoneRim);
    return lone;
}

// The gains at `lone` pixels replaced by those about them (a mean weighted
// by nearness over the known pixels outside `lone`); known where any are near.
void FillFromAbout(cv::Mat& ratio, cv::Mat& known, const cv::Mat& lone)
{
    cv::Mat weight = cv::Mat::zeros(ratio.size(), CV_32F), sum, near;
    weight.setTo(1.f, known & ~lone);
    cv::GaussianBlur(ratio.mul(weight), sum, cv::Size(0, 0), kFillSigma, kFillSigma, cv::BORDER_REPLICATE);
    cv::GaussianBlur(weight, near, cv::Size(0, 0), kFillSigma, kFillSigma, cv::BORDER_REPLICATE);
    for (int y = 0; y < ratio.rows; ++y) {
        const uchar* l = lone.ptr<uchar>(y);
        const float* s = sum.ptr<float>(y);
        const float* n = near.ptr<float>(y);
        float* q = ratio.ptr<float>(y);
        uchar* w = known.ptr<uchar>(y);
        for (int x = 0; x < ratio.cols; ++x)
            if (l[x]) {
                w[x] = n[x] >= kFillLeast ? 255 : 0;
                q[x] = w[x] ? s[x] / n[x] : 0.f;
            }
    }
}

// A pixel the frame may clip tells a light at least as bright as it reads
// (`least`, where `clipped`). Where that is brighter than the light
// estimated without such pixels (`field` times `band`), by more than the
// median's noise, the estimate is short there and the pixel is taken at
// what it tells (`ratio`, `known`); elsewhere it tells nothing more. A
// brighter band over near-white ground clips whole rows: left out, they
// went untold and took the light of the darker rows about them, a few per
// cent short, which the defect model read as ground brighter all over (and
// a film there, relit so, as no film). Taken at its least wherever it
// clips, a highlight under a brighter patch of light pulled the estimate
// below what the ground about it told. Whether any was taken; `clipped`
// keeps those taken.
bool TakeClippedLight(cv::Mat& ratio, cv::Mat& known, const cv::Mat& least, cv::Mat& clipped, const cv::Mat& field,
                      const std::vector<float>& band)
{
    bool taken = false;
    for (int y = 0; y < ratio.rows; ++y) {
        const float* m = least.ptr<float>(y);
        const float* f = field.ptr<float>(y);
        float* q = ratio.ptr<float>(y);
        uchar* c = clipped.ptr<uchar>(y);
        uchar* w = known.ptr<uchar>(y);
        for (int x = 0; x < ratio.cols; ++x) {
            if (!c[x])
                continue;
            if (m[x] <= f[x] * band[size_t(y)] * (1.f + kFieldNoise)) {
                c[x] = 0;
                continue;
            }
            q[x] = m[x];
            w[x] = 255;
            taken = true;
        }
    }
    return taken;
}

// The median over a window as broad as the field's of what ground the
// templates clip tells (`most`, where `ceiling`) and of the known ground's
// gains (`ratio`, where `known`), with the bands taken out (the rows tell
// them elsewhere), on the median's 8-bit scale; the pixels that tell
// neither count as the brightest, so that a part on the steel, a darker
// patch far smaller than the window, never lowers it. 255 where less than
// half the window tells.
cv::Mat CeilingMedian(const cv::Mat& most, const cv::Mat& ceiling, const cv::Mat& ratio, const cv::Mat& known,
                      const std::vector<float>& band)
{
    cv::Mat levels(most.size(), CV_8UC1), median;
    for (int y = 0; y < most.rows; ++y) {
        const float* m = most.ptr<float>(y);
        const uchar* c = ceiling.ptr<uchar>(y);
        const float* q = ratio.ptr<float>(y);
        const uchar* w = known.ptr<uchar>(y);
        uchar* o = levels.ptr<uchar>(y);
        for (int x = 0; x < most.cols; ++x) {
            const float at = c[x] ? m[x] : w[x] ? q[x] : 0.f;
            o[x] = at > 0.f ? cv::saturate_cast<uchar>(128.f + (at / band[size_t(y)] - 1.f) * kLevelsPerGain) : uchar(255);
        }
    }
    cv::medianBlur(levels, median, kWindow);
    return median;
}

// A pixel of ground the templates clip that the frame reads below its own
// clipping tells a light at most as bright as it reads (`most`, where
// `ceiling`): no less than the window's median of such readings
// (CeilingMedian), which a part on the steel does not lower. Where that is
// darker than the light estimated without such pixels (`field` times
// `band`), by more than the median's noise, the estimate is too bright
// there and the pixel is taken at it (`ratio`, `known`), as ground the
// templates do not clip: the steel then tells its own light to the
// field's median, which follows a shadow's edge across it as across any
// ground, where the frame (`reduced`) reads kTakenLevel or more. Left to
// the smooth light and the ground about the steel, the estimate drew such
// an edge over the whole window, and a cap on it, a median across the
// edge, left the steel relit in patches. Whether any was taken.
bool TakeCeilingLight(cv::Mat& ratio, cv::Mat& known, const cv::Mat& most, const cv::Mat& ceiling, const cv::Mat& field,
                      const std::vector<float>& band, const cv::Mat& reduced)
{
    const cv::Mat median = CeilingMedian(most, ceiling, ratio, known, band);
    bool taken = false;
    for (int y = 0; y < ratio.rows; ++y) {
        const float* m = most.ptr<float>(y);
        const float* f = field.ptr<float>(y);
        const uchar* c = ceiling.ptr<uchar>(y);
        const uchar* a = median.ptr<uchar>(y);
        float* q = ratio.ptr<float>(y);
        uchar* w = known.ptr<uchar>(y);
        for (int x = 0; x < ratio.cols; ++x) {
            if (!c[x] || a[x] == 255 || reduced.ptr<uchar>(y)[x] < kTakenLevel)
                continue;
            const float at = std::max(m[x], (1.f + (float(a[x]) - 128.f) / kLevelsPerGain) * band[size_t(y)]);
            if (at < f[x] * band[size_t(y)] * (1.f - kFieldNoise)) {
                q[x] = at;
                w[x] = 255;
                taken = true;
            }
        }
    }
    return taken;
}

// Where the templates clip at white, their grey is not known, only that it
// is at least what they read: a frame that reads such ground below its own
// clipping tells a light at most that bright there, no less. Nothing else
// tells the light over a broad patch of steel the templates clip, where
// the estimate is the smooth light (and its slow correction) drawn from
// the ground about it, and that may be brighter than the frame allows: the
// frame's reading there, relit, lies below the white the samples read, as
// though the whole patch were darker. Caps `fine` over ground the
// templates read brighter than `brightest` at the window's median
// (CeilingMedian), but never below a pixel's own reading over its
// templates' (`own`, 0 where the frame reads black): the cap is there to
// bring the steel up to the white the templates read, never above it.
void CapAtCeiling(cv::Mat& fine, const cv::Mat& most, const cv::Mat& ceiling, const cv::Mat& own, const cv::Mat& ratio,
                  const cv::Mat& known, const std::vector<float>& band, const cv::Mat& reference, float brightest)
{
    const cv::Mat median = CeilingMedian(most, ceiling, ratio, known, band);
    for (int y = 0; y < most.rows; ++y) {
        const uchar* m = median.ptr<uchar>(y);
        const float* r = reference.ptr<float>(y);
        const float* d = own.ptr<float>(y);
        float* o = fine.ptr<float>(y);
        for (int x = 0; x < most.cols; ++x)
            if (m[x] < 255 && r[x] > brightest)
                o[x] = std::min(o[x], std::max(d[x], (1.f + (float(m[x]) - 128.f) / kLevelsPerGain) * band[size_t(y)]));
    }
}

} // namespace

cv::Mat LightField::FineGain(const cv::Mat& reduced, const Light& light) const
{
    if (!IsValid() || reduced.size() != reference.size() || reduced.type() != CV_8UC1)
        return cv::Mat();
    // Compared in linear light, through the camera's tone where the frame has one.
    const bool toned = light.untone.size() == 256;
    const int rows = reference.rows, cols = reference.cols;
    // The light at each usable reduced pixel: its grey above the black
    // level over the template's, and its departure from the smooth light.
    // A pixel the frame reads near white may be clipped: it tells a light
    // at least that bright (`least`, read only where `clipped`: it is not
    // cleared, this runs on every cycle), no more.
    cv::Mat ratio(reference.size(), CV_32F, cv::Scalar(0)), departure(reference.size(), CV_32F, cv::Scalar(1)),
        smooth(reference.size(), CV_32F), known = cv::Mat::zeros(reference.size(), CV_8UC1),
        least(reference.size(), CV_32F), clipped = cv::Mat::zeros(reference.size(), CV_8UC1),
        most(reference.size(), CV_32F), ceiling = cv::Mat::zeros(reference.size(), CV_8UC1),
        own = cv::Mat::zeros(reference.size(), CV_32F);
    int ceilings = 0;
    // The light's terms in u taken once a column and in v once a row, each
    // product and sum as GainAt and OffsetAt take them: this runs over the
    // whole reduced frame on every cycle.
    const size_t across = size_t(cols);
    std::vector<double> us(across), bu(across), eu(across), gu(across);
    for (int x = 0; x < cols; ++x) {
        const double u = SideCoordinate(x, cols);
        us[size_t(x)] = u;
        bu[size_t(x)] = light.b * u;
        eu[size_t(x)] = light.e * u * u;
        gu[size_t(x)] = light.g * u;
    }
    const bool slow = light.HasSlow();
    for (int y = 0; y < rows; ++y) {
        const float* r = reference.ptr<float>(y);
        const uchar* l = reduced.ptr<uchar>(y);
        const uchar* k = usable.ptr<uchar>(y);
        float* q = ratio.ptr<float>(y);
        float* p = departure.ptr<float>(y);
        float* s = smooth.ptr<float>(y);
        uchar* w = known.ptr<uchar>(y);
        const double v = SideCoordinate(y, rows);
        const double cvv = light.c * v, fvv = light.f * v * v, hvv = light.h * v;
        for (int x = 0; x < cols; ++x) {
            const cv::Vec2f slowAt = slow ? light.SlowAt(us[size_t(x)], v) : cv::Vec2f(0.f, 0.f);
            s[x] = float(light.a + bu[size_t(x)] + cvv + eu[size_t(x)] + fvv + (slow ? double(slowAt[0]) : 0.0));
            // Ground near white in the templates: its own reading, which
            // the cap never goes below; where they clip and the frame does
            // not, a light at most this bright. Its light is worked out once
            // for that and for lit ground alike.
            const bool nearWhite = r[x] > kMostLevel && l[x] >= kLeastLevel;
            const bool lit = k[x] == kLit && l[x] >= kLeastLevel && !(r[x] * s[x] < kLeastLit);
            if (!nearWhite && !lit)
                continue;
            const double offset = light.d + gu[size_t(x)] + hvv + (slow ? double(slowAt[1]) : 0.0);
            const float d = ((toned ? light.untone[l[x]] : float(l[x])) - float(offset)) / r[x];
            if (nearWhite) {
                own.ptr<float>(y)[x] = d;
                if (r[x] >= kClippedTemplate && l[x] <= kCeilingLevel) {
                    most.ptr<float>(y)[x] = d;
                    ceiling.ptr<uchar>(y)[x] = 255;
                    ++ceilings;
                    continue;
                }
            }
            if (!lit)
                continue;
            if (d < kLeastRatio * s[x] || d > kMostRatio * s[x])
                continue;
            if (l[x] > kMostLevel) {
                least.ptr<float>(y)[x] = d;
                clipped.ptr<uchar>(y)[x] = 255;
                continue;
            }
            q[x] = d;
            p[x] = d / s[x];
            w[x] = 255;
        }
    }
    if (!ShowsShape(departure, known))
        return cv::Mat();
    // Rows of which the frame clips an eighth or more: a crest there lies
    // beyond what the frame shows, and a wave's guess of it only darkens
    // the ground it leaves unclipped.
    std::vector<uchar> clips(size_t(rows), 0);
    for (int y = 0; y < rows; ++y)
        clips[size_t(y)] = cv::countNonZero(clipped.row(y)) * kRowShareAlone >= cols ? 1 : 0;
    cv::Mat field, whiteShare;
    cv::boxFilter(reference > kMostLevel, whiteShare, CV_32F, cv::Size(kWindow, kWindow), cv::Point(-1, -1), true,
                  cv::BORDER_REPLICATE);
    whiteShare /= 255.0;
    std::vector<float> band;
    EstimateShapedLight(ratio, known, smooth, whiteShare, field, band, clips);
    const bool leastTaken = TakeClippedLight(ratio, known, least, clipped, field, band);
    if (leastTaken)
        EstimateShapedLight(ratio, known, smooth, whiteShare, field, band, clips, clipped);
    if (ceilings * 2 >= kWindow * kWindow && TakeCeilingLight(ratio, known, most, ceiling, field, band, reduced))
        EstimateShapedLight(ratio, known, smooth, whiteShare, field, band, clips, leastTaken ? clipped : cv::Mat());
    // A departure the size of a part, standing alone, is no light: a part,
    // a runner or a flash film the median leaned towards where it lies
    // beside a shadow's edge. Measured again with the light about it in
    // its place: left out, it would leave the window's median to the far
    // side of the edge.
    const cv::Mat lone = LoneDepartures(ratio, known, field, band);
    if (cv::countNonZero(lone) > 0) {
        FillFromAbout(ratio, known, lone);
        EstimateShapedLight(ratio, known, smooth, whiteShare, field, band, clips, leastTaken ? clipped : cv::Mat());
    }
    // The whole light: the field, where it departs from the smooth light by
    // more than the median's noise, times the bands.
    cv::Mat fine(reference.size(), CV_32F);
    for (int y = 0; y < rows; ++y) {
        const float* f = field.ptr<float>(y);
        const float* s = smooth.ptr<float>(y);
        float* o = fine.ptr<float>(y);
        for (int x = 0; x < cols; ++x)
            o[x] = s[x] * (1.f + Shrunk(f[x] / std::max(0.1f, s[x]) - 1.f, kFieldNoise)) * band[size_t(y)];
    }
    if (ceilings * 2 >= kWindow * kWindow)
        CapAtCeiling(fine, most, ceiling, own, ratio, known, band, reference, kMostLevel);
    return fine;
}

namespace {

// A reading within twice the sensor's noise (a sigma of about 3 levels) of
// white may be the frame's clipping: half of a clipped area reads below 255.
constexpr uchar kClipped = 249;

// Linear light back to the frame's greys through the camera's tone: the
// grey whose linear light lies nearest, tabled in quarter levels.
constexpr float kTableSteps = 4.f;
std::vector<uchar> ToneTable(const std::vector<float>& untone)
{
    const float top = untone.back() * 1.5f + 16.f;
    std::vector<uchar> table(size_t(top * kTableSteps) + 1);
    int grey = 0;
    for (size_t i = 0; i < table.size(); ++i) {
        const float lin = float(i) / kTableSteps;
        while (grey < 255 && std::abs(untone[size_t(grey + 1)] - lin) <= std::abs(untone[size_t(grey)] - lin))
            ++grey;
        table[i] = uchar(grey);
    }
    return table;
}

} // namespace

cv::Mat RelitFrame(const cv::Mat& frame, const cv::Mat& fine, const Light& light)
{
    if (fine.empty() || frame.empty())
        return frame;
    // out = offset + (frame - offset) / fine = frame k + offset (1 - k),
    // k = 1 / fine, both drawn at the reduced size and read bilinearly; in
    // linear light where the frame has a tone of its own.
    cv::Mat k(fine.size(), CV_32F), t(fine.size(), CV_32F);
    for (int y = 0; y < fine.rows; ++y) {
        const float* f = fine.ptr<float>(y);
        float* kr = k.ptr<float>(y);
        float* tr = t.ptr<float>(y);
        const double v = SideCoordinate(y, fine.rows);
        for (int x = 0; x < fine.cols; ++x) {
            kr[x] = 1.f / std::max(0.3f, f[x]);
            tr[x] = float(light.OffsetAt(SideCoordinate(x, fine.cols), v)) * (1.f - kr[x]);
        }
    }
    cv::Mat kFull, tFull, out;
    cv::resize(k, kFull, frame.size(), 0, 0, cv::INTER_LINEAR);
    cv::resize(t, tFull, frame.size(), 0, 0, cv::INTER_LINEAR);
    // A clipped pixel's light was at least what it reads. Relit as any
    // other, it stays at the grey the defect model takes for clipped at
    // least: the noise on ground a brighter band clipped, relit, is no darker
    // ground, and white, kept as it read, would be brighter ground.
    const cv::Mat clipped = frame >= kClipped;
    if (light.untone.size() != 256) {
        frame.convertTo(out, CV_32F);
        out = out.mul(kFull) + tFull;
        out.convertTo(out, CV_8U);
        const cv::Mat lifted = cv::max(out, kClippedWhiteFrom);
        lifted.copyTo(out, clipped);
        return out;
    }
    const std::vector<uchar> table = ToneTable(light.untone);
    out.create(frame.size(), CV_8UC1);
    for (int y = 0; y < frame.rows; ++y) {
        const uchar* in = frame.ptr<uchar>(y);
        const float* kr = kFull.ptr<float>(y);
        const float* tr = tFull.ptr<float>(y);
        uchar* o = out.ptr<uchar>(y);
        for (int x = 0; x < frame.cols; ++x) {
            const float lin = light.untone[in[x]] * kr[x] + tr[x];
            const uchar relit = table[size_t(std::clamp(lin * kTableSteps + 0.5f, 0.f, float(table.size() - 1)))];
            o[x] = in[x] >= kClipped ? std::max(relit, uchar(kClippedWhiteFrom)) : relit;
        }
    }
    return out;
}

bool TakeOutShapedLight(const LightField& field, cv::Mat& frame, const cv::Mat& reduced, Light& light)
{
    const cv::Mat fine = field.FineGain(reduced, light);
    if (fine.empty())
        return false;
    frame = RelitFrame(frame, fine, light);
    light = field.Fit(frame);
    return true;
}
