// The cycle pass (Run), input confirmation, the cycle start, the trigger of
// each stage, the stage delay (TimerUp), the no-input watchdog, the lost
// camera, and the commands that start, stop and resample.
#include "camerainterface.h"
#include "cammerwidget.h"
#include "choosebox.h"
#include "colorbutton.h"
#include "controlport.h"
#include "drawroiwidget.h"
#include "holddecision.h"
#include "indexbutton.h"
#include "lostcameranotice.h"
#include "iothread.h"
#include "main.h"
#include "mojuwizard.h"
#include "cycleaccess.h"
#include "network.h"
#include "paneldevices.h"
#include "panelstyle.h"
#include "passwordbox.h"
#include "warnbox.h"
#include "widgetchangecamera.h"
#include "customionamewidget.h"
#include "cameraregistry.h"
#include "wizardpara.h"

#include <QDebug>
#include <QTimer>
#include <climits>
#include <cstring>

using PanelStyle::message;
using CycleAccess::io;
using CycleAccess::para;

void MoJuWizard::Run()
{
    // The IO thread's input changes arrive from the start on, and the
    // start-up's questions run event loops before the window's timers and
    // views exist.
    if (!cycleReady)
        return;
    if (judgingSideBySide()) {
        // A stage's cameras are judged on workers: the pass comes after
        // the verdict, as if the judging had been done in the pass before.
        // Edges wait on the port, and every word stays the opening's being
        // judged. This thread is alive all the same.
        runTimer->start(20);
        io().updateThreadProtectTiming();
        return;
    }
    configureInterlock();
    // 1. Counting.
    countPass();
    // 2. Busy while a stage delay counts.
    bool busy = stageDelayCounts();
    // Taken before the edges: inputs read by then are the board's.
    const bool inputsRead = io().inputsRead();
    const int unseen = takeUnseenOpenings(busy, inputsRead);
    // 3. Input edges, confirmed at once or after the confirmation time.
    takeInputEdges(busy, inputsRead, unseen);
    // 4. Frames.
    for (int i = 0; i < numCamera; ++i)
        cammerWidget[i]->UpdateImage();
    // 5. Camera check.
    if (!CameraCheck()) {
        holdWhileCameraLost();
        return;
    }
    if (!camerasOK) {
        qInfo("all cameras deliver again");
        camerasOK = true;
        keptResetLogged = false;
        lostNotice.allBack();
    }
    // Every camera delivers: the clamp hold a loss kept is the cycle's again,
    // and so are the stages it put off (also after a loss too short for a
    // pass to see).
    io().keepClampHeld(false);
    if (pausedStages)
        resumeStages();
    // 6. NG alarm: the door (or, semi-automatic from the mould stage on, the
    // "Back" input) asks for a re-detection.
    if (screenState == ScreenState::Alarm) {
        alarmPass();
        return;
    }
    // 7. One re-detection per pass.
    if (recheckPending) {
        recheckPass();
        return;
    }
    // 8. Door trigger.
    if (doorInspects())
        return;
    // 9. Stopped: only the station selection of the two-colour mode follows.
    if (runState == RunState::Stopped) {
        stoppedPass();
        return;
    }
    // 10. Manual snapshot.
    if (manualStage != gDNum && manualSnapshot(&busy))
        return;
    // 11. Input search.
    if (!busy)
        searchInputs();
    endPass();
}

void MoJuWizard::countPass()
{
    if (times_runstart % 20 == 0) {
        qInfo().noquote() << times_runstart << times_runfinish
                          << "*************************ttimes_runstart/times_runfinish*************************";
        // Every 2 s or so: statistics and records a lock kept from the disk.
        writeKept();
    }
    ++times_runstart;
    ++gRunCount;
    if (++tR == 50)
        for (int i = 0; i < numCamera; ++i)
            cammerWidget[i]->SetWB();
}

bool MoJuWizard::stageDelayCounts()
{
    bool busy = false;
    for (int u = 0; u < gDNum; ++u)
        busy = busy || stageTimer[u]->isActive();
    if (busy)
        forcedInput = -1;
    return busy;
}

void MoJuWizard::takeInputEdges(bool busy, bool inputsRead, int unseen)
{
    for (int j = 0; j < 8; ++j) {
        if (!io().IOInTrigger(j))
            continue;
        // A cycle start the IO thread confirms is taken from its count
        // (below), so that the cycle and the interlock agree on every
        // opening; an input taken as new after an interruption rose unseen
        // and is confirmed here, unless the IO thread now sees it rise.
        if (risesConfirmedByInterlock(j) && !((unseen >> j) & 1 && !((io().risingRead >> j) & 1))) {
            qInfo("input %d active: its cycle starts once the IO thread confirms the opening", j);
            continue;
        }
        qInfo("input %d active%s", j, busy ? " (a stage delay counts: not taken)" : "");
        if (!busy)
            takeEdge(j);
    }
    takeConfirmedRises();
    // An opening whose edge was not taken (a delay counted, the link was
    // lost, the panel stalled) is held by the IO thread until it is judged.
    takeUpOpenings(busy);
    if (openingGuard.startInputsUnread() && inputsRead)
        takeStartInputs();
}

void MoJuWizard::holdWhileCameraLost()
{
    if (camerasOK)
        qWarning("a camera is unavailable: clamp hold on, detection waits for all cameras");
    tR = 0;
    io().keepClampHeld(true);
    io().IOFlashOut();
    lostNotice.report(LostCameraNotice::gone(cammerWidget, numCamera));
    noInputTimer->stop();
    // A lost camera cannot vouch for the mould: the stages under way wait
    // (their delays would otherwise run out and judge the last frame the
    // camera sent). The opening stays held and stays this cycle's, and so do
    // the edges seen meanwhile: once the cameras are back the cycle goes on
    // with them, on fresh frames. Given up, an opening the IO thread holds
    // would never be judged, and the line would wait with the mould open.
    pauseStages();
    if (screenState == ScreenState::Alarm && (inConfirmed[1] || confirmTimer[1]->isActive()) && !keptResetLogged) {
        // The reset of an NG alarm (the door) is the operator's: the
        // re-detection it asks for judges the cameras' first frames once
        // they are back.
        keptResetLogged = true;
        qInfo("door reset during a camera loss: taken when the cameras are back");
    }
    runTimer->start(500);
    camerasOK = false;
    io().updateThreadProtectTiming();
}

void MoJuWizard::alarmPass()
{
    if (alarmEnds())
        endAlarmByRecheck();
    noInputTimer->stop();
    endPass();
}

void MoJuWizard::recheckPass()
{
    const int index = para().machineMode != MachineMode::Standard ? (curStage & 1) : curStage;
    if (index >= 0 && index < 8 && recheckLeft[index] > 0) {
        --recheckLeft[index];
        ReCheck();
    }
    noInputTimer->stop();
    endPass();
}

bool MoJuWizard::doorInspects()
{
    const WizardPara& p = para();
    // The confirmed door inspects the mould stage now. The forced door input
    // that the lift of a product alarm leaves for the mould stage is not a
    // door: that stage starts with its own delay (the input search).
    const bool forcedDoor = forcedInput == 1 && forcedStage != 1;
    if (!p.isDoorTrigger || runState == RunState::Stopped || !(inConfirmed[1] || forcedDoor))
        return false;
    if (forcedDoor)
        forcedInput = -1;
    for (int c = 0; c < numCamera; ++c) {
        cammerWidget[c]->skipCheck[1] = false;
        resultState[c][1] = 1;
        if (p.machineMode != MachineMode::Standard) {
            cammerWidget[c]->skipCheck[3] = false;
            resultState[c][3] = 1;
        }
    }
    // The door inspects the mould as it is after the door: frames from now
    // on (unless the mould delay already counts).
    if (!stageTimer[1]->isActive())
        beginStage(1);
    doorTrigger = 1;
    TimerUp(1);
    doorTrigger = 0;
    // The rest of the pass comes after the door's verdict.
    if (!judgingSideBySide())
        return false;
    endPass();
    return true;
}

void MoJuWizard::stoppedPass()
{
    const WizardPara& p = para();
    if (p.machineMode == MachineMode::TwoColour) {
        if (inConfirmed[2] && p.subMode != SubMode::SecondMould)
            mouldSelect = MouldSelect::First;
        if (inConfirmed[3] && p.subMode != SubMode::FirstMould)
            mouldSelect = MouldSelect::Second;
    }
    noInputTimer->stop();
    endPass();
}

bool MoJuWizard::manualSnapshot(bool* busy)
{
    const WizardPara& p = para();
    const int m = manualStage;
    manualStage = gDNum;
    const bool used = stageUsed(m) || (p.machineMode != MachineMode::Standard && stageUsed(m + 2));
    if (!used)
        return false;
    const qint64 now = nowTenths();
    cycleTime = now - cycleStamp;
    cycleStamp = now;
    manualRun = true;
    if (m == 0)
        for (bool& c : channelNG)
            c = false;
    recheckLeft[0] = recheckLeft[1] = 0;
    for (int c = 0; c < numCamera; ++c)
        resultState[c][m] = 1;
    beginStage(m);
    TimerUp(m);
    // The alarm holds of a snapshot come with its verdict (TimerUp);
    // a snapshot still waiting for frames keeps the pass busy.
    if (screenState == ScreenState::Alarm) {
        endPass();
        return true;
    }
    *busy = *busy || stageTimer[m]->isActive() || judgingSideBySide();
    return false;
}

void MoJuWizard::searchInputs()
{
    const WizardPara& p = para();
    for (int j = 0; j < 8; ++j) {
        if (!inConfirmed[j] && forcedInput != j)
            continue;
        const bool edge = inConfirmed[j];
        inConfirmed[j] = false;
        forcedInput = -1;
        const bool start = p.machineMode == MachineMode::Turntable ? ((j == 0 && p.subMode != SubMode::SecondMould) || (j == 3 && p.subMode != SubMode::FirstMould)) : j == 0;
        if (start && edge && openingTaken(j)) {
            // The same opening seen again (its edge came back after a
            // stall or a lost link): one opening is one cycle.
            qInfo("input %d: opening %lld has its cycle already", j, openingGuard.edgeOpening(j));
            continue;
        }
        if (start) {
            takeOpening(openingGuard.edgeOpening(j));
            qInfo("input %d: the cycle of opening %lld starts", j, openingGuard.edgeOpening(j));
            startCycle();
            if (p.machineMode == MachineMode::Turntable)
                mouldSelect = j == 0 ? MouldSelect::First : MouldSelect::Second;
        }
        if (waitMask[1] == 0)
            continue;
        bool stop = false;
        matchTriggers(j, &stop);
        // Later inputs are taken after the verdict of a stage judged now.
        if (stop || judgingSideBySide())
            return;
    }
}

void MoJuWizard::endPass()
{
    io().IOFlashOut();
    runTimer->start(100);
    io().updateThreadProtectTiming();
    ++times_runfinish;
}

bool MoJuWizard::alarmEnds()
{
    if (inConfirmed[1] || forcedInput == 1)
        return true;
    return (alarmEndInputs() & (1 << 2)) && (inConfirmed[2] || forcedInput == 2);
}

int MoJuWizard::alarmEndInputs() const
{
    return 1 << 1 | (curStage >= 1 && para().isSemiAuto ? 1 << 2 : 0);
}

void MoJuWizard::endAlarmByRecheck()
{
    const WizardPara& p = para();
    // The input that asks for the re-detection is used up by it; left set it
    // would ask again in every pass while the alarm lasts.
    inConfirmed[1] = false;
    if (curStage >= 1 && p.isSemiAuto)
        inConfirmed[2] = false;
    forcedInput = -1;
    for (int i = 0; i < numCamera; ++i)
        for (int s = 0; s < gDNum; ++s)
            cammerWidget[i]->skipCheck[s] = false;
    if (p.machineMode == MachineMode::Turntable) {
        const bool in0 = io().IOState(0, 0), in3 = io().IOState(0, 3);
        if (in0 && !in3)
            mouldSelect = MouldSelect::First;
        else if (in3 && !in0)
            mouldSelect = MouldSelect::Second;
    }
    drawROIWidget->btnReCheck->click();
}

void MoJuWizard::confirmExpired(int j)
{
    confirmTimer[j]->stop();
    // The IO thread confirms a cycle start's rise on the board's own replies;
    // a timer that ran out a little before it looks again a pass later, so
    // that the cycle and the interlock agree on the opening the rise begins.
    if (io().ioThread && io().freshRead && ((io().interlockConfig.startInputs >> j) & 1)) {
        io().readInputs();
        if ((io().risingRead >> j) & 1) {
            confirmTimer[j]->start(IOThread::kPassMs);
            return;
        }
    }
    CheckInput(j);
}

void MoJuWizard::CheckInput(int pos)
{
    inConfirmed[pos] = io().IOState(0, pos) != 0;
}

bool MoJuWizard::clampAtStart() const
{
    return para().preCutTime == 0 && !para().isCutCloseOnAlarm;
}

int MoJuWizard::examinedStage(int u) const
{
    return para().machineMode != MachineMode::Standard && mouldSelect == MouldSelect::Second ? u + 2 : u;
}

void MoJuWizard::startCycle()
{
    const WizardPara& p = para();
    const qint64 now = nowTenths();
    cycleTime = now - cycleStamp;
    cycleStamp = now;
    if (noInputShown) {
        noInputShown = false;
        gpWarnBox->hide();
    }
    if (p.noInputTime > 0) // a QTimer runs at most INT_MAX ms (24.8 days)
        noInputTimer->start(int(qMin<qint64>(qint64(p.noInputTime) * 1000, INT_MAX)));

    for (int s = 0; s < gDNum; ++s)
        waitMask[s] = 0;
    gisSafeDoorOpen = false;
    recheckLeft[0] = 0;
    for (bool& c : channelNG)
        c = false;
    recheckLeft[1] = p.isOutPulse ? 0 : p.reCheckNum;
    // A stage forced by the lift of an alarm belongs to the cycle that ended.
    forcedStage = -1;
    for (int c = 0; c < numCamera; ++c) {
        for (int s = 0; s < gDNum; ++s) {
            if (stageUsed(s))
                waitMask[s & 1] |= 1 << c;
            cammerWidget[c]->skipCheck[s] = false;
            resultState[c][s] = 1;
        }
    }
    HoldCase hc;
    hc.moment = HoldMoment::CycleStart;
    hc.productDue = waitMask[0] != 0;
    const HoldDecision holds = decideHolds(hc, p);
    applyHolds(holds.now, holds.flushNow);
}

void MoJuWizard::rearmMould()
{
    const WizardPara& p = para();
    waitMask[1] = 0;
    for (int c = 0; c < numCamera; ++c) {
        for (int s = 0; s < gDNum; ++s)
            cammerWidget[c]->skipCheck[s] = false;
        if (stageUsed(1) || (p.machineMode != MachineMode::Standard && stageUsed(3)))
            waitMask[1] |= 1 << c;
    }
    HoldCase hc;
    hc.moment = HoldMoment::MouldRearm;
    const HoldDecision holds = decideHolds(hc, p);
    applyHolds(holds.now, holds.flushNow);
}

void MoJuWizard::matchTriggers(int j, bool* endPass)
{
    const WizardPara& p = para();
    bool rearm = false;
    if (p.machineMode == MachineMode::TwoColour) {
        if (j == 2 && p.subMode != SubMode::SecondMould) {
            mouldSelect = MouldSelect::First;
            rearm = true;
        }
        if (j == 3 && p.subMode != SubMode::FirstMould) {
            mouldSelect = MouldSelect::Second;
            rearm = true;
        }
    } else if ((p.machineMode == MachineMode::Standard && p.isSemiAuto) || p.machineMode == MachineMode::Turntable) {
        rearm = j == 2;
    }
    if (rearm) {
        rearmMould();
        if (waitMask[1] == 0)
            return;
    }
    const int stages = p.machineMode == MachineMode::Standard ? gDNum : 2;
    for (int u = 0; u < stages; ++u) {
        if (!stageUsed(examinedStage(u)) || stageTimer[u]->isActive())
            continue;
        bool match = p.trigInNo[u] == j;
        if (p.trigInNo[u] == 255)
            match = (p.machineMode == MachineMode::TwoColour && (j == 2 || j == 3)) || (p.machineMode == MachineMode::Turntable && (j == 0 || j == 3));
        if (forcedStage == u) {
            forcedStage = -1;
            lastDelay = 0;
            match = true;
        }
        if (!match)
            continue;
        startStage(u, endPass);
        if (*endPass)
            return;
    }
    update();
}

void MoJuWizard::startStage(int u, bool* endPass)
{
    const WizardPara& p = para();
    if (u == 0 || p.machineMode != MachineMode::Standard || p.isSemiAuto)
        lastDelay = p.trigInDelay[u];
    else if (p.isProductDetect)
        lastDelay += p.trigInDelay[u]; // both stages on one input: the mould waits for the product
    else
        lastDelay = p.trigInDelay[u];
    beginStage(u);
    if (lastDelay > 0) {
        countdown[u] = float(lastDelay) / 10.0f;
        stageTimer[u]->start(100);
        stagePhase = 1;
        return;
    }
    countdown[u] = 0;
    TimerUp(u);
    if (runState == RunState::Stopped)
        *endPass = true;
}

void MoJuWizard::TimerUp(int value)
{
    const WizardPara& p = para();
    const int u = value;
    if (u < 0 || u >= 8)
        return;
    // Pre-cut: the clamp hold goes on preCutTime tenths before the mould
    // inspection, however long that is.
    if (u == 1 && p.preCutTime > 0 && !p.isOutPulse && double(p.preCutTime) + 0.01 >= 10.0 * double(countdown[1])) {
        io().IOSetOut(ControlPort::kClampHold, 1);
        io().IOFlashOut();
    }
    if (countdown[u] > 0.11f) {
        countdown[u] = float(double(countdown[u]) - 0.1);
        for (int i = 0; i < numCamera; ++i) {
            CammerWidget* v = cammerWidget[i];
            v->update(QRect(int(520 * v->winSW), int(5 * v->winSH), 130, 36));
        }
        return;
    }
    if (judgingSideBySide()) {
        // Another stage's cameras are judged: this one waits for its verdict
        // and then for frames of its own.
        frameFreshness.holdDoor(u, doorTrigger != 0);
        stageTimer[u]->start(20);
        return;
    }
    if (!awaitFrames(u))
        return;
    qInfo("**********************TimerUp start****************************");
    stageTimer[u]->stop();
    const bool manual = manualRun;
    // A door trigger that waited for frames is still the door's inspection.
    const int door = frameFreshness.takeDoor(u) ? 1 : doorTrigger;
    QList<int> cameras;
    for (int c = 0; c < numCamera; ++c)
        cameras << c;
    judgeStage(cameras, u, [this, cameras, u, manual, door] {
        // The verdict is the door's, whoever applies it.
        const int before = doorTrigger;
        doorTrigger = door;
        for (int c : cameras)
            RunAlgorithm(c, u);
        stageJudged(u, manual);
        doorTrigger = before;
    });
}

void MoJuWizard::stageJudged(int u, bool manual)
{
    const WizardPara& p = para();
    bool allOK = true;
    for (int c = 0; c < numCamera; ++c)
        allOK = allOK && cammerWidget[c]->detectOK;
    CheckNG();
    if (manual && screenState == ScreenState::Alarm)
        manualAlarmHolds(u);
    reportVerdict();
    stagePhase = 2;
    if (screenState != ScreenState::Alarm && u == 1 && allOK && recheckPending == 0 && p.isAutoUpdateTemp) {
        // The OK frame becomes the template of the stage that was inspected.
        gisReShape = true;
        reshapeStage = curStage;
        for (int c = 0; c < numCamera; ++c)
            cammerWidget[c]->SaveReTrainImage(curStage);
    }
    qInfo("**********************TimerUp end****************************");
}

void MoJuWizard::reportVerdict()
{
    bool allOK = true;
    for (int c = 0; c < numCamera; ++c)
        allOK = allOK && cammerWidget[c]->detectOK;
    // Only final verdicts: OK, or NG with no re-detection left.
    if (allOK || recheckLeft[stageParity()] == 0)
        QAM_NETMN::getInstance()->sndDetectOnceInfo(allOK);
}

void MoJuWizard::InCheck()
{
    io().IOSetOut(ControlPort::kClampHold, 1);
    io().IOFlashOut();
    noInputTimer->stop();
    InsertRecord(message(Msg::WarnningNoInputSignal));
    gpWarnBox->setText(message(Msg::WarnningNoInputSignal));
    gpWarnBox->show();
    noInputShown = true;
}

void MoJuWizard::LostCamera()
{
    // The verdict of the frames judged before the loss comes first.
    settleJudging();
    pauseStages();
    if (runState != RunState::Stopped) {
        io().keepClampHeld(true);
        io().IOFlashOut();
    }
    lostNotice.report(LostCameraNotice::gone(cammerWidget, numCamera));
}

bool MoJuWizard::CameraCheck()
{
    for (int i = 0; i < numCamera; ++i)
        if (!cammerWidget[i]->isAlive)
            return false;
    return true;
}

void MoJuWizard::CameraRestart()
{
    for (int i = 0; i < numCamera; ++i) {
        CammerWidget* v = cammerWidget[i];
        if (!v->isAlive && v->camera)
            v->isAlive = v->camera->CameraRestart();
    }
    if (CameraCheck()) {
        lostNotice.allBack();
        fpsTimer->start(1000);
    }
}

void MoJuWizard::CameraSetSpeed()
{
    for (int i = 0; i < numCamera; ++i)
        cammerWidget[i]->SetSpeed();
}

void MoJuWizard::ResetRun()
{
    for (int i = 0; i < numCamera; ++i) {
        CammerWidget* v = cammerWidget[i];
        v->detectOK = true;
        for (int s = 0; s < gDNum; ++s) {
            for (int r = 0; r < kRegionsPerStage; ++r) {
                v->regionOK[s][r] = true;
                v->regionValue[s][r] = 0;
            }
        }
    }
    for (int s = 0; s < gDNum; ++s)
        countdown[s] = 0;
}

void MoJuWizard::StartDetect()
{
    io().IOResetAllOut();
    if (para().isCutThimbleOnClamp)
        io().IOSetOut(ControlPort::kEjectorHold, 1);
    io().IOFlashOut();
    screenState = ScreenState::Live;
    for (int& r : recheckLeft)
        r = 0;
    recheckPending = 0;
    ResetRun();
    runState = RunState::Detecting;
    showRunState();
}

void MoJuWizard::SetStopDetect()
{
    if (para().machineMode == MachineMode::Standard)
        waitMask[curStage != 0 ? 1 : 0] = 0;
    else
        waitMask[curStage & 1] = 0;
    for (int u = 0; u < gDNum; ++u) {
        if (stageTimer[u]->isActive() || ((pausedStages >> u) & 1)) {
            stageTimer[u]->stop();
            countdown[u] = 0;
        }
    }
    pausedStages = 0;
    runState = RunState::Stopped;
    showRunState();
}

void MoJuWizard::showRunState()
{
    if (indexButton)
        indexButton->showRunState(runState);
}

void MoJuWizard::StopDetect()
{
    settleJudging();
    const bool sampling = runState == RunState::Sampling;
    io().IOResetAllOut();
    if (para().isStopClamp == 1)
        io().IOSetOut(ControlPort::kClampHold, 1);
    io().IOFlashOut();
    SetStopDetect();
    // A resample stopped half-way has replaced templates already: the
    // detection started next judges on what is stored, not on the models
    // of the templates that were deleted.
    if (sampling)
        rebuildAfterResample();
}

void MoJuWizard::SlotManualTrig(int stage)
{
    if (paramScreenVisible() || editorVisible())
        return;
    if (stage == 0 && !para().isProductDetect) {
        // A notice may be up without waiting: shown again it waits.
        gpWarnBox->hide();
        gpWarnBox->setText(message(Msg::WarningProdDetectionOff));
        gpWarnBox->exec();
        return;
    }
    manualStage = stage;
    for (int i = 0; i < numCamera; ++i)
        for (int s = 0; s < gDNum; ++s)
            cammerWidget[i]->skipCheck[s] = false;
}

void MoJuWizard::SlotReTrain()
{
    const WizardPara& p = para();
    if (paramScreenVisible() || editorVisible() || (widgetChangeCamera && widgetChangeCamera->isVisible()) ||
        (customIONameWidget && customIONameWidget->isVisible()) || CheckPassword() == 0)
        return;
    if (paramScreenVisible() || editorVisible() || screenState == ScreenState::Alarm)
        return;
    gpChooseBox->setText(message(Msg::BeSureToResampleTheTemplate));
    if (gpChooseBox->exec() != 1)
        return;
    // The resample replaces what a stage judged meanwhile reads; its
    // verdict comes first.
    settleJudging();
    // The box waited in its own event loop: the cycle went on meanwhile.
    if (screenState == ScreenState::Alarm) {
        // An NG alarm came behind the question and holds the screen: the
        // operator, who said yes, is told the resample did not happen.
        qWarning() << "resample confirmed behind an NG alarm: not done";
        gpWarnBox->setText(message(Msg::ResamplingTemplate) + QLatin1Char('\n') + message(Msg::Cancel));
        gpWarnBox->show();
        return;
    }
    if (paramScreenVisible() || editorVisible())
        return;
    screenState = ScreenState::Live;
    for (int i = 0; i < numCamera; ++i) {
        CammerWidget* v = cammerWidget[i];
        v->detectOK = true;
        for (int s = 0; s < gDNum; ++s)
            for (int r = 0; r < kRegionsPerStage; ++r)
                v->regionOK[s][r] = true;
    }
    if (runState == RunState::Stopped) {
        StartDetect();
        if (p.isCutCloseTimed && p.closeReHold > 0) {
            io().IOSetOut(ControlPort::kClampHold, 1);
            io().IOFlashOut();
        }
        LEDOnOff(4, 1);
    }
    runState = RunState::Sampling;
    drawROIWidget->SlotTempDeleteAll();
    for (int i = 0; i < numCamera; ++i) {
        CammerWidget* v = cammerWidget[i];
        for (int s = 0; s < gDNum; ++s) {
            v->sampleWanted[s] = stageUsed(s);
            v->ClearIgnorePoint(s);
        }
    }
    InsertRecord(message(Msg::ResamplingTemplate));
    SaveSN(0);
    update();
}

void MoJuWizard::SlotStartStop()
{
    const WizardPara& p = para();
    if (paramScreenVisible() || editorVisible())
        return;
    if (runState == RunState::Stopped) {
        StartDetect();
        if (p.isCutCloseTimed && p.closeReHold > 0) {
            io().IOSetOut(ControlPort::kClampHold, 1);
            io().IOFlashOut();
        }
        InsertRecord(message(Msg::StartTheDetectionManually));
        LEDOnOff(4, 1);
        update();
        return;
    }
    if (p.isPswStop && !p.isPswUsed) {
        if (!stopPassword)
            stopPassword = new PasswordDialog(this);
        if (stopPassword->exec() != QDialog::Accepted || stopPassword->grantedLevel == 0)
            return;
    } else if (CheckPassword() == 0) {
        return;
    }
    // An NG alarm that came while the login was open has stopped detection
    // and holds the mould: nothing to ask.
    if (runState == RunState::Stopped || paramScreenVisible() || editorVisible())
        return;
    gpChooseBox->setText(message(Msg::BeSureToStopTheDetection));
    if (gpChooseBox->exec() != 1 || paramScreenVisible() || editorVisible())
        return;
    StopDetect();
    InsertRecord(message(Msg::StopTheDetectionManually));
    LEDOnOff(4, 0);
    update();
}
