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
// A band's row is told where a quarter of its width or more is usable.
constexpr int kRowShare = 4;
// The median's window, in reduced pixels (8 px each): 168 px, so that a
// part of up to about 110 px across is less than half of any window and
// never moves its median; a shadow's edge, soft over 40-80 px, is followed
// as a median follows a ramp.
constexpr int kWindow = 21;
constexpr float kLevelsPerGain = 250.f;   // the median's 8-bit scale: 0.4 % a level, 0.49-1.51
// A window's median is told where this share of it is known.
constexpr float kLeastKnown = 0.2f;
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

float Shrunk(float departure, float noise)
{
    const float m = std::max(0.f, std::abs(departure) - noise);
    return departure < 0 ? -m : m;
}

// A row whose band is not told: too little of it is usable (the gaps
// between regions, a dark groove across the frame). It lies between told
// rows, and a band varies smoothly: it takes their values, drawn straight
// between them (the nearest one's beyond the first and last).
constexpr float kUntold = -1.f;
void FillUntold(std::vector<float>& band)
{
    const int n = int(band.size());
    int before = -1;
    for (int y = 0; y <= n; ++y) {
        if (y < n && band[size_t(y)] == kUntold)
            continue;
        // Rows before+1 .. y-1 are untold.
        for (int k = before + 1; k < y; ++k) {
            const float a = before >= 0 ? band[size_t(before)] : (y < n ? band[size_t(y)] : 1.f);
            const float b = y < n ? band[size_t(y)] : a;
            const float t = before >= 0 && y < n ? float(k - before) / float(y - before) : 0.f;
            band[size_t(k)] = a + (b - a) * t;
        }
        before = y;
    }
}

float MedianOf(std::vector<float>& values) { return NthSmallest(values, values.size() / 2); }

// Whether the departures `ratio` (known where `known`) show light with a
// shape: rows or blocks away from 1.
bool ShowsShape(const cv::Mat& ratio, const cv::Mat& known)
{
    std::vector<float> values;
    for (int y = 0; y < ratio.rows; ++y) {
        values.clear();
        const float* q = ratio.ptr<float>(y);
        const uchar* w = known.ptr<uchar>(y);
        for (int x = 0; x < ratio.cols; ++x)
            if (w[x])
                values.push_back(q[x]);
        if (int(values.size()) * kRowShare >= ratio.cols && std::abs(MedianOf(values) - 1.f) >= kRowShape)
            return true;
    }
    for (int by = 0; by + kBlock <= ratio.rows; by += kBlock)
        for (int bx = 0; bx + kBlock <= ratio.cols; bx += kBlock) {
            values.clear();
            for (int y = by; y < by + kBlock; ++y) {
                const float* q = ratio.ptr<float>(y);
                const uchar* w = known.ptr<uchar>(y);
                for (int x = bx; x < bx + kBlock; ++x)
                    if (w[x])
                        values.push_back(q[x]);
            }
            if (int(values.size()) * 2 >= kBlock * kBlock && std::abs(MedianOf(values) - 1.f) >= kBlockShape)
                return true;
        }
    return false;
}

} // namespace

cv::Mat LightField::FineGain(const cv::Mat& frame, const Light& light) const
{
    if (!IsValid() || frame.size() != size || frame.type() != CV_8UC1)
        return cv::Mat();
    // Compared in linear light, through the camera's tone where the frame has one.
    const bool toned = light.untone.size() == 256;
    const cv::Mat reduced = ShrinkByArea(frame, reference.size());
    const int rows = reference.rows, cols = reference.cols;
    // The light at each usable reduced pixel: its grey above the black
    // level over the template's, and its departure from the smooth light.
    cv::Mat ratio(reference.size(), CV_32F, cv::Scalar(0)), departure(reference.size(), CV_32F, cv::Scalar(1)),
        smooth(reference.size(), CV_32F), known = cv::Mat::zeros(reference.size(), CV_8UC1);
    for (int y = 0; y < rows; ++y) {
        const float* r = reference.ptr<float>(y);
        const uchar* l = reduced.ptr<uchar>(y);
        const uchar* k = usable.ptr<uchar>(y);
        float* q = ratio.ptr<float>(y);
        float* p = departure.ptr<float>(y);
        float* s = smooth.ptr<float>(y);
        uchar* w = known.ptr<uchar>(y);
        const double v = SideCoordinate(y, rows);
        for (int x = 0; x < cols; ++x) {
            const double u = SideCoordinate(x, cols);
            s[x] = float(light.GainAt(u, v));
            if (k[x] != kLit || l[x] < 6 || l[x] > 246 || r[x] * s[x] < kLeastLit)
                continue;
            const float d = ((toned ? light.untone[l[x]] : float(l[x])) - float(light.OffsetAt(u, v))) / r[x];
            if (d < kLeastRatio * s[x] || d > kMostRatio * s[x])
                continue;
            q[x] = d;
            p[x] = d / s[x];
            w[x] = 255;
        }
    }
    if (!ShowsShape(departure, known))
        return cv::Mat();
    // Where a window knows too little, the smooth light.
    cv::Mat knownF, share;
    known.convertTo(knownF, CV_32F, 1.0 / 255);
    cv::boxFilter(knownF, share, CV_32F, cv::Size(kWindow, kWindow), cv::Point(-1, -1), true, cv::BORDER_REPLICATE);
    // The broad field (the whole gain, not a departure from the smooth
    // light: where a shadow bends the smooth light's fit, that fit
    // overshoots beside the shadow in ridges narrower than any window a part
    // cannot move, and a median would take them for parts), and the bands
    // on it, each measured with the other taken out. The first bands are
    // measured against the smooth light; a shadow over part of a row pulls
    // them a little, and the next turn, with the shadow known, no more.
    cv::Mat field = smooth.clone(), levels(reference.size(), CV_8UC1), median;
    std::vector<float> band(size_t(rows), 1.f), values;
    for (int turn = 0; turn < kTurns; ++turn) {
        // Bands: each row's median departure from the field across the width.
        for (int y = 0; y < rows; ++y) {
            const float* q = ratio.ptr<float>(y);
            const float* f = field.ptr<float>(y);
            const uchar* w = known.ptr<uchar>(y);
            values.clear();
            for (int x = 0; x < cols; ++x)
                if (w[x])
                    values.push_back(q[x] / f[x]);
            band[size_t(y)] = int(values.size()) * kRowShare >= cols ? MedianOf(values) : kUntold;
        }
        FillUntold(band);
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
        // The median's steps smoothed away (light bends no sharper than this).
        cv::GaussianBlur(field, field, cv::Size(0, 0), 1.2, 1.2, cv::BORDER_REPLICATE);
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
    return fine;
}

namespace {

constexpr uchar kClipped = 255;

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
    // A clipped pixel tells nothing of its light: it stays clipped, as the
    // defect model knows clipping.
    const cv::Mat clipped = frame >= kClipped;
    if (light.untone.size() != 256) {
        frame.convertTo(out, CV_32F);
        out = out.mul(kFull) + tFull;
        out.convertTo(out, CV_8U);
        out.setTo(255, clipped);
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
            o[x] = in[x] >= kClipped ? in[x] : table[size_t(std::clamp(lin * kTableSteps + 0.5f, 0.f, float(table.size() - 1)))];
        }
    }
    return out;
}

bool TakeOutShapedLight(const LightField& field, cv::Mat& frame, Light& light)
{
    const cv::Mat fine = field.FineGain(frame, light);
    if (fine.empty())
        return false;
    frame = RelitFrame(frame, fine, light);
    light = field.Fit(frame);
    return true;
}
