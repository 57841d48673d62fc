// Confirm: read the controls back, validate, ask, record, save, apply.
#include "wizardparawidget.h"

#include "cammerrecongnize.h"
#include "cammersingleton.h"
#include "cammerwidget.h"
#include "checkbox.h"
#include "choosebox.h"
#include "combobox.h"
#include "edit.h"
#include "editbox.h"
#include "indexbutton.h"
#include "main.h"
#include "numberinput.h"
#include "panelstyle.h"
#include "panelwindow.h"
#include "paramchangerecord.h"
#include "paramcommit.h"
#include "warnbox.h"
#include "wizardpara.h"

#include <cstring>
#include <functional>

using PanelStyle::message;

QString WizardParaWidget::saveFailedText()
{
    return message(Msg::SavingTheSystemParametersFailedNothingWas);
}

// Null only without a main window; callers keep camera below viewCount().
CammerWidget* WizardParaWidget::view(int camera) const
{
    return win ? win->cammerWidget[camera] : nullptr;
}

// The smaller of numCamera and kMaxCameras, so loops never pass the view array.
int WizardParaWidget::viewCount()
{
    return qMin(numCamera, kMaxCameras);
}

// Calls f once for each pair of camera and stage where the view has an engine and the stage is
// enabled in the live record; for example two cameras with stages 0 and 2 enabled give four calls.
void WizardParaWidget::eachJudgedStage(const std::function<void(CammerRecong*, int)>& f) const
{
    const WizardPara& now = *gpWPara;
    for (int c = 0; c < viewCount(); ++c) {
        CammerWidget* v = view(c);
        if (!v || !v->recong)
            continue;
        for (int s = 0; s < gDNum && s < kMaxStages; ++s)
            if (now.isDetectUsed[s])
                f(v->recong, s);
    }
}

// Each step compares the live record, already committed, with the copy `before` taken ahead of the
// commit; the order is cameras, models, notes, then buttons.
void WizardParaWidget::afterCommit(const WizardPara& before)
{
    applyToCameras(before);
    rebuildModels(before);
    tellRestartNeeded(before);
    refreshIndexButtons(before);
}

// The trigger and the speed reach the cameras at once.
void WizardParaWidget::applyToCameras(const WizardPara& before)
{
    // Only a change of trigger mode reaches each view; a change of speed is applied once, through
    // the main window.
    const WizardPara& now = *gpWPara;
    if (now.isExtTrigger != before.isExtTrigger)
        for (int c = 0; c < viewCount(); ++c)
            if (CammerWidget* v = view(c))
                v->CameraChangeTrig(false);
    if (now.cameraSpeed != before.cameraSpeed && win)
        win->CameraSetSpeed();
}

// The search shapes of a changed positioning, and the models of changed
// stage sharing or amplification, are made again for every judged stage.
void WizardParaWidget::rebuildModels(const WizardPara& before)
{
    // Positioning mode or search angle, sub-mode and search margin changes need new search shapes;
    // product detection, shared parameters and sub-mode changes need shared regions and
    // retraining; amplification alone only retraining.
    const WizardPara& now = *gpWPara;
    const bool pos = now.positionMode != before.positionMode || now.searchAngle != before.searchAngle;
    const bool sub = now.subMode != before.subMode;
    const bool mar = now.searchMargin != before.searchMargin;
    const bool prod = now.isProductDetect != before.isProductDetect;
    const bool same = now.isSamePara != before.isSamePara;
    const bool amp = now.amplify != before.amplify;
    if (pos || sub || mar)
        eachJudgedStage([](CammerRecong* r, int s) {
            r->CreateShape(s);
            r->CreateHomoShape(s);
        });
    if (prod || same || sub) {
        // Regions are shared before any stage retrains, so training sees the partner's regions.
        const bool regionsLost = !shareRegions();
        eachJudgedStage([pos, mar](CammerRecong* r, int s) {
            // The shape is made here only when the first block has not already made it for a
            // positioning or margin change.
            if (!pos && !mar)
                r->CreateShape(s);
            r->VarTrain(s);
        });
        // The warning comes once, after every stage has retrained, whichever camera failed.
        if (regionsLost)
            warn(Msg::RegionalParameterFileErrorPleaseRestoreThe);
    } else if (amp)
        eachJudgedStage([](CammerRecong* r, int s) { r->VarTrain(s); });
}

// Stages that share their parameters take the regions of their partner now,
// in memory and in the view's region table; false when a camera's regions
// could not be written.
bool WizardParaWidget::shareRegions()
{
    const WizardPara& now = *gpWPara;
    // Sharing applies only with shared parameters on and either a two-colour or turntable machine
    // or product detection; otherwise nothing is written and the result is true.
    const bool shared = now.isSamePara
                        && (now.machineMode == MachineMode::TwoColour || now.machineMode == MachineMode::Turntable || now.isProductDetect);
    bool written = true;
    for (int c = 0; c < viewCount() && shared; ++c) {
        CammerWidget* v = view(c);
        if (!v || !v->savedStore)
            continue;
        // The edit store is overwritten from the saved store, so the region table the view edits
        // matches what is kept.
        v->CopyPara();
        if (v->editStore) {
            v->editStore->AssignFrom(*v->savedStore);
            v->BackMask();
        }
        // A failed save marks the result false but the loop goes on to the remaining cameras.
        if (!v->savedStore->SaveDatatoFile())
            written = false;
    }
    return written;
}

// What takes effect only at the next start is told.
void WizardParaWidget::tellRestartNeeded(const WizardPara& before)
{
    // Each group of changes gives its own note, so one commit can show up to three warnings in
    // turn.
    const WizardPara& now = *gpWPara;
    if (now.tempNum != before.tempNum || now.picNumNG != before.picNumNG || now.picNumOK != before.picNumOK)
        warn(Msg::NoteTheChangeOfMaximumNumberOf);
    if (now.comNo != before.comNo || now.isColorMode != before.isColorMode || now.isGrayNotHue != before.isGrayNotHue
        || now.isNoLensOpt != before.isNoLensOpt)
        warn(Msg::NoteTheChangeOfIOPortOr);
    // The mode chosen on the IO page lives in newMachineMode and is compared with the machineMode
    // in force before the commit.
    if (now.newMachineMode != before.machineMode)
        warn(Msg::NoteTheModificationOfParameterNeedTo);
}

void WizardParaWidget::refreshIndexButtons(const WizardPara& before)
{
    const WizardPara& now = *gpWPara;
    if (!win || !win->indexButton)
        return;
    // A change of product detection makes both button checks true, so the buttons are refreshed
    // after it too.
    const bool prod = now.isProductDetect != before.isProductDetect;
    if (now.isSnapButton != before.isSnapButton || prod)
        win->indexButton->ShowHide(0);
    if (now.isTempButton != before.isTempButton || prod)
        win->indexButton->ShowHide(0);
}

// Changes only the working copy; the new password is stored once Confirm commits it.
void WizardParaWidget::ChangePwd()
{
    const QString first = EditPwdNew->text();
    const QString second = EditPwdConfirm->text();
    // The number pad is hidden before any warning, whether the change succeeds or not.
    if (gpNumPad)
        gpNumPad->HideUpdate();
    if (first.isEmpty() || second.isEmpty()) {
        warn(Msg::WarningPasswordIsEmptyPleaseConfirmThe);
        return;
    }
    if (first != second) {
        warn(Msg::TwoPasswordIsNotConsistentPleaseInput);
        return;
    }
    // At most 32 Latin-1 bytes are kept; the field is zeroed first so a shorter password leaves no
    // bytes of the old one.
    const QByteArray latin = first.toLatin1().left(32);
    std::memset(gpWParaBak->password, 0, sizeof gpWParaBak->password);
    std::memcpy(gpWParaBak->password, latin.constData(), size_t(latin.size()));
    warn(Msg::PasswordIsChanged);
    EditPwdNew->clear();
    EditPwdConfirm->clear();
}

// Copies the controls into the working copy. The per-camera values are not read here, as their
// slots already wrote them, and neither are the password boxes or the original-frame box.
void WizardParaWidget::readBack()
{
    WizardPara& p = *gpWParaBak;
    p.trigInDelay[0] = EBoxTrigDelay1->value();
    p.trigInDelay[1] = EBoxTrigDelay2->value();
    p.reCheckNum = EBoxReCheck1->value();
    p.defectKernel = EBoxFilterSize->value();
    p.defectArea = EBoxArea->value();
    p.isSemiAuto = CBoxSemiAuto->value();
    p.isAutoUpdateTemp = CBoxAutoUpdateTemp->value();
    p.isProductDetect = CBoxProductDetect->value();
    p.isSamePara = CBoxSamePara->value();
    // The stored mode is the box value minus one, so 0 gives -1 and 1 gives 0.
    p.positionMode = CBoxPosition->value() - 1;
    p.isPswUsed = CBoxPswUsed->value();
    p.cameraSpeed = EBoxSpeed->value();
    p.isColorMode = CBoxColorMode->value();
    p.isGrayNotHue = CBoxGrayNotHue->value();
    p.isExtTrigger = CBoxExtTrigger->value();
    p.isWDR = CBoxWDR->value();
    p.isNoLensOpt = CBoxNoLensOpt->value();
    p.isDefectUsed = CBoxDefect->value();
    p.isSpotUsed = CBoxSpot->value();
    p.isIgnoreUsed = CBoxIgnore->value();
    p.isPositionUsed = CBoxPositionUsed->value();
    p.isWhiteUsed = CBoxWhite->value();
    p.isBlackUsed = CBoxBlack->value();
    p.isWhiteNumUsed = CBoxWhiteNum->value();
    p.isTempUsed = CBoxTempAlarm->value();
    p.isSimilarUsed = CBoxSimilar->value();
    p.isMatchBright = CBoxMatchBright->value();
    p.isHomography = CBoxHomography->value();
    // The per-region algorithms need the per-region parameters shown.
    if (p.isSpotUsed || p.isBlackUsed || p.isWhiteUsed || p.isWhiteNumUsed || p.isTempUsed)
        CBoxRegionKernel->setValue(1);
    p.isRegionKernel = CBoxRegionKernel->value();
    p.comNo = ComBoxCom->currentIndex();
    p.noInputTime = EBoxNoInputTime->value();
    p.preCutTime = EBoxPreCut->value();
    p.thimbleReHold = EBoxThimblePulse->value();
    p.closeReHold = EBoxClosePulse->value();
    p.inConfirmTime = EBoxInConfirm->value();
    p.in3Source = ComBoxIn4Use->currentIndex();
    p.mirrorOutput = ComBoxOut4Use->currentIndex();
    p.outPolarity[0] = ComBoxOutPolarity1->currentIndex();
    p.outPolarity[1] = ComBoxOutPolarity2->currentIndex();
    p.outPolarity[2] = ComBoxOutPolarity3->currentIndex();
    p.outPolarity[3] = ComBoxOutPolarity4->currentIndex();
    p.isCutThimbleOnClamp = CBoxCutThimbleOnClamp->value();
    p.isStopClamp = CBoxStopClamp->value();
    p.isNoThimbleInProduct = CBoxNoThimbleInProduct->value();
    p.isThimblePulse = CBoxThimblePulse->value();
    p.isCutCloseTimed = CBoxCutCloseTime->value();
    p.isCutThimbleTimed = CBoxCutThimbleTime->value();
    p.isDoorClearAlarm = CBoxDoorClearAlarm->value();
    p.isDoorTrigger = CBoxDoorTrigger->value();
    p.isOutPulse = CBoxOutPulse->value();
    p.newMachineMode = ComBoxMachineMode->currentIndex();
    p.subMode = ComBoxSubMode->currentIndex();
    p.isCutThimbleOnAlarm = CBoxCutThimbleOnAlarm->value();
    p.isCutCloseOnAlarm = CBoxCutCloseOnAlarm->value();
    p.searchMargin = EBoxSearchMargin->value();
    p.tempNum = EBoxTempNum->value();
    p.picNumNG = EBoxPicNumNG->value();
    p.picNumOK = EBoxPicNumOK->value();
    p.lcdOffTime = EBoxLcdOff->value();
    p.amplify = EBoxAmplify->value();
    p.logoutTime = EBoxLogout->value();
    p.openKernel = EBoxMinSpot->value();
    p.searchAngle = EBoxSearchAngle->value();
    p.isFactoryShown = CBoxFactoryShown->value();
    p.isSnapButton = CBoxSnapButton->value();
    p.isTempButton = CBoxTempButton->value();
    p.isPswNoDetect = CBoxPswNoDetect->value();
    p.isPswAddTemp = CBoxPswAddTemp->value();
    p.isPswStop = CBoxPswStop->value();
    p.isStatistics = CBoxStatistics->value();
    p.isDefectInvert = CBoxDefectInvert->value();
    p.isRealTimeROI = CBoxRealTimeROI->value();
    p.isUseLog = CBoxUseLog->value();
}

// The administrator level ends first, so it is dropped even when the checks below keep the screen
// open.
void WizardParaWidget::accept()
{
    leaveAdministrator();
    readBack();
    // With no judging algorithm the screen stays with the edits unsaved; the operator must enable
    // one or leave otherwise.
    if (!anyJudging(*gpWParaBak)) {
        warn(Msg::WarningDetectionAlgorithmIsNotEnabledPlease);
        return;
    }
    // A byte-wise comparison of the whole record; with no difference no question is asked and the
    // screen just hides.
    if (std::memcmp(gpWParaBak, gpWPara, sizeof(WizardPara)) != 0 && !settleEdits())
        return;
    hide();
    for (int c = 0; c < viewCount(); ++c)
        if (CammerWidget* v = view(c))
            v->update();
}

// Confirm ends the administrator's level; the original-frame choice is the
// window's, not a parameter.
void WizardParaWidget::leaveAdministrator()
{
    if (!win)
        return;
    // The level falls back according to the live record's password setting, not the edited one: on
    // gives Operator, off gives None.
    if (win->accessLevel == AccessLevel::Administrator)
        win->accessLevel = gpWPara->isPswUsed ? AccessLevel::Operator : AccessLevel::None;
    win->isSaveOriginal = CBoxSaveOriginal->value() != 0;
}

// Positioning and ignore areas are not counted; at least one of these seven must be on.
bool WizardParaWidget::anyJudging(const WizardPara& p)
{
    return p.isDefectUsed || p.isSpotUsed || p.isWhiteUsed || p.isWhiteNumUsed || p.isBlackUsed || p.isSimilarUsed
           || p.isTempUsed;
}

// The operator is asked whether to save the edits: declined, they are
// dropped; saved, they are committed. False when the save failed and the
// screen stays.
bool WizardParaWidget::settleEdits()
{
    // The live record is copied before the commit overwrites it, so afterCommit can see what
    // changed.
    const WizardPara before = *gpWPara;
    int answer = 0;
    // Without a question box the answer stays 0 and the edits are dropped.
    if (gpChooseBox) {
        gpChooseBox->setText(message(Msg::WhetherToSaveTheSystemParameter));
        answer = gpChooseBox->exec();
    }
    if (answer != 1) {
        dropEdits();
        return true;
    }
    return commitEdits(before);
}

// The views still read the working copy while the screen shows, so the
// restore reaches the cameras before the screen hides.
void WizardParaWidget::dropEdits()
{
    WizardPara& work = *gpWParaBak;
    const WizardPara& live = *gpWPara;
    // The edited values are kept aside before the overwrite, since the checks below need both
    // sides.
    const WizardPara edited = work;
    work = live;
    for (int c = 0; c < viewCount(); ++c) {
        CammerWidget* v = view(c);
        if (!v)
            continue;
        // Only the values that were pushed to a camera while editing are re-applied; distance and
        // temperature range never were.
        if (edited.exposeTime[c] != live.exposeTime[c])
            v->SetExposeTime();
        if (edited.adjustPlus[c] != live.adjustPlus[c])
            v->SetAdjustPlus();
        if (edited.sharp[c] != live.sharp[c])
            v->SetSharp();
        if (edited.contrast[c] != live.contrast[c])
            v->SetContrast();
        if (edited.gamma[c] != live.gamma[c])
            v->SetGamma();
        // Shading was applied to every camera when its box changed.
        if (edited.isWDR != live.isWDR)
            v->SetWDR();
    }
}

// Recorded, stored and applied; false when nothing could be stored: nothing
// runs differently, and the edits stay on the screen so that the operator
// can try again.
bool WizardParaWidget::commitEdits(const WizardPara& before)
{
    // The record text is built before the commit while the live record still holds the old values.
    const QString record = ParamChangeRecord::text(*gpWPara, *gpWParaBak);
    int station = win ? win->mouldSelect : MouldSelect::First;
    // The station passed to the commit is then stored back in the main window.
    if (!ParamCommit::commit(*gpWPara, *gpWParaBak, station)) {
        if (gpWarnBox) {
            gpWarnBox->setText(saveFailedText());
            gpWarnBox->exec();
        }
        // On failure nothing is recorded and nothing is applied; settleEdits passes the false on,
        // so accept keeps the screen open.
        return false;
    }
    if (win) {
        win->mouldSelect = station;
        win->InsertRecord(record);
    }
    afterCommit(before);
    return true;
}
