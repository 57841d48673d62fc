/*
 * Keeps, for each kind of picture, the per-pixel minimum or maximum over the samples of a band
 * around a region and just inside its border, and rebuilds the wide picture from it. Start fixes
 * the geometry, Fold is called once for each sample and picture, Around merges the model's own
 * region picture with the band, and Write and Read store the ring. Pieces derives the band's four
 * rectangles from the geometry alone, so Fold, Around and Fits all cut the same pieces.
 */
#include "regionring.h"

#include "modelstream.h"

#include <algorithm>

namespace {

// No ring is this wide: a side read beyond it comes from a damaged store.
constexpr int kMostSide = 1024;

} // namespace

// locateROI gives the parent picture's size and the view's offset in it; e.g. a 100x50 view at
// (10,5) in a 640x480 picture with most 30 gives top 5, left 10, and bottom and right 30 (425 and
// 530 clamped).
RingSides SidesAround(const cv::Mat& view, int most)
{
    RingSides s;
    if (view.empty() || view.dims != 2)
        return s;
    cv::Size whole;
    cv::Point at;
    view.locateROI(whole, at);
    s.top = std::clamp(at.y, 0, most);
    s.left = std::clamp(at.x, 0, most);
    s.bottom = std::clamp(whole.height - at.y - view.rows, 0, most);
    s.right = std::clamp(whole.width - at.x - view.cols, 0, most);
    return s;
}

cv::Mat Widen(const cv::Mat& view, const RingSides& sides)
{
    cv::Mat wide = view;
    // adjustROI moves the header's bounds over the parent's data, so nothing is copied and the
    // result shares pixels with the picture the view belongs to.
    wide.adjustROI(sides.top, sides.bottom, sides.left, sides.right);
    return wide;
}

// Assigning a default ring drops every band and sets region to zero area, which is what IsEmpty
// tests.
void RegionRing::Clear()
{
    *this = RegionRing();
}

void RegionRing::Start(cv::Size size, const RingSides& around, int within)
{
    Clear();
    // A region without area or without any side stays empty, so later Fold and Around calls do
    // nothing.
    if (size.area() <= 0 || around.IsNone())
        return;
    region = size;
    sides = around;
    inside = std::max(within, 0);
}

// A 20x10 region with left 4, top 3 and inside 2 gives the core (6,5,16,6); with inside 5 the
// height would be 0 and the empty Rect() at the origin is returned, which Pieces relies on.
cv::Rect RegionRing::Core() const
{
    const cv::Rect core(sides.left + inside, sides.top + inside, region.width - 2 * inside,
                        region.height - 2 * inside);
    return core.width > 0 && core.height > 0 ? core : cv::Rect();
}

// Above and below the core over the whole width, then left and right of it
// beside the core. Without a core the first piece is empty and the second
// the whole wide picture.
std::array<cv::Rect, 4> RegionRing::Pieces() const
{
    const cv::Size wide = Wide();
    const cv::Rect core = Core();
    return {cv::Rect(0, 0, wide.width, core.y), cv::Rect(0, core.br().y, wide.width, wide.height - core.br().y),
            cv::Rect(0, core.y, core.x, core.height), cv::Rect(core.br().x, core.y, wide.width - core.br().x, core.height)};
}

int RegionRing::TypeOf(Picture p)
{
    // Raw pictures are 8-bit and smoothed ones 16-bit; Fold, Around and Fits reject any other type
    // for a picture.
    return p == kRawMin || p == kRawMax ? CV_8UC1 : CV_16UC1;
}

void RegionRing::Fold(Picture p, const cv::Mat& wide)
{
    // A picture of the wrong size or type is ignored without any signal, so callers pass exactly
    // Wide() pixels of the picture's type.
    if (IsEmpty() || wide.size() != Wide() || wide.type() != TypeOf(p))
        return;
    const std::array<cv::Rect, 4> pieces = Pieces();
    Band& band = bands[size_t(p)];
    for (size_t k = 0; k < pieces.size(); ++k) {
        if (pieces[k].empty())
            continue;
        const cv::Mat piece = wide(pieces[k]);
        // The first sample is cloned so that the band owns its pixels rather than viewing the
        // caller's; later samples fold into it in place.
        if (band[k].empty())
            band[k] = piece.clone();
        else if (p == kRawMin || p == kSmoothMin)
            cv::min(band[k], piece, band[k]);
        else
            cv::max(band[k], piece, band[k]);
    }
}

cv::Mat RegionRing::Around(Picture p, const cv::Mat& own) const
{
    if (IsEmpty() || own.size() != region || own.type() != TypeOf(p))
        return cv::Mat();
    // own fills Inner, then the band overwrites its pieces, including the inside px along own's
    // border, so only Core keeps own's pixels.
    cv::Mat wide(Wide(), own.type());
    own.copyTo(wide(Inner()));
    const std::array<cv::Rect, 4> pieces = Pieces();
    const Band& band = bands[size_t(p)];
    for (size_t k = 0; k < pieces.size(); ++k)
        if (!pieces[k].empty())
            band[k].copyTo(wide(pieces[k]));
    return wide;
}

bool RegionRing::Fits() const
{
    // An empty ring fits only while it holds no band data at all.
    if (IsEmpty())
        return std::all_of(bands.begin(), bands.end(), [](const Band& b) {
            return std::all_of(b.begin(), b.end(), [](const cv::Mat& m) { return m.empty(); });
        });
    const std::array<cv::Rect, 4> pieces = Pieces();
    for (int p = 0; p < kPictures; ++p)
        for (size_t k = 0; k < pieces.size(); ++k) {
            const cv::Mat& m = bands[size_t(p)][k];
            // An empty piece must hold no band; any other piece must match its rectangle's size
            // and the picture's type.
            const bool fits = pieces[k].empty() ? m.empty() : m.size() == pieces[k].size() && m.type() == TypeOf(Picture(p));
            if (!fits)
                return false;
        }
    return true;
}

void RegionRing::Write(QDataStream& s) const
{
    using namespace ModelStream;
    put(s, region);
    // Order is region, top, bottom, left, right, inside, then each picture's four pieces; Read
    // takes them back in the same order.
    for (int side : {sides.top, sides.bottom, sides.left, sides.right, inside})
        put(s, side);
    for (const Band& band : bands)
        for (const cv::Mat& m : band)
            put(s, m);
}

bool RegionRing::Read(QDataStream& s, cv::Size size)
{
    using namespace ModelStream;
    // Read into a separate ring, so a failed or partial read never mixes with this one.
    RegionRing r;
    get(s, r.region);
    for (int* side : {&r.sides.top, &r.sides.bottom, &r.sides.left, &r.sides.right, &r.inside})
        get(s, *side);
    for (Band& band : r.bands)
        for (cv::Mat& m : band)
            get(s, m);
    const auto within = [](int v) { return v >= 0 && v <= kMostSide; };
    // Each side and inside must lie within 0..kMostSide, and a non-empty ring must be about a
    // region of `size` and reach beyond it on some side.
    const bool sane = within(r.sides.top) && within(r.sides.bottom) && within(r.sides.left) && within(r.sides.right)
        && within(r.inside) && (r.IsEmpty() || (r.region == size && !r.sides.IsNone()));
    // Cleared before the checks, so any failure leaves this ring empty.
    Clear();
    if (s.status() != QDataStream::Ok || !sane || !r.Fits())
        return false;
    *this = std::move(r);
    return true;
}
