/*
 * Builds the right-hand command column of the panel window: a logo on top and a stack of
 * ColorButtons whose clicks go to PanelWindow slots, except the temperature button, which is
 * handled here. ShowHide decides what is visible from isShow and the wizard parameters. A touch on
 * the logo, the hide timer's timeout and showEvent each change isShow and call ShowHide with mode
 * 1, while Reset uses mode 0.
 */
#include "indexbutton.h"

#include "colorbutton.h"
#include "main.h"
#include "panelstyle.h"
#include "panelwindow.h"
#include "temperaturechartwidget.h"
#include "wizardpara.h"

#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

IndexButton::IndexButton(PanelWindow* parent) : QWidget(parent)
{
    // The column is kWidth (240) wide but placed at gShowW - 250, leaving 10 pixels to its right
    // within gShowW.
    setGeometry(gShowW - 250, 0, kWidth, gShowH);
    logo = new QLabel(this);
    logo->setGeometry(0, 0, kWidth, logoHeight);
    logo->setScaledContents(true);
    // The bmp logo is used when both files exist; with neither, the label stays empty.
    for (const char* name : {"./images/logo2.bmp", "./images/logo2.png"}) {
        if (QFile::exists(name)) {
            logo->setPixmap(QPixmap(name));
            break;
        }
    }

    // y starts under the logo, and each addButton moves it by kPitch (84), one pixel more than a
    // button's height: the first button lies at 110, the second at 194.
    int y = logoHeight;
    btnMultiScreen = addButton(Msg::MultiScreen, y);
    btnStartStop = addButton(Msg::StopDetection, y);
    btnSystemPara = addButton(Msg::SystemParam, y);
    btnReTrain = addButton(Msg::Resample, y);
    btnAdjustArea = addButton(Msg::CameraAreaSettings, y);
    // Without gisUseStatistics at construction, btnStatistics stays null and every later use
    // checks it.
    if (gisUseStatistics)
        btnStatistics = addButton(Msg::Statistics, y);
    btnHelp = addButton(Msg::Help, y);
    btnSnap1 = addButton(Msg::MoldSnapshot, y);
    btnSnap0 = addButton(Msg::ProSnapshot, y);
    btnTemperature = addButton(Msg::TemperatureWaveform, y);

    connect(btnMultiScreen, &QPushButton::clicked, parent, &PanelWindow::SlotReturn);
    connect(btnStartStop, &QPushButton::clicked, parent, &PanelWindow::SlotStartStop);
    connect(btnSystemPara, &QPushButton::clicked, parent, &PanelWindow::SlotSystemPara);
    connect(btnReTrain, &QPushButton::clicked, parent, &PanelWindow::SlotReTrain);
    connect(btnAdjustArea, &QPushButton::clicked, parent, &PanelWindow::SlotAdjustArea);
    if (btnStatistics)
        connect(btnStatistics, &QPushButton::clicked, parent, &PanelWindow::SlotShowStatisticsWidget);
    connect(btnHelp, &QPushButton::clicked, parent, &PanelWindow::SlotHelp);
    connect(btnSnap1, &QPushButton::clicked, parent, &PanelWindow::SlotManualTrig1);
    connect(btnSnap0, &QPushButton::clicked, parent, &PanelWindow::SlotManualTrig0);
    connect(btnTemperature, &QPushButton::clicked, this, &IndexButton::SlotTemperature);

    // The timer is not started here; SlotShowHideTimeout stops it once it has fired.
    hideTimer = new QTimer(this);
    connect(hideTimer, &QTimer::timeout, this, &IndexButton::SlotShowHideTimeout);
    // ShowHide(0) hides the column and marks its own buttons visible, so it starts hidden.
    Reset();
}

ColorButton* IndexButton::addButton(Msg message, int& y)
{
    auto* b = new ColorButton(PanelStyle::message(message), this, 4);
    b->setGeometry(0, y, kWidth, kButtonHeight);
    y += kPitch;
    return b;
}

void IndexButton::showOwnButtons(bool on)
{
    // Only the six fixed buttons; the snapshot, statistics and temperature buttons follow their
    // parameters in ShowHide.
    for (ColorButton* b : {btnMultiScreen, btnStartStop, btnSystemPara, btnReTrain, btnAdjustArea, btnHelp})
        b->setVisible(on);
}

void IndexButton::ShowHide(int mode)
{
    if (mode == 0) {
        hide();
        showOwnButtons(true);
    } else if (mode == 1) {
        setVisible(isShow);
        showOwnButtons(isShow);
    } else {
        showOwnButtons(true);
    }
    // Without gpWPara every setting button is hidden; the product snapshot needs isProductDetect
    // as well as isSnapButton.
    const int snap = gpWPara ? gpWPara->isSnapButton : 0;
    btnSnap0->setVisible(snap && gpWPara->isProductDetect);
    btnSnap1->setVisible(snap);
    btnTemperature->setVisible(gpWPara && gpWPara->isTempButton);
    if (btnStatistics)
        btnStatistics->setVisible(gpWPara && gpWPara->isStatistics);
}

void IndexButton::setStartStopText(const QString& text)
{
    btnStartStop->setText(text);
}

QString IndexButton::startStopText() const
{
    return btnStartStop->text();
}

void IndexButton::showRunState(int runState)
{
    // Only RunState::Stopped offers starting; every other state offers stopping.
    setStartStopText(PanelStyle::message(runState == RunState::Stopped ? Msg::StartDetection : Msg::StopDetection));
}

void IndexButton::SlotShowHideTimeout()
{
    isShow = false;
    ShowHide(1);
    hideTimer->stop();
}

void IndexButton::checkShowHide()
{
    if (!isShow) {
        isShow = true;
        ShowHide(1);
    }
}

void IndexButton::SlotTemperature()
{
    // The chart widget is created once, as a child of the panel window, and reused by later
    // clicks.
    if (!TemperatureChartWidget::instance)
        TemperatureChartWidget::instance = new TemperatureChartWidget(parentWidget());
    TemperatureChartWidget::instance->show();
}

void IndexButton::showEvent(QShowEvent* e)
{
    // The bar comes back after screens that may have changed the run state.
    if (auto* w = qobject_cast<PanelWindow*>(parentWidget()))
        showRunState(w->runState);
    isShow = true;
    ShowHide(1);
    QWidget::showEvent(e);
}

void IndexButton::mousePressEvent(QMouseEvent* e)
{
    // Presses on the buttons go to the buttons themselves; a press below the logo that reaches
    // this widget, such as one in the 1-pixel gaps, changes nothing.
    if (qRound(e->localPos().y()) < logoHeight) {
        isShow = !isShow;
        ShowHide(1);
    }
    QWidget::mousePressEvent(e);
}

// Empty, so the column paints no background of its own, only its children.
void IndexButton::paintEvent(QPaintEvent*)
{
}
