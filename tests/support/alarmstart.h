#pragma once
// The running panel up to an NG alarm with its editor open: the main window
// on the IO-board simulator's serial line and the stand-in cameras'
// synthetic mould (two cameras), a part left in camera 2's view, the mould
// opened. No password for the alarm's actions, and the door need not be
// opened first. Every wait is for a state or a word on the line.
#include "panelfixture.h"
#include "panelrun.h"

#include "controlport.h"
#include "drawroiwidget.h"
#include "mojuwizard.h"
#include "mvsdksim.h"
#include "paramstore.h"
#include "wizardpara.h"

#include <QtTest>

namespace AlarmStart {

inline const QString kCameras = PanelRun::camera(1) + ";" + PanelRun::camera(2);

// The record time of the board's last event (0 when none).
inline double lastEvent(const PanelRun& run)
{
    const auto list = run.board.events();
    return list.isEmpty() ? 0 : list.last().ms;
}

// Settings the mould-setup tool does not offer: no password for the
// alarm's actions, and the door need not be opened first; the language.
inline bool editParams(const QString& work, int language)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "e2e-params");
        db.setDatabaseName(work + "/PARAM.db");
        if (db.open()) {
            WizardPara p;
            int stored = 1;
            ParamStore::load(p, db, stored);
            p.isPswAddTemp = 0;
            p.isPswNoDetect = 0;
            p.isDoorClearAlarm = 0;
            ok = ParamStore::save(p, db, language);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase("e2e-params");
    return ok;
}

// The panel as main() starts it, on the board's line and the stand-in
// cameras, running, in `language` (English by default).
inline void start(PanelRun& run, MoJuWizard*& w, int language = 1)
{
    constexpr int rest = PanelWords::rest;
    QVERIFY2(run.prepare(PanelRun::setupArgs(2, {"isProductDetect=0", "D1=5", "reCheckNum=0", "tempNum=5",
                                                 "isPswUsed=0"})),
             qPrintable(run.error));
    QVERIFY(editParams(run.work, language));
    QVERIFY2(run.board.start(), qPrintable(run.board.error()));

    QDir::setCurrent(run.work);
    qputenv("MOULDPANEL_SERIAL", run.board.devicePath().toLocal8Bit());
    qputenv("MOULDPANEL_MVSIM_CAMERAS", kCameras.toLatin1());
    qputenv("MOULDPANEL_ROOT", QFileInfo(run.work + "/../root").absoluteFilePath().toLocal8Bit());
    qunsetenv("MOULDPANEL_MVSIM_EPOCH_FILE");
    MvSim_Configure();
    cameraList.clear(); // the registry is the process's: found once on the panel
    gisSafeDoorOpen = false;
    w = new MoJuWizard;
    gpWin = w;
    gpControlIO->InitIOThread();
    w->show();
    QVERIFY2(run.waitWord(rest, 0, 20000) >= 0, qPrintable(run.log().right(3000)));
    QCOMPARE(numCamera, 2);
    QCOMPARE(w->screenState, ScreenState::Live);
}

// A part is left in camera 2's view and the mould opens, up to the alarm's
// editor. `raised` is when the alarm came on the line.
inline void raise(PanelRun& run, MoJuWizard* w, double& raised)
{
    constexpr int alarm = PanelWords::rest | PanelWords::clamp | PanelWords::alarm;
    QCOMPARE(MvSim_SetDefect("E2E2", 1), 0);
    const double before = lastEvent(run);
    QVERIFY(run.board.command("set 0"));
    raised = run.waitWord(alarm, before, 30000);
    QVERIFY2(raised >= 0, qPrintable(run.timeline(before) + "\n" + run.log().right(3000)));
    QTRY_COMPARE_WITH_TIMEOUT(w->screenState, ScreenState::Alarm, 10000);
    DrawROIWidget* e = w->drawROIWidget;
    QTRY_VERIFY_WITH_TIMEOUT(e->isVisible(), 10000);
    QVERIFY(panel::editorReady(e)); // the stage's templates are counted
    QCOMPARE(gSource, EditorSource::Live);
    QVERIFY(w->cammerWidget[0]->detectOK);
    QVERIFY(!w->cammerWidget[1]->detectOK);
    QCOMPARE(w->resultState[1][w->curStage], 3);
}

// What a test program of such runs needs once (initTestCase: begin) and
// after each test (cleanup: end): the process's locks and message table,
// and the folder it started in, to which it returns.
struct Session {
    QString home;
    void begin()
    {
        panel::initProcess();
        panel::initCameraLocks();
        home = QDir::currentPath();
    }
    void end()
    {
        QDir::setCurrent(home);
        MvSim_SetDefect("E2E2", -1);
    }
};

// Destroys a run's window when the test function ends, however it ends.
struct WindowCloser {
    MoJuWizard*& w;
    ~WindowCloser() { panel::destroyWindow(w); }
};

// Both of the above.
inline void toAlarm(PanelRun& run, MoJuWizard*& w, double& raised, int language = 1)
{
    start(run, w, language);
    if (!QTest::currentTestFailed())
        raise(run, w, raised);
}

} // namespace AlarmStart
