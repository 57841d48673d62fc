// The cameras of a stage judged side by side. Each camera's alignment and
// judgement runs on a worker thread of its own while the GUI thread waits;
// the waiting is then as long as the slowest camera's judgement, not the sum
// of them all. Nothing else runs meanwhile, so the views' frames and results
// are not touched from two threads at once. The results are applied by
// RunAlgorithm camera by camera, in the order the serial cycle has, with the
// judgements' records and reports replayed where they would have been made.
#include "cammerwidget.h"
#include "main.h"
#include "mojuwizard.h"
#include "wizardpara.h"

#include <QDebug>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

int MoJuWizard::inspectedStage(int detect) const
{
    int stage = detect;
    if (gpWPara->machineMode != 0) {
        stage = detect <= 1 ? detect : detect - 2;
        if (mouldSelect == 0)
            stage += 2;
    }
    return stage >= 0 && stage < kMaxStages ? stage : -1;
}

void MoJuWizard::JudgeAhead(const QList<int>& cameras, int detect)
{
    if (!ahead)
        ahead.reset(new AheadJudgement[8]);
    for (int c = 0; c < 8; ++c) {
        ahead[c].ready = false;
        ahead[c].effects.clear();
    }
    const int stage = inspectedStage(detect);
    // A resample takes templates instead of judging; a test's own judgement
    // runs where the test put it.
    if (!judgeSideBySide || judge || runState == 2 || stage < 0)
        return;
    const int S = stageKind(stage);
    QList<int> batch;
    for (int c : cameras) {
        CammerWidget* v = c >= 0 && c < numCamera && c < 8 ? cammerWidget[c] : nullptr;
        // The freshness is settled here, on the frame the worker judges.
        if (v && v->canJudgeOffThread(stage) && frameFresh(v, S))
            batch << c;
    }
    if (batch.size() < 2)
        return;
    if (!judgePool) {
        judgePool = new QThreadPool(this);
        judgePool->setMaxThreadCount(qMin(8, qMax(1, QThread::idealThreadCount())));
    }
    // OpenCV's thread count is left as start-up set it: changing it rebuilds
    // its thread arena under any thread that runs OpenCV at that moment (the
    // video copier converts frames all the time). The workers still share
    // the cores: OpenCV runs one parallel loop at a time, and a loop begun
    // while another runs stays on its caller's thread.
    curStage = stage; // the positioning reads the stage from the window
    // Each worker tells its end here. Waiting on a task's future instead
    // would run a task not begun yet on this thread.
    QSemaphore ended;
    for (int c : batch) {
        CammerWidget* v = cammerWidget[c];
        AheadJudgement* slot = &ahead[c];
        slot->stage = stage;
        slot->serial = v->frameSerial;
        judgePool->start([v, slot, stage, &ended] {
            {
                EngineEffects::Collect collect(slot->effects);
                v->judgeOffThread(stage);
            }
            ended.release();
        });
    }
    ended.acquire(batch.size());
    for (int c : batch)
        ahead[c].ready = true;
}

bool MoJuWizard::applyAhead(int camera, int stage)
{
    if (!ahead || camera < 0 || camera >= 8)
        return false;
    AheadJudgement& a = ahead[camera];
    CammerWidget* v = cammerWidget[camera];
    if (!a.ready || a.stage != stage || !v || a.serial != v->frameSerial)
        return false;
    a.ready = false;
    v->showInspected();
    a.effects.replay();
    v->finishInspection(stage);
    return true;
}
