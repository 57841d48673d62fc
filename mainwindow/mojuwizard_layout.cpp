// The main window's view layout: tiled or one view full screen, and the zoom
// tool of the full-screen view.
#include "mojuwizard.h"

#include "cammerwidget.h"
#include "colorbutton.h"
#include "main.h"
#include "viewlayout.h"

#include <QTimer>

namespace {
// The full-screen view repaints with the window.
void repaintViews(MoJuWizard* w)
{
    w->update();
    for (int i = 0; i < numCamera; ++i)
        if (w->cammerWidget[i] && w->cammerWidget[i]->isVisible())
            w->cammerWidget[i]->update();
}
} // namespace

void MoJuWizard::ChangeCammer()
{
    zoomOffset = QPointF(0, 0);
    zoomFactor = 1.0;
    const int W = gShowW;
    const int H = gShowH;
    if (numCamera <= 0)
        return;
    if (numCamera == 1) {
        showCamera = 0;
        cammerWidget[0]->setGeometry(0, 0, W, H);
        cammerWidget[0]->show();
        MShowHide(1);
        return;
    }
    if (showCamera < 0 || showCamera > numCamera)
        showCamera = numCamera;
    QSize tile;
    if (showCamera != numCamera) {
        for (int i = 0; i < numCamera; ++i) {
            if (i == showCamera) {
                cammerWidget[i]->setGeometry(0, 0, W, H);
                cammerWidget[i]->show();
            } else {
                cammerWidget[i]->hide();
            }
        }
        MShowHide(1);
        tile = QSize(W, H);
    } else {
        tile = ViewLayout::grid(numCamera, W, H).tile;
        for (int i = 0; i < numCamera; ++i) {
            cammerWidget[i]->setGeometry(ViewLayout::tileRect(i, numCamera, W, H));
            cammerWidget[i]->show();
        }
        MShowHide(0);
    }
    // Every view, hidden ones included, takes the scale of the tile.
    for (int i = 0; i < numCamera; ++i) {
        CammerWidget* v = cammerWidget[i];
        v->winSW = float(tile.width()) / float(W);
        v->winSH = float(tile.height()) / float(H);
        v->showSW = v->imageWidth > 0 ? float(tile.width()) / float(v->imageWidth) : 1.0f;
        v->showSH = v->imageHeight > 0 ? float(tile.height()) / float(v->imageHeight) : 1.0f;
    }
}

void MoJuWizard::MShowHide(int state)
{
    ColorButton* const tool[7] = {btnEnlarge, btnRecovery, btnReduce, btnMoveT, btnMoveB, btnMoveL, btnMoveR};
    if (state < 0 || state > 2)
        return;
    zoomToolState = state;
    for (int k = 0; k < 7; ++k) {
        if (!tool[k])
            continue;
        tool[k]->setVisible(state == 2 || (state == 1 && k == 0));
        if (tool[k]->isVisible())
            tool[k]->raise();
    }
}

void MoJuWizard::MHideAll()
{
    if (zoomToolState == 2)
        MShowHide(1);
}

void MoJuWizard::MEnlargeScale()
{
    scaleTimer->start(ViewLayout::kZoomToolIdleMs);
    if (zoomToolState == 1)
        MShowHide(2);
    else if (zoomToolState == 2)
        MScale(1);
}

void MoJuWizard::MRecovery()
{
    scaleTimer->start(ViewLayout::kZoomToolIdleMs);
    MScale(0);
}

void MoJuWizard::MReductionScale()
{
    scaleTimer->start(ViewLayout::kZoomToolIdleMs);
    MScale(-1);
}

void MoJuWizard::MTimerScale()
{
    scaleTimer->stop();
    MHideAll();
}

void MoJuWizard::MScale(int delta)
{
    const ViewLayout::Zoom z = ViewLayout::scale({zoomOffset, zoomFactor}, zoomCentre, delta);
    zoomOffset = z.offset;
    zoomFactor = z.factor;
    repaintViews(this);
}

void MoJuWizard::SlotMove(int dx, int dy)
{
    if (zoomFactor <= 1.0)
        return;
    zoomOffset = ViewLayout::move({zoomOffset, zoomFactor}, dx, dy).offset;
    repaintViews(this);
}

void MoJuWizard::SlotMoveT()
{
    scaleTimer->start(ViewLayout::kZoomToolIdleMs);
    SlotMove(0, -1);
}

void MoJuWizard::SlotMoveB()
{
    scaleTimer->start(ViewLayout::kZoomToolIdleMs);
    SlotMove(0, 1);
}

void MoJuWizard::SlotMoveL()
{
    scaleTimer->start(ViewLayout::kZoomToolIdleMs);
    SlotMove(-1, 0);
}

void MoJuWizard::SlotMoveR()
{
    scaleTimer->start(ViewLayout::kZoomToolIdleMs);
    SlotMove(1, 0);
}
