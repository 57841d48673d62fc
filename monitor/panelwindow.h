#pragma once
// What the camera views, the button bar and the setup screens (region
// editor, parameter screen, ...) use of the main window: its camera views, the
// cycle state they read or change, and the cycle operations they start. The
// main window (mainwindow/) derives from this; the layers below it include only
// this header, never the main window's own, so no two layers include each
// other.
//
// Everything here runs on the GUI thread.
#include "mojuwizardbase.h"
#include "panelstates.h"

#include <QDir>
#include <QPoint>
#include <QPointF>
#include <QVector>

class CammerWidget;
class IndexButton;
class IOStatusWidget;

class QTimer;

class PanelWindow : public MoJuWizardBase {
    Q_OBJECT
public:
    explicit PanelWindow(QWidget* parent = nullptr) : MoJuWizardBase(parent) {}
    ~PanelWindow() override = default;

    // ---- cycle operations ----
    // Stops every counting stage and clears the cycle's pending work.
    virtual void ResetRun() = 0;
    // Inspects `detect` (stage) on camera view `camera` now.
    virtual void RunAlgorithm(int camera, int detect) = 0;
    // Before RunAlgorithm is called for each of `cameras` in order: judges
    // their frames side by side and waits for them, so that those calls only
    // apply the results (the editor's re-check, which the operator waits for).
    virtual void JudgeAhead(const QList<int>& cameras, int detect) = 0;
    // Collects the verdicts of the stage that was inspected.
    virtual void CheckNG() = 0;
    // Ends a resample begun by SlotReTrain (after its editor closes).
    virtual void BackTrain() = 0;
    // Lays the views out again for showCamera (tiled or one enlarged).
    virtual void ChangeCammer() = 0;
    // Applies the frame rate of the parameters to every camera.
    virtual void CameraSetSpeed() = 0;
    // Access: the level that lets the caller go on (0 refused), after asking
    // for the password when none is held; whether the administrator is.
    virtual int CheckPassword() = 0;
    virtual bool CheckRoot() = 0;
    // Shows the help screen (page gHelpC).
    virtual void SlotHelp() = 0;
    // Whether the parameter screen is shown: the views then apply its
    // working copy of the parameters.
    virtual bool paramScreenVisible() const = 0;
    // The region editor's polygon button, for a tap that closes a polygon on
    // its first vertex (the button's caption follows); false when there is
    // no editor to press it.
    virtual bool editorClosePolygon() = 0;
    // The region editor's camera chooser names view `camera`, without
    // acting on the choice.
    virtual void editorNameCamera(int camera) = 0;

    // ---- the button bar's commands ----
    virtual void SlotReturn() = 0;
    virtual void SlotStartStop() = 0;
    virtual void SlotSystemPara() = 0;
    virtual void SlotReTrain() = 0;
    virtual void SlotAdjustArea() = 0;
    virtual void SlotShowStatisticsWidget() = 0;
    // Manual snapshots of the mould (1) and the product (0) stage.
    virtual void SlotManualTrig1() = 0;
    virtual void SlotManualTrig0() = 0;

    // The stage kind of a stage: 0 product, 1 mould.
    int stageKind(int stage) const;
    // True when stage s (0..gDNum-1) is inspected in this machine mode.
    bool stageUsed(int s) const;

    // ---- children ----
    CammerWidget* cammerWidget[8] = {};
    IOStatusWidget* ioStatusWidget = nullptr;
    IndexButton* indexButton = nullptr;

    // ---- state ----
    int runState = RunState::Detecting;  // codes: core/panelstates.h
    int screenState = ScreenState::Live; // ScreenState
    int accessLevel = AccessLevel::None; // AccessLevel
    int editDetect = 0;    // the stage the region editor works on
    int drawMode = DrawMode::Select;     // DrawMode: what a touch on a view draws
    bool isCopyArea = false; // the next press on the view places a copy of the selected region
    bool isDrawHand = false; // with DrawMode::Polygon: free-hand
    int showCamera = 0;    // numCamera = all tiled, else the one shown
    bool isSaveOriginal = false;
    int resultState[8][8] = {}; // [camera][stage]: 3 NG pending, 4 skipped, 5 new template, 7 re-checked
    int waitMask[8] = {};  // [0] product, [1] mould: one bit per camera still due
    bool lastNG = false;
    int stagePhase = 3;    // 3 idle, 1 a delay counts, 2 a stage was inspected
    qint64 cycleTime = 0;  // tenths of a second between the last two cycle starts
    qint64 cycleStamp = 0; // tenths of a second of the last cycle start
    int doorTrigger = 0;
    float countdown[8] = {};
    QTimer* stageTimer[8] = {};

    // The enlarged view's zoom: view pixel = display pixel * zoomFactor + zoomOffset.
    QPointF zoomOffset;
    double zoomFactor = 1.0;
    QPoint lastTouch;      // last pointer position of a drag
    int zoomToolState = 0; // 0 zoom tool hidden, 1 zoom-in button only, 2 all seven
    QPoint zoomCentre;     // view pixels of the enlarged view kept in place by a zoom step

    // Result folders [camera][stage][0 NG, 1 OK] and the grey palette of the
    // 8-bit pictures the panel writes.
    QDir resultDir[8][8][2];
    QVector<unsigned int> grayTable;
};

// The main window as the setup screens see it (gpWin).
PanelWindow* panelWindow();
