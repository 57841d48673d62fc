/*
 * Implements the circular region the editor draws and the engine judges. Centre and radii are the
 * stored shape; UpdateRect derives the display square from them and must follow any change to
 * centre or radii. setShowA sets the display-to-image scale, setImageRect turns the display shape
 * into image fields with it, and UpdateMask reads only those image fields, so the calls go in that
 * order.
 */
#include "circle.h"

#include "main.h"
#include "miscfunc.h"
#include "regionpen.h"

#include <QPainter>
#include <cmath>

Circle::Circle()
    : rect(QPoint(0, 0), QPoint(-1, -1)),
      imageRect(QPoint(0, 0), QPoint(-1, -1)),
      centerX(0),
      centerY(0),
      radius(0),
      innerRadius(0),
      imageCenterX(0),
      imageCenterY(0),
      imageRadius(0),
      imageInnerRadius(0),
      selected(false),
      scaleX(1.0f),
      scaleY(1.0f)
{
    // On the null rect (0,0)-(-1,-1) both sides measure 0, so the radius is 0 and the centre (0,
    // 0).
    UpdateAll();
}

void Circle::Draw(QPainter& painter)
{
    QPen pen = RegionPen(painter.pen(), selected);
    painter.setPen(pen);
    painter.drawEllipse(rect);
    pen.setColor(Qt::yellow);
    painter.setPen(pen);
    // The inner square uses rect's inclusive -1 convention: centre (50, 50) and inner radius 10
    // give (40,40)-(59,59).
    painter.drawEllipse(QRect(QPoint(centerX - innerRadius, centerY - innerRadius),
                              QPoint(centerX + innerRadius - 1, centerY + innerRadius - 1)));
}

bool Circle::PtInCtrl(QPoint p, int* handle) const
{
    int found = -1;
    if (selected) {
        const qint64 dx = p.x() - centerX;
        const qint64 dy = p.y() - centerY;
        const qint64 d2 = dx * dx + dy * dy;
        // Squared in 64 bits, so the 40 px band around the outer circle cannot overflow int for
        // large coordinates.
        const qint64 outer = qint64(radius) + 20;
        const qint64 inner = qint64(radius) - 20;
        if (d2 <= outer * outer && d2 >= inner * inner) {
            // Within 20 px of the vertical axis a point is above or below; e.g. (cx + 5, cy -
            // radius) gives 6.
            if (std::abs(centerX - p.x()) < 20)
                found = p.y() <= centerY ? 6 : 1;
            else if (std::abs(centerY - p.y()) < 20)
                found = p.x() < centerX ? 3 : 4;
            else if (p.x() < centerX)
                found = p.y() > centerY ? 0 : 5;
            else
                found = p.y() > centerY ? 2 : 7;
        }
    }
    if (handle)
        *handle = found;
    return found >= 0;
}

bool Circle::Contains(QPoint p) const
{
    return rect.adjusted(-20, -20, 20, 20).contains(p);
}

void Circle::setShowA(float sx, float sy)
{
    AssignScale(sx, sy, scaleX, scaleY);
}

void Circle::Resize(int, QPoint, QPoint to)
{
    const float dx = float(to.x() - centerX);
    const float dy = float(to.y() - centerY);
    // Centre (100, 100) and `to` (103, 104) give sqrt(25) = 5.
    radius = static_cast<int>(std::sqrt(dx * dx + dy * dy));
    ClampRadius();
}

void Circle::UpdateRect()
{
    if (innerRadius < 0)
        innerRadius = 0;
    if (innerRadius > radius)
        innerRadius = radius;
    rect.setCoords(centerX - radius, centerY - radius, centerX + radius - 1, centerY + radius - 1);
}

void Circle::UpdateAll()
{
    const int r = qMin((rect.right() - rect.left() + 1) / 2, (rect.bottom() - rect.top() + 1) / 2);
    radius = r;
    centerX = rect.left() + r;
    centerY = rect.top() + r;
    UpdateRect();
}

void Circle::ClampRadius()
{
    // The display square (cx - r .. cx + r - 1) must stay within 3 .. bound - 3.
    const int limit = qMin(qMin(centerX - 3, gShowW - 2 - centerX), qMin(centerY - 3, gShowH - 2 - centerY));
    // qMax keeps the upper bound at least 0, so a centre outside the band gives radius 0.
    radius = qBound(0, radius, qMax(limit, 0));
    UpdateRect();
}

void Circle::setImageRect()
{
    // Radius 100 with scales 0.5 and 0.25 gives (200 + 400) / 2 = 300.
    imageRadius = RoundHalfEven((radius / scaleX + radius / scaleY) * 0.5f);
    imageInnerRadius = RoundHalfEven((innerRadius / scaleX + innerRadius / scaleY) * 0.5f);
    imageCenterX = static_cast<int>(centerX / scaleX);
    imageCenterY = static_cast<int>(centerY / scaleY);
    QRect r;
    r.setCoords(imageCenterX - imageRadius, imageCenterY - imageRadius,
                imageCenterX + imageRadius - 1, imageCenterY + imageRadius - 1);
    imageRect = ClipToFrame(r, FrameSizeFromScale(scaleX, scaleY));
}

cv::Mat Circle::UpdateMask() const
{
    if (imageRect.width() <= 0 || imageRect.height() <= 0)
        return cv::Mat();
    cv::Mat mask(imageRect.height(), imageRect.width(), CV_8UC1);
    const qint64 outer2 = qint64(imageRadius) * imageRadius;
    const qint64 inner2 = qint64(imageInnerRadius) * imageInnerRadius;
    // The image rectangle may have been clipped to the frame: distances are
    // measured from the image centre, not from the clipped corner.
    for (int r = 0; r < mask.rows; ++r) {
        const qint64 dy = imageRect.top() + r - imageCenterY;
        uchar* row = mask.ptr<uchar>(r);
        for (int c = 0; c < mask.cols; ++c) {
            const qint64 dx = imageRect.left() + c - imageCenterX;
            const qint64 d2 = dx * dx + dy * dy;
            // Outer 3 and inner 1 mark d2 from 1 to 8: the centre pixel (d2 = 0) and the outer
            // boundary (d2 = 9) stay 0.
            row[c] = (inner2 <= d2 && d2 < outer2) ? 255 : 0;
        }
    }
    return mask;
}
