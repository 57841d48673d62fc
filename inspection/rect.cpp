/*
 * Keeps a rectangle in display coordinates, which drags change through PtInCtrl and Resize, and
 * derives the image rectangle from it with setImageRect. UpdateMask turns that image rectangle
 * into a full mask, so setImageRect must run after each edit or scale change for the mask to
 * follow.
 */
#include "rect.h"

#include "miscfunc.h"
#include "regionpen.h"

#include <QPainter>

ClustomRect::ClustomRect()
    : rect(QPoint(0, 0), QPoint(-1, -1)),
      imageRect(QPoint(0, 0), QPoint(-1, -1)),
      selected(false),
      scaleX(1.0f),
      scaleY(1.0f)
{
}

void ClustomRect::Draw(QPainter& painter)
{
    QPen pen = RegionPen(painter.pen(), selected);
    painter.setPen(pen);
    painter.drawRect(rect);
}

bool ClustomRect::PtInCtrl(QPoint p, int* handle) const
{
    int found = -1;
    if (selected) {
        const int x1 = rect.left(), y1 = rect.top(), x2 = rect.right(), y2 = rect.bottom();
        // A quarter of the width and height, for example 25 for a 100 px wide rectangle, handed to
        // LineAround for the edge tests.
        const int tx = (x2 - x1 + 1) / 4;
        const int ty = (y2 - y1 + 1) / 4;
        // Corners are tried before edges, so where a corner's 20 px reach overlaps an edge zone
        // the corner handle wins.
        if (PointAround(QPoint(x1, y1), p, 20))
            found = 0;
        else if (PointAround(QPoint(x2, y1), p, 20))
            found = 2;
        else if (PointAround(QPoint(x1, y2), p, 20))
            found = 5;
        else if (PointAround(QPoint(x2, y2), p, 20))
            found = 7;
        else if (LineAround(x1, p.x(), p.y(), y1, y2, tx))
            found = 3;
        else if (LineAround(x2, p.x(), p.y(), y1, y2, tx))
            found = 4;
        else if (LineAround(y1, p.y(), p.x(), x1, x2, ty))
            found = 1;
        else if (LineAround(y2, p.y(), p.x(), x1, x2, ty))
            found = 6;
    }
    if (handle)
        *handle = found;
    return found >= 0;
}

bool ClustomRect::Contains(QPoint p) const
{
    return rect.adjusted(-20, -20, 20, 20).contains(p);
}

void ClustomRect::setShowA(float sx, float sy)
{
    AssignScale(sx, sy, scaleX, scaleY);
}

void ClustomRect::Resize(int handle, QPoint from, QPoint to)
{
    const QPoint d = to - from;
    switch (handle) {
    case 0: rect.adjust(d.x(), d.y(), 0, 0); break;
    case 1: rect.adjust(0, d.y(), 0, 0); break;
    case 2: rect.adjust(0, d.y(), d.x(), 0); break;
    case 3: rect.adjust(d.x(), 0, 0, 0); break;
    case 4: rect.adjust(0, 0, d.x(), 0); break;
    case 5: rect.adjust(d.x(), 0, 0, d.y()); break;
    case 6: rect.adjust(0, 0, 0, d.y()); break;
    case 7: rect.adjust(0, 0, d.x(), d.y()); break;
    default: break;
    }
}

void ClustomRect::setImageRect()
{
    const int x1 = RoundHalfEven(rect.left() / scaleX);
    const int y1 = RoundHalfEven(rect.top() / scaleY);
    // The size is rounded on its own rather than taken from the rounded right edge, so equal
    // widths map to equal widths: rect 10..29 (20 wide) at scale 2 gives 5..14.
    const int x2 = x1 + RoundHalfEven((rect.right() - rect.left() + 1) / scaleX) - 1;
    const int y2 = y1 + RoundHalfEven((rect.bottom() - rect.top() + 1) / scaleY) - 1;
    QRect r;
    r.setCoords(x1, y1, x2, y2);
    imageRect = ClipToFrame(r, FrameSizeFromScale(scaleX, scaleY));
}

cv::Mat ClustomRect::UpdateMask() const
{
    if (imageRect.width() <= 0 || imageRect.height() <= 0)
        return cv::Mat();
    // The rectangle fills its own bounding box, so no pixel inside it is masked out.
    return cv::Mat(imageRect.height(), imageRect.width(), CV_8UC1, cv::Scalar(255));
}
