// The main window's commands behind the button bar, and its housekeeping:
// the screen-off timer, the status LED and stray touches closing the pads.
#include "mojuwizard.h"

#include "cammerwidget.h"
#include "customionamewidget.h"
#include "drawroiwidget.h"
#include "helpwidget.h"
#include "indexbutton.h"
#include "iostatus.h"
#include "main.h"
#include "numberinput.h"
#include "numcharinput.h"
#include "paneldevices.h"
#include "statisticswidget.h"
#include "widgetchangecamera.h"
#include "wizardpara.h"
#include "wizardparawidget.h"

#include <QMouseEvent>
#include <QTimer>

namespace {
// The camera reassignment or the IO-name screen is open.
bool assignScreenVisible(const MoJuWizard* w)
{
    return (w->widgetChangeCamera && w->widgetChangeCamera->isVisible()) ||
           (w->customIONameWidget && w->customIONameWidget->isVisible());
}
} // namespace

void MoJuWizard::SlotReturn()
{
    if (paramScreenVisible() || editorVisible())
        return;
    if (numCamera > 1) {
        showCamera = numCamera;
        ChangeCammer();
    } else {
        showCamera = 0;
        zoomOffset = QPointF(0, 0);
        zoomFactor = 1.0;
        update();
        if (cammerWidget[0])
            cammerWidget[0]->update();
    }
}

void MoJuWizard::SlotAdjustArea()
{
    if (paramScreenVisible() || editorVisible() || assignScreenVisible(this) || screenState == ScreenState::Alarm || CheckPassword() == AccessLevel::None)
        return;
    // The login waited in its own event loop, in which the cycle went on: an
    // NG alarm that came meanwhile keeps its screen, and the editor stays
    // on the alarm rather than opening on the templates over it.
    if (screenState == ScreenState::Alarm || paramScreenVisible() || editorVisible())
        return;
    openEditor();
}

void MoJuWizard::openEditor()
{
    // The editor changes the regions and templates a stage being judged
    // reads: its verdict comes first, and may be an alarm that keeps the
    // screen. The GUI thread does not wait for it; the editor opens when the
    // batch's end has applied the verdict (a batch given up has no end: the
    // timer looks again).
    editorAsked = false;
    if (judgingSideBySide()) {
        editorAsked = true;
        QTimer::singleShot(50, this, [this] {
            if (editorAsked)
                openEditor();
        });
        return;
    }
    if (screenState == ScreenState::Alarm || paramScreenVisible() || editorVisible())
        return;
    screenState = ScreenState::Resample;
    indexButton->SlotShowHideTimeout();
    ioStatusWidget->hide();
    drawROIWidget->Reset(false);
}

void MoJuWizard::SlotSystemPara()
{
    if (paramScreenVisible() || editorVisible() || assignScreenVisible(this))
        return;
    // Entering the settings gives up the administrator level.
    if (accessLevel == AccessLevel::Administrator)
        accessLevel = gpWPara->isPswUsed ? AccessLevel::Operator : AccessLevel::None;
    if (CheckPassword() == AccessLevel::None || screenState == ScreenState::Alarm)
        return;
    // The parameters a stage being judged reads: its verdict comes first.
    settleJudging();
    if (screenState == ScreenState::Alarm)
        return;
    *gpWParaBak = *gpWPara;
    indexButton->SlotShowHideTimeout();
    wizardParaWidget->move(gShowW / 2 - wizardParaWidget->width() / 2, gShowH / 2 - wizardParaWidget->height() / 2);
    wizardParaWidget->show();
    wizardParaWidget->raise();
}

void MoJuWizard::SlotHelp()
{
    helpWidget->setGeometry(0, 0, gShowW, gShowH);
    helpWidget->show();
    helpWidget->raise();
}

void MoJuWizard::SlotShowStatisticsWidget()
{
    if (!gisUseStatistics)
        return;
    if (!StatisticsWidget::instance)
        StatisticsWidget::instance = new StatisticsWidget(nullptr);
    StatisticsWidget::instance->show();
}

void MoJuWizard::TimerLCD()
{
    lcdTimer->stop();
    LCDOnOff(0);
}

void MoJuWizard::SlotFPS()
{
    // The strip's clock moves on every second.
    if (ioStatusWidget)
        ioStatusWidget->update();
    static bool ledOn = true;
    if (runState != RunState::Stopped) {
        ledOn = !ledOn;
        LEDOnOff(5, ledOn ? 1 : 0);
    } else {
        ledOn = true;
        LEDOnOff(5, 1);
    }
}

void MoJuWizard::SlotDrawHint()
{
    drawHintTimer->stop();
    update();
}

bool MoJuWizard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (gpNumPad && gpNumPad->isVisible() && watched != gpNumPad)
            gpNumPad->hide();
        if (gpNumCharPad && gpNumCharPad->isVisible() && watched != gpNumCharPad)
            gpNumCharPad->hide();
    }
    return PanelWindow::eventFilter(watched, event);
}

void MoJuWizard::mouseReleaseEvent(QMouseEvent* event)
{
    setFocus(Qt::OtherFocusReason);
    PanelWindow::mouseReleaseEvent(event);
}
