// A camera that goes away while the panel runs: the main window on the
// IO-board simulator's line and the stand-in cameras, a camera's cable
// pulled. The operator is told once for each loss, and again only when
// another camera goes; the clamp stays held on the line while a camera is
// away; and the screens stay within reach: the settings while detecting,
// "Don't Detect" on the editor of an NG alarm. Every wait is for a state or
// a word on the line.
#include "alarmstart.h"
#include "modalscript.h"
#include "shots.h"

#include "cammerwidget.h"
#include "colorbutton.h"
#include "combobox.h"
#include "drawroiwidget.h"
#include "mojuwizard.h"
#include "mvsdksim.h"
#include "panelstyle.h"
#include "warnbox.h"
#include "wizardparawidget.h"

#include <QtTest>

namespace {

constexpr int kRest = PanelWords::rest;
constexpr int kClamp = PanelWords::clamp;

bool boxTellsLoss()
{
    return gpWarnBox->isVisible() && gpWarnBox->text() == PanelStyle::message(Msg::WarningTheCameraIsUnavailablePleaseCheck);
}

// `passes` more cycle passes: before the mending, each of them put the box
// up again.
bool passesGoOn(const MoJuWizard* w, int passes)
{
    const qint64 at = w->times_runstart;
    return QTest::qWaitFor([&] { return w->times_runstart >= at + passes; }, 20000);
}

// Every word on the line from `since` on holds the clamp.
bool clampHeldSince(const PanelRun& run, double since)
{
    const QList<int> words = run.words(since);
    for (int word : words)
        if (!(word & kClamp))
            return false;
    return true;
}

} // namespace

class TstE2ECameraAway : public QObject {
    Q_OBJECT

    AlarmStart::Session session;

private slots:
    void initTestCase() { session.begin(); }
    void cleanup()
    {
        session.end();
        for (const char* serial : {"E2E1", "E2E2"})
            MvSim_SetPresent(serial, -1);
    }

    // Detecting, camera 2 pulled: one box; confirmed, it stays away pass
    // after pass and the settings open and stay usable; camera 1 going too
    // brings it once more; both back, the next loss is told again.
    void toldOncePerLoss()
    {
        PanelRun run;
        MoJuWizard* w = nullptr;
        AlarmStart::WindowCloser closer{w};
        AlarmStart::start(run, w);
        if (QTest::currentTestFailed())
            return;
        const double before = AlarmStart::lastEvent(run);
        QCOMPARE(MvSim_SetPresent("E2E2", 0), 0);
        QTRY_VERIFY_WITH_TIMEOUT(boxTellsLoss(), 10000);
        const double held = run.waitWord(kRest | kClamp, before, 10000);
        QVERIFY2(held >= 0, qPrintable(run.timeline(before)));
        panel::saveShot(w, gpWarnBox, QString("camera-away-lan%1").arg(gLan));

        QTest::mouseClick(gpWarnBox->confirmButton(), Qt::LeftButton);
        QVERIFY(!gpWarnBox->isVisible());
        QVERIFY(passesGoOn(w, 6));
        QVERIFY2(!gpWarnBox->isVisible(), "the box came back with nothing changed");
        QVERIFY(!w->camerasOK);

        w->SlotSystemPara();
        QVERIFY(w->wizardParaWidget->isVisible());
        QVERIFY(passesGoOn(w, 4));
        QVERIFY(!gpWarnBox->isVisible());
        QTest::mouseClick(w->wizardParaWidget->BtnToCamera, Qt::LeftButton);
        QCOMPARE(w->wizardParaWidget->curPage, 1);
        w->wizardParaWidget->hide();

        QCOMPARE(MvSim_SetPresent("E2E1", 0), 0);
        QTRY_VERIFY_WITH_TIMEOUT(boxTellsLoss(), 10000);
        QTest::mouseClick(gpWarnBox->confirmButton(), Qt::LeftButton);
        QVERIFY(passesGoOn(w, 4));
        QVERIFY(!gpWarnBox->isVisible());
        QVERIFY2(clampHeldSince(run, held), qPrintable(run.timeline(held)));

        for (const char* serial : {"E2E1", "E2E2"})
            QCOMPARE(MvSim_SetPresent(serial, 1), 0);
        QTRY_VERIFY_WITH_TIMEOUT(w->camerasOK, 20000);
        QVERIFY(!gpWarnBox->isVisible());
        QCOMPARE(MvSim_SetPresent("E2E2", 0), 0);
        QTRY_VERIFY_WITH_TIMEOUT(boxTellsLoss(), 10000);
    }

    // An NG alarm on camera 2, whose cable is then pulled: the box comes
    // once and, confirmed, leaves the alarm's editor to the operator, who
    // takes camera 2 out of this mould's judgement; the clamp stays held
    // while the camera is away.
    void dontDetectWhileAway()
    {
        PanelRun run;
        MoJuWizard* w = nullptr;
        AlarmStart::WindowCloser closer{w};
        double raised = -1;
        AlarmStart::toAlarm(run, w, raised);
        if (QTest::currentTestFailed())
            return;
        DrawROIWidget* e = w->drawROIWidget;
        const int stage = w->curStage;
        QCOMPARE(MvSim_SetPresent("E2E2", 0), 0);
        QTRY_VERIFY_WITH_TIMEOUT(boxTellsLoss(), 10000);
        QTest::mouseClick(gpWarnBox->confirmButton(), Qt::LeftButton);
        QVERIFY(passesGoOn(w, 6));
        QVERIFY2(!gpWarnBox->isVisible(), "the box came back over the alarm's editor");

        QVERIFY(e->isVisible());
        e->comboCamera->setFocus();
        QTest::keyClick(e->comboCamera, Qt::Key_Up);
        QCOMPARE(w->showCamera, 1);
        QVERIFY(e->btnNoCheck->isVisible());
        const int records = run.records().size();
        {
            panel::ModalScript yes({true});
            QTest::mouseClick(e->btnNoCheck, Qt::LeftButton);
            QCOMPARE(yes.asked, QStringList{PanelStyle::message(Msg::BeSureNotToDetectThisMoldForCamera).arg(2)});
        }
        QVERIFY(w->cammerWidget[1]->skipCheck[stage]);
        QTRY_VERIFY_WITH_TIMEOUT(run.records().mid(records).contains(PanelStyle::message(Msg::CameraDoNotDetectTheMold).arg(2)), 10000);
        QVERIFY(passesGoOn(w, 4));
        QVERIFY(!gpWarnBox->isVisible());
        QVERIFY2(clampHeldSince(run, raised), qPrintable(run.timeline(raised)));
    }
};

QTEST_MAIN(TstE2ECameraAway)
#include "tst_e2ecameraaway.moc"
