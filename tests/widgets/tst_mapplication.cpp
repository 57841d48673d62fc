/*
 * Tests how MApplication handles touches: a press on a dark screen only wakes it and restarts the
 * backlight and logout timers, the touch log is throttled, and TouchGuard swallows touches just
 * after an unrequested screen change. MApplication::clock is pointed at fakeClock, so tests move
 * time by changing gFakeNow (in milliseconds) instead of waiting. On a simulated-camera setup, a
 * long press starts the 5 s tscTimer, arms calibration and shows a WarnBox hint, and the release
 * then runs "./tsc" and "reboot". main builds the MApplication before the test object runs,
 * because every test reaches it through app(). Each test relies on init to reset the globals, the
 * clock and the guard, and on cleanup to disarm the long press and hide any leftover hint.
 */
#include "logcapture.h"
#include "mapplication.h"
#include "touchguard.h"
#include "warnbox.h"
#include "widgettest.h"
#include "wizardpara.h"

#include <QPushButton>
#include <QWindow>

using namespace WidgetTest;

namespace {
// Fake current time in milliseconds, returned by fakeClock.
qint64 gFakeNow = 0;
qint64 fakeClock()
{
    return gFakeNow;
}
} // namespace

// The application object: waking a dark screen, keeping the login and the
// backlight alive, and the long-press calibration gesture.
class TstMApplication : public QObject, ScreenFixture {
    Q_OBJECT
    WizardPara para;
    LogCapture log;
    QPushButton* button = nullptr;
    // Reads the static instance that main's MApplication provides; initTestCase fails early if it
    // is missing.
    MApplication* app() { return MApplication::_instance; }

    // A touch as the panel delivers it: through the window.
    void windowPress(QPoint at)
    {
        // Sends the press to root's window in window coordinates, so MApplication sees it as a
        // panel touch rather than one aimed at a particular widget.
        QTest::mousePress(root->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    }
    void windowRelease(QPoint at)
    {
        QTest::mouseRelease(root->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    }
    // Returns the first visible top-level WarnBox. The tests use it as the calibration hint, and
    // cleanup hides it.
    QWidget* visibleHint()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<WarnBox*>(w) && w->isVisible())
                return w;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(app());
    }
    void init()
    {
        setUpScreen();
        gpWPara = &para;
        // Both times are in seconds; the tests expect timer intervals of 60·1000 ms and 300·1000
        // ms.
        para.lcdOffTime = 60;
        para.logoutTime = 300;
        gisUseSimulateCamera = 0;
        gisRunWTD = true;
        button = new QPushButton("Start", root);
        button->setGeometry(100, 100, 200, 80);
        QVERIFY(showActive(root));
        gFakeNow = 100000;
        MApplication::clock = &fakeClock;
        // With lastTouch at 0 and the clock at 100000, the first touch of a test counts as long
        // after any earlier one.
        MApplication::lastTouch = 0;
        TouchGuard::reset();
        log.start(true);
    }
    void cleanup()
    {
        log.stop();
        // Disarming and stopping the long-press timer keeps a press left open by one test from
        // firing during the next.
        app()->tscArmed = false;
        app()->manualStopTscTimeup();
        if (QWidget* hint = visibleHint())
            hint->hide();
        gpWPara = nullptr;
        tearDownScreen();
    }

    void pressOnDarkScreenWakesItOnly()
    {
        win->screenOff = 1;
        QSignalSpy clicked(button, &QPushButton::clicked);
        windowPress(QPoint(150, 140));
        windowRelease(QPoint(150, 140));
        // The waking press sets screenOff back to 0, yet neither the press nor its release reaches
        // the button.
        QCOMPARE(win->screenOff, 0);
        QCOMPARE(clicked.size(), 0);
        QVERIFY(win->lcdTimer->isActive());
        QCOMPARE(win->lcdTimer->interval(), 60 * 1000);
        QCOMPARE(win->logoutTimer->interval(), 300 * 1000);

        // The screen is lit now: the next touch operates the button.
        windowPress(QPoint(150, 140));
        windowRelease(QPoint(150, 140));
        QCOMPARE(clicked.size(), 1);
    }

    void timesOfZeroLeaveTimersAlone_data()
    {
        QTest::addColumn<int>("logout");
        QTest::addColumn<int>("screenOffTime");
        QTest::newRow("no logout") << 0 << 60;
        QTest::newRow("no screen-off") << 300 << 0;
    }
    // A time of 0 means the matching timer stays inactive after a touch; the other timer still
    // starts.
    void timesOfZeroLeaveTimersAlone()
    {
        QFETCH(int, logout);
        QFETCH(int, screenOffTime);
        para.logoutTime = logout;
        para.lcdOffTime = screenOffTime;
        touch(button);
        QCOMPARE(win->logoutTimer->isActive(), logout > 0);
        QCOMPARE(win->lcdTimer->isActive(), screenOffTime > 0);
    }

    void beforeMainWindowPressesPassUntouched()
    {
        // Without a main window, touches go straight to widgets and no backlight timer starts,
        // even though the fixture's window still exists.
        gpWin = nullptr;
        QSignalSpy clicked(button, &QPushButton::clicked);
        touch(button);
        QCOMPARE(clicked.size(), 1);
        QVERIFY(!win->lcdTimer->isActive());
    }

    void touchLogIsThrottled()
    {
        const QString line = "qambug: MApplication::notify touch once!";
        touch(button);
        // 800 ms after the first logged touch the line is suppressed; at 2000 ms it is logged
        // again.
        gFakeNow += 800;
        touch(button);
        QCOMPARE(LogCapture::texts(line).count(line), 1);
        gFakeNow += 1200;
        touch(button);
        QCOMPARE(LogCapture::texts(line).count(line), 2);
    }

    void longPressCalibratesSimulatedPanel()
    {
        gisUseSimulateCamera = 1;
        win->firstCameraType = "simulateCamera_IID";
        windowPress(QPoint(150, 140));
        QVERIFY(app()->tscTimer->isActive());
        QCOMPARE(app()->tscTimer->interval(), 5000);
        // This waits in real time, so the 5 s timer really runs before the hint appears; the 10 s
        // timeout leaves room for that.
        QTRY_VERIFY_WITH_TIMEOUT(visibleHint(), 10000);
        QVERIFY(app()->tscArmed);
        QCOMPARE(static_cast<WarnBox*>(visibleHint())->text(), QString("Release hand into TS calibration"));
        QVERIFY(commandLog().isEmpty());
        windowRelease(QPoint(150, 140));
        // The commands run only on release, in this order, after the window is flushed once and
        // the watchdog flag is cleared.
        QCOMPARE(commandLog(), QStringList({"./tsc", "reboot"}));
        QCOMPARE(win->flushes, 1);
        QVERIFY(!gisRunWTD);
        QVERIFY(!app()->tscArmed);
    }

    void shortPressDoesNothing()
    {
        gisUseSimulateCamera = 1;
        win->firstCameraType = "simulateCamera_IID";
        press(button, QPoint(10, 10));
        QVERIFY(app()->tscTimer->isActive());
        // Releasing before the 5 s are up stops the timer, and nothing is armed or run.
        release(button, QPoint(10, 10));
        QVERIFY(!app()->tscTimer->isActive());
        QVERIFY(!app()->tscArmed);
        QVERIFY(commandLog().isEmpty());
        QCOMPARE(win->flushes, 0);
    }

    void longPressStates_data()
    {
        QTest::addColumn<int>("simulated");
        QTest::addColumn<QString>("camera");
        QTest::addColumn<bool>("timerStarts");
        QTest::addColumn<bool>("arms");
        QTest::newRow("simulated cameras") << 1 << "simulateCamera_IID" << true << true;
        QTest::newRow("real cameras") << 0 << "mindCamera_IID" << false << false;
        // The timer starts whenever gisUseSimulateCamera is set, but arming also needs the first
        // camera to be "simulateCamera_IID".
        QTest::newRow("flag set, other camera") << 1 << "mindCamera_IID" << true << false;
    }
    void longPressStates()
    {
        QFETCH(int, simulated);
        QFETCH(QString, camera);
        QFETCH(bool, timerStarts);
        QFETCH(bool, arms);
        gisUseSimulateCamera = simulated;
        win->firstCameraType = camera;
        press(button, QPoint(10, 10));
        QCOMPARE(app()->tscTimer->isActive(), timerStarts);
        if (timerStarts)
            app()->tscTimeup(); // the 5 s have passed
        QVERIFY(!app()->tscTimer->isActive());
        QCOMPARE(app()->tscArmed, arms);
        QCOMPARE(visibleHint() != nullptr, arms);
        if (arms) {
            // Armed: a further press does not start the timer again.
            press(button, QPoint(10, 10));
            QVERIFY(!app()->tscTimer->isActive());
        }
        // Disarming before the release means the release runs no command, so the rows only check
        // timer and arming state.
        app()->tscArmed = false;
        release(button, QPoint(10, 10));
        QVERIFY(commandLog().isEmpty());
    }

    // A screen the operator did not ask for comes up (or goes) under the
    // finger: the touch under way, and every touch beginning within 0.5 s,
    // reach nothing; later touches, and a screen that answers a touch, act.
    void touchOnReplacedScreen_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("pressedBefore");
        QTest::addColumn<int>("afterMs");
        QTest::addColumn<bool>("clicks");
        QTest::newRow("box, touch under way") << "box" << true << 0 << false;
        QTest::newRow("box, tap at once") << "box" << false << 0 << false;
        QTest::newRow("box, tap at 499 ms") << "box" << false << 499 << false;
        QTest::newRow("box, tap at 500 ms") << "box" << false << 500 << true;
        QTest::newRow("editor opens, touch under way") << "screen shown" << true << 0 << false;
        QTest::newRow("editor opens, tap at 200 ms") << "screen shown" << false << 200 << false;
        QTest::newRow("editor closes, touch under way") << "screen hidden" << true << 0 << false;
        QTest::newRow("editor closes, tap at 300 ms") << "screen hidden" << false << 300 << false;
        QTest::newRow("editor opened by a tap, tap at once") << "asked" << false << 0 << true;
        QTest::newRow("plain widget shown, tap at once") << "unmarked" << false << 0 << true;
    }
    void touchOnReplacedScreen()
    {
        QFETCH(QString, change);
        QFETCH(bool, pressedBefore);
        QFETCH(int, afterMs);
        QFETCH(bool, clicks);
        // The screen widget sits at x 1500, away from the button. Every row except "unmarked"
        // registers it with TouchGuard, and "screen hidden" starts it visible so that the change
        // can hide it.
        auto* screenWidget = new QWidget(root);
        screenWidget->setGeometry(1500, 0, 240, 400);
        if (change != "unmarked")
            TouchGuard::markScreen(screenWidget);
        if (change == "screen hidden")
            screenWidget->show();
        else
            screenWidget->hide();
        auto* opener = new QPushButton("Area", root);
        opener->setGeometry(400, 100, 200, 80);
        opener->show();
        // The opener covers x 400–600 and y 100–180, so the "asked" row's click at (500, 140)
        // shows the screen in answer to a touch.
        connect(opener, &QPushButton::clicked, screenWidget, &QWidget::show);
        WarnBox box(nullptr);
        box.setText("IO");
        // What the operator means to touch after the change: the box's
        // button, or the button on the screen.
        QAbstractButton* target = change == "box" ? static_cast<QAbstractButton*>(box.confirmButton()) : button;
        // Presses and releases at the widget's centre, mapped into its own window, so a separate
        // top-level window such as the box receives it.
        auto tap = [](QWidget* w) {
            QWindow* window = w->window()->windowHandle();
            const QPoint at = w->mapTo(w->window(), w->rect().center());
            QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
            QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);
        };
        QSignalSpy screenClicked(button, &QPushButton::clicked);
        const QPoint at(150, 140);
        // Moving the clock forward by one quiet period means anything shown during set-up no
        // longer blocks touches.
        gFakeNow += TouchGuard::kQuietMs; // what the set-up showed is long past

        if (pressedBefore)
            windowPress(at);
        if (change == "box")
            box.show();
        else if (change == "screen hidden")
            screenWidget->hide();
        else if (change == "asked")
            QTest::mouseClick(root->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(500, 140));
        else
            screenWidget->show();
        // Checks that the change took effect before any timing is tested.
        if (change != "box")
            QCOMPARE(screenWidget->isVisible(), change != "screen hidden");
        QSignalSpy clicked(target, &QAbstractButton::clicked);
        // The 499 ms and 500 ms rows show that a tap is blocked until 500 ms after the change.
        gFakeNow += afterMs;
        if (pressedBefore) {
            // The touch begun on the screen ends: it does nothing.
            windowRelease(at);
            QCOMPARE(screenClicked.size(), 0);
        } else {
            tap(target);
            QCOMPARE(clicked.size(), clicks ? 1 : 0);
        }
        if (clicks)
            return;
        // Once quiet, the next touch acts whatever came before.
        gFakeNow += TouchGuard::kQuietMs;
        tap(target);
        QCOMPARE(clicked.size(), 1);
    }

    void manualStopEndsLongPress()
    {
        gisUseSimulateCamera = 1;
        // The camera type is left unset here; only the timer's start and stop are checked.
        press(button, QPoint(10, 10));
        QVERIFY(app()->tscTimer->isActive());
        app()->manualStopTscTimeup();
        QVERIFY(!app()->tscTimer->isActive());
        release(button, QPoint(10, 10));
    }
};

// Builds the MApplication directly instead of using QTEST_MAIN, so the application handling the
// events is the one under test.
int main(int argc, char** argv)
{
    MApplication app(argc, argv);
    TstMApplication tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_mapplication.moc"
