// The maintenance actions of the system parameter screen on a whole main
// window: what each leaves in "commands.log" (nothing changes the host off
// the panel), in the operation record and in the working folder, and that
// the databases are closed before every restart, power-off and exit.
#include "paramscreenfixture.h"
#include "checkbox.h"
#include "choosebox.h"
#include "colorbutton.h"
#include "combobox.h"
#include "editbox.h"
#include "main.h"
#include "paramdatabases.h"
#include "panelstyle.h"
#include "process.h"
#include "regionlabel.h"
#include "warnbox.h"
#include "wizardparawidget.h"

#include <QtTest>

using namespace panel;

namespace {

// Reads the host commands recorded in "commands.log". A missing file gives an empty list, so a
// test that removed the file in init and finds nothing here knows no command was run. Empty lines
// are dropped.
QStringList commands()
{
    QFile f("commands.log");
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

// Every row of the tables of "PARAM.db", as "table/name=value".
QStringList paramRows()
{
    // Reads through the connection the screen already opened. Ordering by rowid keeps rows in a
    // fixed order, so two reads taken before and after an action can be compared position by
    // position.
    QStringList rows;
    const QSqlDatabase db = QSqlDatabase::database(ParamDatabases::kParamConnection);
    for (const QString& table : db.tables()) {
        QSqlQuery q(db);
        q.exec(QString("SELECT name, value FROM %1 ORDER BY rowid").arg(table));
        while (q.next())
            rows << table + "/" + q.value(0).toString() + "=" + q.value(1).toString();
    }
    return rows;
}

// Passing false to QSqlDatabase::database stops the check from opening a closed connection itself.
// The result is true only when neither the parameter nor the record connection is open.
bool databasesClosed()
{
    for (const QString& name : {ParamDatabases::kParamConnection, ParamDatabases::kRecordConnection})
        if (QSqlDatabase::database(name, false).isOpen())
            return false;
    return true;
}

} // namespace

// The fixture builds a main window with its parameter screen `s` for each test. exitStatus holds
// the status the screen asked to exit with, and -1 means it never asked.
class TstParamMaintenance : public QObject, public ParamScreenFixture {
    Q_OBJECT
    int exitStatus = -1;

private slots:
    void initTestCase()
    {
        initProcess();
        qunsetenv("MOULDPANEL_ON_PANEL");
    }
    void init()
    {
        gLan = 1;
        start(1);
        exitStatus = -1;
        // Replacing the exit call keeps the test process alive and records the status instead.
        s->exitProcess = [this](int status) { exitStatus = status; };
        // Each test starts without the log, so commands() shows only that test's commands.
        QFile::remove("commands.log");
    }
    void cleanup()
    {
        stop();
        // Some tests switch the language, so it is set back for the next one.
        gLan = 1;
    }

    void shutDown_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::addColumn<QString>("command");
        QTest::newRow("restart") << true << "reboot";
        QTest::newRow("power off") << false << "init 0";
    }
    void shutDown()
    {
        QFETCH(bool, restart);
        QFETCH(QString, command);
        open();
        QStringList asked;
        // Answers go to the boxes in the order they appear. The first confirms powering off, and
        // the second chooses restart ("reboot") or power off ("init 0").
        answerModals({true, restart}, &asked);
        QTest::mouseClick(s->BtnShutDown, Qt::LeftButton);
        QCOMPARE(asked, (QStringList{PanelStyle::message(Msg::BeSureToTurnOffThePower), PanelStyle::message(Msg::WhetherToRestartTheSystem)}));
        QVERIFY(databasesClosed());
        QCOMPARE(commands(), QStringList{command});
        // Both choices write the same record.
        QCOMPARE(records().last(), QString("Turning the power off Manually "));
    }

    void shutDownSavesTheLiveRecordWhenTheCommitIsRefused()
    {
        open();
        // This edit is made before the refused commit, so it lets the test check what is kept.
        s->EBoxTrigDelay2->setValue(33);
        // No detection algorithm left: the commit refuses.
        for (CheckBox* b : {s->CBoxDefect, s->CBoxSpot, s->CBoxWhite, s->CBoxWhiteNum, s->CBoxBlack, s->CBoxSimilar,
                            s->CBoxTempAlarm})
            b->setValue(0);
        QStringList asked;
        answerModals({true, true, true}, &asked);
        QTest::mouseClick(s->BtnShutDown, Qt::LeftButton);
        QCOMPARE(asked,
                 (QStringList{PanelStyle::message(Msg::BeSureToTurnOffThePower), PanelStyle::message(Msg::WarningDetectionAlgorithmIsNotEnabledPlease), PanelStyle::message(Msg::WhetherToRestartTheSystem)}));
        // The refused commit adds a warning box, but the shutdown still goes ahead and restarts.
        QCOMPARE(commands(), QStringList{"reboot"});
        // Neither the stored row nor the live parameter took the 33; both keep the value they had
        // before the screen opened.
        QCOMPARE(stored("trigInDelay").value(1), QString("10"));
        QCOMPARE(gpWPara->trigInDelay[1], 10);
    }

    void shutDownDeclinedDoesNothing()
    {
        open();
        const int before = records().size();
        QStringList asked;
        // Declining the first question ends the action: no further box, no command, no record, and
        // the screen stays open.
        answerModals({false}, &asked);
        QTest::mouseClick(s->BtnShutDown, Qt::LeftButton);
        QCOMPARE(asked, QStringList{PanelStyle::message(Msg::BeSureToTurnOffThePower)});
        QVERIFY(commands().isEmpty());
        QCOMPARE(records().size(), before);
        QVERIFY(s->isVisible());
    }

    void changeLanguage()
    {
        open();
        QStringList asked;
        answerModals({true}, &asked);
        // Index 0 differs from the current language 1, so the switch is asked about at once.
        s->ComBoxLanguage->setCurrentIndex(0);
        QCOMPARE(asked, QStringList{PanelStyle::message(Msg::SwitchLanguageThenRestart, 1)});
        QCOMPARE(gLan, 0);
        QVERIFY(databasesClosed());
        QCOMPARE(commands(), QStringList{"reboot"});
        QVERIFY(records().contains(PanelStyle::message(Msg::LanguageSwitchRecord, 1))); // written in the old language
        // The language is stored as the thirteenth number of the "system2" row.
        QCOMPARE(stored("system2").value(12), QString("0"));
    }

    // On the factory set as the working-folder tool lays it out, switching
    // the language commits the screen: nothing but the language changes, no
    // region judges by another limit, and no change is recorded.
    void languageChangeOnTheFactorySetChangesOnlyTheLanguage()
    {
        // The default window is replaced by one whose working folder holds two regions on camera
        // 0.
        stop();
        startWith(1, {}, [](Folder& f) {
            f.addRegion(0, 0, 0, QRect(300, 300, 200, 150));
            f.addRegion(0, 1, 0, QRect(600, 400, 160, 160));
        });
        // Reads the limit text of the two regions from the saved store, so the test can show that
        // the commit made on the switch leaves each region judging by the same limit.
        const auto limits = [this] {
            const CammerSingleton& store = *w->cammerWidget[0]->savedStore;
            return QStringList{RegionLabel::limitText(store, 0, 0), RegionLabel::limitText(store, 1, 0)};
        };
        const QStringList limitsBefore = limits();
        const QStringList rowsBefore = paramRows();
        const QStringList recordsBefore = records();
        QFile::remove("commands.log");
        open();
        QStringList asked;
        // Only the restart is asked; anything more is declined and shows.
        answerModals({true, false, false, false}, &asked);
        s->ComBoxLanguage->setCurrentIndex(3);
        QCOMPARE(asked, QStringList{PanelStyle::message(Msg::SwitchLanguageThenRestart, 1)});
        QCOMPARE(commands(), QStringList{"reboot"});
        QCOMPARE(limits(), limitsBefore);
        // The restart closed the databases, so they are opened again before records and rows are
        // read.
        ParamDatabases::open(nullptr);
        QCOMPARE(records(), recordsBefore + QStringList{PanelStyle::message(Msg::LanguageSwitchRecord, 1)});
        QStringList rowsAfter = paramRows();
        // The commit may not add or drop a row, so equal counts keep the positions aligned for the
        // loop below.
        QCOMPARE(rowsAfter.size(), rowsBefore.size());
        for (int i = 0; i < rowsBefore.size(); ++i) {
            // Every row other than "system2" must come back unchanged.
            if (!rowsBefore[i].startsWith("sysparam/system2=")) {
                QCOMPARE(rowsAfter[i], rowsBefore[i]);
                continue;
            }
            // The language is the thirteenth number of its row.
            QStringList before = rowsBefore[i].split(' '), after = rowsAfter[i].split(' ');
            QCOMPARE(after.value(12), QString("3"));
            // The new language is put back to its old value, so the comparison that follows shows
            // that nothing else in the row moved.
            after[12] = before.value(12);
            QCOMPARE(after, before);
        }
    }

    void sameLanguageDoesNothing()
    {
        open();
        // None of these calls asks anything: the current language and the values -1 and 4 each
        // leave the language, the commands and the screen as they were.
        s->SlotChangeLan(1);
        s->SlotChangeLan(-1);
        s->SlotChangeLan(4);
        QVERIFY(commands().isEmpty());
        QCOMPARE(gLan, 1);
        QVERIFY(s->isVisible());
    }

    void resetCount_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("YES") << true;
        QTest::newRow("NO") << false;
    }
    void resetCount()
    {
        QFETCH(bool, yes);
        // Counters are set before the screen opens. Index 7 checks that clearing reaches beyond
        // the first entry.
        gAllNum[0] = 5;
        gFailNum[0] = 2;
        gAllNum[7] = 9;
        open();
        const int before = records().size();
        QStringList asked;
        answerModals({yes}, &asked);
        QTest::mouseClick(s->BtnResetCount, Qt::LeftButton);
        QCOMPARE(asked, QStringList{PanelStyle::message(Msg::AreYouSureYouWantToClear)});
        QCOMPARE(int(gAllNum[0]), yes ? 0 : 5);
        QCOMPARE(int(gAllNum[7]), yes ? 0 : 9);
        QCOMPARE(int(gFailNum[0]), yes ? 0 : 2);
        if (yes) {
            // Written by the counters' own thread.
            const auto saved = [] {
                QFile f("count.txt");
                return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).split(' ', Qt::SkipEmptyParts)
                                                   : QStringList();
            };
            // The file is written by the counters' own thread, so the test polls for up to ten
            // seconds for sixteen zeros.
            QTRY_COMPARE_WITH_TIMEOUT(saved(), QStringList(QVector<QString>(16, "0").toList()), 10000);
            QCOMPARE(records().last(), QString("The count has been cleared"));
        } else {
            QCOMPARE(records().size(), before);
        }
        QVERIFY(commands().isEmpty());
    }

    void clearRecordsLeavesOnlyTheClearing()
    {
        open();
        w->InsertRecord("something before");
        QStringList asked;
        answerModals({true}, &asked);
        // The slot is called by name; no button is clicked to reach it.
        QVERIFY(QMetaObject::invokeMethod(s, "SlotClearRecord"));
        QCOMPARE(asked, QStringList{PanelStyle::message(Msg::BeSureToClearTheSystemOperation)});
        // The whole record is replaced by the single entry for the clearing.
        QCOMPARE(records(), QStringList{"Clear system operation record Manually"});
    }

    void modifyTime()
    {
        open();
        // The advanced page carries the time, calibration, factory set, version and exit buttons.
        QTest::mouseClick(s->BtnToAdvance, Qt::LeftButton);
        QStringList asked;
        answerModals({true, true}, &asked);
        QTest::mouseClick(s->BtnModifyTime, Qt::LeftButton);
        QCOMPARE(asked.value(1), PanelStyle::message(Msg::ModifyTheTimeAndRestart));
        const QStringList c = commands();
        // Three commands in order: set the date, copy it to the hardware clock, then restart.
        QCOMPARE(c.size(), 3);
        QVERIFY2(c[0].startsWith("date -s '"), qPrintable(c[0]));
        QCOMPARE(c[1], QString("hwclock --systohc"));
        QCOMPARE(c[2], QString("reboot"));
        QVERIFY(databasesClosed());
        QCOMPARE(records().last(), QString("Modify Time"));
    }

    void modifyTimeCancelled()
    {
        open();
        QTest::mouseClick(s->BtnToAdvance, Qt::LeftButton);
        answerModals({false});
        QTest::mouseClick(s->BtnModifyTime, Qt::LeftButton);
        // No answer is left, so the one question was asked and declined, and no command followed.
        QCOMPARE(modalAnswersLeft(), 0);
        QVERIFY(commands().isEmpty());
    }

    void calibration()
    {
        open();
        QTest::mouseClick(s->BtnToAdvance, Qt::LeftButton);
        QTest::mouseClick(s->BtnCalibration, Qt::LeftButton);
        // Calibration runs without a question: it starts the calibration program, then restarts.
        QCOMPARE(commands(), (QStringList{"./tsc", "reboot"}));
        QVERIFY(databasesClosed());
    }

    void factorySet_data()
    {
        QTest::addColumn<bool>("packaged");
        QTest::addColumn<bool>("target");
        QTest::addColumn<bool>("restarts");
        QTest::newRow("queued") << true << true << true;
        QTest::newRow("no package") << false << true << false;
        QTest::newRow("copy fails") << true << false << false;
    }
    void factorySet()
    {
        QFETCH(bool, packaged);
        QFETCH(bool, target);
        QFETCH(bool, restarts);
        const QByteArray content(4096, 'f');
        // Without the package the restore has nothing to copy.
        if (packaged) {
            QDir().mkpath("paraGroup/default");
            QFile f("paraGroup/default/20clearsh.tar.gz");
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        // Off the panel the panel path is mapped elsewhere. The check below makes sure the test
        // never writes under the real root.
        const QString queued = PanelProcess::platformPath("/root/bin-AOI/newupdate.tar.gz");
        QVERIFY(queued != "/root/bin-AOI/newupdate.tar.gz");
        // Leaving out the folder for the queued package makes the copy fail.
        if (target)
            QVERIFY(QDir().mkpath(QFileInfo(queued).path()));
        open();
        QTest::mouseClick(s->BtnToAdvance, Qt::LeftButton);
        QStringList asked;
        answerModals({true, true}, &asked);
        QTest::mouseClick(s->BtnRestoreFactory, Qt::LeftButton);
        QCOMPARE(asked.value(0), PanelStyle::message(Msg::RestoreFactorySet) + "?");
        QCOMPARE(commands(), restarts ? QStringList{"reboot"} : QStringList());
        QCOMPARE(databasesClosed(), restarts);
        // A failure adds a second box that names the cause, and in that case nothing restarts and
        // the databases stay open.
        QCOMPARE(asked.size(), restarts ? 1 : 2); // a failure is told
        if (!restarts)
            QCOMPARE(asked.value(1), PanelStyle::message(packaged ? Msg::TheFactorySetCouldNotBeCopied
                                                                  : Msg::TheFactorySetIsMissingNothingWas));
        QFile q(queued);
        if (restarts) {
            QVERIFY(q.open(QIODevice::ReadOnly));
            // When the restore restarts, the queued file holds the package's bytes exactly.
            QCOMPARE(q.readAll(), content);
        } else {
            QVERIFY(!q.exists());
        }
        // In every case the parameter database is left in place.
        QVERIFY(QFile::exists("PARAM.db"));
    }

    void exitClosesTheDatabasesFirst()
    {
        open();
        QTest::mouseClick(s->BtnToAdvance, Qt::LeftButton);
        QStringList asked;
        answerModals({true, true}, &asked);
        QTest::mouseClick(s->BtnExit, Qt::LeftButton);
        QCOMPARE(asked, (QStringList{PanelStyle::message(Msg::BeSureToExitTheMonitorSystem), PanelStyle::message(Msg::PleaseClickOnOKToExit)}));
        // Status 0 reached the replaced exit call, and the two boxes before it were both
        // confirmed.
        QCOMPARE(exitStatus, 0);
        QVERIFY(databasesClosed());
        QVERIFY(records().contains("Exiting monitor system Manually"));
        QVERIFY(commands().isEmpty());
    }

    void exitDeclined()
    {
        open();
        QTest::mouseClick(s->BtnToAdvance, Qt::LeftButton);
        answerModals({false});
        QTest::mouseClick(s->BtnExit, Qt::LeftButton);
        QCOMPARE(exitStatus, -1);
        // Declining leaves the databases open, which shows they are closed only on the way out.
        QVERIFY(!databasesClosed());
    }
};

QTEST_MAIN(TstParamMaintenance)
#include "tst_parammaintenance.moc"
