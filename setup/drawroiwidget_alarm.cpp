// The NG alarm's actions in the region editor: "Re-detected" judges the
// alarming stage again; "Don't Detect" takes one camera, or all, out of the
// judgement of the current mould.
#include "drawroiwidget.h"

#include "cammerwidget.h"
#include "choosebox.h"
#include "combobox.h"
#include "controlport.h"
#include "main.h"
#include "panelstyle.h"
#include "panelwindow.h"
#include "passwordbox.h"
#include "warnbox.h"
#include "wizardpara.h"

#include <QSignalBlocker>

// The edits are saved first, asking once, before the stage is judged again; the camera shown is
// read before that save, so the search for the next NG camera starts from the one the operator was
// on.
void DrawROIWidget::SlotReCheck()
{
    PanelWindow* w = panelWindow();
    const WizardPara& p = *gpWPara;
    const int c0 = w->showCamera;
    SlotSaveData();
    w->ResetRun();
    const int s = w->curStage;
    // The stage kind picks both the wait-mask entry and the output held: kind 1 holds the clamp
    // unless it is cut on alarm, any other kind holds the ejector unless one of the three thimble
    // options is set.
    const int u = w->stageKind(s);
    w->waitMask[u] = 0;
    if (u == 1) {
        if (!p.isCutCloseOnAlarm)
            gpControlIO->IOSetOut(ControlPort::kClampHold, 1);
    } else if (!p.isNoThimbleInProduct && !p.isThimblePulse && !p.isCutThimbleOnAlarm) {
        gpControlIO->IOSetOut(ControlPort::kEjectorHold, 1);
    }
    gpControlIO->IOFlashOut();
    QList<int> cameras;
    // Each camera that exists and was not taken out of this stage sets its bit in the wait mask
    // and is judged; with the stage's detection off no camera is judged and the mask stays 0.
    for (int i = 0; i < numCamera; ++i) {
        CammerWidget* v = w->cammerWidget[i];
        if (!v || v->skipCheck[s] || !p.isDetectUsed[s])
            continue;
        w->waitMask[u] |= 1 << i;
        if (w->resultState[i][s] == 3)
            w->resultState[i][s] = 7;
        cameras << i;
    }
    // JudgeAhead receives the whole list before any camera runs its algorithm.
    w->JudgeAhead(cameras, s);
    for (int i : cameras)
        w->RunAlgorithm(i, s);
    w->CheckNG();
    if (c0 >= 0 && c0 < numCamera && w->screenState == ScreenState::Alarm && gSource == EditorSource::Live) {
        // The alarm goes on: show the next camera still NG.
        int next = c0;
        // The search wraps: with 4 cameras and c0 = 2 it checks 2, 3, 0, 1; when all pass, the
        // camera stays c0.
        for (int k = 0; k < numCamera; ++k) {
            const int i = (c0 + k) % numCamera;
            if (w->cammerWidget[i] && !w->cammerWidget[i]->detectOK) {
                next = i;
                break;
            }
        }
        w->showCamera = next;
        w->ChangeCammer();
        // Blocked so that setting the chooser does not run SlotChangeCamera a second time.
        const QSignalBlocker quiet(comboCamera);
        comboCamera->setCurrentIndex(next);
    }
    if (w->screenState != ScreenState::Alarm)
        gSource = EditorSource::Closed;
}

void DrawROIWidget::SlotNoCheckCur()
{
    // Static, so the dialog granted makes on first use serves every later call.
    static PasswordDialog* dlg = nullptr;
    PanelWindow* w = panelWindow();
    const WizardPara& p = *gpWPara;
    const int s = w->curStage;
    // The action's own password applies only when its password is set and the general one is not.
    if (!granted(p.isPswNoDetect && !p.isPswUsed, dlg))
        return;
    if (!gisSafeDoorOpen && p.isDoorClearAlarm) {
        warn(Msg::OpenTheSafetyDoorToLiftThe);
        return;
    }
    // The all-cameras case changes the result state of every camera for this stage and closes the
    // editor, with no re-judging and no skipCheck set.
    if (w->showCamera == numCamera) {
        if (!ask(PanelStyle::message(Msg::BeSureNotToDetectThisMold)))
            return;
        SlotSaveData();
        gSource = EditorSource::Closed;
        w->ResetRun();
        for (int i = 0; i < numCamera && i < 8; ++i)
            if (w->resultState[i][s] == 3)
                w->resultState[i][s] = 4;
        w->CheckNG();
        w->InsertRecord(PanelStyle::message(Msg::AllCamerasDoNotDetectThisMold));
        return;
    }
    CammerWidget* v = shownView();
    if (!v)
        return;
    // A passing camera is refused while the last cycle is NG.
    if (v->detectOK && w->lastNG) {
        warn(Msg::TipPleaseSwitchToTheAlarmCamera);
        return;
    }
    if (!ask(PanelStyle::message(Msg::BeSureNotToDetectThisMoldForCamera).arg(w->showCamera + 1)))
        return;
    // skipCheck stays set, so the SlotReCheck below leaves this camera out of the wait mask and
    // the judging.
    v->skipCheck[s] = true;
    if (w->resultState[w->showCamera][s] == 3)
        w->resultState[w->showCamera][s] = 4;
    w->InsertRecord(PanelStyle::message(Msg::CameraDoNotDetectTheMold).arg(w->showCamera + 1));
    SlotReCheck();
}
