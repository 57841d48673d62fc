#include "logcapture.h"
#include "mapplication.h"
#include "warnbox.h"
#include "widgettest.h"
#include "wizardpara.h"

#include <QPushButton>

using namespace WidgetTest;

namespace {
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
    MApplication* app() { return MApplication::_instance; }

    // A touch as the panel delivers it: through the window.
    void windowPress(QPoint at)
    {
        QTest::mousePress(root->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    }
    void windowRelease(QPoint at)
    {
        QTest::mouseRelease(root->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    }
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
        para.setField(121, 60);
        para.setField(124, 300);
        gisUseSimulateCamera = 0;
        gisRunWTD = true;
        button = new QPushButton("Start", root);
        button->setGeometry(100, 100, 200, 80);
        QVERIFY(showActive(root));
        gFakeNow = 100000;
        MApplication::clock = &fakeClock;
        MApplication::lastTouch = 0;
        log.start(true);
    }
    void cleanup()
    {
        log.stop();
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
    void timesOfZeroLeaveTimersAlone()
    {
        QFETCH(int, logout);
        QFETCH(int, screenOffTime);
        para.setField(124, logout);
        para.setField(121, screenOffTime);
        touch(button);
        QCOMPARE(win->logoutTimer->isActive(), logout > 0);
        QCOMPARE(win->lcdTimer->isActive(), screenOffTime > 0);
    }

    void beforeMainWindowPressesPassUntouched()
    {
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
        QTRY_VERIFY_WITH_TIMEOUT(visibleHint(), 10000);
        QVERIFY(app()->tscArmed);
        QCOMPARE(static_cast<WarnBox*>(visibleHint())->text(), QString("Release hand into TS calibration"));
        QVERIFY(commandLog().isEmpty());
        windowRelease(QPoint(150, 140));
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
        app()->tscArmed = false;
        release(button, QPoint(10, 10));
        QVERIFY(commandLog().isEmpty());
    }

    void manualStopEndsLongPress()
    {
        gisUseSimulateCamera = 1;
        press(button, QPoint(10, 10));
        QVERIFY(app()->tscTimer->isActive());
        app()->manualStopTscTimeup();
        QVERIFY(!app()->tscTimer->isActive());
        release(button, QPoint(10, 10));
    }
};

int main(int argc, char** argv)
{
    MApplication app(argc, argv);
    TstMApplication tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_mapplication.moc"
