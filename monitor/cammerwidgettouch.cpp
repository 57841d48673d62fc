// Touches on a camera view that move about the display: the zoom centre and
// drag panning of the enlarged view, waking the button bar, and choosing one
// camera from the tiles; on the template source they edit regions
// (cammerwidgetdraw.cpp).
#include "cammerwidget.h"

#include "indexbutton.h"
#include "main.h"
#include "numberinput.h"
#include "panelwindow.h"
#include "viewlayout.h"

#include <QMouseEvent>
#include <QTimer>

void CammerWidget::MUpdateXYV(int x, int y)
{
    win->zoomCentre = QPoint(x, y);
}

void CammerWidget::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->localPos().toPoint();
    if (win->showCamera == cameraNo) {
        win->lastTouch = at;
        MUpdateXYV(at.x(), at.y());
    }
    if (win->indexButton) {
        win->indexButton->hideTimer->start(IndexButton::kAutoHideMs);
        if (win->screenState <= ScreenState::Verdict) {
            if (win->indexButton->isVisible()) {
                win->indexButton->checkShowHide();
            } else if (!win->paramScreenVisible()) {
                win->indexButton->show();
                win->indexButton->raise();
                if (gpNumPad)
                    gpNumPad->HideUpdate();
            }
        }
    }
    if (cameraNo >= numCamera)
        return;
    if (win->showCamera == numCamera) {
        win->showCamera = cameraNo;
        win->ChangeCammer();
        // In the NG alarm the editor's chooser names the camera now shown.
        if (win->screenState == ScreenState::Alarm && gSource == EditorSource::Live)
            win->editorNameCamera(cameraNo);
        return;
    }
    if (gSource != EditorSource::Template) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    if (!editPress(toDisplay(event->localPos())))
        return;
    QWidget::mousePressEvent(event);
}

void CammerWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->localPos().toPoint();
    if (win->showCamera == cameraNo)
        MUpdateXYV(at.x(), at.y());
    if (cameraNo >= numCamera)
        return;
    const bool panning = (gSource == EditorSource::Closed || gSource == EditorSource::Live) && win->zoomToolState == 2 &&
                         win->zoomFactor > ViewLayout::kSnapZoom && event->buttons() == Qt::LeftButton;
    if (panning) {
        win->zoomOffset += QPointF(at - win->lastTouch);
        win->lastTouch = at;
        update();
    }
    if (gSource == EditorSource::Template)
        editMove(toDisplay(event->localPos()));
    QWidget::mouseMoveEvent(event);
}

void CammerWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (cameraNo < numCamera && gSource == EditorSource::Template)
        editRelease();
    QWidget::mouseReleaseEvent(event);
}
