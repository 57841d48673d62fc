// The cameras of a stage judged side by side. Each camera's alignment and
// judgement runs on a worker thread of its own while the GUI thread goes on
// painting and taking touches; the verdict then waits only as long as the
// slowest camera's judgement, not the sum of them all. When the last worker
// ends, the stage's verdict is applied by RunAlgorithm camera by camera, in
// the order the serial cycle has, with the judgements' records and reports
// replayed where they would have been made.
//
// Meanwhile the views being judged take no new frame (the workers read it),
// no other inspection starts (the cycle's passes and the stage timers wait
// for the batch's end), and the words the cycle publishes stay those of the
// opening being judged: the IO thread holds the clamp for any newer one.
#include "cammerwidget.h"
#include "inputgate.h"
#include "main.h"
#include "mojuwizard.h"
#include "sidebysidejudging.h"
#include "wizardpara.h"

#include <QDebug>
#include <QThread>

namespace {

QList<SideBySideJudging::Job> holdForJudging(CammerWidget* const* views, const QList<int>& batch, int stage)
{
    QList<SideBySideJudging::Job> jobs;
    for (int c : batch) {
        CammerWidget* v = views[c];
        // The worker reads this frame: the next ones wait in the driver.
        v->holdFrame(stage);
        jobs.append({c, v->frameSerial, [v, stage] {
            v->judgeOffThread(stage);
            // A first NG frame takes fresh memory: its pages are faulted in
            // here rather than in the verdict on the GUI thread.
            if (v->detectOK)
                std::vector<uchar>().swap(v->ngJudged);
            else
                v->ngJudged = v->inspectImage;
        }});
    }
    return jobs;
}

} // namespace

int MoJuWizard::inspectedStage(int detect) const
{
    int stage = detect;
    if (gpWPara->machineMode != MachineMode::Standard) {
        stage = detect <= 1 ? detect : detect - 2;
        if (mouldSelect == MouldSelect::Second)
            stage += 2;
    }
    return stage >= 0 && stage < kMaxStages ? stage : -1;
}

SideBySideJudging& MoJuWizard::sideBySide()
{
    if (!sideBySideJudging) {
        sideBySideJudging.reset(new SideBySideJudging(this, QThread::idealThreadCount()));
        // The editor changes what the workers read: its touches wait for the
        // verdict rather than the GUI thread waiting for the workers.
        editorInput = std::make_unique<InputGate>([this] { return judgingSideBySide() && editorVisible(); },
                                                  [this] {
                                                      return QStringLiteral("%1 %2 %3 %4")
                                                          .arg(screenState)
                                                          .arg(editorVisible())
                                                          .arg(gSource)
                                                          .arg(showCamera);
                                                  });
    }
    return *sideBySideJudging;
}

bool MoJuWizard::judgingSideBySide() const
{
    return sideBySideJudging && sideBySideJudging->busy();
}

void MoJuWizard::settleJudging()
{
    if (sideBySideJudging)
        sideBySideJudging->settle();
}

void MoJuWizard::judgeStage(const QList<int>& cameras, int detect, std::function<void()> apply)
{
    if (!startJudging(cameras, detect, apply))
        apply();
    else if (paramScreenVisible())
        settleJudging(); // the operator may change what the workers read
}

void MoJuWizard::JudgeAhead(const QList<int>& cameras, int detect)
{
    if (startJudging(cameras, detect, nullptr))
        settleJudging();
}

bool MoJuWizard::startJudging(const QList<int>& cameras, int detect, std::function<void()> apply)
{
    SideBySideJudging& judging = sideBySide();
    if (judging.busy())
        judging.settle(); // callers wait for the batch's end; this is a last guard
    judging.clear();
    const int stage = inspectedStage(detect);
    // A resample takes templates instead of judging; a test's own judgement
    // runs where the test put it.
    if (!judgeSideBySide || judge || runState == RunState::Sampling || stage < 0)
        return false;
    const int S = stageKind(stage);
    QList<int> batch;
    for (int c : cameras) {
        CammerWidget* v = c >= 0 && c < numCamera && c < SideBySideJudging::kCameras ? cammerWidget[c] : nullptr;
        // The freshness is settled here, on the frame the worker judges.
        if (v && v->canJudgeOffThread(stage) && frameFresh(v, S))
            batch << c;
    }
    // One camera alone is judged on this thread, unless the stage has others:
    // their verdict waits for it either way, and the screen need not.
    if (batch.isEmpty() || (batch.size() < 2 && cameras.size() < 2))
        return false;
    // OpenCV's thread count is left as start-up set it: changing it rebuilds
    // its thread arena under any thread that runs OpenCV at that moment (the
    // video copier converts frames all the time). The workers still share
    // the cores: OpenCV runs one parallel loop at a time, and a loop begun
    // while another runs stays on its caller's thread.
    curStage = stage; // the positioning reads the stage from the window
    judging.start(stage, holdForJudging(cammerWidget, batch, stage), [this, cameras, batch, stage, apply] {
        judgeLate(cameras, batch, stage, apply);
    });
    return true;
}

void MoJuWizard::judgeLate(const QList<int>& cameras, const QList<int>& judged, int stage, std::function<void()> apply)
{
    // A camera whose frame was not fresh when the batch began may have one
    // now: its turn in the verdict judges it then, as the serial cycle
    // would. It is judged here first, on a worker, so that the verdict
    // applied below does not judge on the GUI thread. A caller that settles
    // waits for the verdict: there the verdict's turn judges it.
    SideBySideJudging& judging = sideBySide();
    QList<int> late;
    if (!judging.settling() && runState != RunState::Sampling) {
        const int S = stageKind(stage);
        for (int c : cameras) {
            CammerWidget* v = c >= 0 && c < numCamera && c < SideBySideJudging::kCameras ? cammerWidget[c] : nullptr;
            if (v && !judged.contains(c) && v->canJudgeOffThread(stage) && frameFresh(v, S))
                late << c;
        }
    }
    if (late.isEmpty()) {
        // Held until the verdict took them: a newer frame would not be the
        // one judged.
        for (int c : judged)
            if (c < numCamera && cammerWidget[c])
                cammerWidget[c]->releaseFrame();
        if (apply)
            apply();
        if (editorAsked)
            openEditor();
        return;
    }
    const QList<int> all = judged + late;
    judging.extend(holdForJudging(cammerWidget, late, stage), [this, cameras, all, stage, apply] {
        judgeLate(cameras, all, stage, apply);
    });
}

bool MoJuWizard::applyAhead(int camera, int stage)
{
    CammerWidget* v = camera >= 0 && camera < numCamera ? cammerWidget[camera] : nullptr;
    EngineEffects* effects = v && sideBySideJudging ? sideBySideJudging->take(camera, stage, v->frameSerial) : nullptr;
    if (!effects)
        return false;
    v->showInspected();
    effects->replay();
    v->finishInspection(stage);
    return true;
}
