/*
 * Routes every event through notify. Mouse and touch events first pass through onPress, onRelease
 * and TouchGuard, which may swallow them. Show, Hide and ZOrderChange are delivered first and then
 * handed to WindowActivation and, for Show and Hide, to TouchGuard. onPress restarts the main
 * window's logout and screen-off timers and may start the 5 s tscTimer; tscTimeup arms calibration
 * and shows a hint; onRelease then runs the calibration or stops the timer. gpWin and gpWPara may
 * be null, and each step that uses them checks first.
 */
#include "mapplication.h"

#include "main.h"
#include "mojuwizardbase.h"
#include "paneldevices.h"
#include "panelstyle.h"
#include "process.h"
#include "warnbox.h"
#include "touchguard.h"
#include "windowactivation.h"
#include "wizardpara.h"

#include <QDateTime>
#include <QDebug>
#include <QThread>
#include <QTimer>

MApplication* MApplication::_instance = nullptr;
qint64 MApplication::lastTouch = 0;
qint64 (*MApplication::clock)() = &QDateTime::currentMSecsSinceEpoch;

MApplication::MApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    _instance = this;
    // Font names are installed as soon as the application object exists, before any widget is
    // built.
    PanelStyle::installFontNames();
    tscTimer = new QTimer(this);
    connect(tscTimer, &QTimer::timeout, this, &MApplication::tscTimeup);
}

MApplication::~MApplication()
{
    // Cleared only if no later instance has taken the pointer.
    if (_instance == this)
        _instance = nullptr;
}

void MApplication::manualStopTscTimeup()
{
    tscTimer->stop();
}

void MApplication::onPress()
{
    const qint64 now = clock();
    // Logs at most one press per second; lastTouch starts at 0, so with presses at 5000, 5800 and
    // 6100 ms the first and the last are logged.
    if (now - lastTouch > 1000) {
        qInfo() << "qambug:" << "MApplication::notify touch once!";
        lastTouch = clock();
    }
    // A press while the timer runs, or while calibration is armed, does not restart the 5 s count.
    if (gisUseSimulateCamera == 1 && !tscTimer->isActive() && !tscArmed)
        tscTimer->start(5000);
    if (!gpWPara || !gpWin)
        return;
    const int logoutSeconds = gpWPara->logoutTime;
    // A time of 0 or less leaves that timer as it is.
    if (gpWin->logoutTimer && logoutSeconds > 0)
        gpWin->logoutTimer->start(logoutSeconds * 1000);
    const int screenOffSeconds = gpWPara->lcdOffTime;
    if (gpWin->lcdTimer && screenOffSeconds > 0)
        gpWin->lcdTimer->start(screenOffSeconds * 1000);
}

void MApplication::onRelease()
{
    if (tscArmed) {
        PanelProcess::shell("./tsc");
        if (gpWin) {
            gisRunWTD = false;
            QThread::msleep(500);
            gpWin->FLushAll();
            PanelProcess::shell("reboot");
            tscArmed = false;
        }
    } else if (tscTimer->isActive()) {
        tscTimer->stop();
    }
}

bool MApplication::notify(QObject* receiver, QEvent* e)
{
    // The guard's destructor runs TouchGuard::leave on every return path, the early swallowing
    // returns included.
    struct Delivering {
        explicit Delivering(const QEvent* e) { TouchGuard::enter(e); }
        ~Delivering() { TouchGuard::leave(); }
    } delivering(e);
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        // The timers restart even for the touch that only wakes the screen.
        onPress();
        if (gpWin && gpWin->screenOff) {
            // The touch that wakes the screen is not an operation.
            LCDOnOff(1);
            return true;
        }
        if (TouchGuard::drops(e))
            return true;
        break;
    case QEvent::MouseButtonRelease:
        onRelease();
        if (TouchGuard::drops(e))
            return true;
        break;
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        if (TouchGuard::drops(e))
            return true;
        break;
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ZOrderChange: {
        // The event is delivered first, the follow-up calls run after the receiver has handled it,
        // and the delivery's result is returned unchanged.
        const bool handled = QApplication::notify(receiver, e);
        WindowActivation::afterEvent(receiver, e);
        if (e->type() != QEvent::ZOrderChange)
            TouchGuard::afterShowHide(receiver, e);
        return handled;
    }
    default:
        break;
    }
    return QApplication::notify(receiver, e);
}

void MApplication::tscTimeup()
{
    // Stopped at once, so the timeout fires only once per press.
    tscTimer->stop();
    // Unless the main window's first camera reports the type id compared here, nothing is armed
    // and the release does nothing more.
    if (!gpWin || gpWin->cameraTypeId(0) != QLatin1String("simulateCamera_IID"))
        return;
    tscArmed = true;
    // One hint box serves every gesture; it lives as long as the process.
    if (!m_hint)
        m_hint = new WarnBox(nullptr);
    m_hint->setText(PanelStyle::message(Msg::ReleaseHandIntoTSCalibration));
    m_hint->show();
}
