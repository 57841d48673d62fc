/*
 * Stage helpers read the global wizard parameters, and panelWindow casts the global window
 * pointer.
 */
#include "panelwindow.h"

#include "main.h"
#include "wizardpara.h"

int PanelWindow::stageKind(int stage) const
{
    // Outside standard mode, odd stages are moulds. In standard mode, or with no parameters, only
    // stage 0 is a product.
    return gpWPara && gpWPara->machineMode != MachineMode::Standard ? (stage & 1) : (stage == 0 ? 0 : 1);
}

bool PanelWindow::stageUsed(int s) const
{
    return gpWPara && s >= 0 && s < kMaxStages && gpWPara->isDetectUsed[s] != 0;
}

PanelWindow* panelWindow()
{
    return static_cast<PanelWindow*>(gpWin);
}
