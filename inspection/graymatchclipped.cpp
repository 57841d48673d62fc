// GrayMatch: clipped ground. What the frame clips where the samples do not,
// and the patch taken as the samples' mean there.
#include "graymatch.h"
#include "graymatchparts.h"

#include <algorithm>

using namespace GrayMatchParts;

namespace {

// What the frame clips where the samples do not, per pixel of codes:
// kClippedWhite where the part reads within noise of white and the samples
// may brighten there, kClippedBlack within noise of black where they may
// darken, 0 elsewhere. Returns the box of the clipped pixels (empty: none),
// codes written at least within it.
constexpr uchar kClippedWhite = 1, kClippedBlack = 2;
// Whether any pixel of an 8-bit picture reads at most low or at least high
// (a plain scan of the rows; a region judged clean passes it on every
// inspection).
bool Reaches(const cv::Mat& m, uchar low, uchar high)
{
    for (int y = 0; y < m.rows; ++y) {
        const uchar* p = m.ptr<uchar>(y);
        int x = 0;
#if CV_SIMD128
        const cv::v_uint8x16 vl = cv::v_setall_u8(low), vh = cv::v_setall_u8(high);
        cv::v_uint8x16 any = cv::v_setzero_u8();
        for (; x + 16 <= m.cols; x += 16) {
            const cv::v_uint8x16 v = cv::v_load(p + x);
            any = any | (v <= vl) | (v >= vh);
        }
        if (cv::v_check_any(any))
            return true;
#endif
        for (; x < m.cols; ++x)
            if (p[x] <= low || p[x] >= high)
                return true;
    }
    return false;
}

cv::Rect FrameClipped(const cv::Mat& part, const cv::Mat& allowed, cv::Mat& codes)
{
    if (!Reaches(part, kFrameClipLow, kFrameClipHigh))
        return cv::Rect();
    const auto code = [](uchar p, uchar a) {
        return uchar(p >= kFrameClipHigh && (a & kMayBrighten) ? kClippedWhite
                     : p <= kFrameClipLow && (a & kMayDarken) ? kClippedBlack : 0);
    };
    int top = -1, bottom = -1, left = part.cols, right = -1;
    for (int y = 0; y < part.rows; ++y) {
        const uchar* p = part.ptr<uchar>(y);
        const uchar* a = allowed.ptr<uchar>(y);
        uchar* e = codes.ptr<uchar>(y);
        int first = -1, last = -1;
        int x = 0;
#if CV_SIMD128
        const cv::v_uint8x16 high = cv::v_setall_u8(kFrameClipHigh), low = cv::v_setall_u8(kFrameClipLow);
        const cv::v_uint8x16 brighten = cv::v_setall_u8(kMayBrighten), darken = cv::v_setall_u8(kMayDarken);
        const cv::v_uint8x16 white = cv::v_setall_u8(kClippedWhite), black = cv::v_setall_u8(kClippedBlack);
        const cv::v_uint8x16 none = cv::v_setzero_u8();
        for (; x + 16 <= part.cols; x += 16) {
            const cv::v_uint8x16 pv = cv::v_load(p + x), av = cv::v_load(a + x);
            const cv::v_uint8x16 w = (pv >= high) & ((av & brighten) != none);
            const cv::v_uint8x16 b = (pv <= low) & ((av & darken) != none);
            const cv::v_uint8x16 any = w | b;
            cv::v_store(e + x, (w & white) | (b & ~w & black));
            if (cv::v_check_any(any)) {
                first = first < 0 ? x + cv::v_scan_forward(any) : first;
                const int bits = cv::v_signmask(any);
                int k = 15;
                while (!(bits >> k & 1))
                    --k;
                last = x + k;
            }
        }
#endif
        for (; x < part.cols; ++x) {
            e[x] = code(p[x], a[x]);
            if (e[x]) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
        if (first >= 0) {
            top = top < 0 ? y : top;
            bottom = y;
            left = std::min(left, first);
            right = std::max(right, last);
        }
    }
    return top < 0 ? cv::Rect() : cv::Rect(left, top, right - left + 1, bottom - top + 1);
}

} // namespace

// What the frame clips (a reading within noise of black or white): a
// pixel there cannot be seen to depart towards the clipped end. Where
// the samples do not clip there, the frame reads short of the truth:
// its patch takes the samples' mean unless it reads beyond it, so that
// no patch around it is dragged towards the clipped end. The smoothing
// is linear, so that is the smoothed part plus the smoothed change of
// those pixels, which is nothing beyond the smoothing's reach of them.
void GrayMatch::TakeClippedAsMean(Judgement& j) const
{
    const cv::Mat& part = j.part;
    JudgeBuffers& buffers = j.buffers;
    const LinearPart& linear = j.linear;
    MatchedSmooth& smooth = *j.smooth;
    cv::Mat codes = Scratch(buffers.codes, size, CV_8UC1);
    const cv::Rect box = FrameClipped(part, allowed, codes);
    if (box.empty())
        return;
    const int reach = kSmoothRadius + 1;
    smooth.fillRect = Grown(box, reach, size);
    cv::Mat change = ZeroedScratch(buffers.change, smooth.fillRect.size(), CV_32FC1);
    for (int y = box.y; y < box.br().y; ++y) {
        const float v = SideCoordinate(y, size.height);
        const uchar* e = codes.ptr<uchar>(y);
        const float* m = smoothMean.ptr<float>(y);
        float* c = change.ptr<float>(y - smooth.fillRect.y) - smooth.fillRect.x;
        int x = box.x;
#if CV_SIMD128
        const float row = smooth.a + smooth.c * v;
        const LinearPart::Row line = linear.RowAt(y);
        const cv::v_float32x4 vrow = cv::v_setall_f32(row), vb = cv::v_setall_f32(smooth.b);
        const cv::v_float32x4 vdrow = cv::v_setall_f32(smooth.d + smooth.h * v), vg = cv::v_setall_f32(smooth.g);
        const cv::v_float32x4 one = cv::v_setall_f32(1.f);
        const cv::v_float32x4 zero = cv::v_setzero_f32();
        const cv::v_uint32x4 white = cv::v_setall_u32(kClippedWhite), black = cv::v_setall_u32(kClippedBlack);
        const cv::v_uint32x4 unclipped = cv::v_setzero_u32();
        for (; x + 4 <= box.br().x; x += 4) {
            const cv::v_uint32x4 code = cv::v_load_expand_q(e + x);
            // The change is 0 where the frame does not clip, as set.
            if (!cv::v_check_any(code != unclipped))
                continue;
            const cv::v_float32x4 isWhite = cv::v_reinterpret_as_f32(code == white);
            const cv::v_float32x4 isBlack = cv::v_reinterpret_as_f32(code == black);
            const cv::v_float32x4 ux = cv::v_load(smooth.u.data() + x);
            const cv::v_float32x4 inverse = one / cv::v_fma(vb, ux, vrow);
            const cv::v_float32x4 away = cv::v_load(m + x) - (line.Load(x) - cv::v_fma(vg, ux, vdrow)) * inverse;
            cv::v_store(c + x, (isWhite & cv::v_max(zero, away)) | (isBlack & cv::v_min(zero, away)));
        }
#endif
        for (; x < box.br().x; ++x) {
            if (!e[x])
                continue;
            const float pixel = (linear.At(y, x) - smooth.OffsetAt(x, v)) * smooth.InverseGain(x, v);
            c[x] = e[x] == kClippedWhite ? std::max(0.f, m[x] - pixel) : std::min(0.f, m[x] - pixel);
        }
    }
    // A frame that clips where the samples are bright too reads beyond
    // their mean: nothing to take back.
    if (cv::countNonZero(change) > 0)
        Smooth(change, smooth.fill);
    else
        smooth.fillRect = cv::Rect();
}
