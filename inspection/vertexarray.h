#pragma once
// The vertices of one polygon region, read and written like a fixed array of
// kMaxPolygonPoints points that all start at (0, 0), but holding only the
// entries up to the highest one ever written. A region store keeps two of
// these for each of its 400 polygons; reserving every vertex would make a
// store tens of megabytes that no one writes, and copying or comparing stores
// would touch all of it.
#include <QPoint>
#include <vector>

constexpr int kMaxPolygonPoints = 8096;

class VertexArray {
public:
    // Entry k, made to exist (the new entries (0, 0)). k lies in
    // 0..kMaxPolygonPoints - 1. The reference lasts until a higher entry is
    // written.
    QPoint& operator[](int k);
    // Entry k; (0, 0) for an entry never written. Never changes the array, so
    // readers on several threads may share it.
    const QPoint& operator[](int k) const;

    // Writes entries 0..n-1 from pts; the entries beyond are kept.
    void assign(const QPoint* pts, int n);

    // Entries 0..n-1 as one block: the array's own when it holds them all,
    // else a copy in `spare` padded with (0, 0).
    const QPoint* block(int n, std::vector<QPoint>& spare) const;

    // Equal as the fixed arrays they stand for: entries not held count as
    // (0, 0).
    bool operator==(const VertexArray& other) const;
    bool operator!=(const VertexArray& other) const { return !(*this == other); }

private:
    std::vector<QPoint> held;
};
