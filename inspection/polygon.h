#pragma once
// A polygonal inspection region of up to kMaxPolygonPoints vertices. Display
// and image coordinates as for ClustomRect. The vertex arrays hold only what
// was written (see VertexArray), so a polygon copies and compares cheaply.
#include "vertexarray.h"

#include <QPoint>
#include <QRect>
#include <opencv2/core/mat.hpp>

class QPainter;

class RePolygon {
public:
    // No vertices, null rectangles, unselected.
    RePolygon();
    // A polygon of n display vertices. A count outside 0..kMaxPolygonPoints
    // (or a null array with n > 0) is refused: the polygon stays empty.
    RePolygon(int n, const QPoint* pts);

    // Replaces the display vertices; false (and nothing changed) when n lies
    // outside 0..kMaxPolygonPoints or pts is null with n > 0.
    bool SetPoints(int n, const QPoint* pts);
    // pointNum, or 0 when it lies outside 0..kMaxPolygonPoints.
    int count() const;

    // Closed polygon with a width-3 pen, magenta when selected, odd-even fill.
    void Draw(QPainter& painter);
    bool IsSelected() const { return selected; }
    void SetSelected(bool on) { selected = on; }

    // The first vertex within 20 px of p gives *handle = its index.
    bool PtInCtrl(QPoint p, int* handle) const;
    // Small polygons (rect spanning 78 or less either way) hit-test by rect,
    // edges included; larger ones strictly inside the display vertices.
    bool Contains(const QPoint& p) const;
    void setShowA(float sx, float sy);
    // Moves vertex k by to - from when the new place lies strictly inside
    // 2 .. gShowW - 2 and 2 .. gShowH - 2; the image vertex follows (rounded
    // half-to-even with sx, sy). The bounding rectangles are not updated.
    void Resize(int k, QPoint from, QPoint to, float sx, float sy);
    // Image vertices (half-to-even), then BoundingRect; the image rectangle is
    // clipped to the camera frame.
    void setImageRect();
    // imageRect = (mx, my)-(Mx - 1, My - 1) of the image vertices; rect the
    // same of the display vertices with a 20 px margin on the left and top.
    // With at most one vertex both are empty rectangles at vertex 0 (at the
    // origin without vertices).
    void BoundingRect();
    // CV_8UC1 of imageRect's size: 255 where the image point lies strictly
    // inside the polygon of imagePoints (the even-odd rule; points on an edge
    // or a vertex are outside), as cv::pointPolygonTest > 0 decides.
    cv::Mat UpdateMask() const;

    // Same vertices, rectangles, selection and scale (compared bit for bit).
    bool operator==(const RePolygon& other) const;
    bool operator!=(const RePolygon& other) const { return !(*this == other); }

    int pointNum;
    // Entries beyond pointNum are never read; they read (0, 0) until written.
    VertexArray points;       // display coordinates
    VertexArray imagePoints;  // image coordinates
    QRect rect;       // display bounding rectangle, 20 px margin left and top
    QRect imageRect;  // image bounding rectangle, inside the frame
    bool selected;
    float scaleX;
    float scaleY;
};
