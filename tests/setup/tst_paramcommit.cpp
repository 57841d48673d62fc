/*
 * Tests two things: ParamChangeRecord::text, which turns the differences between a live WizardPara
 * and an edited one into one log line, and ParamCommit::commit, which saves the edited record and
 * then copies it into the live one. init opens a new ParamFolder with factory copies of the
 * databases, so every test starts from the same stored rows. base() gives a known record whose
 * values the expected clauses quote. The last test puts an SQLite trigger into PARAM.db so that a
 * save aborts part-way, and checks that nothing is kept.
 */
#include "main.h"
#include "messagetable.h"
#include "paramchangerecord.h"
#include "paramcheck.h"
#include "paramcommit.h"
#include "paramfixture.h"
#include "paramstore.h"
#include "panelstyle.h"
#include "wizardpara.h"

#include <QtTest>
#include <cstring>
#include <functional>

using Change = std::function<void(WizardPara&)>;
// Registers the std::function type so that it can be a column of QTest data.
Q_DECLARE_METATYPE(Change)

// The record a commit writes and the commit itself: one clause per changed
// setting, and a save that is all or nothing.
class TstParamCommit : public QObject {
    Q_OBJECT
    ParamFolder* folder = nullptr;

    // The delays and exposures are set to nonzero values so that the clauses read "from 10 to
    // ...". Any field not set here keeps WizardPara's default, which the expected clauses quote as
    // 0.
    static WizardPara base()
    {
        WizardPara p;
        p.trigInDelay[0] = 10;
        p.trigInDelay[1] = 10;
        p.isDefectUsed = 1;
        p.positionMode = 0;
        for (int c = 0; c < 8; ++c)
            p.exposeTime[c] = 20;
        p.setPasswordText("111111");
        return p;
    }
    static QString m(Msg n) { return PanelStyle::message(n); }
    // The stored text of row `name`, split at spaces. The list is empty when the row does not
    // exist.
    static QStringList numbers(const QString& name)
    {
        const QStringList v = ParamFolder::stored("PARAM.db", name);
        return v.isEmpty() ? QStringList() : v.first().split(' ');
    }

private slots:
    void initTestCase()
    {
        // Loads the message texts so that m() returns the language-1 wording that the record
        // builds from.
        fillMessageTable();
        gLan = 1;
    }
    void init()
    {
        folder = new ParamFolder;
        QVERIFY(folder->valid());
        QVERIFY(folder->openFactoryCopies());
    }
    void cleanup()
    {
        delete folder;
        folder = nullptr;
    }

    // The exact language-1 text is pinned here, without a space before "is", as the system writes
    // it.
    void mouldDelayRecordReadsAsTheSystemWritesIt()
    {
        WizardPara live = base(), now = base();
        now.trigInDelay[1] = 15;
        QCOMPARE(ParamChangeRecord::text(live, now),
                 QString("Modify the system parameters, The time delay for detection Moldis changed from 10 to 15"));
    }

    // Each row changes one field of base() and gives the clause expected after the
    // ModifyTheSystemParameters prefix. An empty clause means the change writes nothing, for
    // example setting a value equal to base's, or changing isUseLog or newMachineMode.
    void oneClausePerSetting_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("clause");
        QTest::newRow("product delay") << Change([](WizardPara& p) { p.trigInDelay[0] = 12; })
                                       << m(Msg::TheTimeDelayForDetectionIsChanged).arg(m(Msg::Prod)).arg(10).arg(12);
        QTest::newRow("recheck") << Change([](WizardPara& p) { p.reCheckNum = 3; }) << m(Msg::TheAutomaticRedetectingTimesForDetectionIs).arg(m(Msg::Mold)).arg(0).arg(3);
        QTest::newRow("filter size") << Change([](WizardPara& p) { p.defectKernel = 5; })
                                     << m(Msg::IsChangedFromTo).arg(m(Msg::FilterSize)).arg(0).arg(5);
        QTest::newRow("positioning off") << Change([](WizardPara& p) { p.positionMode = -1; })
                                         << m(Msg::IsChangedTo).arg(m(Msg::MotionCorrecte)) + m(Msg::Deactive);
        QTest::newRow("camera 8 exposure, beyond the cameras present")
            << Change([](WizardPara& p) { p.exposeTime[7] = 33; }) << m(Msg::TheExposureTimeOfCameraIsChanged).arg(8).arg(20).arg(33);
        QTest::newRow("camera 2 temperature range") << Change([](WizardPara& p) { p.tempRange[1] = 2; })
                                                    << m(Msg::TheReflectionTemperatureOfCameraIsChanged).arg(2).arg(0).arg(2);
        QTest::newRow("spot on") << Change([](WizardPara& p) { p.isSpotUsed = 1; }) << m(Msg::IsChangedTo).arg(m(Msg::EnableTheSpotDetectionAlgorithm)) + m(Msg::Active);
        QTest::newRow("output 4 polarity") << Change([](WizardPara& p) { p.outPolarity[3] = 1; })
                                           << m(Msg::IsChangedFromTo).arg(m(Msg::Output4InitialState)).arg(0).arg(1);
        QTest::newRow("stop clamp") << Change([](WizardPara& p) { p.isStopClamp = 1; })
                                    << m(Msg::IsChangedTo).arg(m(Msg::StopClampingWhenStoppingDetection)) + m(Msg::ProhibitToClamp);
        QTest::newRow("allow clamp") << Change([](WizardPara& p) {
            p.isStopClamp = 0;
        }) << QString(); // unchanged from the base: no clause
        QTest::newRow("angle") << Change([](WizardPara& p) { p.searchAngle = 30; }) << m(Msg::IsChangedFromTo).arg(m(Msg::Angle)).arg(0).arg(30);
        QTest::newRow("password") << Change([](WizardPara& p) { p.setPasswordText("222222"); }) << m(Msg::ThePasswordHasBeenModified);
        QTest::newRow("use log has no clause") << Change([](WizardPara& p) { p.isUseLog = 1; }) << QString();
        QTest::newRow("chosen machine mode has no clause")
            << Change([](WizardPara& p) { p.newMachineMode = MachineMode::TwoColour; }) << QString();
    }
    void oneClausePerSetting()
    {
        QFETCH(Change, change);
        QFETCH(QString, clause);
        WizardPara live = base(), now = base();
        change(now);
        // The whole text is compared, so an empty clause allows the prefix alone and no stray
        // clause.
        QCOMPARE(ParamChangeRecord::text(live, now), m(Msg::ModifyTheSystemParameters) + clause);
    }

    // With four changes made, the clauses come in table order: product delay, then camera speed,
    // then password use. The password clause always comes last.
    void clausesFollowTheTableOrder()
    {
        WizardPara live = base(), now = base();
        now.setPasswordText("x");
        now.isPswUsed = 1;
        now.trigInDelay[0] = 11;
        now.cameraSpeed = 2;
        const QString t = ParamChangeRecord::text(live, now);
        QVERIFY(t.indexOf(m(Msg::Prod)) < t.indexOf(m(Msg::CameraSpeed)));
        QVERIFY(t.indexOf(m(Msg::CameraSpeed)) < t.indexOf(m(Msg::EnablePassword)));
        QVERIFY(t.endsWith(m(Msg::ThePasswordHasBeenModified)));
    }

    void commitSavesAndBecomesLive()
    {
        WizardPara live = base();
        live.trigInDelay[1] = 10;
        WizardPara work = live;
        work.trigInDelay[1] = 15;
        int station = 1;
        QVERIFY(ParamCommit::commit(live, work, station));
        // memcmp over the whole struct shows that live became an exact copy of work. The row and a
        // fresh load both show the new delay of 15.
        QCOMPARE(std::memcmp(&live, &work, sizeof live), 0);
        QCOMPARE(numbers("trigInDelay").value(1), QString("15"));
        WizardPara loaded;
        int lan = 0;
        ParamStore::load(loaded, ParamFolder::param(), lan);
        QCOMPARE(loaded.trigInDelay[1], 15);
    }

    // Going from the standard mode to two-colour stores the choice for the
    // next start, while the running mode keeps its stage layout.
    void chosenMachineModeWaitsForTheRestart()
    {
        // deriveStageLayout fills the Standard layout with product detection, using stages 0 and
        // 1. After the commit, the new mode is stored, but the running machineMode, stage flags
        // and station stay as they were.
        WizardPara live = base();
        live.isProductDetect = 1;
        live.machineMode = live.newMachineMode = MachineMode::Standard;
        int station = 1;
        ParamCheck::deriveStageLayout(live, station);
        WizardPara work = live;
        work.newMachineMode = MachineMode::TwoColour;
        work.subMode = SubMode::SecondMould;
        QVERIFY(ParamCommit::commit(live, work, station));
        QCOMPARE(live.machineMode, MachineMode::Standard);
        QCOMPARE(live.newMachineMode, MachineMode::TwoColour);
        QCOMPARE(live.isDetectUsed[0], 1);
        QCOMPARE(live.isDetectUsed[1], 1);
        QCOMPARE(live.isDetectUsed[2], 0);
        QCOMPARE(live.isDetectUsed[3], 0);
        QCOMPARE(station, 1);
        QCOMPARE(numbers("numFailDetect").value(0), QString("1"));
    }

    // Switches changed in the running mode are laid out again at once: stage 0 detects, trigger
    // input 1 becomes 2, and output polarity 4 is 0.
    void layoutFollowsChangedSwitchesOfTheRunningMode()
    {
        WizardPara live = base();
        int station = 1;
        ParamCheck::deriveStageLayout(live, station);
        WizardPara work = live;
        work.isProductDetect = 1;
        work.isSemiAuto = 1;
        work.isThimblePulse = 1;
        QVERIFY(ParamCommit::commit(live, work, station));
        QCOMPARE(live.isDetectUsed[0], 1);
        QCOMPARE(live.trigInNo[1], 2);
        QCOMPARE(live.outPolarity[4], 0);
    }

    // A save that fails half-way leaves the stored rows, the live record and
    // the station as they were, and the operator's values in the working copy.
    void failedSaveChangesNothing()
    {
        WizardPara live = base();
        QVERIFY(ParamStore::save(live, ParamFolder::param(), gLan));
        const QStringList delayBefore = numbers("trigInDelay");
        // The trigger aborts any update of the password row, so the save fails after earlier rows
        // may already have been written. The checks below show that those writes are rolled back.
        QVERIFY(ParamFolder::sql("PARAM.db", {"create trigger nopw before update on sysparam when new.name='password' "
                                              "begin select raise(abort, 'disk full'); end"}));
        WizardPara work = live;
        work.trigInDelay[1] = 25;
        work.setPasswordText("999");
        const WizardPara liveBefore = live;
        // Station 7 is an arbitrary number that lets the test notice if the failed commit writes
        // to it.
        int station = 7;
        QVERIFY(!ParamCommit::commit(live, work, station));
        QCOMPARE(std::memcmp(&live, &liveBefore, sizeof live), 0);
        QCOMPARE(work.trigInDelay[1], 25);
        QCOMPARE(station, 7);
        QCOMPARE(numbers("trigInDelay"), delayBefore);
    }
};

// Runs without a GUI application, because these tests only use records and databases.
QTEST_GUILESS_MAIN(TstParamCommit)
#include "tst_paramcommit.moc"
