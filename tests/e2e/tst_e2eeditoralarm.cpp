// The region editor ending an NG alarm on the running panel: the main window
// on the IO-board simulator's serial line and the stand-in cameras' synthetic
// mould. A part is left in camera 2's view, the mould inspection raises the
// clamp hold and the alarm on the line; the operator picks camera 2 in the
// alarm's editor and adds the frame as a template, or takes the camera out of
// this mould's judgement, and the panel releases the clamp and the alarm on
// the line. Every wait is for a state or a word on the line.
#include "modalscript.h"
#include "panelfixture.h"
#include "panelrun.h"

#include "cammerwidget.h"
#include "colorbutton.h"
#include "combobox.h"
#include "controlport.h"
#include "drawroiwidget.h"
#include "mojuwizard.h"
#include "mvsdksim.h"
#include "panelstyle.h"
#include "paramstore.h"
#include "wizardpara.h"

#include <QtTest>

namespace {

const QString kCameras = PanelRun::camera(1) + ";" + PanelRun::camera(2);

} // namespace

class TstE2EEditorAlarm : public QObject {
    Q_OBJECT

    QString here;

    // The record time of the board's last event (0 when none).
    static double lastEvent(const PanelRun& run)
    {
        const auto list = run.board.events();
        return list.isEmpty() ? 0 : list.last().ms;
    }

    // Settings the mould-setup tool does not offer: no password for the
    // alarm's actions, and the door need not be opened first.
    static bool editParams(const QString& work)
    {
        bool ok = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "e2e-params");
            db.setDatabaseName(work + "/PARAM.db");
            if (db.open()) {
                WizardPara p;
                int language = 1;
                ParamStore::load(p, db, language);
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

private slots:
    void initTestCase()
    {
        panel::initProcess();
        for (int i = 0; i < 8; ++i) {
            if (!pMutex[i])
                pMutex[i] = new QMutex;
            if (!phttpMutex[i])
                phttpMutex[i] = new QMutex;
        }
        here = QDir::currentPath();
    }
    void cleanup()
    {
        QDir::setCurrent(here);
        MvSim_SetDefect("E2E2", -1);
    }

    void alarmEndedFromTheEditor_data()
    {
        QTest::addColumn<bool>("addTemplate");
        QTest::newRow("Add As Temp") << true;
        QTest::newRow("Don't Detect") << false;
    }
    void alarmEndedFromTheEditor()
    {
        QFETCH(bool, addTemplate);
        constexpr int rest = PanelWords::rest;
        constexpr int held = rest | PanelWords::clamp;
        constexpr int alarm = held | PanelWords::alarm;

        PanelRun run;
        QVERIFY2(run.prepare(PanelRun::setupArgs(2, {"isProductDetect=0", "D1=5", "reCheckNum=0", "tempNum=5",
                                                     "isPswUsed=0"})),
                 qPrintable(run.error));
        QVERIFY(editParams(run.work));
        QVERIFY2(run.board.start(), qPrintable(run.board.error()));

        // The panel as main() starts it, on the board's line and the
        // stand-in cameras (configured afresh for this run).
        QDir::setCurrent(run.work);
        qputenv("MOULDPANEL_SERIAL", run.board.devicePath().toLocal8Bit());
        qputenv("MOULDPANEL_MVSIM_CAMERAS", kCameras.toLatin1());
        qputenv("MOULDPANEL_ROOT", QFileInfo(run.work + "/../root").absoluteFilePath().toLocal8Bit());
        qunsetenv("MOULDPANEL_MVSIM_EPOCH_FILE");
        MvSim_Configure();
        cameraList.clear(); // the registry is the process's: found once on the panel
        gisSafeDoorOpen = false;
        MoJuWizard* w = new MoJuWizard;
        gpWin = w;
        struct Closer {
            MoJuWizard*& w;
            ~Closer() { panel::destroyWindow(w); }
        } closer{w};
        gpControlIO->InitIOThread();
        w->show();
        QVERIFY2(run.waitWord(rest, 0, 20000) >= 0, qPrintable(run.log().right(3000)));
        QCOMPARE(numCamera, 2);
        QCOMPARE(w->screenState, 0);

        // A part left in camera 2's view; the mould opens.
        QCOMPARE(MvSim_SetDefect("E2E2", 1), 0);
        const double before = lastEvent(run);
        QVERIFY(run.board.command("set 0"));
        const double raised = run.waitWord(alarm, before, 30000);
        QVERIFY2(raised >= 0, qPrintable(run.timeline(before) + "\n" + run.log().right(3000)));
        QTRY_COMPARE_WITH_TIMEOUT(w->screenState, 2, 10000);
        DrawROIWidget* e = w->drawROIWidget;
        QTRY_VERIFY_WITH_TIMEOUT(e->isVisible(), 10000);
        QVERIFY(panel::editorReady(e)); // the stage's templates are counted
        QCOMPARE(gSource, 1);
        QVERIFY(w->cammerWidget[0]->detectOK);
        QVERIFY(!w->cammerWidget[1]->detectOK);
        const int stage = w->curStage;
        QCOMPARE(w->resultState[1][stage], 3);

        // The operator picks camera 2 (the editor opens on all cameras) and
        // deals with it; every question is answered YES.
        QCOMPARE(w->showCamera, numCamera);
        e->comboCamera->setFocus();
        QTest::keyClick(e->comboCamera, Qt::Key_Up);
        QCOMPARE(w->showCamera, 1);
        const int templates = w->cammerWidget[1]->templateCount[stage];
        const int records = run.records().size();
        const double acted = lastEvent(run);
        {
            panel::ModalScript yes({true});
            QTest::mouseClick(addTemplate ? e->btnAddTemp : e->btnNoCheck, Qt::LeftButton);
            QCOMPARE(yes.asked, QStringList{addTemplate ? PanelStyle::message(108) : PanelStyle::message(105).arg(2)});
        }

        // The alarm is over: editor closed, camera 2 left out of this mould.
        QVERIFY(w->screenState != 2);
        QVERIFY(e->isHidden());
        QCOMPARE(gSource, -1);
        QVERIFY(w->cammerWidget[1]->skipCheck[stage]);
        if (addTemplate) {
            QCOMPARE(w->cammerWidget[1]->templateCount[stage], templates + 1);
            QVERIFY(QFile::exists(QString("%1/cammer2%2/template%3.bmp").arg(run.work).arg(stage + 1).arg(templates)));
        }
        const QString record = addTemplate ? PanelStyle::message(109).arg(2) : PanelStyle::message(106).arg(2);
        QTRY_VERIFY_WITH_TIMEOUT(run.records().mid(records).contains(record), 10000);

        // On the line: the clamp hold and the alarm released.
        const double released = run.waitWord(rest, acted, 10000);
        QVERIFY2(released >= 0, qPrintable(run.timeline(before)));
        // Until the operator acted the mould stayed held and the alarm on.
        for (int word : run.words(raised, acted))
            QVERIFY2((word & alarm) == alarm, qPrintable(run.timeline(before)));
    }
};

QTEST_MAIN(TstE2EEditorAlarm)
#include "tst_e2eeditoralarm.moc"
