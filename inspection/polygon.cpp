/*
 * Keeps a polygon's vertices in display and image coordinates side by side. SetPoints fills the
 * display vertices, and setImageRect divides them by the scale factors into image vertices, then
 * lets BoundingRect derive both rectangles that Contains and UpdateMask use. Every loop runs to
 * count() rather than pointNum, so a pointNum written out of range reads as an empty polygon.
 * Resize moves one vertex in both spaces but leaves the rectangles until setImageRect runs again.
 */
#include "polygon.h"

#include "main.h"
#include "miscfunc.h"
#include "polygonmask.h"
#include "regionpen.h"

#include <QPainter>
#include <QtDebug>
#include <algorithm>
#include <cstring>
#include <opencv2/imgproc.hpp>
#include <vector>

RePolygon::RePolygon()
    : pointNum(0),
      rect(QPoint(0, 0), QPoint(-1, -1)),
      imageRect(QPoint(0, 0), QPoint(-1, -1)),
      selected(false),
      scaleX(1.0f),
      scaleY(1.0f)
{
}

RePolygon::RePolygon(int n, const QPoint* pts) : RePolygon()
{
    // The delegated constructor has already set every field, so a refused count leaves the empty
    // polygon it built.
    SetPoints(n, pts);
}

bool RePolygon::SetPoints(int n, const QPoint* pts)
{
    if (n < 0 || n > kMaxPolygonPoints || (n > 0 && !pts)) {
        qWarning() << "polygon of" << n << "vertices refused; at most" << kMaxPolygonPoints;
        return false;
    }
    points.assign(pts, n);
    pointNum = n;
    return true;
}

int RePolygon::count() const
{
    // pointNum is a public field and may be written directly; clamping here keeps every loop
    // inside the vertex arrays.
    return (pointNum < 0 || pointNum > kMaxPolygonPoints) ? 0 : pointNum;
}

void RePolygon::Draw(QPainter& painter)
{
    QPen pen = RegionPen(painter.pen(), selected);
    painter.setPen(pen);
    std::vector<QPoint> spare;
    painter.drawPolygon(points.block(count(), spare), count(), Qt::OddEvenFill);
}

bool RePolygon::PtInCtrl(QPoint p, int* handle) const
{
    int found = -1;
    if (selected) {
        const int n = count();
        for (int k = 0; k < n; ++k) {
            if (PointAround(points[k], p, 20)) {
                found = k;
                break;
            }
        }
    }
    if (handle)
        *handle = found;
    return found >= 0;
}

bool RePolygon::Contains(const QPoint& p) const
{
    // rect carries BoundingRect's 20 px left and top margin and loses a pixel on the right and
    // bottom, so right - left is the vertex span plus 19: vertices spread 59 px or less either way
    // fall back to the rectangle test.
    if (rect.right() - rect.left() <= 78 || rect.bottom() - rect.top() <= 78)
        return rect.contains(p);
    const int n = count();
    std::vector<cv::Point> contour;
    contour.reserve(n);
    for (int k = 0; k < n; ++k)
        contour.emplace_back(points[k].x(), points[k].y());
    // With measureDist false, pointPolygonTest returns +1, 0 or -1, so > 0 rejects points on an
    // edge.
    return cv::pointPolygonTest(contour, cv::Point2f(float(p.x()), float(p.y())), false) > 0;
}

void RePolygon::setShowA(float sx, float sy)
{
    AssignScale(sx, sy, scaleX, scaleY);
}

void RePolygon::Resize(int k, QPoint from, QPoint to, float sx, float sy)
{
    if (k < 0 || k >= count())
        return;
    const QPoint moved = points[k] + (to - from);
    if (!(2 < moved.x() && moved.x() < gShowW - 2 && 2 < moved.y() && moved.y() < gShowH - 2))
        return;
    points[k] = moved;
    // When either factor fails IsUsableScale, the image vertex keeps its old place and the two
    // arrays disagree until setImageRect runs.
    if (IsUsableScale(sx) && IsUsableScale(sy))
        imagePoints[k] = QPoint(RoundHalfEven(moved.x() / sx), RoundHalfEven(moved.y() / sy));
}

void RePolygon::setImageRect()
{
    const int n = count();
    for (int k = 0; k < n; ++k)
        imagePoints[k] = QPoint(RoundHalfEven(points[k].x() / scaleX), RoundHalfEven(points[k].y() / scaleY));
    BoundingRect();
}

void RePolygon::BoundingRect()
{
    const int n = count();
    // With no vertex at all the rectangles sit at the origin.
    QPoint imin = n > 0 ? imagePoints[0] : QPoint(0, 0);
    QPoint dmin = n > 0 ? points[0] : QPoint(0, 0);
    QPoint imax = imin, dmax = dmin;
    for (int k = 1; k < n; ++k) {
        imin.setX(qMin(imin.x(), imagePoints[k].x()));
        imin.setY(qMin(imin.y(), imagePoints[k].y()));
        imax.setX(qMax(imax.x(), imagePoints[k].x()));
        imax.setY(qMax(imax.y(), imagePoints[k].y()));
        dmin.setX(qMin(dmin.x(), points[k].x()));
        dmin.setY(qMin(dmin.y(), points[k].y()));
        dmax.setX(qMax(dmax.x(), points[k].x()));
        dmax.setY(qMax(dmax.y(), points[k].y()));
    }
    QRect image;
    image.setCoords(imin.x(), imin.y(), imax.x() - 1, imax.y() - 1);
    imageRect = ClipToFrame(image, FrameSizeFromScale(scaleX, scaleY));
    rect.setCoords(dmin.x() - 20, dmin.y() - 20, dmax.x() - 1, dmax.y() - 1);
}

cv::Mat RePolygon::UpdateMask() const
{
    std::vector<QPoint> spare;
    return StrictPolygonMask(imagePoints.block(count(), spare), count(), imageRect);
}

bool RePolygon::operator==(const RePolygon& other) const
{
    const auto sameBits = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    // sameBits compares the float bit patterns, so a NaN scale equals itself and 0.0 differs from
    // -0.0, unlike ==.
    return pointNum == other.pointNum && rect == other.rect && imageRect == other.imageRect
           && selected == other.selected && sameBits(scaleX, other.scaleX) && sameBits(scaleY, other.scaleY)
           && points == other.points && imagePoints == other.imagePoints;
}
