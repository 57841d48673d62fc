// The camera views tiled over the screen or one of them full screen, and the
// zoom tool of the full-screen view.
#include "cammerwidget.h"
#include "colorbutton.h"
#include "main.h"
#include "mojuwizard.h"

#include <QTimer>

void MoJuWizard::ChangeCammer()
{
    zoomOffset = QPointF(0, 0);
    zoomFactor = 1.0;
    const int W = gShowW, H = gShowH;
    if (numCamera <= 0)
        return;
    if (numCamera == 1) {
        showCamera = 0;
        if (cammerWidget[0]) {
            cammerWidget[0]->setGeometry(0, 0, W, H);
            cammerWidget[0]->show();
        }
        MShowHide(1);
        return;
    }
    int tileW = W, tileH = H;
    if (showCamera != numCamera) {
        for (int i = 0; i < numCamera; ++i) {
            if (!cammerWidget[i])
                continue;
            if (i == showCamera) {
                cammerWidget[i]->setGeometry(0, 0, W, H);
                cammerWidget[i]->show();
            } else {
                cammerWidget[i]->hide();
            }
        }
        MShowHide(1);
    } else {
        int columns = 2;
        if (numCamera == 2) {
            tileW = W / 2;
            tileH = H;
        } else if (numCamera <= 4) {
            tileW = W / 2;
            tileH = H / 2;
        } else if (numCamera <= 6) {
            columns = 3;
            tileW = W / 3 + 1;
            tileH = H / 2;
        } else {
            columns = 4;
            tileW = W / 4;
            tileH = H / 2;
        }
        for (int i = 0; i < numCamera; ++i) {
            if (!cammerWidget[i])
                continue;
            cammerWidget[i]->setGeometry((i % columns) * tileW, (i / columns) * tileH, tileW, tileH);
            cammerWidget[i]->show();
        }
        MShowHide(0);
    }
    for (int i = 0; i < numCamera; ++i) {
        CammerWidget* v = cammerWidget[i];
        if (!v)
            continue;
        v->winSW = float(tileW) / float(W);
        v->winSH = float(tileH) / float(H);
        v->showSW = v->imageWidth > 0 ? float(tileW) / float(v->imageWidth) : 1.0f;
        v->showSH = v->imageHeight > 0 ? float(tileH) / float(v->imageHeight) : 1.0f;
    }
}

void MoJuWizard::MShowHide(int state)
{
    if (state < 0 || state > 2)
        return;
    zoomToolState = state;
    for (ColorButton* b : {btnEnlarge, btnRecovery, btnReduce, btnMoveT, btnMoveB, btnMoveL, btnMoveR}) {
        if (!b)
            continue;
        b->setVisible(state == 2 || (state == 1 && b == btnEnlarge));
        if (b->isVisible())
            b->raise();
    }
}

void MoJuWizard::MHideAll()
{
    if (zoomToolState == 2)
        MShowHide(1);
}

void MoJuWizard::MEnlargeScale()
{
    scaleTimer->start(30000);
    if (zoomToolState == 1)
        MShowHide(2);
    else if (zoomToolState == 2)
        MScale(1);
}

void MoJuWizard::MRecovery()
{
    scaleTimer->start(30000);
    MScale(0);
}

void MoJuWizard::MReductionScale()
{
    scaleTimer->start(30000);
    MScale(-1);
}

void MoJuWizard::MTimerScale()
{
    scaleTimer->stop();
    MHideAll();
}

void MoJuWizard::MScale(int delta)
{
    const double cx = zoomCentre.x(), cy = zoomCentre.y();
    const double f = zoomFactor;
    const float px = float((cx - zoomOffset.x()) / f);
    const float py = float((cy - zoomOffset.y()) / f);
    double next = 1.0;
    if (delta > 0) {
        next = qMin(f * 1.2, 32.0);
    } else if (delta < 0) {
        next = f / 1.2;
        if (next < 1.1)
            next = 1.0;
    }
    zoomFactor = next;
    zoomOffset = delta == 0 || next == 1.0 ? QPointF(0, 0) : QPointF(cx - double(px) * next, cy - double(py) * next);
    update();
    if (showCamera >= 0 && showCamera < numCamera && cammerWidget[showCamera])
        cammerWidget[showCamera]->update();
}

void MoJuWizard::SlotMove(int dx, int dy)
{
    if (zoomFactor <= 1.0)
        return;
    zoomOffset += QPointF(dx * zoomFactor, dy * zoomFactor);
    update();
    if (showCamera >= 0 && showCamera < numCamera && cammerWidget[showCamera])
        cammerWidget[showCamera]->update();
}

void MoJuWizard::SlotMoveT()
{
    scaleTimer->start(30000);
    SlotMove(0, -1);
}

void MoJuWizard::SlotMoveB()
{
    scaleTimer->start(30000);
    SlotMove(0, 1);
}

void MoJuWizard::SlotMoveL()
{
    scaleTimer->start(30000);
    SlotMove(-1, 0);
}

void MoJuWizard::SlotMoveR()
{
    scaleTimer->start(30000);
    SlotMove(1, 0);
}
