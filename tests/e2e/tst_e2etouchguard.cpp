// Touches on the running panel when the alarm's editor comes up under the
// finger: the panel's own application object, the main window on the
// IO-board simulator's line and the stand-in cameras, touches through the
// window as the touch screen gives them. A touch begun on the button bar
// before the alarm, and any touch in the half second after the editor came
// up, does nothing; the next one acts.
#include "alarmstart.h"
#include "modalscript.h"

#include "colorbutton.h"
#include "indexbutton.h"
#include "mapplication.h"
#include "panelstyle.h"
#include "touchguard.h"

#include <QtTest>

namespace {
qint64 gNow = 0;
qint64 frozenClock()
{
    return gNow;
}
} // namespace

class TstE2ETouchGuard : public QObject {
    Q_OBJECT

    QString here;

private slots:
    void initTestCase()
    {
        panel::initProcess();
        panel::initCameraLocks();
        here = QDir::currentPath();
    }
    void cleanup()
    {
        MApplication::clock = &QDateTime::currentMSecsSinceEpoch;
        QDir::setCurrent(here);
        MvSim_SetDefect("E2E2", -1);
    }

    void touchesMeantForTheReplacedScreen()
    {
        PanelRun run;
        MoJuWizard* w = nullptr;
        struct Closer {
            MoJuWizard*& w;
            ~Closer() { panel::destroyWindow(w); }
        } closer{w};
        AlarmStart::start(run, w);
        if (QTest::currentTestFailed())
            return;
        QWindow* window = w->windowHandle();
        QVERIFY(window);
        // The panel's clock stands still from here: "at once" and "499 ms
        // later" are exactly that, however busy the machine.
        gNow = QDateTime::currentMSecsSinceEpoch();
        MApplication::clock = &frozenClock;
        TouchGuard::reset();

        // The finger goes down on "System Param" of the button bar...
        ColorButton* systemParam = w->indexButton->btnSystemPara;
        w->indexButton->checkShowHide(); // the bar out, as a touch on the screen brings it
        QTRY_VERIFY_WITH_TIMEOUT(systemParam->isVisible(), 5000);
        const QPoint finger = systemParam->mapTo(w, systemParam->rect().center());
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, finger);
        QVERIFY(systemParam->isDown());

        // ...the alarm comes and the editor opens under it...
        double raised = -1;
        AlarmStart::raise(run, w, raised);
        if (QTest::currentTestFailed())
            return;
        DrawROIWidget* e = w->drawROIWidget;
        panel::ModalScript none({});
        // ...and the finger lifts: nothing happens.
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, finger);
        QCOMPARE(none.asked, QStringList());
        QVERIFY(!w->paramScreenVisible());
        QCOMPARE(w->screenState, ScreenState::Alarm);
        QVERIFY(e->isVisible());

        // "Don't Detect" at once and 499 ms after the editor came: nothing;
        // at 500 ms it asks its question (answered NO).
        QVERIFY(e->btnNoCheck->isVisible());
        const QPoint noCheck = e->btnNoCheck->mapTo(w, e->btnNoCheck->rect().center());
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, noCheck);
        QCOMPARE(none.asked, QStringList());
        gNow += TouchGuard::kQuietMs - 1;
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, noCheck);
        QCOMPARE(none.asked, QStringList());
        gNow += 1;
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, noCheck);
        QTRY_COMPARE_WITH_TIMEOUT(none.asked.size(), 1, 10000);
        QCOMPARE(w->screenState, ScreenState::Alarm);
    }
};

int main(int argc, char** argv)
{
    MApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TstE2ETouchGuard tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_e2etouchguard.moc"
