#include "polygonmask.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Floor and ceiling of num / den for den > 0.
int64_t floorDiv(int64_t num, int64_t den)
{
    int64_t q = num / den;
    if ((num % den) != 0 && num < 0)
        --q;
    return q;
}

int64_t ceilDiv(int64_t num, int64_t den)
{
    int64_t q = num / den;
    if ((num % den) != 0 && num > 0)
        ++q;
    return q;
}

// Where an edge crosses a row: base + num / den with den > 0.
struct Crossing {
    double at;
    int64_t floorX;
    int64_t ceilX;
};

} // namespace

cv::Mat StrictPolygonMask(const QPoint* pts, int n, const QRect& area)
{
    if (area.width() <= 0 || area.height() <= 0)
        return cv::Mat();
    cv::Mat mask(area.height(), area.width(), CV_8UC1, cv::Scalar(0));
    if (!pts || n < 3)
        return mask;  // fewer than three vertices enclose nothing

    const int64_t left = area.left();
    const int64_t right = area.right();
    std::vector<Crossing> xs;
    xs.reserve(16);

    for (int r = 0; r < mask.rows; ++r) {
        const int64_t y = area.top() + r;
        uchar* row = mask.ptr<uchar>(r);
        xs.clear();

        // An edge counts for this row when one end lies on or above it and the
        // other below (the half-open rule of the crossing-number test).
        for (int i = 0; i < n; ++i) {
            const QPoint& a = pts[i == 0 ? n - 1 : i - 1];
            const QPoint& b = pts[i];
            const bool aAbove = a.y() <= y;
            const bool bAbove = b.y() <= y;
            if (aAbove == bAbove)
                continue;
            int64_t num = (y - a.y()) * int64_t(b.x() - a.x());
            int64_t den = int64_t(b.y()) - a.y();
            if (den < 0) {
                num = -num;
                den = -den;
            }
            xs.push_back({a.x() + double(num) / double(den), a.x() + floorDiv(num, den), a.x() + ceilDiv(num, den)});
        }
        std::sort(xs.begin(), xs.end(), [](const Crossing& p, const Crossing& q) { return p.at < q.at; });

        // Inside: strictly between crossings 2i and 2i+1.
        for (size_t k = 0; k + 1 < xs.size(); k += 2) {
            const int64_t from = std::max(xs[k].floorX + 1, left);
            const int64_t to = std::min(xs[k + 1].ceilX - 1, right);
            for (int64_t x = from; x <= to; ++x)
                row[x - left] = 255;
        }

        // Vertices and horizontal edges on this row are boundary, which the
        // crossings above do not always cover (a vertex whose edges both run
        // upward, a flat edge inside a wider span of a complex polygon).
        for (int i = 0; i < n; ++i) {
            const QPoint& a = pts[i == 0 ? n - 1 : i - 1];
            const QPoint& b = pts[i];
            if (b.y() != y)
                continue;
            int64_t lo = b.x(), hi = b.x();
            if (a.y() == y) {
                lo = std::min<int64_t>(a.x(), b.x());
                hi = std::max<int64_t>(a.x(), b.x());
            }
            lo = std::max(lo, left);
            hi = std::min(hi, right);
            for (int64_t x = lo; x <= hi; ++x)
                row[x - left] = 0;
        }
    }
    return mask;
}
