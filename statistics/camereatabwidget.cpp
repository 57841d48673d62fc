/*
 * Builds one tab per stage page for one camera, with the combined page first. The machine mode
 * chooses the first stage label, and updateData refreshes only the visible page, because hidden
 * pages refresh themselves when they are shown.
 */
#include "camereatabwidget.h"

#include "camerastatisticswidget.h"
#include "main.h"
#include "panelstyle.h"
#include "wizardpara.h"

CamereaTabWidget::CamereaTabWidget(int cam, QWidget* parent) : QTabWidget(parent)
{
    const int mode = gpWPara ? gpWPara->machineMode : MachineMode::Standard;
    // A machine mode past the known ones numbers its stages (1st, 2nd, ...).
    const Msg first = mode == MachineMode::Standard                                  ? Msg::Prod
                      : mode == MachineMode::TwoColour || mode == MachineMode::Turntable ? Msg::LeftProd
                                                                                         : Msg::N1st;
    for (int i = 0; i <= gDNum && i < 9; ++i) {
        // The stage index rotates the tabs: tab 0 gets stage 8 (all stages), tab 1 gets stage 0,
        // tab 2 gets stage 1. There are at most 9 tabs, or gDNum + 1 when that is fewer.
        stagePages[i] = new CameraStatisticsWidget(cam, (i + 8) % 9, this);
        addTab(stagePages[i], PanelStyle::message(i == 0 ? Msg::AllDetect : msgAt(first, i - 1)));
    }
}

void CamereaTabWidget::updateData()
{
    if (auto* page = qobject_cast<CameraStatisticsWidget*>(currentWidget()))
        page->updateData();
}
