#pragma once
// The main window: built once at start-up, owner of the camera views, the
// child screens, the IO port and the detection cycle.
//
// The cycle follows the machine through its inputs. A confirmed cycle-start
// input (mould open) raises the holds and marks the stages of the machine mode
// as due; each stage whose trigger input is confirmed counts its delay down in
// 100 ms ticks (TimerUp) and is then inspected on every camera (RunAlgorithm);
// the stage verdict (CheckNG) drives the clamp hold, the ejector hold and the
// alarm, re-detections and the NG alarm.
//
// Stage numbering: gDNum stages, 2 in machine mode 0 (0 product, 1 mould),
// 4 in modes 1 and 2 (0/1 the first station, 2/3 the second, chosen by the
// station selector mouldSelect: MouldSelect::First = stages 0 and 1, Second =
// stages 2 and 3). Even stages are product stages, odd ones mould stages. The
// cycle's current stage is the base's curStage.
//
// Everything here runs on the GUI thread. Passes of Run never overlap, but
// TimerUp runs nested inside a pass for a stage without delay, the door
// trigger and a manual snapshot.
#include "engineeffects.h"
#include "framefreshness.h"
#include "holddecision.h"
#include "lostcameranotice.h"
#include "openingguard.h"
#include "panelwindow.h"

#include <QDir>
#include <QFuture>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>

class CammerWidget;
class ColorButton;
class CustomIONameWidget;
class DrawROIWidget;
class HardwareConfigurationWidget;
class HelpWidget;
class IndexButton;
class IOStatusWidget;
class PasswordDialog;
class SideBySideJudging;
class QTimer;
class WidgetChangeCamera;
class WizardParaWidget;

class InputGate;

class MoJuWizard : public PanelWindow {
    Q_OBJECT
public:
    explicit MoJuWizard(QWidget* parent = nullptr);
    ~MoJuWizard() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The stage verdict of one camera: aligns and judges the view's newest
    // frame for the stage (writing the view's detectOK, regionOK, ...). Empty:
    // the view's inspection engine. Tests put their own judgement here.
    using Judge = std::function<void(CammerWidget* view, int stage)>;
    Judge judge;
    // The cameras of a stage are judged side by side on worker threads and
    // their results applied in camera order when the last one ends
    // (judgeahead.cpp); off, each is judged in turn on the GUI thread. Both
    // give the same verdicts, outputs and records.
    bool judgeSideBySide = true;
    // The batch of the side-by-side judging (made on first use).
    SideBySideJudging& sideBySide();
private:
    // Declared before the gate, which asks it whether input waits: it
    // outlives the gate.
    std::unique_ptr<SideBySideJudging> sideBySideJudging;

public:
    // Holds the operator's input while a stage is judged side by side under
    // the region editor (made with the batch). The application's filter: it
    // goes first when the window ends, before anything it asks is freed.
    std::unique_ptr<InputGate> editorInput;
    // A stage's cameras are judged on workers and their verdict not applied yet.
    bool judgingSideBySide() const;
    // Waits for the workers of a stage judged side by side and applies its
    // verdict now, for commands that change what they read or that must come
    // after it.
    void settleJudging();
    // Judges `cameras` for stage `detect`, side by side where it can, and
    // runs `apply` (the RunAlgorithm calls in camera order and the verdict)
    // on this thread: now, or when the last worker has ended.
    void judgeStage(const QList<int>& cameras, int detect, std::function<void()> apply);
    void JudgeAhead(const QList<int>& cameras, int detect) override;

    // Cycle operations that are not slots.
    void CheckInput(int pos);
    bool CameraCheck();
    void CameraRestart();
    void CameraSetSpeed() override;
    void LostCamera() override;
    // The longest a camera's frame may be old to be judged, and the longest
    // a stage waits for one: four frame periods, 0.3 to 1.5 s.
    static int frameWindowMs(const CammerWidget* v);

    // Access levels: CheckPassword gives the level that lets the caller go on
    // (0 = refused); CheckRoot whether the administrator level is held.
    int CheckPassword() override;
    bool CheckRoot() override;

    // The parity S of the current stage (curStage), the index of the
    // re-detection counter and of the wait mask.
    int stageParity() const { return stageKind(curStage); }
    // The parameter record the views apply: the working copy while the
    // parameter screen is shown, else the live one.
    bool paramScreenVisible() const override;
    bool editorClosePolygon() override;
    void editorNameCamera(int camera) override;
    bool editorVisible() const;

    // Tenths of a second of the wall clock (cycle stamps).
    static qint64 nowTenths();

public slots:
    // View layout.
    void SlotMove(int dx, int dy);
    void SlotMoveT();
    void SlotMoveB();
    void SlotMoveL();
    void SlotMoveR();
    void MHideAll();
    void MShowHide(int show);
    void MScale(int delta);
    void MEnlargeScale();
    void MRecovery();
    void MReductionScale();
    void MTimerScale();
    void ChangeCammer() override;

    // Detection cycle.
    void Run();
    void ResetRun() override;
    void StartDetect();
    void StopDetect();
    void SetStopDetect();
    // The start/stop caption follows runState; called after every change.
    void showRunState();
    void RunAlgorithm(int camera, int detect) override;
    void ReCheck();
    void InCheck();
    void TimerUp(int value);
    void TimerUp0() { TimerUp(0); }
    void TimerUp1() { TimerUp(1); }
    void TimerUp2() { TimerUp(2); }
    void TimerUp3() { TimerUp(3); }
    void TimerUp4() { TimerUp(4); }
    void TimerUp5() { TimerUp(5); }
    void TimerUp6() { TimerUp(6); }
    void TimerUp7() { TimerUp(7); }
    void CheckNG() override;
    void TimerShow();
    void OutTimerOutNG();
    void OutTimerNotAllowClose();
    void OutTimerNotAllowThimble();
    void TimerCheckInput0() { confirmExpired(0); }
    void TimerCheckInput1() { confirmExpired(1); }
    void TimerCheckInput2() { confirmExpired(2); }
    void TimerCheckInput3() { confirmExpired(3); }
    void TimerCheckInput4() { confirmExpired(4); }
    void TimerCheckInput5() { confirmExpired(5); }
    void TimerCheckInput6() { confirmExpired(6); }
    void TimerCheckInput7() { confirmExpired(7); }
    void SlotReTrain() override;
    void SlotStartStop() override;
    void SlotManualTrig(int stage);
    void SlotManualTrig0() override { SlotManualTrig(0); }
    void SlotManualTrig1() override { SlotManualTrig(1); }
    void CheckArea(int Flag = 0);
    // A resample ends without the region editor: every view's models are
    // trained on the templates it took.
    void rebuildAfterResample();
    void BackTrain() override;
    // Proposes a defect region where the first templates of stages 0 and 1
    // of the enlarged camera differ and appends it, selected, to `stage` of
    // that camera's edited store. False, and nothing changed, when the
    // templates do not differ, the views are tiled or the stage is full.
    bool AutogenerationRegion(int stage);

    // Window commands.
    void SlotCheckDate();
    void TimerLogout();
    void TimerLCD();
    void InsertRecord(QString s) override;
    void ClearRecord();
    void SlotAdjustArea() override;
    void SlotHelp() override;
    void SlotSystemPara() override;
    void SlotReturn() override;
    void SlotDrawHint();
    void SlotFPS();
    void FLushAll() override;
    void CountRead();
    void CountWrite();
    // Writes what a locked or failing database could not take (cheap when
    // nothing waits; a write waits briefly on a lock).
    void writeKept();
    void SlotShowStatisticsWidget() override;

public:
    // ---- children ----
    DrawROIWidget* drawROIWidget = nullptr;
    WizardParaWidget* wizardParaWidget = nullptr;
    HelpWidget* helpWidget = nullptr;
    WidgetChangeCamera* widgetChangeCamera = nullptr;
    CustomIONameWidget* customIONameWidget = nullptr;
    HardwareConfigurationWidget* hardwareWidget = nullptr;
    ColorButton* btnEnlarge = nullptr;
    ColorButton* btnRecovery = nullptr;
    ColorButton* btnReduce = nullptr;
    ColorButton* btnMoveT = nullptr;
    ColorButton* btnMoveB = nullptr;
    ColorButton* btnMoveL = nullptr;
    ColorButton* btnMoveR = nullptr;
    // The operator password asked before a stop, made on first use.
    PasswordDialog* stopPassword = nullptr;

    // ---- state ----
    int lastShownStage = 0;
    bool inConfirmed[8] = {};
    int forcedInput = -1;
    int forcedStage = -1;
    int manualStage = 0;
    bool manualRun = false;
    int recheckLeft[8] = {};
    int recheckPending = 0;
    bool channelNG[4] = {};
    bool noInputShown = false;
    bool camerasOK = true;
    // The door reset kept over a camera loss was logged (once a loss).
    bool keptResetLogged = false;
    // Stages (bit u) whose delay or wait a camera loss put off: they are
    // judged on frames taken after every camera delivers again.
    int pausedStages = 0;
    // The window is built: passes of the cycle may run. Until then the IO
    // thread polls and holds the clamp while the start-up asks its questions,
    // and its input changes reach a pass that does nothing.
    bool cycleReady = false;
    // The box about lost cameras, told once per loss.
    LostCameraNotice lostNotice;
    // The stage whose models the next TimerShow rebuilds after an automatic
    // template update.
    int reshapeStage = 1;

    // Counters of Run (passes begun, passes that reached their end, passes
    // since start or the last camera loss) and the delay of the stage started
    // last, kept between passes.
    qint64 times_runstart = 0;
    qint64 times_runfinish = 0;
    int tR = 0;
    int lastDelay = 0;
    // Which frames each stage may be judged on, on the cameras' clock.
    FrameFreshness frameFreshness{&MoJuWizard::frameClockMs};
    // Openings whose beginning the cycle could not see, the IO link as the
    // passes see it, and the openings the cycle has taken up.
    OpeningGuard openingGuard;

    // ---- databases and files ----
    QSqlDatabase dbIn;
    QSqlDatabase dbRecord;
    QSqlDatabase dbT;
    QDir recordDir;
    QDir statisticsDir;
    QString storedDate;

    // ---- timers ----
    QTimer* runTimer = nullptr;
    QTimer* confirmTimer[8] = {};
    QTimer* noInputTimer = nullptr;
    QTimer* showTimer = nullptr;
    QTimer* outNGTimer = nullptr;
    QTimer* closeHoldTimer = nullptr;
    QTimer* thimbleHoldTimer = nullptr;
    QTimer* fpsTimer = nullptr;
    QTimer* checkDateTimer = nullptr;
    QTimer* drawHintTimer = nullptr;
    QTimer* scaleTimer = nullptr;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Databases that could not be used or restored at the start, and
    // whether "PARAM.db" is one of them.
    QStringList databaseProblems;
    bool paramProblem = false;

    // Start-up pieces, in the constructor's order.
    void createTimers();
    void openDatabases();
    void loadParameters();
    QList<QFuture<void>> createCameraViews();
    void createScreens();
    void createZoomButtons();
    void waitJudgingPrepared(QList<QFuture<void>>& preparing);
    void askAboutCameras();
    void makeFolders();
    void allocateResultImages();
    void readStoredDate();

    // Cycle pieces.
    // The steps of a cycle pass (Run), in their order. A step that returns
    // true (or the pass-ending ones: the camera loss, the alarm, the
    // re-detection, the stop) has ended the pass.
    void countPass();
    // Whether a stage delay counts (the pass is busy: no edge is taken).
    bool stageDelayCounts();
    // `unseen`: the inputs taken as just activated in this pass.
    void takeInputEdges(bool busy, bool inputsRead, int unseen);
    void holdWhileCameraLost();
    void alarmPass();
    void recheckPass();
    bool doorInspects();
    void stoppedPass();
    // The manual snapshot asked for (manualStage); a snapshot still
    // waiting for frames makes the pass busy.
    bool manualSnapshot(bool* busy);
    void searchInputs();
    void confirmExpired(int j);
    void startCycle();
    void matchTriggers(int j, bool* endPass);
    void rearmMould();
    void startStage(int u, bool* endPass);
    void endPass();
    bool alarmEnds();
    // Starts the IO thread with the clamp held, when the program asks for it.
    void startPollingEarly();
    // The inputs whose confirmation ends the NG alarm by a re-detection (bit j = input j).
    int alarmEndInputs() const;
    void endAlarmByRecheck();
    void reportVerdict();
    void enterAlarm();
    void liftAlarm(int parity);
    void bookkeeping(int parity, bool pulseNG);
    void queueResultImages();
    // The clamp hold at the cycle start or the trigger of the mould stage.
    bool clampAtStart() const;
    // Stage u (0 or 1) as examined: u, or u + 2 on the second station.
    int examinedStage(int u) const;

    // The clock of the cameras' frame times (CammerWidget::clockMs).
    static qint64 frameClockMs();
    // Fresh frames (stageframes.cpp). A stage is judged only on a frame that
    // each camera delivered after the stage's trigger and that is at most a
    // few frame periods old; a camera without one is NG for the stage.
    // The trigger of stage u (delay start, door, manual snapshot): frames
    // from now on count, and no wait for frames is pending.
    void beginStage(int u);
    // Whether view v holds a fresh frame for stages of kind S, after asking
    // it for its newest one when not.
    bool frameFresh(CammerWidget* v, int S);
    // At the end of stage u's delay: true when every camera has a fresh frame
    // or the bounded wait for them is over; otherwise the stage timer ticks
    // on in short steps and the inspection is tried again.
    bool awaitFrames(int u);
    // The NG of a camera without a fresh frame, named to the operator.
    void staleFrame(CammerWidget* v, int camera, int stage);
    // A resample skips a camera without a fresh frame until the next cycle.
    void staleSample(CammerWidget* v, int camera, int stage);
    void warnStale(CammerWidget* v, int camera, int stage, const char* consequence);
    // Puts off every counting or waiting stage: nothing is judged on a
    // camera that is gone. The opening stays this cycle's: its stages go on
    // once the cameras are back (resumeStages), on frames taken from then on.
    void pauseStages();
    void resumeStages();
    // Openings the cycle could not see begin (unseenopenings.cpp): the mould
    // open when the panel starts, or opened while the IO link was lost. An
    // input active all along gives no rising edge, so the opening would pass
    // unjudged.
    // Keeps the clamp hold of the start and watches the IO link.
    void guardUnseenOpenings();
    // The inputs that start a cycle, or the mould stage at the door, by
    // themselves; and the trigger inputs of the enabled stages.
    int cycleStartInputs() const;
    // The inputs whose rising edge starts a cycle (the door not included).
    int openingInputs() const;
    int stageTriggerInputs() const;
    // In each pass, before the input edges (busy: a stage delay counts).
    // The inputs taken as just activated in this pass.
    int takeUnseenOpenings(bool busy, bool inputsRead);
    // Whether the IO thread confirms input j's rises (a cycle-start input
    // while the interlock counts openings): its cycle starts on them.
    bool risesConfirmedByInterlock(int j) const;
    // The openings begun by rises that the IO thread confirmed and the
    // cycle has not started yet: each is started at the next pass that
    // searches the inputs, whatever the input's level by then.
    void takeConfirmedRises();
    // A cycle start is confirmed or being confirmed for an opening not
    // taken up yet.
    bool cycleStartPending() const;
    // After the input edges: the clamp hold of the start is released when
    // no opening is under way; otherwise the opening's verdict releases it.
    void takeStartInputs();
    // The link is back and the inputs read: stages under way judge frames
    // from now on, the active trigger inputs of the others count as new.
    void ioLinkBack();
    // The opening interlock of the IO thread (unseenopenings.cpp). What the
    // mode and the state ask of it, set on the port for the next flush.
    void configureInterlock();
    // An input edge taken for the cycle: confirmed now or after the
    // confirmation time, and numbered with the opening it belongs to.
    void takeEdge(int j);
    // After the input edges of a pass that is not busy: an opening the
    // cycle has not taken up is started like a new edge while a start
    // input is active, and taken up at once when none is (nothing to judge).
    void takeUpOpenings(bool busy);
    // From now on the cycle's words are decided for this opening.
    void takeOpening(qint64 opening);
    // Whether the cycle start of input j belongs to an opening already taken up.
    bool openingTaken(int j) const;
    // The stage that RunAlgorithm inspects for `detect` (the station's), or
    // -1 for none.
    int inspectedStage(int detect) const;
    // Starts judging `cameras` side by side, `apply` to run at the end;
    // false when they are to be judged in turn.
    bool startJudging(const QList<int>& cameras, int detect, std::function<void()> apply);
    void judgeLate(const QList<int>& cameras, const QList<int>& judged, int stage, std::function<void()> apply);
    // The region editor was asked for while a stage was judged: it opens
    // once that verdict is in (openEditor).
    bool editorAsked = false;
    void openEditor();
    // Applies camera's judgement made side by side for this stage and on its
    // current frame; false when there is none.
    bool applyAhead(int camera, int stage);
    // The end of a stage's inspection, once its cameras are judged: the
    // verdict, its report and the template update.
    void stageJudged(int u, bool manual);

    // The holds a manual snapshot adds when its verdict put up the alarm.
    void manualAlarmHolds(int m);
    // Sets the outputs a hold decision names, in its order (and publishes
    // the word when flush).
    void setOutputs(const HoldOutputs& outputs);
    void applyHolds(const HoldOutputs& outputs, bool flush);
    void restartPulse(QTimer* timer, int tenths);

    // The steps of a camera's inspection (RunAlgorithm). takeSample is true
    // when the camera's sample was the resample's last (detection restarted).
    void saveOriginal(CammerWidget* v, int camera, int stage);
    bool takeSample(CammerWidget* v, int camera, int stage);
    void inspectCamera(CammerWidget* v, int camera, int stage);
    // The holds of one camera's NG as it comes, and its frame kept as evidence.
    void holdCameraNG(CammerWidget* v, int camera, int stage, bool ahead);
    // The steps of the stage verdict (CheckNG), in their order.
    bool camerasNG();
    HoldCase verdictCase(bool NG, int S) const;
    void applyVerdict(const HoldDecision& holds, bool NG, bool ejectorPulseNG, int S);
    void showVerdict(bool NG);
    void applyFollowUp(const HoldDecision& holds, bool NG, int S);
};
