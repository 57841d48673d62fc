#include "camereatabwidget.h"

#include "camerastatisticswidget.h"
#include "main.h"
#include "panelstyle.h"
#include "wizardpara.h"

CamereaTabWidget::CamereaTabWidget(int cam, QWidget* parent) : QTabWidget(parent)
{
    const int mode = gpWPara ? gpWPara->machineMode : 0;
    const int first = mode == 0 ? 263 : (mode == 1 || mode == 2) ? 372 : 477;
    for (int i = 0; i <= gDNum && i < 9; ++i) {
        stagePages[i] = new CameraStatisticsWidget(cam, (i + 8) % 9, this);
        addTab(stagePages[i], PanelStyle::message(i == 0 ? Msg::AllDetect : first + i - 1));
    }
}

void CamereaTabWidget::updateData()
{
    if (auto* page = qobject_cast<CameraStatisticsWidget*>(currentWidget()))
        page->updateData();
}
