#pragma once
// A circular inspection region, a full disc or a ring. Display and image
// coordinates as for ClustomRect; plain and trivially copyable.
//
// Invariant after UpdateRect: 0 <= innerRadius <= radius and rect is
// (centerX - radius, centerY - radius)-(centerX + radius - 1, centerY + radius - 1).
#include <QPoint>
#include <QRect>
#include <opencv2/core/mat.hpp>

class QPainter;

class Circle {
public:
    // Null rectangles, inner radius 0, unselected, then UpdateAll: centre
    // (0, 0), radius 0.
    Circle();

    // Outer circle with a width-3 pen, magenta when selected; the inner circle
    // always yellow. The painter keeps the yellow pen.
    void Draw(QPainter& painter);
    bool IsSelected() const { return selected; }
    void SetSelected(bool on) { selected = on; }

    // Handles are found only within 20 px of the outer radius. Screen y grows
    // downward, so the vertical order is the reverse of the rectangle's:
    // 0 below-left, 1 below, 2 below-right, 3 left, 4 right, 5 above-left,
    // 6 above, 7 above-right.
    bool PtInCtrl(QPoint p, int* handle) const;
    // p lies in rect grown by 20 on every side, edges included.
    bool Contains(QPoint p) const;
    void setShowA(float sx, float sy);
    // The radius becomes the distance from the centre to `to` (truncated),
    // kept so that the circle stays inside the display band; the handle and
    // `from` are not used.
    void Resize(int handle, QPoint from, QPoint to);
    // Display square from centre and radius; keeps the inner radius in 0..radius.
    void UpdateRect();
    // The largest circle that fits the top-left corner of rect, then UpdateRect.
    void UpdateAll();
    // Shrinks the radius so that the circle lies inside the display band
    // (a centre outside the band gives radius 0), then UpdateRect.
    void ClampRadius();
    // Image centre (truncated), radii (mean of both scales, half-to-even) and
    // the image square, clipped to the camera frame.
    void setImageRect();
    // CV_8UC1 of imageRect's size: 255 where imageInnerRadius^2 <= d^2 <
    // imageRadius^2, d measured from the image centre; empty for an empty rect.
    cv::Mat UpdateMask() const;
    void GetRectExt(QRect& out) const { out = rect; }

    QRect rect;        // display bounding square of the outer circle
    QRect imageRect;   // image bounding square, inside the frame
    int centerX;
    int centerY;
    int radius;
    int innerRadius;   // 0: full disc; larger: ring
    int imageCenterX;
    int imageCenterY;
    int imageRadius;
    int imageInnerRadius;
    bool selected;
    float scaleX;
    float scaleY;
};
