// Region editing on the camera view: hit tests, selection, moving and
// resizing by buttons, new regions from drawn shapes, copying and deleting.
// Every edit keeps the regions of a stage inside the display band (and so
// inside the camera frame), at most 50 of them, and every polygon with at
// least three vertices.
#include "cammerwidget.h"

#include "choosebox.h"
#include "colorbutton.h"
#include "main.h"
#include "miscfunc.h"
#include "panelstyle.h"
#include "panelwindow.h"
#include "regionparams.h"
#include "wizardpara.h"

#include <QCursor>
#include <algorithm>
#include <cstring>

namespace {

constexpr int kBand = 3;      // display margin every region keeps
constexpr int kMinRadius = 5; // the smallest circle a drag can draw

} // namespace

// The stored count is clamped to 0..kRegionsPerStage, and a stage outside 0..kStages-1 gives 0, so
// every loop bounded by this count stays inside the region arrays.
int CammerWidget::regionCount() const
{
    const int g = win->editDetect;
    return g >= 0 && g < kStages ? std::clamp(editStore->roiNum[g], 0, kRegionsPerStage) : 0;
}

// Returns false for -1, the value selectedROI holds when nothing is selected.
bool CammerWidget::validRegion(int j) const
{
    return j >= 0 && j < regionCount();
}

// Undoes the zoom by subtracting the offset and then dividing by the factor, which counts as 1
// when zero or less. With factor 2 and offset (100,40), view point (300,140) maps to (100,50).
// toPoint rounds first and the quotient is truncated.
QPoint CammerWidget::toDisplay(const QPointF& at) const
{
    const QPoint view = at.toPoint();
    const double f = win->zoomFactor > 0 ? win->zoomFactor : 1.0;
    return QPoint(int((view.x() - win->zoomOffset.x()) / f), int((view.y() - win->zoomOffset.y()) / f));
}

// Dispatches on the region's shape kind, and an unknown kind changes nothing. j is not
// range-checked here, so callers pass an index already known to exist.
void CammerWidget::setRegionSelected(int j, bool on)
{
    const int g = win->editDetect;
    CammerSingleton& e = *editStore;
    switch (e.roiShape[g][j]) {
    case kShapeRect: e.roiRect[g][j].SetSelected(on); break;
    case kShapeCircle: e.roiCircle[g][j].SetSelected(on); break;
    case kShapePolygon: e.roiPolygon[g][j].SetSelected(on); break;
    default: break;
    }
}

// Same dispatch, where an unknown kind reads as not selected.
bool CammerWidget::regionSelectedMark(int j) const
{
    const int g = win->editDetect;
    const CammerSingleton& e = *editStore;
    switch (e.roiShape[g][j]) {
    case kShapeRect: return e.roiRect[g][j].IsSelected();
    case kShapeCircle: return e.roiCircle[g][j].IsSelected();
    case kShapePolygon: return e.roiPolygon[g][j].IsSelected();
    default: return false;
    }
}

// handle is reset first, so an unknown shape leaves it at -1.
bool CammerWidget::regionHandle(int j, QPoint p, int* handle) const
{
    const int g = win->editDetect;
    const CammerSingleton& e = *editStore;
    *handle = -1;
    switch (e.roiShape[g][j]) {
    case kShapeRect: return e.roiRect[g][j].PtInCtrl(p, handle);
    case kShapeCircle: return e.roiCircle[g][j].PtInCtrl(p, handle);
    case kShapePolygon: return e.roiPolygon[g][j].PtInCtrl(p, handle);
    default: return false;
    }
}

// A handle counts as a hit before the shape's own area is tested, so a handle reaching outside the
// shape still picks it.
bool CammerWidget::regionHit(int j, QPoint p) const
{
    const int g = win->editDetect;
    const CammerSingleton& e = *editStore;
    int handle = -1;
    if (regionHandle(j, p, &handle))
        return true;
    switch (e.roiShape[g][j]) {
    case kShapeRect: return e.roiRect[g][j].Contains(p);
    case kShapeCircle: return e.roiCircle[g][j].Contains(p);
    case kShapePolygon: return e.roiPolygon[g][j].Contains(p);
    default: return false;
    }
}

// Called after geometry changes. The show scale is set first, then the image-pixel rect is
// recomputed from it, then the mask in editRoiMask is regenerated.
void CammerWidget::rebuildRegion(int j)
{
    const int g = win->editDetect;
    CammerSingleton& e = *editStore;
    switch (e.roiShape[g][j]) {
    case kShapeRect:
        e.roiRect[g][j].setShowA(showScaleX, showScaleY);
        e.roiRect[g][j].setImageRect();
        editRoiMask[g][j] = e.roiRect[g][j].UpdateMask();
        break;
    case kShapeCircle:
        e.roiCircle[g][j].setShowA(showScaleX, showScaleY);
        e.roiCircle[g][j].setImageRect();
        editRoiMask[g][j] = e.roiCircle[g][j].UpdateMask();
        break;
    case kShapePolygon:
        e.roiPolygon[g][j].setShowA(showScaleX, showScaleY);
        e.roiPolygon[g][j].setImageRect();
        editRoiMask[g][j] = e.roiPolygon[g][j].UpdateMask();
        break;
    default:
        break;
    }
}

// Squares a circle's box from its top-left, with the radius half the shorter side and the inner
// radius held within 0..radius. A 40×30 box at (10,10) gives radius 15 and centre (25,25), and an
// inner radius of 20 drops to 15.
void CammerWidget::circleFromBox(Circle& c)
{
    const int r = std::min(c.rect.width(), c.rect.height()) / 2;
    c.radius = r;
    c.centerX = c.rect.left() + r;
    c.centerY = c.rect.top() + r;
    c.innerRadius = std::clamp(c.innerRadius, 0, r);
    c.UpdateRect();
}

QRect CammerWidget::polygonBand() const
{
    // The view's own area when it is smaller than the display, less the margin.
    const int w = std::min(width() > 0 ? width() : gShowW, gShowW);
    const int h = std::min(height() > 0 ? height() : gShowH, gShowH);
    // Both kBand and w - 4 leave three pixels free, because a QRect includes its bottom-right
    // corner, which leaves columns w-3 to w-1 outside.
    return QRect(QPoint(kBand, kBand), QPoint(w - 4, h - 4));
}

bool CammerWidget::shiftRegion(int j, int dx, int dy)
{
    const int g = win->editDetect;
    CammerSingleton& e = *editStore;
    switch (e.roiShape[g][j]) {
    // Rectangles and circles are shifted and then moved back whole inside by CheckInRange(true),
    // so they report success.
    case kShapeRect: {
        QRect& r = e.roiRect[g][j].rect;
        r.translate(dx, dy);
        CheckInRange(&r, true);
        break;
    }
    case kShapeCircle: {
        Circle& c = e.roiCircle[g][j];
        c.rect.translate(dx, dy);
        CheckInRange(&c.rect, true);
        circleFromBox(c);
        break;
    }
    // A polygon moves all or nothing. Every vertex is checked against the band before any vertex
    // moves, so a blocked step leaves the shape intact and returns false.
    case kShapePolygon: {
        RePolygon& poly = e.roiPolygon[g][j];
        const int n = poly.count();
        const QRect band = polygonBand();
        for (int k = 0; k < n; ++k)
            if (!band.contains(poly.points[k] + QPoint(dx, dy)))
                return false;
        for (int k = 0; k < n; ++k)
            poly.points[k] += QPoint(dx, dy);
        break;
    }
    default:
        return false;
    }
    // Only a successful shift rebuilds the mask.
    rebuildRegion(j);
    return true;
}

// Picks the lowest-index marked region, and leaves selectedROI unchanged when none is marked.
bool CammerWidget::GetSelectedRect()
{
    for (int j = 0; j < regionCount(); ++j) {
        if (regionSelectedMark(j)) {
            selectedROI = j;
            return true;
        }
    }
    return false;
}

bool CammerWidget::PtInRegion(QPoint p) const
{
    return validRegion(selectedROI) && regionHit(selectedROI, p);
}

// Searches round from the selected region, itself first, so repeated taps keep the current choice
// where regions overlap. tapPoint is kept for SlotNextROI. With no regions the loop never runs,
// which avoids a modulo by zero.
bool CammerWidget::PtInRect(QPoint p)
{
    const int n = regionCount();
    const int start = validRegion(selectedROI) ? selectedROI : 0;
    for (int k = 0; k < n; ++k) {
        const int j = (start + k) % n;
        if (regionHit(j, p)) {
            selectedROI = j;
            tapPoint = p;
            return true;
        }
    }
    return false;
}

// Unlike PtInRect, this changes neither the selection nor tapPoint, as hovering needs.
bool CammerWidget::PtInRectMove(QPoint p) const
{
    for (int j = 0; j < regionCount(); ++j)
        if (regionHit(j, p))
            return true;
    return false;
}

// Also abandons any polygon being drawn and returns to Select mode.
void CammerWidget::DeselectROI()
{
    isPolygonAction = false;
    touchAction = 0;
    win->drawMode = DrawMode::Select;
    drawPointCount = 0;
    if (validRegion(selectedROI))
        setRegionSelected(selectedROI, false);
    selectedROI = -1;
}

// Steps through the regions hit at the last tap, starting after the current one and wrapping. With
// 3 regions and region 1 selected, it tests 2, then 0, then 1. With nothing selected (-1) it
// starts at 0. Nothing changes when no region is hit.
void CammerWidget::SlotNextROI()
{
    const int n = regionCount();
    for (int k = 1; k <= n; ++k) {
        const int j = (selectedROI + k + n) % n;
        if (regionHit(j, tapPoint)) {
            DeselectROI();
            selectedROI = j;
            setRegionSelected(j, true);
            ShowHideROIPara();
            update();
            return;
        }
    }
}

// Only moveMode 2 shifts every region; other modes shift just the selected region. When that
// region is missing or blocked, the view is not refreshed.
void CammerWidget::SlotMove(int dx, int dy)
{
    if (moveMode == 2) {
        // Every region of the stage by the step; a polygon that would leave
        // the view stays where it is, the others move.
        for (int j = 0; j < regionCount(); ++j)
            shiftRegion(j, dx, dy);
    } else if (!validRegion(selectedROI) || !shiftRegion(selectedROI, dx, dy)) {
        return;
    }
    ShowHideROIPara();
    update();
}

// Each button shifts by one display pixel.
void CammerWidget::SlotMoveT() { SlotMove(0, -1); }
void CammerWidget::SlotMoveB() { SlotMove(0, 1); }
void CammerWidget::SlotMoveL() { SlotMove(-1, 0); }
void CammerWidget::SlotMoveR() { SlotMove(1, 0); }

void CammerWidget::SlotMoveAll()
{
    if (!validRegion(selectedROI))
        return;
    // moveMode cycles through 0, 1 and 2, and the button caption follows it from captions.
    moveMode = (moveMode + 1) % 3;
    static const Msg captions[3] = {Msg::HideSet, Msg::AllMove, Msg::SingDisp};
    BtnMoveAll->setText(PanelStyle::message(captions[moveMode]));
    ShowHideROIPara();
}

// Counts the parts the size buttons can pick: two corners of a rectangle, three parts of a circle,
// one per polygon vertex. ctrlObject then wraps, for example from 3 to 0 on a four-vertex polygon.
void CammerWidget::SlotChangeObject()
{
    if (!validRegion(selectedROI))
        return;
    const int g = win->editDetect;
    const CammerSingleton& e = *editStore;
    int parts = 1;
    switch (e.roiShape[g][selectedROI]) {
    case kShapeRect: parts = 2; break;
    case kShapeCircle: parts = 3; break;
    case kShapePolygon: parts = std::max(1, e.roiPolygon[g][selectedROI].count()); break;
    default: break;
    }
    ctrlObject = ctrlObject + 1 >= parts ? 0 : ctrlObject + 1;
    ShowHideROIPara();
    update();
}

// Changes the part chosen by ctrlObject by one step of button k. For rectangles, 0 moves the
// top-left corner and 1 the bottom-right. For circles, 0 changes the inner radius, 1 the radius,
// and 2 moves the centre. For polygons, ctrlObject is the vertex moved.
void CammerWidget::SlotSize(int k)
{
    if (!validRegion(selectedROI) || k < 0 || k > 3)
        return;
    const int g = win->editDetect;
    const int j = selectedROI;
    CammerSingleton& e = *editStore;
    // k: 0 up / +10, 1 left / +1, 2 down / -1, 3 right / -10.
    static const QPoint steps[4] = {QPoint(0, -1), QPoint(-1, 0), QPoint(0, 1), QPoint(1, 0)};
    static const int radiusSteps[4] = {10, 1, -1, -10};
    switch (e.roiShape[g][j]) {
    case kShapeRect: {
        QRect& r = e.roiRect[g][j].rect;
        if (ctrlObject == 1)
            r.setBottomRight(r.bottomRight() + steps[k]);
        else
            r.setTopLeft(r.topLeft() + steps[k]);
        CheckInRange(&r, false);
        break;
    }
    case kShapeCircle: {
        Circle& c = e.roiCircle[g][j];
        if (ctrlObject == 0) {
            // The inner radius may leave its range here; circleFromBox below holds it within
            // 0..radius.
            c.innerRadius += radiusSteps[k];
        } else {
            // A circle keeps the radius of the smallest one that can be drawn.
            if (ctrlObject == 1)
                c.radius = std::max(kMinRadius, c.radius + radiusSteps[k]);
            // The box is rebuilt around the stored centre, so centre (100,80) with radius 20 gives
            // (80,60,40,40).
            c.rect = QRect(c.centerX - c.radius, c.centerY - c.radius, 2 * c.radius, 2 * c.radius);
            if (ctrlObject == 2)
                c.rect.translate(steps[k]);
        }
        // A moved centre shifts the circle back whole at the border instead
        // of shrinking it away.
        CheckInRange(&c.rect, ctrlObject == 2);
        circleFromBox(c);
        break;
    }
    case kShapePolygon: {
        RePolygon& poly = e.roiPolygon[g][j];
        // An index past the vertex count ends the call without a rebuild.
        if (ctrlObject >= poly.count())
            return;
        QPoint& v = poly.points[ctrlObject];
        v += steps[k];
        // Each axis is checked separately, as for drawn vertices.
        int x = v.x(), y = v.y();
        CheckInRange(&x, 1);
        CheckInRange(&y, 0);
        v = QPoint(x, y);
        break;
    }
    default:
        return;
    }
    rebuildRegion(j);
    update();
}

void CammerWidget::SlotAdd10() { SlotSize(0); }
void CammerWidget::SlotAdd1() { SlotSize(1); }
void CammerWidget::SlotSub1() { SlotSize(2); }
void CammerWidget::SlotSub10() { SlotSize(3); }

// Fills the function and parameters of slot n and then counts it. After the first region, a new
// one inherits those of the region before it. The first takes the first wizard function in use in
// the order 1, 4, 5, 6, 7, 9, where 9 also needs a hot camera, or 0 if none is in use, with
// defaults from GetFuncInitParam.
void CammerWidget::initNewRegion(int n)
{
    const int g = win->editDetect;
    CammerSingleton& e = *editStore;
    if (n > 0) {
        e.roiPara1[g][n] = e.roiPara1[g][n - 1];
        e.roiPara2[g][n] = e.roiPara2[g][n - 1];
        e.roiPara3[g][n] = e.roiPara3[g][n - 1];
        e.roiFunc[g][n] = e.roiFunc[g][n - 1];
    } else {
        const WizardPara& p = *gpWPara;
        int func = 0;
        for (int f : {1, 4, 5, 6, 7, 9}) {
            if (f == 1 ? p.isSpotUsed : f == 4 ? p.isBlackUsed : f == 5 ? p.isWhiteUsed : f == 6 ? p.isSimilarUsed
                : f == 7 ? p.isWhiteNumUsed : (p.isTempUsed && isHotCamera)) {
                func = f;
                break;
            }
        }
        int a = 0, b = 0, c = 0;
        GetFuncInitParam(func, a, b, c);
        e.roiFunc[g][n] = func;
        e.roiPara1[g][n] = a;
        e.roiPara2[g][n] = b;
        e.roiPara3[g][n] = c;
    }
    // The output setting exists for stage 0 only.
    regionValue[g][n] = 0;
    if (g == 0)
        e.roiOut[n] = 0;
    setRegionSelected(n, true);
    // Raising roiNum makes n valid, so callers store the shape and rebuild its mask before this
    // call.
    e.roiNum[g] = n + 1;
    selectedROI = n;
}

bool CammerWidget::refuseWhenFull()
{
    if (regionCount() < kRegionsPerStage)
        return false;
    warnOperator(PanelStyle::message(Msg::TheTotalNumberOfAreaIsLimited));
    return true;
}

void CammerWidget::addDrawnBox()
{
    const int g = win->editDetect;
    CammerSingleton& e = *editStore;
    // The current count is the next free slot, and callers check refuseWhenFull first. The copied
    // shape is shrunk into range by CheckInRange(false), and a circle is squared again.
    const int n = regionCount();
    if (win->drawMode == DrawMode::Circle) {
        e.roiShape[g][n] = kShapeCircle;
        e.roiCircle[g][n] = drawCircle;
        CheckInRange(&e.roiCircle[g][n].rect, false);
        circleFromBox(e.roiCircle[g][n]);
    } else {
        e.roiShape[g][n] = kShapeRect;
        e.roiRect[g][n] = drawRect;
        CheckInRange(&e.roiRect[g][n].rect, false);
    }
    rebuildRegion(n);
    initNewRegion(n);
}

void CammerWidget::SavePolygon()
{
    // A different mode, a full stage or fewer than three vertices leaves the drawing state as it
    // is, so more vertices can still be added.
    if (touchAction != 1 || win->drawMode != DrawMode::Polygon)
        return;
    if (refuseWhenFull())
        return;
    if (drawPointCount < 3)
        return;
    const int g = win->editDetect;
    const int n = regionCount();
    // Vertices are capped at kMaxPolygonPoints - 1, and each axis of each vertex is checked.
    const int count = std::min(drawPointCount, kMaxPolygonPoints - 1);
    CammerSingleton& e = *editStore;
    QPoint clamped[kMaxPolygonPoints];
    for (int k = 0; k < count; ++k) {
        int x = drawPoints[k].x(), y = drawPoints[k].y();
        CheckInRange(&x, 1);
        CheckInRange(&y, 0);
        clamped[k] = QPoint(x, y);
    }
    e.roiPolygon[g][n].SetPoints(count, clamped);
    e.roiShape[g][n] = kShapePolygon;
    rebuildRegion(n);
    initNewRegion(n);
    isPolygonAction = false;
    touchAction = 0;
    win->drawMode = DrawMode::Select;
    drawPointCount = 0;
    ShowHideROIPara();
    update();
}

void CammerWidget::SlotCopyArea(QPoint p)
{
    const int n = regionCount();
    if (n == 0)
        return;
    // Without a dialog the copy goes ahead at once; an exec result of 1 is the confirmation.
    if (gpChooseBox) {
        gpChooseBox->setText(PanelStyle::message(Msg::BeSureToCopyTheSelectedArea));
        if (gpChooseBox->exec() != 1)
            return;
    }
    if (refuseWhenFull())
        return;
    // Copies the selected region, else the one last deselected by a press, else the newest.
    int source = selectedROI;
    if (!validRegion(source))
        source = validRegion(lastSelectedROI) ? lastSelectedROI : n - 1;
    selectedROI = source;
    const int g = win->editDetect;
    CammerSingleton& e = *editStore;
    const int shape = e.roiShape[g][source];
    e.roiShape[g][n] = shape;
    if (shape == kShapePolygon) {
        const RePolygon& from = e.roiPolygon[g][source];
        const int count = from.count();
        RePolygon& to = e.roiPolygon[g][n];
        // A polygon is moved so its first vertex lands on the press point. Its vertices are then
        // checked one by one, instead of the whole shape being moved back as boxes are.
        const QPoint shift = count > 0 ? p - from.points[0] : QPoint();
        QPoint moved[kMaxPolygonPoints];
        for (int k = 0; k < count; ++k) {
            int x = from.points[k].x() + shift.x(), y = from.points[k].y() + shift.y();
            CheckInRange(&x, 1);
            CheckInRange(&y, 0);
            moved[k] = QPoint(x, y);
        }
        to.SetPoints(count, moved);
    } else if (shape == kShapeCircle) {
        Circle& c = e.roiCircle[g][n];
        c = e.roiCircle[g][source];
        // Boxes are centred on the press point and moved back whole inside.
        c.rect.moveCenter(p);
        CheckInRange(&c.rect, true);
        circleFromBox(c);
    } else {
        ClustomRect& r = e.roiRect[g][n];
        r = e.roiRect[g][source];
        r.rect.moveCenter(p);
        CheckInRange(&r.rect, true);
    }
    rebuildRegion(n);
    e.roiFunc[g][n] = e.roiFunc[g][source];
    e.roiPara1[g][n] = e.roiPara1[g][source];
    e.roiPara2[g][n] = e.roiPara2[g][source];
    e.roiPara3[g][n] = e.roiPara3[g][source];
    if (g == 0)
        e.roiOut[n] = e.roiOut[source];
    regionValue[g][n] = 0;
    // The selection passes from the source to the copy.
    setRegionSelected(source, false);
    setRegionSelected(n, true);
    e.roiNum[g] = n + 1;
    selectedROI = n;
    ShowHideROIPara();
    update();
}

// Clears the region's pixels in the stage's ignore mask and saves the mask, then closes the gap by
// moving every later region down one slot. An index outside 0..count-1 changes nothing.
void CammerWidget::DeleteROI(int j)
{
    const int g = win->editDetect;
    if (g < 0 || g >= kStages)
        return;
    CammerSingleton& e = *editStore;
    const int n = regionCount();
    if (j >= 0 && j < n) {
        // Only the pixels of the camera frame: a circle's box may reach past
        // its border when the two scale factors differ.
        const QRect box = e.RegionImageRect(g, j).intersected(QRect(0, 0, imageWidth, imageHeight));
        useStage(g); // its points are rewritten below
        if (uchar* mask = ignoreSlot(g)) {
            // Clears row by row, box.width() bytes from box.left(); an empty intersection gives no
            // rows.
            for (int y = box.top(); y <= box.bottom(); ++y)
                std::memset(mask + size_t(y) * size_t(imageWidth) + size_t(box.left()), 0, size_t(box.width()));
        }
        SaveIgnorePoint(g);
        // Every shape array moves with the index whatever the slot's kind, so all arrays stay
        // aligned by slot.
        for (int k = j; k + 1 < n; ++k) {
            e.roiShape[g][k] = e.roiShape[g][k + 1];
            e.roiRect[g][k] = e.roiRect[g][k + 1];
            e.roiCircle[g][k] = e.roiCircle[g][k + 1];
            e.roiPolygon[g][k] = e.roiPolygon[g][k + 1];
            editRoiMask[g][k] = editRoiMask[g][k + 1];
            e.roiFunc[g][k] = e.roiFunc[g][k + 1];
            e.roiPara1[g][k] = e.roiPara1[g][k + 1];
            e.roiPara2[g][k] = e.roiPara2[g][k + 1];
            e.roiPara3[g][k] = e.roiPara3[g][k + 1];
            if (g == 0)
                e.roiOut[k] = e.roiOut[k + 1];
        }
        // The mask of the last slot is released and the count drops by one.
        editRoiMask[g][n - 1] = cv::Mat();
        e.roiNum[g] = n - 1;
    }
}
