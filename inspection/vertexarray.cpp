/*
 * Keeps a polygon's vertices in a vector that grows only up to the highest entry written. Reads,
 * block copies and comparisons treat every entry past its end as (0, 0), so the sparse array
 * behaves like the full kMaxPolygonPoints one.
 */
#include "vertexarray.h"

#include <QtGlobal>
#include <algorithm>

namespace {
const QPoint kOrigin(0, 0);

bool allOrigin(std::vector<QPoint>::const_iterator from, std::vector<QPoint>::const_iterator to)
{
    return std::all_of(from, to, [](const QPoint& p) { return p.isNull(); });
}
}

QPoint& VertexArray::operator[](int k)
{
    Q_ASSERT(k >= 0 && k < kMaxPolygonPoints);
    // Growing fills every entry up to k with default QPoints, which are (0, 0): writing entry 5 of
    // an empty array leaves six entries held.
    if (size_t(k) >= held.size())
        held.resize(size_t(k) + 1);
    return held[size_t(k)];
}

const QPoint& VertexArray::operator[](int k) const
{
    return (k >= 0 && size_t(k) < held.size()) ? held[size_t(k)] : kOrigin;
}

void VertexArray::assign(const QPoint* pts, int n)
{
    if (n <= 0)
        return;
    if (size_t(n) > held.size())
        held.resize(size_t(n));
    std::copy(pts, pts + n, held.begin());
}

const QPoint* VertexArray::block(int n, std::vector<QPoint>& spare) const
{
    if (n <= 0)
        return nullptr;
    if (size_t(n) <= held.size())
        return held.data();
    // With 3 entries held and n 5, spare gets the three held entries followed by two (0, 0).
    spare.assign(held.begin(), held.end());
    spare.resize(size_t(n));
    return spare.data();
}

bool VertexArray::operator==(const VertexArray& other) const
{
    const std::vector<QPoint>& shorter = held.size() <= other.held.size() ? held : other.held;
    const std::vector<QPoint>& longer = held.size() <= other.held.size() ? other.held : held;
    return std::equal(shorter.begin(), shorter.end(), longer.begin())
           && allOrigin(longer.begin() + std::ptrdiff_t(shorter.size()), longer.end());
}
