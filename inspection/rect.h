#pragma once
// A rectangular inspection region. It knows its place in display coordinates
// (the gShowW x gShowH editing space that the store saves) and in image
// coordinates (pixels of the camera frame), draws itself, reports its resize
// handles, follows a drag and produces the mask the engine applies.
//
// Plain and trivially copyable: it lives by value inside the region store,
// which the editor copies whole.
#include <QPoint>
#include <QRect>
#include <opencv2/core/mat.hpp>

class QPainter;

class ClustomRect {
public:
    // Both rectangles null, (0, 0)-(-1, -1), unselected.
    ClustomRect();

    // Pen width 3, magenta when selected; the caller sets the colour of
    // unselected shapes. The painter keeps the last pen set.
    void Draw(QPainter& painter);
    bool IsSelected() const { return selected; }
    void SetSelected(bool on) { selected = on; }

    // Handles run row by row: 0 top-left, 1 top, 2 top-right, 3 left,
    // 4 right, 5 bottom-left, 6 bottom, 7 bottom-right. Only a selected
    // rectangle reports one; otherwise *handle = -1 and false.
    bool PtInCtrl(QPoint p, int* handle) const;
    // p lies in rect grown by 20 on every side, edges included.
    bool Contains(QPoint p) const;
    // Display pixels per image pixel, gShowW / image width and gShowH / image
    // height. Unusable factors (zero, negative, not finite) are ignored.
    void setShowA(float sx, float sy);
    // Moves the edges of the handle by to - from. Nothing is clamped or
    // reordered here; the editor clamps with CheckInRange afterwards.
    void Resize(int handle, QPoint from, QPoint to);
    // Image rectangle from rect and the scale factors (corner and size each
    // rounded half-to-even), clipped to the camera frame.
    void setImageRect();
    // CV_8UC1 image of imageRect's size, all 255; empty when imageRect is empty.
    cv::Mat UpdateMask() const;
    void GetRectExt(QRect& out) const { out = rect; }

    QRect rect;       // display coordinates, inclusive corners
    QRect imageRect;  // image coordinates, inclusive corners, inside the frame
    bool selected;
    float scaleX;
    float scaleY;
};
