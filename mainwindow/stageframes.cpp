// Fresh frames for the stage inspections: a stage is judged only on frames
// the cameras delivered after its trigger and recently enough to show the
// mould as it is now. A camera that stalls or is unplugged keeps its last
// frame in rawFrame; judged, that frame could release the holds on a mould
// nobody has looked at.
#include "cammerwidget.h"
#include "controlport.h"
#include "holddecision.h"
#include "main.h"
#include "mojuwizard.h"
#include "panelstyle.h"
#include "warnbox.h"
#include "wizardpara.h"

#include <QDebug>
#include <QTimer>

using PanelStyle::message;

namespace {

// While a stage waits for frames its timer ticks this often.
constexpr int kWaitTickMs = 20;

} // namespace

void MoJuWizard::beginStage(int u)
{
    if (u < 0 || u >= 8)
        return;
    frameFreshness.begin(u, stageKind(u), CammerWidget::lastFrameSerial());
}

qint64 MoJuWizard::frameClockMs()
{
    return CammerWidget::clockMs();
}

int MoJuWizard::frameWindowMs(const CammerWidget* v)
{
    // A few frame periods at the best rate the camera has shown at its
    // speed (a failing camera's falling rate must not widen the window);
    // before any rate is known, 100 ms periods.
    const int period = v->peakFps > 0 ? 1000 / v->peakFps : 100;
    return qBound(300, 4 * period, 1500);
}

bool MoJuWizard::frameFresh(CammerWidget* v, int S)
{
    auto fresh = [&] { return frameFreshness.fresh(S, v->frameSerial, v->frameAtMs, frameWindowMs(v)); };
    if (fresh())
        return true;
    v->UpdateImage();
    return fresh();
}

bool MoJuWizard::awaitFrames(int u)
{
    const int S = stageKind(u);
    QStringList waiting;
    int bound = 0;
    for (int c = 0; c < numCamera; ++c) {
        CammerWidget* v = cammerWidget[c];
        if (frameFresh(v, S))
            continue;
        waiting << QString::number(c + 1);
        bound = qMax(bound, frameWindowMs(v));
    }
    qint64 waited = 0;
    switch (frameFreshness.await(u, waiting.isEmpty(), bound, doorTrigger != 0, &waited)) {
    case FrameFreshness::Ready:
        return true;
    case FrameFreshness::Wait:
        stageTimer[u]->start(kWaitTickMs);
        return false;
    case FrameFreshness::Late:
        break;
    }
    qWarning("stage %d: no fresh frame from camera %s after %lld ms of waiting", u + 1, qPrintable(waiting.join(", ")),
             waited);
    return true;
}

void MoJuWizard::staleFrame(CammerWidget* v, int camera, int stage)
{
    v->detectOK = false;
    warnStale(v, camera, stage, "the stage is NG");
}

void MoJuWizard::staleSample(CammerWidget* v, int camera, int stage)
{
    warnStale(v, camera, stage, "no template taken, the resample waits for the next cycle");
}

void MoJuWizard::warnStale(CammerWidget* v, int camera, int stage, const char* consequence)
{
    if (v->otherFrameSize.isValid())
        qWarning("camera %d stage %d: no frame of %dx%d (the camera delivers %dx%d), %s", camera + 1, stage + 1,
                 v->imageWidth, v->imageHeight, v->otherFrameSize.width(), v->otherFrameSize.height(), consequence);
    else if (v->frameAtMs < 0)
        qWarning("camera %d stage %d: no frame received, %s", camera + 1, stage + 1, consequence);
    else
        qWarning("camera %d stage %d: no fresh frame (the newest is %lld ms old), %s", camera + 1, stage + 1,
                 CammerWidget::clockMs() - v->frameAtMs, consequence);
    // A camera known to be gone has its loss message up already.
    gpWarnBox->setText(v->isAlive ? message(Msg::CameraPrefix).arg(camera + 1) + message(Msg::WarningTheCameraIsUnavailablePleaseCheck) + v->frameSizeNote() : message(Msg::WarningTheCameraIsUnavailablePleaseCheck));
    gpWarnBox->show();
}

void MoJuWizard::pauseStages()
{
    for (int u = 0; u < gDNum; ++u) {
        if (!stageTimer[u]->isActive())
            continue;
        qWarning("camera lost: stage %d waits for the cameras and is judged on their frames once they are back", u + 1);
        stageTimer[u]->stop();
        pausedStages |= 1 << u;
    }
}

void MoJuWizard::resumeStages()
{
    const int paused = pausedStages;
    pausedStages = 0;
    // A stop of the operator's meanwhile ended the cycle.
    if (runState == RunState::Stopped)
        return;
    for (int u = 0; u < gDNum; ++u) {
        if (!((paused >> u) & 1) || stageTimer[u]->isActive())
            continue;
        // The mould may have moved while no camera could see it: only frames
        // from now on count; the rest of the delay runs out first, and a door
        // that waited with the stage stays its cause.
        frameFreshness.restart(u, stageKind(u), CammerWidget::lastFrameSerial());
        stageTimer[u]->start(100);
        qInfo("stage %d goes on after the camera loss, on frames from now on", u + 1);
    }
}

void MoJuWizard::manualAlarmHolds(int m)
{
    HoldCase hc;
    hc.moment = HoldMoment::SnapshotAlarm;
    hc.kind = m == 0 ? 0 : 1;
    const HoldDecision holds = decideHolds(hc, *gpWPara);
    applyHolds(holds.now, holds.flushNow);
}
