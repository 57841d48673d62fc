// The pointer gestures of region editing on the enlarged view showing the
// template: selecting, moving and resizing regions by dragging, and drawing
// new rectangles, circles and polygons.
#include "cammerwidget.h"

#include "main.h"
#include "miscfunc.h"
#include "panelstyle.h"
#include "panelwindow.h"

#include <QCursor>
#include <algorithm>
#include <cstdlib>

namespace {

// The band a drawn corner or vertex is pulled into.
QPoint intoBand(QPoint p)
{
    // Each coordinate goes through CheckInRange on its own, x with 1 and y with 0, and a point is
    // always returned, so a tap beyond the band is adjusted rather than rejected here.
    int x = p.x(), y = p.y();
    CheckInRange(&x, 1);
    CheckInRange(&y, 0);
    return QPoint(x, y);
}

} // namespace

// Distances are in view pixels, so each is divided by the show scale to give image pixels, and a
// scale of zero or less counts as 1. With showScaleX 2.0, a 5-pixel step gives 2.5 and is ignored,
// while a 6-pixel step gives 3 and passes. Callers move lastPoint only after a shift, so a slow
// drag still adds up to the threshold.
bool CammerWidget::farEnough(QPoint p) const
{
    // Three image pixels in x or y before a drag moves a region.
    const float dx = std::abs(p.x() - lastPoint.x()) / (showScaleX > 0 ? showScaleX : 1.0f);
    const float dy = std::abs(p.y() - lastPoint.y()) / (showScaleY > 0 ? showScaleY : 1.0f);
    return dx >= 3.0f || dy >= 3.0f;
}

// The press corner stays fixed and the radius is half the shorter side, so the circle sits in a
// square from that corner. Dragging from (100,50) to (140,70) gives a 41×21 box, radius 10 and
// centre (110,60). A drag up or left gives a negative side and radius 0. The inner radius restarts
// at 0.
void CammerWidget::squareDrawnCircle(QPoint second)
{
    drawCircle.rect = QRect(drawCircle.rect.topLeft(), second);
    const int r = std::max(0, std::min(drawCircle.rect.width(), drawCircle.rect.height()) / 2);
    drawCircle.radius = r;
    drawCircle.innerRadius = 0;
    drawCircle.centerX = drawCircle.rect.left() + r;
    drawCircle.centerY = drawCircle.rect.top() + r;
    drawCircle.UpdateRect();
}

bool CammerWidget::editPress(QPoint p)
{
    // touchAction names the gesture under way: 1 draws a polygon or a dragged box, 2 moves a
    // region, 3 resizes one by a handle, 5 is a box pressed but not yet dragged, and 0 is none.
    touchAction = 0;
    isPressed = true;
    // Copy mode lasts for one press: the flag is cleared first and the press point becomes the
    // place of the copy. This is the only path that returns false.
    if (win->isCopyArea) {
        win->isCopyArea = false;
        SlotCopyArea(p);
        return false;
    }
    const int g = win->editDetect;
    if (win->drawMode == DrawMode::Select) {
        if (GetSelectedRect() && PtInRegion(p)) {
            int handle = -1;
            // A handle of the selected region starts a resize, and any other point inside it
            // starts a move. Polygons are then handled in the isPolygonAction branch of editMove
            // and other shapes in its shapeDrag switch, hence the choice of flag.
            if (regionHandle(selectedROI, p, &handle)) {
                ctrlHandle = handle;
                touchAction = 3;
            } else {
                ctrlHandle = -1;
                setCursor(Qt::SizeAllCursor);
                touchAction = 2;
            }
            lastPoint = p;
            (editStore->roiShape[g][selectedROI] == kShapePolygon ? isPolygonAction : shapeDrag) = true;
        } else if (GetSelectedRect()) {
            // A press beside the selected region only deselects it; the
            // next press selects what lies under it.
            lastSelectedROI = selectedROI;
            setRegionSelected(selectedROI, false);
            selectedROI = -1;
            setCursor(Qt::CrossCursor);
            curPoint = lastPoint = p;
        } else if (PtInRect(p)) {
            setRegionSelected(selectedROI, true);
            setCursor(Qt::SizeAllCursor);
            ctrlObject = 0;
            lastPoint = p;
            touchAction = 2;
            (editStore->roiShape[g][selectedROI] == kShapePolygon ? isPolygonAction : shapeDrag) = true;
        }
        update();
        return true;
    }
    setCursor(Qt::CrossCursor);
    curPoint = lastPoint = p;
    switch (win->drawMode) {
    case DrawMode::Rectangle:
        drawRect.rect = QRect(p, p);
        touchAction = 5;
        shapeDrag = true;
        break;
    case DrawMode::Circle:
        // The rectangle is set first because squareDrawnCircle keeps its top-left, so the circle
        // starts with radius 0 at the press.
        drawCircle.rect = QRect(p, p);
        squareDrawnCircle(p);
        touchAction = 5;
        shapeDrag = true;
        break;
    case DrawMode::Polygon:
        touchAction = 1;
        isPolygonAction = true;
        // Freehand polygons take their vertices from editMove, not from presses.
        if (win->isDrawHand)
            break;
        // At the limit the count is stepped back by one and the tap adds no vertex.
        if (drawPointCount >= kMaxPolygonPoints) {
            drawPointCount = kMaxPolygonPoints - 1;
            warnOperator(PanelStyle::message(Msg::NoteThePolygonAreaWithUpTo));
        } else if (drawPointCount > 0 && std::abs(p.x() - drawPoints[0].x()) <= 9
                   && std::abs(p.y() - drawPoints[0].y()) <= 9) {
            // Closing on the first vertex, as the editor's polygon button
            // does (its caption follows); with fewer than three vertices the
            // tap is swallowed and drawing goes on.
            if (!win->editorClosePolygon())
                SavePolygon();
        } else {
            // Any other tap, the first one included, adds a vertex pulled into the band.
            drawPoints[drawPointCount++] = intoBand(p);
        }
        update();
        break;
    default:
        break;
    }
    return true;
}

void CammerWidget::editHover(QPoint p)
{
    int handle = -1;
    const int g = win->editDetect;
    if (validRegion(selectedROI) && regionSelectedMark(selectedROI) && regionHandle(selectedROI, p, &handle)) {
        if (editStore->roiShape[g][selectedROI] == kShapePolygon) {
            setCursor(Qt::SizeFDiagCursor);
            return;
        }
        // Handle numbers 0 to 7 pick a resize cursor, and the clamp keeps any other number inside
        // the table. All handles of a polygon get one diagonal cursor instead.
        static const Qt::CursorShape byHandle[8] = {
            Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
            Qt::SizeHorCursor, Qt::SizeBDiagCursor, Qt::SizeVerCursor, Qt::SizeFDiagCursor};
        setCursor(byHandle[std::clamp(handle, 0, 7)]);
    } else if (PtInRectMove(p)) {
        setCursor(Qt::SizeAllCursor);
    } else {
        setCursor(Qt::ArrowCursor);
        update();
    }
}

void CammerWidget::editMove(QPoint p)
{
    const int g = win->editDetect;
    // Refreshes selectedROI when it no longer names a marked region, so the branches below act on
    // the region that is really selected.
    if (!validRegion(selectedROI) || !regionSelectedMark(selectedROI))
        GetSelectedRect();
    // With no drag under way, a move only updates the cursor.
    if (!shapeDrag && !isPolygonAction) {
        editHover(p);
        return;
    }
    CammerSingleton& e = *editStore;
    if (isPolygonAction) {
        if (touchAction == 2 && isPressed && validRegion(selectedROI)) {
            // A polygon that cannot move without leaving the band stays put and lastPoint is kept,
            // so the next event tries again from the same origin.
            if (farEnough(p) && shiftRegion(selectedROI, p.x() - lastPoint.x(), p.y() - lastPoint.y()))
                lastPoint = p;
        } else if (touchAction == 3 && isPressed && validRegion(selectedROI)) {
            e.roiPolygon[g][selectedROI].Resize(ctrlHandle, lastPoint, p, showScaleX, showScaleY);
            lastPoint = p;
        } else if (touchAction == 1 && win->isDrawHand && drawPointCount <= kMaxPolygonPoints - 2) {
            drawPoints[drawPointCount++] = intoBand(p);
        }
        update();
    }
    // Polygon gestures end here, since they never set shapeDrag.
    if (!shapeDrag)
        return;
    switch (touchAction) {
    case 3:
        if (validRegion(selectedROI)) {
            // A circle's box is resized, fitted by CheckInRange(false), then squared again. No
            // mask is rebuilt per step; editRelease rebuilds it.
            if (e.roiShape[g][selectedROI] == kShapeCircle) {
                Circle& c = e.roiCircle[g][selectedROI];
                c.Resize(ctrlHandle, lastPoint, p);
                CheckInRange(&c.rect, false);
                circleFromBox(c);
            } else {
                ClustomRect& r = e.roiRect[g][selectedROI];
                r.Resize(ctrlHandle, lastPoint, p);
                CheckInRange(&r.rect, false);
            }
        }
        lastPoint = p;
        update();
        break;
    case 5:
    case 1: {
        // The first move turns 5 into 1, which marks the box as really dragged; editRelease keeps
        // only boxes in state 1.
        touchAction = 1;
        const QPoint second = intoBand(p);
        if (win->drawMode == DrawMode::Circle)
            squareDrawnCircle(second);
        else
            drawRect.rect.setBottomRight(second);
        update();
        break;
    }
    case 2:
        // shiftRegion rebuilds the mask at each step that passes the threshold.
        if (validRegion(selectedROI) && farEnough(p)) {
            shiftRegion(selectedROI, p.x() - lastPoint.x(), p.y() - lastPoint.y());
            lastPoint = p;
            update();
        }
        break;
    default:
        break;
    }
}

void CammerWidget::editRelease()
{
    if (shapeDrag && touchAction == 1) {
        // Both spans must exceed 9 pixels. A box dragged up or left has negative spans and is
        // dropped, which ends drawing with no region.
        const QRect box = win->drawMode == DrawMode::Circle ? drawCircle.rect : drawRect.rect;
        // Only a box dragged open to the right and downwards.
        const bool accepted = box.right() - box.left() > 9 && box.bottom() - box.top() > 9;
        if (!accepted) {
            win->drawMode = DrawMode::Select;
            touchAction = 0;
        } else if (!refuseWhenFull()) {
            addDrawnBox();
            win->drawMode = DrawMode::Select;
            touchAction = 0;
        }
        shapeDrag = false;
    } else if (shapeDrag && touchAction == 5) {
        win->drawMode = DrawMode::Select;
        touchAction = 0;
        shapeDrag = false;
    } else if (touchAction == 2 || touchAction == 3) {
        // Moves and handle resizes have their mask rebuilt here, once the geometry is final.
        if (validRegion(selectedROI))
            rebuildRegion(selectedROI);
        isPolygonAction = false;
        shapeDrag = false;
        touchAction = 0;
    } else if (isPolygonAction && touchAction == 1 && win->isDrawHand) {
        // Freehand strokes of five vertices or fewer are discarded, and longer ones are saved.
        // Polygons drawn by taps are not ended by a release.
        if (drawPointCount <= 5) {
            isPolygonAction = false;
            touchAction = 0;
            win->drawMode = DrawMode::Select;
            drawPointCount = 0;
        } else {
            SavePolygon();
        }
    }
    ShowHideROIPara();
    isPressed = false;
    update();
}
