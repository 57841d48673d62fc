#pragma once
// The system parameter screen: 1800 x 950, centred, created hidden by the main
// window and kept for the whole run. Every control edits the working copy
// gpWParaBak; Confirm (accept) commits it over the live record. Pages: 0
// Common, 1 Camera, 3 IO and 4 Advanced (both behind the administrator
// level); page 2 is never selected. Every control carries its name as its
// objectName.
#include <QString>
#include <QTimer>
#include <QVector>
#include <QWidget>
#include <functional>

#include "messagenames.h"

class CammerRecong;
class CammerWidget;
class CheckBox;
class ColorButton;
class ComboBox;
class Edit;
class EditBox;
class IOWidget;
class ModifyTimeWidget;
class PanelWindow;
class ParaGroupPanel;
class RecordPage;
class UsbPanel;
class WizardPara;

class WizardParaWidget : public QWidget {
    Q_OBJECT
public:
    explicit WizardParaWidget(PanelWindow* parent);

    // The camera page's heading "Param C%1", left of the page's first button
    // (at x 220): a heading longer than that room at 30 px is written smaller,
    // down to kSmallestHeading.
    static constexpr int kSmallestHeading = 14;
    static constexpr int kHeadingFlags = Qt::AlignLeft | Qt::AlignVCenter;
    static QRect cameraHeadingBox() { return QRect(30, 60, 220 - 30 - 4, 50); }
    static int cameraHeadingPixelSize(const QString& heading);

    int curPage = 0;
    int curCamera = 0;
    int isSimpleShow = 0;
    QString serialText;       // first word of "serialNB.txt"
    QTimer* autoExposeTimer;  // the one-shot exposure measurement
    // The camera the running measurement started on (-1: none); it ends on
    // that camera whatever the page shows meanwhile.
    int autoExposeCamera = -1;

    // Common page
    EditBox *EBoxTrigDelay1, *EBoxTrigDelay2, *EBoxReCheck1, *EBoxFilterSize, *EBoxArea;
    CheckBox *CBoxProductDetect, *CBoxSemiAuto, *CBoxPosition, *CBoxSamePara, *CBoxPswUsed, *CBoxAutoUpdateTemp;
    ColorButton *BtnResetCount, *BtnShutDown;
    ComboBox* ComBoxLanguage;
    // Camera page
    ColorButton *BtnRestoreDefault, *BtnAutoExpose, *BtnShowMode, *BtnChangeCamera, *BtnTuneCamera;
    EditBox *EBoxExposeTime, *EBoxAdjust, *EBoxSharp, *EBoxContrast, *EBoxGamma, *EBoxSpeed, *EBoxDistance,
        *EBoxTempRange;
    CheckBox *CBoxWDR, *CBoxNoLensOpt, *CBoxColorMode, *CBoxGrayNotHue, *CBoxExtTrigger, *CBoxRegionKernel,
        *CBoxDefect, *CBoxSpot, *CBoxIgnore, *CBoxPositionUsed, *CBoxBlack, *CBoxWhite, *CBoxSimilar,
        *CBoxWhiteNum, *CBoxTempAlarm, *CBoxMatchBright, *CBoxHomography;
    // IO page
    EditBox *EBoxNoInputTime, *EBoxThimblePulse, *EBoxClosePulse, *EBoxPreCut, *EBoxInConfirm;
    ComboBox *ComBoxIn4Use, *ComBoxOut4Use, *ComBoxOutPolarity1, *ComBoxOutPolarity2, *ComBoxOutPolarity3,
        *ComBoxOutPolarity4, *ComBoxCom, *ComBoxMachineMode, *ComBoxSubMode;
    CheckBox *CBoxStopClamp, *CBoxCutThimbleOnClamp, *CBoxNoThimbleInProduct, *CBoxThimblePulse, *CBoxOutPulse,
        *CBoxCutCloseTime, *CBoxCutThimbleTime, *CBoxDoorTrigger, *CBoxDoorClearAlarm, *CBoxCutThimbleOnAlarm,
        *CBoxCutCloseOnAlarm;
    // Advanced page
    EditBox *EBoxSearchMargin, *EBoxAmplify, *EBoxMinSpot, *EBoxSearchAngle, *EBoxLcdOff, *EBoxLogout, *EBoxTempNum,
        *EBoxPicNumNG, *EBoxPicNumOK;
    Edit *EditPwdNew, *EditPwdConfirm;
    ColorButton* BtnChangePwd;
    ColorButton *BtnModifyTime, *BtnExit, *BtnCalibration, *BtnRestoreFactory, *BtnVersion;
    // The date and time box of BtnModifyTime (no parent, kept for the run).
    ModifyTimeWidget* modifyTimeWidget;
    // Ends the process after the exit action (tests put their own here).
    std::function<void(int)> exitProcess;
    CheckBox *CBoxFactoryShown, *CBoxSnapButton, *CBoxPswNoDetect, *CBoxPswAddTemp, *CBoxPswStop, *CBoxSaveOriginal,
        *CBoxDefectInvert, *CBoxRealTimeROI, *CBoxStatistics, *CBoxUseLog, *CBoxTempButton;
    // Advanced page: parameter groups, USB disk, records (page 5); the IO
    // assignment page shown over the screen.
    ParaGroupPanel* paraGroups = nullptr;
    UsbPanel* usbPanel = nullptr;
    RecordPage* recordPage = nullptr;
    IOWidget* ioWidget = nullptr;
    // The page bar
    ColorButton *BtnToCommon, *BtnToCamera, *BtnToNetwork, *BtnToIO, *BtnToAdvance, *BtnConfirm;

public slots:
    // Commits the working copy (validation, question, record, save); stays
    // open only when no detection algorithm is enabled or the save failed.
    void accept();
    // Camera page: each writes field[curCamera] of the working copy and
    // applies it to that camera at once.
    void SetExposeTime(int v);
    void SetAdjust(int v);
    void SetSharp(int v);
    void SetContrast(int v);
    void SetGamma(int v);
    void SetAutoWDR(int state);
    void SetDistance(int v);
    void SetTemperature(int v);
    void ChangePwd();
    void DoChangePage();
    void SlotChangeCamera();
    // Asks (527), then puts camera curCamera back to its own defaults and
    // re-applies them through the boxes.
    void SlotRestoreDefaultSettings();
    // The one-shot automatic exposure: the camera measures for 2 s, then
    // its exposure and gain come back into the boxes.
    void SlotAutoExposeTime();
    void SlotAutoExposeTimeTimeout();
    // Hides this screen and shows the camera reassignment screen.
    void SlotTuneCamera();
    // The camera page's simple display (live picture around exposure and gain).
    void SlotChangeShowMode();
    // Maintenance. Each that restarts or ends closes the databases first;
    // host commands go through the process facility.
    void SlotShutDown();
    void SlotChangeLan(int index);
    void SlotExit();
    void SlotModifyTime();
    void SlotCalibration();
    void SlotRestoreFactorySet();
    void ResetTotal();
    void SlotToNetwork();
    void SlotToVerion();
    void SlotClearRecord();
    void SlotShowCustomIONameWidget();
    // The IO assignment page over this screen, with the stored layout. No
    // control of the screen is bound to it.
    void SlotShowIOWidget();
    void SlotToCommon();
    void SlotToCamera();
    void SlotToIO();
    void SlotToAdvance();
    void SlotChangeSysFun(int index);
    int GetoutSet() const { return curCamera; }

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void WizardParaInit();
    void readBack();
    // Confirm's steps, in their order.
    void leaveAdministrator();
    static bool anyJudging(const WizardPara& p);
    bool settleEdits();
    void dropEdits();
    bool commitEdits(const WizardPara& before);
    // What takes effect at once after a commit over `before`, in its steps.
    void afterCommit(const WizardPara& before);
    void applyToCameras(const WizardPara& before);
    void rebuildModels(const WizardPara& before);
    bool shareRegions();
    void tellRestartNeeded(const WizardPara& before);
    void refreshIndexButtons(const WizardPara& before);
    // The camera views the commit reaches, and each judged stage's engine.
    CammerWidget* view(int camera) const;
    static int viewCount();
    void eachJudgedStage(const std::function<void(CammerRecong*, int)>& f) const;
    void loadCameraBoxes();
    // Ends a running measurement on its camera without taking its result:
    // the camera gets the values of the parameters in force again.
    void abandonAutoExpose();
    // Controls the simple display hides.
    QVector<QWidget*> simpleHidden() const;
    // Switches to an administrator page once the level is held; false when
    // refused or when an NG alarm came while the login was open.
    bool enterGuardedPage(int page);
    // The administrator level, asked on this screen. The login waits in its
    // own event loop while the cycle goes on: an NG alarm that takes this
    // screen away cancels it (what was typed is not submitted).
    bool rootAskedHere();
    void warn(Msg message);
    bool ask(const QString& question);
    // A question whose YES restarts, powers off or ends the panel, on this
    // screen (RestartQuestion): true for YES only.
    bool askRestart(const QString& question);
    void record(Msg message);
    // Saves the live record; false when it could not be stored.
    bool saveLive();
    // Closes the databases, then runs a command that restarts or stops the host.
    void restartHost(const QString& command);
    static QString saveFailedText();
    // Hides this screen and shows another screen of the main window in its place.
    void leaveFor(QWidget* screen);
    PanelWindow* win;

    QVector<QWidget*> pageControls[6];
    QVector<QWidget*> factoryRows;
};
