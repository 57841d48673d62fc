// The camera page: per-camera values go into the working copy at once and
// reach the running camera of the shown view.
#include "wizardparawidget.h"

#include "camerainterface.h"
#include "cammerwidget.h"
#include "checkbox.h"
#include "choosebox.h"
#include "colorbutton.h"
#include "editbox.h"
#include "main.h"
#include "panelstyle.h"
#include "panelwindow.h"
#include "widgetchangecamera.h"
#include "wizardpara.h"

#include <QJsonObject>
#include <cmath>

namespace {

// Null for any index outside both numCamera and kMaxCameras, including -1 (no measurement), so
// callers can pass curCamera or autoExposeCamera unchecked.
CammerWidget* viewOf(PanelWindow* win, int c)
{
    return win && c >= 0 && c < numCamera && c < kMaxCameras ? win->cammerWidget[c] : nullptr;
}

// A reading of the camera as an int, truncated toward zero; a value beyond
// what an int holds gives the nearest bound, which the box then clamps.
int truncated(double v)
{
    // NaN and infinities give 0 rather than an undefined conversion.
    if (!std::isfinite(v))
        return 0;
    // For example, 3.9 gives 3, -3.9 gives -3, and 5e10 gives 1000000000.
    return int(qBound(-1e9, v, 1e9));
}

} // namespace

// Stores v as field[curCamera] of the working copy and has the shown camera apply it.
static void applyLive(PanelWindow* win, int camera, int32_t (WizardPara::*field)[8], void (CammerWidget::*apply)(),
                      int v)
{
    (gpWParaBak->*field)[camera] = v;
    // Without a view the value still lands in the working copy and takes effect whenever that
    // camera's view next applies it.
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

// Distance and temperature range only change the working copy; no running camera is told.
void WizardParaWidget::SetDistance(int v)
{
    gpWParaBak->distance[curCamera] = v;
}

void WizardParaWidget::SetTemperature(int v)
{
    gpWParaBak->tempRange[curCamera] = v;
}

// isWDR is one value for all cameras, so every view re-applies it, not just the shown one; a
// partially checked state counts as off.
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

// Cycles through the cameras, for example with three cameras 2 goes back to 0, and the main window
// switches its shown view to match before the boxes reload.
void WizardParaWidget::SlotChangeCamera()
{
    // A single camera has nothing to switch to.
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

// Nothing happens without the question box or when its answer is anything but 1.
void WizardParaWidget::SlotRestoreDefaultSettings()
{
    if (!gpChooseBox)
        return;
    gpChooseBox->setText(PanelStyle::message(Msg::AreYouSureYouWantToRestore));
    if (gpChooseBox->exec() != 1)
        return;
    if (CammerWidget* view = viewOf(win, curCamera))
        view->RestoreDefaultSettings();
    // The speed box and the seven per-camera boxes are reloaded from the working copy after the
    // view has restored.
    EBoxSpeed->setValue(gpWParaBak->cameraSpeed);
    loadCameraBoxes();
    update();
}

// The start camera is stored before the timer starts, so the timeout reads it there even if the
// page changes. The timer runs even when the camera is closed; its timeout then gets no reading
// and leaves the values as they were.
void WizardParaWidget::SlotAutoExposeTime()
{
    CammerWidget* view = viewOf(win, curCamera);
    autoExposeCamera = curCamera;
    autoExposeTimer->start(2000);
    if (view && view->camera && view->isOpen)
        view->camera->setOnceExposeTime(true);
}

// Runs once, 2000 ms after the start; stop() makes sure isActive() is false afterwards, which
// SlotChangeCamera relies on.
void WizardParaWidget::SlotAutoExposeTimeTimeout()
{
    autoExposeTimer->stop();
    const int c = autoExposeCamera;
    // Cleared first, so an out-of-range camera still leaves no measurement marked as running.
    autoExposeCamera = -1;
    if (c < 0 || c >= numCamera || c >= kMaxCameras)
        return;
    CammerWidget* view = viewOf(win, c);
    QJsonObject answer;
    if (view && view->camera && view->isOpen)
        answer = view->camera->setOnceExposeTime(false);
    // A missing key keeps the value already there. The exposure reading is divided by 1000 before
    // truncation, so 12500 gives 12; the gain is only truncated.
    if (answer.contains("ExposureTime"))
        gpWParaBak->exposeTime[c] = truncated(answer.value("ExposureTime").toDouble() / 1000.0);
    if (answer.contains("Gain"))
        gpWParaBak->adjustPlus[c] = truncated(answer.value("Gain").toDouble());
    // The boxes show only the current camera, so a result for another camera goes only into the
    // working copy.
    if (c == curCamera) {
        const int exposure = gpWParaBak->exposeTime[c];
        const int gain = gpWParaBak->adjustPlus[c];
        EBoxExposeTime->setValue(exposure);
        EBoxAdjust->setValue(gain);
    }
    update();
}

void WizardParaWidget::abandonAutoExpose()
{
    // Without a running measurement the camera already uses the parameters in force.
    if (!autoExposeTimer->isActive())
        return;
    autoExposeTimer->stop();
    const int c = autoExposeCamera;
    autoExposeCamera = -1;
    CammerWidget* view = viewOf(win, c);
    if (!view || !view->camera || !view->isOpen)
        return;
    // The measurement is switched off without reading its answer; the exposure and gain from the
    // working copy are then written back to the camera.
    view->camera->setOnceExposeTime(false);
    view->SetExposeTime();
    view->SetAdjustPlus();
}

void WizardParaWidget::SlotTuneCamera()
{
    // Looks only among the main window's direct children; without a window leaveFor gets null.
    leaveFor(win ? win->findChild<WidgetChangeCamera*>(QString(), Qt::FindDirectChildrenOnly) : nullptr);
}

QVector<QWidget*> WizardParaWidget::simpleHidden() const
{
    return {BtnTuneCamera,  EBoxSpeed,        CBoxColorMode, CBoxGrayNotHue, CBoxExtTrigger, CBoxWDR,
            CBoxNoLensOpt,  CBoxDefect,       CBoxSpot,      CBoxIgnore,     CBoxPositionUsed,
            CBoxRegionKernel, CBoxWhite,      CBoxBlack,     CBoxWhiteNum,   CBoxSimilar,    CBoxTempAlarm,
            CBoxMatchBright, CBoxHomography};
}

// Entering the simple display makes the main window show curCamera; leaving it keeps whichever
// camera is shown.
void WizardParaWidget::SlotChangeShowMode()
{
    isSimpleShow = isSimpleShow ? 0 : 1;
    if (isSimpleShow && win) {
        win->showCamera = curCamera;
        win->ChangeCammer();
    }
    // The current page is set up again under the new isSimpleShow.
    DoChangePage();
    if (win)
        win->update();
}
