// The camera page: per-camera values go into the working copy at once and
// reach the running camera of the shown view.
#include "wizardparawidget.h"

#include "cammerwidget.h"
#include "checkbox.h"
#include "editbox.h"
#include "main.h"
#include "panelwindow.h"
#include "wizardpara.h"

namespace {

CammerWidget* viewOf(PanelWindow* win, int c)
{
    return win && c >= 0 && c < numCamera && c < kMaxCameras ? win->cammerWidget[c] : nullptr;
}

} // namespace

// Stores v as field[curCamera] of the working copy and has the shown camera apply it.
static void applyLive(PanelWindow* win, int camera, int32_t (WizardPara::*field)[8], void (CammerWidget::*apply)(),
                      int v)
{
    (gpWParaBak->*field)[camera] = v;
    if (CammerWidget* view = viewOf(win, camera))
        (view->*apply)();
}

void WizardParaWidget::SetExposeTime(int v)
{
    applyLive(win, curCamera, &WizardPara::exposeTime, &CammerWidget::SetExposeTime, v);
}

void WizardParaWidget::SetAdjust(int v)
{
    applyLive(win, curCamera, &WizardPara::adjustPlus, &CammerWidget::SetAdjustPlus, v);
}

void WizardParaWidget::SetSharp(int v)
{
    applyLive(win, curCamera, &WizardPara::sharp, &CammerWidget::SetSharp, v);
}

void WizardParaWidget::SetContrast(int v)
{
    applyLive(win, curCamera, &WizardPara::contrast, &CammerWidget::SetContrast, v);
}

void WizardParaWidget::SetGamma(int v)
{
    applyLive(win, curCamera, &WizardPara::gamma, &CammerWidget::SetGamma, v);
}

void WizardParaWidget::SetDistance(int v)
{
    gpWParaBak->distance[curCamera] = v;
}

void WizardParaWidget::SetTemperature(int v)
{
    gpWParaBak->tempRange[curCamera] = v;
}

void WizardParaWidget::SetAutoWDR(int state)
{
    gpWParaBak->isWDR = state == Qt::Checked ? 1 : 0;
    for (int c = 0; c < numCamera && c < kMaxCameras; ++c)
        if (CammerWidget* view = viewOf(win, c))
            view->SetWDR();
}

void WizardParaWidget::loadCameraBoxes()
{
    const WizardPara& p = *gpWParaBak;
    const int c = curCamera;
    // Read all seven first: each box writes its clamped value back on the way.
    const int values[7] = {p.exposeTime[c], p.adjustPlus[c], p.sharp[c],    p.contrast[c],
                           p.gamma[c],      p.distance[c],   p.tempRange[c]};
    EditBox* boxes[7] = {EBoxExposeTime, EBoxAdjust, EBoxSharp, EBoxContrast, EBoxGamma, EBoxDistance, EBoxTempRange};
    for (int i = 0; i < 7; ++i)
        boxes[i]->setValue(values[i]);
}

void WizardParaWidget::SlotChangeCamera()
{
    if (numCamera <= 1)
        return;
    // A measurement still running ends on the camera it started on.
    if (autoExposeTimer->isActive())
        return;
    curCamera = (curCamera + 1) % numCamera;
    if (win) {
        win->showCamera = curCamera;
        win->ChangeCammer();
    }
    loadCameraBoxes();
    update();
}
