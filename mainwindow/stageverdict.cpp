// The inspection of one camera for a stage (RunAlgorithm), the stage verdict
// over all cameras (CheckNG) with its outputs, re-detection, the NG alarm and
// the result bookkeeping, the end of the verdict display, the output timers
// and the end of a resample.
#include "cammerwidget.h"
#include "controlport.h"
#include "conversions.h"
#include "drawroiwidget.h"
#include "helpwidget.h"
#include "holddecision.h"
#include "indexbutton.h"
#include "iostatus.h"
#include "main.h"
#include "mojuwizard.h"
#include "originalframes.h"
#include "cycleaccess.h"
#include "network.h"
#include "operationrecord.h"
#include "paneldevices.h"
#include "panelclock.h"
#include "panelstyle.h"
#include "resstatisticsparam.h"
#include "resultcounters.h"
#include "resultimagecomposer.h"
#include "wizardpara.h"
#include "wizardparawidget.h"

#include <QDateTime>
#include <QDebug>
#include <QImage>
#include <QJsonObject>
#include <QTimer>

using PanelStyle::message;
using CycleAccess::io;
using CycleAccess::para;

void MoJuWizard::RunAlgorithm(int camera, int detect)
{
    // The start and end lines are logged only when the camera and the stage are valid; an early
    // return skips the end line, and so does a sample that ends the resample.
    qInfo("**********************RunAlgorithm start****************************");
    // A camera index outside 0 to numCamera - 1 does nothing at all, and curStage and waitMask are
    // left as they were.
    CammerWidget* v = camera >= 0 && camera < numCamera ? cammerWidget[camera] : nullptr;
    if (!v)
        return;
    const int stage = inspectedStage(detect);
    if (stage < 0)
        return;
    curStage = stage;
    const int S = stageKind(stage);
    // The camera no longer waits for this stage kind. Its bit is cleared before the sample or the
    // judgement, so it is cleared even when the frame turns out stale.
    waitMask[S] &= ~(1 << camera);

    if (isSaveOriginal)
        saveOriginal(v, camera, stage);
    // While sampling, the frame only serves as a template. A true return means that the last
    // wanted template was just taken and CheckArea has already run, so the view is not repainted
    // here.
    if (runState == RunState::Sampling) {
        if (takeSample(v, camera, stage))
            return;
    } else {
        inspectCamera(v, camera, stage);
    }
    // The view repaints only when the editor is closed or showing the live picture.
    if (gSource == EditorSource::Closed || gSource == EditorSource::Live)
        v->update();
    qInfo("**********************RunAlgorithm end****************************");
}

void MoJuWizard::saveOriginal(CammerWidget* v, int camera, int stage)
{
    // Colour frames are wrapped as BGR888 with kColourPixelBytes per pixel. Grey frames use one
    // byte per pixel as Indexed8, which needs the grey colour table set next.
    QImage frame = gisColor ? QImage(v->rawFrame.data(), v->imageWidth, v->imageHeight,
                                     v->imageWidth * kColourPixelBytes, QImage::Format_BGR888)
                            : QImage(v->rawFrame.data(), v->imageWidth, v->imageHeight, v->imageWidth,
                                     QImage::Format_Indexed8);
    if (!gisColor)
        frame.setColorTable(grayTable);
    // For example, camera 0 and stage 1 write ./originalimage/cammer12/template followed by the
    // timestamp and .bmp.
    const QString file = QStringLiteral("./originalimage/cammer%1%2/template%3.bmp")
                             .arg(camera + 1)
                             .arg(stage + 1)
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz")));
    // The raw frame is the driver's buffer until the next one: the
    // writer gets its own copy and the disk is its business.
    OriginalFrames::write(frame.copy(), file);
}

bool MoJuWizard::takeSample(CammerWidget* v, int camera, int stage)
{
    // A false return lets RunAlgorithm repaint the view; a camera with no template wanted for this
    // stage takes nothing.
    if (!v->sampleWanted[stage])
        return false;
    // A stale frame leaves sampleWanted set, so the same camera and stage try again on a later
    // frame.
    if (!frameFresh(v, stageKind(stage))) {
        // An old frame may show the mould before the part left it: as a
        // template it would teach the panel to pass a part left behind.
        staleSample(v, camera, stage);
        return false;
    }
    // The template is saved and announced to the network only for a stage in use; for a stage not
    // in use the wish is simply dropped.
    if (stageUsed(stage)) {
        v->SaveReTrainImage(stage);
        QAM_NETMN::getInstance()->syncTempList(QJsonObject{{"camera", v->cameraNo}, {"detect", stage}});
    }
    v->sampleWanted[stage] = false;
    v->detectOK = true;
    bool more = false;
    // The scan covers every camera and every used stage. One template still wanted keeps the
    // resample going and returns false.
    for (int i = 0; i < numCamera && !more; ++i)
        for (int s = 0; s < gDNum && !more; ++s)
            more = stageUsed(s) && cammerWidget[i]->sampleWanted[s];
    if (more)
        return false;
    // With every template taken, detection restarts. In level mode the clamp hold is raised, and
    // runState is put back to Sampling so that CheckArea decides what follows.
    StartDetect();
    if (!para().isOutPulse) {
        io().IOSetOut(ControlPort::kClampHold, 1);
        io().IOFlashOut();
    }
    runState = RunState::Sampling;
    CheckArea(0);
    return true;
}

void MoJuWizard::inspectCamera(CammerWidget* v, int camera, int stage)
{
    // A true applyAhead means the worker's judgement has already been applied to the view, so
    // neither freshness nor the judge is looked at again.
    const bool ahead = applyAhead(camera, stage);
    if (ahead)
        ; // judged side by side with the other cameras, on the frame that was fresh then
    else if (!frameFresh(v, stageKind(stage)))
        staleFrame(v, camera, stage);
    else if (judge)
        judge(v, stage);
    else
        v->Inspect(stage);
    // An OK camera only flushes the outputs; an NG one goes through the hold decision for a camera
    // NG.
    if (v->detectOK)
        io().IOFlashOut();
    else
        holdCameraNG(v, camera, stage, ahead);
    // Swapping with an empty vector frees the worker's frame copy, capacity included, whether or
    // not it was kept.
    std::vector<uchar>().swap(v->ngJudged);
}

void MoJuWizard::holdCameraNG(CammerWidget* v, int camera, int stage, bool ahead)
{
    const WizardPara& p = para();
    const int S = stageKind(stage);
    // Region channels are marked only for stage kind 0 with the ejector pulse on. verdictCase
    // later turns channelNG into the bits of hc.channels.
    const bool markChannels = p.isThimblePulse && S == 0;
    HoldCase hc;
    hc.moment = HoldMoment::CameraNG;
    hc.kind = S;
    hc.recheckLeft = recheckLeft[S];
    const HoldDecision holds = decideHolds(hc, p);
    setOutputs(holds.now);
    if (markChannels) {
        // The region count is bounded to 0 to kRegionsPerStage, and each region's output to
        // channels 0 to 3, so a bad stored value can never index outside channelNG.
        const int count = qBound(0, v->savedStore->roiNum[stage], kRegionsPerStage);
        for (int r = 0; r < count; ++r)
            if (!v->regionOK[stage][r])
                channelNG[qBound(0, v->savedStore->roiOut[r], 3)] = true;
    }
    // An NG image is kept only for a verdict still open (code 1) with no re-detection left. The
    // history is a ring of three: the fourth image, at count 3, overwrites slot 0.
    if (resultState[camera][stage] == 1 && recheckLeft[S] == 0) {
        std::vector<uchar>& kept = v->ngHistory[stage][v->ngHistoryCount[stage] % 3];
        // The worker's copy is swapped in only when its size matches the inspected image;
        // otherwise the current inspectImage is copied.
        if (ahead && v->ngJudged.size() == v->inspectImage.size())
            kept.swap(v->ngJudged); // the worker's copy of this very frame
        else
            kept = v->inspectImage;
        ++v->ngHistoryCount[stage];
    }
    if (holds.flushNow)
        io().IOFlashOut();
}

void MoJuWizard::setOutputs(const HoldOutputs& outputs)
{
    for (const auto& o : outputs)
        io().IOSetOut(o.first, o.second);
}

void MoJuWizard::applyHolds(const HoldOutputs& outputs, bool flush)
{
    setOutputs(outputs);
    if (flush)
        io().IOFlashOut();
}

// The length is in tenths of a second: 15 runs the timer for 1500 ms.
void MoJuWizard::restartPulse(QTimer* timer, int tenths)
{
    // A length of 0 means no pulse: the outputs of the verdict stand until
    // the next verdict sets them (for an NG: until the door's re-detection
    // clears it). A timer left from an earlier length must not end them.
    if (tenths > 0)
        timer->start(tenths * 100);
    else
        timer->stop();
}

void MoJuWizard::CheckNG()
{
    const WizardPara& p = para();
    qInfo("**********************CheckNG start****************************");
    // While gFromTrain is set, no verdict is given at all: no outputs, no display, no bookkeeping,
    // and not even the end log line.
    if (gFromTrain)
        return;
    // camerasNG also starts a 1 s alarm timer on each NG camera, so it is called once per verdict.
    const bool NG = camerasNG();
    lastNG = NG;
    const int S = stageParity();
    // For example, level mode with the ejector pulse on, NG at stage kind 0 is an ejector pulse
    // NG, not a level NG. Result images and counters then go on as for OK.
    const bool ejectorPulseNG = NG && !p.isOutPulse && p.isThimblePulse && S == 0;
    const bool levelNG = NG && !p.isOutPulse && !ejectorPulseNG;
    const HoldDecision holds = decideHolds(verdictCase(NG, S), p);
    applyVerdict(holds, NG, ejectorPulseNG, S);
    showVerdict(NG);
    applyFollowUp(holds, NG, S);
    bookkeeping(S, p.isOutPulse || ejectorPulseNG);
    // A level NG leaves its images and counters to later; counters.txt is written only at stage
    // kind 1.
    if (!levelNG) {
        queueResultImages();
        if (S == 1)
            CountWrite();
    }
    QAM_NETMN::getInstance()->sndAlarmFinishTiming();
    qInfo("**********************CheckNG end****************************");
}

bool MoJuWizard::camerasNG()
{
    bool NG = false;
    for (int i = 0; i < numCamera; ++i) {
        if (!cammerWidget[i]->detectOK) {
            cammerWidget[i]->alarmTimer->start(1000);
            NG = true;
        }
    }
    return NG;
}

HoldCase MoJuWizard::verdictCase(bool NG, int S) const
{
    HoldCase hc;
    hc.moment = HoldMoment::Verdict;
    hc.kind = S;
    hc.ng = NG;
    hc.recheckLeft = recheckLeft[S];
    hc.productDue = stageUsed(0);
    hc.retraining = gisReTrain;
    for (int k = 0; k < 4; ++k)
        if (channelNG[k])
            hc.channels |= 1 << k;
    return hc;
}

void MoJuWizard::applyVerdict(const HoldDecision& holds, bool NG, bool ejectorPulseNG, int S)
{
    const WizardPara& p = para();
    // In pulse mode, OK and NG alike put out their holds at once and start the close-hold pulse.
    if (p.isOutPulse) {
        applyHolds(holds.now, holds.flushNow);
        restartPulse(closeHoldTimer, p.closeReHold);
        manualRun = false;
    } else if (NG) {
        if (!ejectorPulseNG && screenState != ScreenState::Alarm) {
            // The alarm comes only when no re-detection is left; until then recheckPending marks
            // that one is due. An ejector pulse NG, or an alarm already up, raises nothing.
            if (recheckLeft[S] == 0)
                enterAlarm();
            else
                recheckPending = 1;
        }
        manualRun = false;
    } else {
        // An OK clears any pending re-detection and, when the alarm is up, tries to lift it.
        setOutputs(holds.now);
        recheckPending = 0;
        if (holds.flushNow)
            io().IOFlashOut();
        if (screenState == ScreenState::Alarm)
            liftAlarm(S);
        manualRun = false;
    }
}

void MoJuWizard::showVerdict(bool NG)
{
    // The alarm, the resample editor and the parameter screen keep their screen; the verdict is
    // then neither shown nor timed, and the lamps stay as they were.
    if (screenState == ScreenState::Alarm || screenState == ScreenState::Resample || paramScreenVisible())
        return;
    screenState = ScreenState::Verdict;
    // After 2 s TimerShow ends the display. lastShownStage lets it tell whether the stage moved on
    // meanwhile.
    showTimer->start(2000);
    lastShownStage = curStage;
    update();
    for (int i = 0; i < numCamera; ++i)
        cammerWidget[i]->update();
    // The front lamps follow the verdict: NG never lights the OK lamp.
    LEDOnOff(6, NG ? 0 : 1);
    LEDOnOff(7, NG ? 1 : 0);
}

void MoJuWizard::applyFollowUp(const HoldDecision& holds, bool NG, int S)
{
    const WizardPara& p = para();
    // The follow-up holds are applied for every verdict, before the timers that end them.
    applyHolds(holds.followUp, holds.flushFollowUp);
    // An OK starts the timed re-hold of the stage kind, only when its option is on and its length
    // is above 0. An NG at kind 0 with the ejector pulse restarts or stops the NG pulse timer.
    if (!NG && S == 1) {
        if (p.isCutCloseTimed && p.closeReHold > 0)
            closeHoldTimer->start(p.closeReHold * 100);
    } else if (!NG && S == 0) {
        if (p.isCutThimbleTimed && p.thimbleReHold > 0)
            thimbleHoldTimer->start(p.thimbleReHold * 100);
    } else if (NG && S == 0 && p.isThimblePulse) {
        restartPulse(outNGTimer, p.thimbleReHold);
    }
}

void MoJuWizard::bookkeeping(int parity, bool pulseNG)
{
    const int stage = curStage;
    for (int k = 0; k < numCamera; ++k) {
        CammerWidget* v = cammerWidget[k];
        // resultState codes as handled here: 1 is a verdict still open, 2 an OK image to keep, 3
        // or 9 an NG image (9 in pulse mode), 4 or 5 a clearing to report, and 7 a re-detection's
        // outcome.
        int& code = resultState[k][stage];
        const bool ok = v->detectOK;
        bool count = false;
        if (code == 1 && ok) {
            count = true;
            // With OK images kept, the counting is left to queueResultImages, which counts the
            // pictures of code 2; without, the verdict is counted here and the code closes.
            if (gPicNumOK > 0) {
                code = 2;
                v->SaveFailImage(stage, 1);
            } else {
                code = 0;
                ResultCounters::countVerdict(k, ok);
            }
        } else if (code == 1) {
            // An NG with a re-detection left keeps code 1 and skips the statistics too.
            if (recheckLeft[parity] > 0)
                continue; // the re-detection decides
            // Every final verdict is counted, whatever images are kept.
            count = true;
            if (gPicNumNG > 0) {
                code = pulseNG ? 9 : 3;
                v->SaveFailImage(stage, 0);
            } else {
                code = 0;
                ResultCounters::countVerdict(k, ok);
            }
        } else if (code == 4 || code == 5) {
            QAM_NETMN::getInstance()->addClearMethod(k, code);
            v->UpdateFailImage(stage, 0);
        } else if (code == 7) {
            if (ok) {
                v->UpdateFailImage(stage, 0);
                v->SaveFailImage(stage, 1);
                v->UpdateFailImage(stage, 1);
            } else {
                // A re-detection that is still NG becomes an ordinary NG image, code 3.
                code = 3;
            }
        }
        // Only the verdicts closed just now from code 1 go to the hourly statistics.
        if (count && gisUseStatistics && gpResStatisticsParam) {
            qInfo("Statistics add res start");
            gpResStatisticsParam->Add(PanelClock::now().time().hour(), ok, k, stage);
            qInfo("Statistics add res end");
        }
    }
}

void MoJuWizard::queueResultImages()
{
    qInfo("Save Image start");
    for (int c = 0; c < numCamera; ++c) {
        for (int s = 0; s < gDNum; ++s) {
            int& code = resultState[c][s];
            // Codes 2, 9 and 10 are handed to the composer: 2 is OK only, 9 is NG only, 10 is
            // both. Each is then reset to 0, so it is queued once; code 3 is not handled here.
            if (code != 2 && code != 9 && code != 10)
                continue;
            const bool ng = code == 9 || code == 10, ok = code == 2 || code == 10;
            ResultImageComposer::setPending(c, s, ng, ok);
            ResultCounters::countPictures(c, ng, ok);
            code = 0;
        }
    }
    qInfo("Save Image end");
}

void MoJuWizard::enterAlarm()
{
    const WizardPara& p = para();
    QAM_NETMN::getInstance()->sndAlarmStartTiming(curStage);
    HoldCase hc;
    hc.moment = HoldMoment::AlarmEntry;
    hc.door = doorTrigger != 0;
    const HoldDecision holds = decideHolds(hc, p);
    applyHolds(holds.now, holds.flushNow);
    // An NG wakes a screen that was off and rearms its off timer, whose length is in seconds.
    if (screenOff) {
        LCDOnOff(1);
        if (p.lcdOffTime > 0)
            lcdTimer->start(p.lcdOffTime * 1000);
    }
    SetStopDetect();
    screenState = ScreenState::Alarm;
    // The alarm always shows all the views tiled, which also ends any zoom.
    showCamera = numCamera;
    ChangeCammer();
    helpWidget->hide();
    wizardParaWidget->hide();
    indexButton->hide();
    // The lamp strip gives way to the editor; the editor shows it again.
    ioStatusWidget->hide();
    drawROIWidget->Reset(false);
    recheckPending = 0;
    LEDOnOff(6, 0);
    LEDOnOff(7, 1);
    // The record lists every camera that is NG now, by index.
    QList<int> ng;
    for (int k = 0; k < numCamera; ++k)
        if (!cammerWidget[k]->detectOK)
            ng << k;
    InsertRecord(OperationRecord::alarmText(ng));
}

void MoJuWizard::liftAlarm(int parity)
{
    const WizardPara& p = para();
    // With the ejector pulse on, an OK at stage kind 0 leaves the alarm as it is.
    if (p.isThimblePulse && parity == 0)
        return;
    QAM_NETMN::getInstance()->__AlarmState = 2;
    drawROIWidget->Restart();
    // At stage kind 1, or with the ejector pulse on, only the editor is restarted and detection
    // resumes. The lift holds, the screen state and the run reset are skipped.
    if (parity == 1 || p.isThimblePulse) {
        StartDetect();
        return;
    }
    HoldCase hc;
    hc.moment = HoldMoment::AlarmLift;
    hc.kind = parity;
    const HoldDecision holds = decideHolds(hc, p);
    applyHolds(holds.now, holds.flushNow);
    screenState = ScreenState::Live;
    ResetRun();
    runState = RunState::Detecting;
    showRunState();
    // In standard automatic mode, the cycle goes on at stage 1. Every camera is marked as awaited
    // there, but only when that stage is in use.
    if (p.machineMode == MachineMode::Standard && !p.isSemiAuto) {
        // The mould stage of this cycle still has to be inspected: the next
        // pass starts it with its own delay. A camera lost during the alarm
        // gave up the stages the cycle had due; the operator's reset, kept
        // over the loss, goes on with this cycle all the same.
        forcedInput = 1;
        forcedStage = 1;
        if (stageUsed(1))
            for (int c = 0; c < numCamera; ++c)
                waitMask[1] |= 1 << c;
    }
}

void MoJuWizard::ReCheck()
{
    const WizardPara& p = para();
    const int S = stageParity();
    // The stage kind's wait mask is emptied before it is refilled, so cameras left over from the
    // earlier pass do not count.
    waitMask[S] = 0;
    HoldCase hc;
    hc.moment = HoldMoment::Recheck;
    hc.kind = S;
    hc.recheckLeft = recheckLeft[S];
    const HoldDecision holds = decideHolds(hc, p);
    applyHolds(holds.now, holds.flushNow);
    const int stage = curStage;
    QList<int> cameras;
    // For a stage not in use, no camera is awaited and the callback gets an empty list.
    if (stageUsed(stage))
        for (int k = 0; k < numCamera; ++k) {
            waitMask[S] |= 1 << k;
            cameras << k;
        }
    // After the judging, each camera is run through RunAlgorithm in index order, then the verdict
    // is given and reported.
    judgeStage(cameras, stage, [this, cameras, stage] {
        for (int k : cameras)
            RunAlgorithm(k, stage);
        CheckNG();
        reportVerdict();
    });
}

void MoJuWizard::TimerShow()
{
    const WizardPara& p = para();
    // While workers still judge, the display is held and looked at again every 20 ms; the stage
    // and model rebuilds wait as well.
    if (judgingSideBySide()) {
        // The stage and the models the workers use stay as they are; the
        // verdict being judged shows itself anew.
        showTimer->start(20);
        return;
    }
    showTimer->stop();
    if (screenState == ScreenState::Alarm) {
        stagePhase = 3;
    } else {
        LEDOnOff(6, 1);
        LEDOnOff(7, 1);
        // The stage advances only when no re-detection is pending and nothing moved it since the
        // display began. For example, with gDNum 4 and product detection off, stage 3 goes to 0,
        // which is skipped to 1.
        if (recheckPending == 0 && curStage == lastShownStage && gDNum > 0) {
            curStage = (curStage + 1) % gDNum;
            if (curStage % 2 == 0 && !p.isProductDetect)
                curStage = (curStage + 1) % gDNum;
        }
        stagePhase = 3;
        if (screenState == ScreenState::Verdict) {
            screenState = ScreenState::Live;
            update();
            for (int i = 0; i < numCamera; ++i)
                cammerWidget[i]->update();
        }
    }
    // The models are rebuilt only once the verdict display has ended. A retrain rebuilds every
    // stage (-1); a reshape rebuilds reshapeStage only.
    if (gisReTrain) {
        gisReTrain = false;
        for (int i = 0; i < numCamera; ++i)
            cammerWidget[i]->RebuildModels(-1);
    } else if (gisReShape) {
        gisReShape = false;
        for (int i = 0; i < numCamera; ++i)
            cammerWidget[i]->RebuildModels(reshapeStage);
    }
}

void MoJuWizard::OutTimerOutNG()
{
    outNGTimer->stop();
    // The ejector hold is released unless the product has no ejector; outputs 4 to 7 are always
    // cleared.
    if (!para().isNoThimbleInProduct)
        io().IOSetOut(ControlPort::kEjectorHold, 0);
    for (int o = 4; o <= 7; ++o)
        io().IOSetOut(o, 0);
    io().IOFlashOut();
}

void MoJuWizard::OutTimerNotAllowClose()
{
    closeHoldTimer->stop();
    // In pulse mode, the end of the pulse drops the holds. In level mode the clamp hold is raised
    // again, but only while running.
    if (para().isOutPulse) {
        io().IOSetOut(ControlPort::kClampHold, 0);
        io().IOSetOut(ControlPort::kEjectorHold, 0);
        io().IOSetOut(ControlPort::kAlarm, 0);
        io().IOFlashOut();
    } else if (runState != RunState::Stopped) {
        io().IOSetOut(ControlPort::kClampHold, 1);
        io().IOFlashOut();
    }
}

void MoJuWizard::OutTimerNotAllowThimble()
{
    thimbleHoldTimer->stop();
    // The same as for the close hold, for the ejector hold. In pulse mode the alarm output is left
    // as it was.
    if (para().isOutPulse) {
        io().IOSetOut(ControlPort::kClampHold, 0);
        io().IOSetOut(ControlPort::kEjectorHold, 0);
        io().IOFlashOut();
    } else if (runState != RunState::Stopped) {
        io().IOSetOut(ControlPort::kEjectorHold, 1);
        io().IOFlashOut();
    }
}

void MoJuWizard::CheckArea(int Flag)
{
    Q_UNUSED(Flag);
    if (paramScreenVisible())
        wizardParaWidget->hide();
    // With a password level, the editor opens on the new templates, and gFromTrain holds back
    // every verdict meanwhile.
    if (CheckPassword() > 0) {
        screenState = ScreenState::Resample;
        indexButton->hide();
        drawROIWidget->Reset(false);
        gFromTrain = 1;
    } else {
        // Nobody may adjust the areas: detection resumes at once, and judges
        // with models trained on the templates just taken, as after the
        // editor.
        runState = RunState::Detecting;
        showRunState();
        rebuildAfterResample();
    }
}

void MoJuWizard::rebuildAfterResample()
{
    qInfo("resample ended: the models are trained on the new templates");
    // Clearing gisReTrain keeps TimerShow from rebuilding the same models a second time.
    gisReTrain = false;
    for (int i = 0; i < numCamera; ++i)
        cammerWidget[i]->RebuildModels(-1);
}

void MoJuWizard::BackTrain()
{
    const WizardPara& p = para();
    // Leaving the editor drops the clamp hold in level mode. The ejector hold is raised only in
    // standard mode with clamp-coupled ejector cutting, stage 0 in use, an ejector in the product
    // and no ejector pulse.
    if (!p.isOutPulse) {
        io().IOSetOut(ControlPort::kClampHold, 0);
        if (p.isCutThimbleOnClamp && stageUsed(0) && !p.isNoThimbleInProduct && !p.isThimblePulse && p.machineMode == MachineMode::Standard)
            io().IOSetOut(ControlPort::kEjectorHold, 1);
    }
    io().IOFlashOut();
    runState = RunState::Detecting;
    showRunState();
    CheckNG();
    // gisReTrain is set after CheckNG, so this verdict's hold case still reads the old value. The
    // next TimerShow then rebuilds every model.
    gisReTrain = true;
}
