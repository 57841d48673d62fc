// The clamp hold of every opening on the real panel, judged by the bytes on
// the serial line while the panel cannot judge: stopped across an opening
// (shorter and longer than the IO watchdog), and an opening that begins
// while a stage delay of the one before counts or while its re-detections
// run. No opening may see a
// release that its own judgement did not give, and each is one cycle.
#include "panelrun.h"

#include <QElapsedTimer>
#include <QtTest>

// A failed check shows the board's record from `since` on and the log whole
// (a failure message is cut short).
#define CHECK(condition, since)                                                                                        \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            qWarning().noquote() << "board record:\n" + run.timeline(since) + "\n--- log ---\n" + run.log()          \
                                        + "\n--- threads ---\n" + threadsOf(run.panel.processId());                   \
            QFAIL(#condition);                                                                                         \
        }                                                                                                              \
    } while (false)

namespace {

// Where the panel's threads are (for a failure that looks like a hang).
QString threadsOf(qint64 pid)
{
    QProcess gdb;
    gdb.start("gdb", {"-p", QString::number(pid), "-batch", "-ex", "thread apply all bt 12"});
    if (!gdb.waitForFinished(60000))
        return "gdb did not answer";
    return QString::fromLocal8Bit(gdb.readAllStandardOutput()).right(20000);
}

using namespace PanelWordNames;

const QString kCamera = PanelRun::camera();
const char* const kInspection = "**********************TimerUp start";
// The cycle started for a mould opening.
const char* const kCycleStart = "input 0: the cycle of opening";
// One camera judged once: by a stage's inspection or by a re-detection.
const char* const kJudged = "**********************RunAlgorithm start";

// The first command-1 word after `since` that holds the clamp, or -1.
double firstHold(const PanelRun& run, double since)
{
    for (const auto& e : run.board.commands(1))
        if (e.ms >= since && (e.value & kClamp))
            return e.ms;
    return -1;
}

// The OK and NG counts of camera 1's mould stage in "ResStatistics.db", or
// {-1, -1} when it cannot be read.
QPair<int, int> storedCounts(const QString& work)
{
    QPair<int, int> counts{-1, -1};
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "e2e-counts");
        db.setDatabaseName(work + "/ResStatistics.db");
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec("SELECT value1, value2 FROM resstatistics WHERE name = 'C0_D1'") && q.next()) {
                counts = {0, 0};
                for (const QString& n : q.value(0).toString().split(' ', Qt::SkipEmptyParts))
                    counts.first += n.toInt();
                for (const QString& n : q.value(1).toString().split(' ', Qt::SkipEmptyParts))
                    counts.second += n.toInt();
            }
        }
    }
    QSqlDatabase::removeDatabase("e2e-counts");
    return counts;
}

} // namespace

class TstE2EInterlock : public QObject {
    Q_OBJECT

private slots:
    // The panel is stopped (SIGSTOP: GUI and IO thread alike) and the mould
    // opens meanwhile: from closed, or closing and opening again after an
    // opening that was judged and released. The IO thread raises the hold
    // in its first poll (on an edge it saw, or on its own stop, which hid the
    // inputs); longer than the watchdog, its safe word may come first. The
    // word from before the stop is never put back. The opening is judged
    // once, on its own delay: released when clean, alarm on a part.
    void stoppedAcrossAnOpening_data()
    {
        QTest::addColumn<int>("stopMs");
        QTest::addColumn<bool>("closedBefore");
        QTest::addColumn<bool>("part");
        QTest::newRow("3 s, from closed, clean") << 3000 << true << false;
        QTest::newRow("3 s, from closed, part left") << 3000 << true << true;
        QTest::newRow("3 s, closed and reopened, clean") << 3000 << false << false;
        QTest::newRow("3 s, closed and reopened, part left") << 3000 << false << true;
        QTest::newRow("12 s, from closed, clean") << 12000 << true << false;
        QTest::newRow("12 s, closed and reopened, part left") << 12000 << false << true;
    }

    void stoppedAcrossAnOpening()
    {
        QFETCH(int, stopMs);
        QFETCH(bool, closedBefore);
        QFETCH(bool, part);
        PanelRun run;
        QVERIFY2(run.prepare(PanelRun::setupArgs(1, {"isProductDetect=0", "D1=10", "reCheckNum=0"})),
                 qPrintable(run.error));
        run.deferSchedules();
        QVERIFY2(run.start(kCamera + (part ? ",defect=0+100000" : ""), kRest), qPrintable(run.error));
        if (closedBefore) {
            CHECK(run.cleanCycle(), 0);
        } else {
            const double t0 = run.input("set 0");
            const double hold = t0 >= 0 ? run.waitWord(kRest | kClamp, t0, 5000) : -1;
            CHECK(hold >= 0 && run.waitWord(kRest, hold, 10000) >= 0, 0);
            run.watch(200);
        }
        CHECK(run.log().count(kInspection) == 1, 0);
        if (part)
            QVERIFY(run.anchorSchedules().isValid());

        QVERIFY2(run.freeze(), qPrintable(run.error));
        if (!closedBefore)
            QVERIFY(run.input("clear 0") >= 0);
        const double opened = run.input("set 0");
        QVERIFY(opened >= 0);
        run.watch(stopMs);
        QVERIFY2(run.thaw(), qPrintable(run.error));

        // The opening is inspected once, also a while after its verdict.
        CHECK(run.board.waitFor([&](const PanelRun::Events&) { return run.log().count(kInspection) >= 2; },
                                [&] { run.panel.waitForReadyRead(2); }, 20000),
              opened);
        // Whichever thread runs first after the stop: the poller's watchdog
        // finds the GUI silent, or the poller finds itself held up.
        if (stopMs > 10000)
            CHECK(run.log().contains("main thread silent for more than 10 s")
                      || run.log().contains("IO interlock: the IO poller was held up"),
                  opened);
        if (part) {
            // The alarm: the clamp held from the opening on (the watchdog's
            // safe word looks the same, so the alarm is told by the inspection).
            run.watch(1500);
            CHECK(run.clampHeld(opened, -1), opened);
            CHECK(run.words(opened).last() == (kRest | kClamp | kAlarm), opened);
        } else {
            // The release is this opening's verdict, after its 1 s delay.
            const double verdict = run.waitWord(kRest, opened, 20000);
            CHECK(verdict >= 0, opened);
            CHECK(run.clampHeld(opened, verdict), opened);
            const double hold = firstHold(run, opened);
            CHECK(hold >= 0 && verdict - hold >= 900, opened);
            run.watch(1500);
        }
        CHECK(run.log().count(kInspection) == 2, opened);
    }

    // The camera goes silent just after the mould opened, and the panel
    // counts it lost (3 s of silence) while the mould stage's 6 s delay
    // still counts; it delivers again before the delay would have run out.
    // The opening stays held and is judged once, on frames taken after the
    // camera's return: released when clean, alarm on a part. (Given up with
    // the loss, the opening the IO thread holds was never judged: the clamp
    // stayed held with no verdict, and the line waited.)
    void cameraLostAcrossAStageDelay_data()
    {
        QTest::addColumn<bool>("part");
        QTest::newRow("clean") << false;
        QTest::newRow("part left") << true;
    }
    void cameraLostAcrossAStageDelay()
    {
        QFETCH(bool, part);
        PanelRun run;
        QVERIFY2(run.prepare(PanelRun::setupArgs(1, {"isProductDetect=0", "D1=60", "reCheckNum=0"})),
                 qPrintable(run.error));
        run.deferSchedules();
        // Silent from 1 s to 7 s on the schedules' clock.
        QVERIFY2(run.start(kCamera + ",stall=1+6" + (part ? ",defect=0+100000" : ""), kRest), qPrintable(run.error));
        CHECK(run.cleanCycle(), 0);
        const QDateTime anchored = run.anchorSchedules();
        QVERIFY(anchored.isValid());
        QTRY_VERIFY(anchored.msecsTo(QDateTime::currentDateTime()) >= 1500);
        const double opened = run.input("set 0");
        QVERIFY(opened >= 0);
        // Counted lost during the delay, back before it would have run out.
        CHECK(anchored.msecsTo(QDateTime::currentDateTime()) < 3000, opened);
        QTRY_VERIFY_WITH_TIMEOUT(run.log().contains("a camera is unavailable"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(run.log().contains("all cameras deliver again"), 20000);
        CHECK(run.board.waitFor([&](const PanelRun::Events&) { return run.log().count(kInspection) >= 2; },
                                [&] { run.panel.waitForReadyRead(2); }, 20000),
              opened);
        CHECK(run.log().lastIndexOf(kInspection) > run.log().lastIndexOf("all cameras deliver again"), opened);
        CHECK(run.log().contains("stage 2 goes on after the camera loss"), opened);
        if (part) {
            const double alarm = run.waitWord(kRest | kClamp | kAlarm, opened, 10000);
            CHECK(alarm >= 0, opened);
            CHECK(run.clampHeld(opened, -1), opened);
        } else {
            const double verdict = run.waitWord(kRest, opened, 10000);
            CHECK(verdict >= 0, opened);
            CHECK(run.clampHeld(opened, verdict), opened);
        }
        run.watch(1500);
        CHECK(run.log().count(kInspection) == 2, opened);
    }

    // The mould closes and opens again while the mould stage's 1 s delay of
    // the opening before still counts. That delay's verdict may not release
    // the new opening: it stays held until its own delay has run and it is
    // judged, and each opening is inspected once; also under an input
    // confirmation, which tells a closing from a dip.
    void openingDuringAStageDelay_data()
    {
        QTest::addColumn<QString>("confirmation");
        QTest::newRow("no input confirmation") << "inConfirmTime=0";
        QTest::newRow("0.1 s input confirmation") << "inConfirmTime=1";
    }
    void openingDuringAStageDelay()
    {
        QFETCH(QString, confirmation);
        PanelRun run;
        QVERIFY2(run.prepare(PanelRun::setupArgs(1, {"isProductDetect=0", "D1=10", "reCheckNum=0", confirmation})),
                 qPrintable(run.error));
        QVERIFY2(run.start(kCamera, kRest), qPrintable(run.error));
        CHECK(run.cleanCycle(), 0);

        const int started = run.log().count(kCycleStart);
        const double first = run.input("set 0");
        QVERIFY(first >= 0);
        CHECK(run.waitWord(kRest | kClamp, first, 5000) >= 0, first);
        // The hold comes from the IO thread at once; the cycle takes the
        // opening at its next pass once confirmed. Closed before, the opening
        // was never under way for the cycle and no delay counts for it.
        CHECK(run.board.waitFor([&](const PanelRun::Events&) { return run.log().count(kCycleStart) > started; },
                                [&] { run.panel.waitForReadyRead(2); }, 5000),
              first);
        QVERIFY(run.closeMould());
        const double reopened = run.input("set 0");
        QVERIFY(reopened >= 0);
        // Still within the first opening's delay (else the test shows nothing).
        CHECK(reopened - first < 700, first);

        const double verdict = run.waitWord(kRest, reopened, 20000);
        CHECK(verdict >= 0, first);
        CHECK(run.clampHeld(reopened, verdict), first);
        CHECK(verdict - reopened >= 900, first);
        run.watch(1500);
        CHECK(run.log().count(kInspection) == 3, first);
    }

    // A part is left at an opening: the mould stage is NG and re-detections
    // run, one a pass, while the part stays. Meanwhile the mould closes and
    // opens again, and the part is gone before the re-detections are spent.
    // The re-detection that then finds the mould clean judged the opening
    // before: it may not release the new one, which stays held until its own
    // delay has run and it is judged.
    void openingDuringARedetection()
    {
        PanelRun run;
        QVERIFY2(run.prepare(PanelRun::setupArgs(1, {"isProductDetect=0", "D1=10", "reCheckNum=100"})),
                 qPrintable(run.error));
        run.deferSchedules();
        // The part is in view for the first 6 s after the anchor.
        QVERIFY2(run.start(kCamera + ",defect=0+6", kRest), qPrintable(run.error));
        CHECK(run.cleanCycle(), 0);
        const int judgedBefore = run.log().count(kJudged);

        const QDateTime anchored = run.anchorSchedules();
        QVERIFY(anchored.isValid());
        const double first = run.input("set 0");
        QVERIFY(first >= 0);
        // The opening's inspection and a re-detection after it.
        CHECK(run.board.waitFor([&](const PanelRun::Events&) { return run.log().count(kJudged) >= judgedBefore + 2; },
                                [&] { run.panel.waitForReadyRead(2); }, 15000),
              first);
        QVERIFY(run.closeMould());
        const double reopened = run.input("set 0");
        QVERIFY(reopened >= 0);
        // Re-detections still run and still see the part (else the test
        // shows nothing).
        CHECK(anchored.msecsTo(QDateTime::currentDateTime()) < 5500, first);
        for (int word : run.words(first))
            CHECK(!(word & kAlarm), first);

        const double released = run.waitWord(kRest, reopened, 30000);
        CHECK(released >= 0, first);
        // The release is the new opening's own verdict: it was inspected.
        CHECK(run.log().count(kInspection) == 3, first);
        CHECK(run.clampHeld(reopened, released), first);
        CHECK(released - reopened >= 900, first);
        for (int word : run.words(first))
            CHECK(!(word & kAlarm), first);
        run.watch(1500);
        CHECK(run.log().count(kInspection) == 3, first);
    }

    // Another program holds "ResStatistics.db" locked for longer than the
    // watchdog's 10 s, across a verdict; the next opening has a part in
    // view. The panel goes on judging (the GUI thread never falls silent):
    // the opening is held from its start and ends in the alarm; the counts
    // that could not be written are written once the lock is gone.
    void statisticsLockedByAnotherProgram()
    {
        PanelRun run;
        QVERIFY2(run.prepare(PanelRun::setupArgs(1, {"isProductDetect=0", "D1=10", "reCheckNum=0", "isStatistics=1"})),
                 qPrintable(run.error));
        run.deferSchedules();
        QVERIFY2(run.start(kCamera + ",defect=0+100000", kRest), qPrintable(run.error));
        CHECK(run.cleanCycle(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(storedCounts(run.work), qMakePair(1, 0), 10000);

        QSqlDatabase locker = QSqlDatabase::addDatabase("QSQLITE", "e2e-locker");
        locker.setDatabaseName(run.work + "/ResStatistics.db");
        QVERIFY(locker.open());
        QVERIFY(QSqlQuery(locker).exec("BEGIN EXCLUSIVE"));
        QElapsedTimer locked;
        locked.start();

        // A clean opening whose count cannot be written.
        const double t1 = run.input("set 0");
        QVERIFY(t1 >= 0);
        const double held = run.waitWord(kRest | kClamp, t1, 5000);
        CHECK(held >= 0, t1);
        CHECK(run.waitWord(kRest, held, 10000) >= 0, t1);
        QVERIFY(run.input("clear 0") >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(run.log().contains("result statistics not stored"), 10000);

        // The next opening, with a part in view.
        QVERIFY(run.anchorSchedules().isValid());
        const double t2 = run.input("set 0");
        QVERIFY(t2 >= 0);
        const double alarm = run.waitWord(kRest | kClamp | kAlarm, t2, 15000);
        CHECK(alarm >= 0, t1);
        CHECK(run.clampHeld(t2, -1), t1);
        // Past the watchdog's 10 s with the lock still held.
        QVERIFY(run.board.waitFor([&](const PanelRun::Events&) { return locked.elapsed() > 12000; },
                                  [&] { run.panel.waitForReadyRead(2); }, 20000));
        CHECK(run.clampHeld(t2, -1), t1);
        QVERIFY(QSqlQuery(locker).exec("ROLLBACK"));
        locker.close();
        locker = QSqlDatabase();
        QSqlDatabase::removeDatabase("e2e-locker");
        CHECK(!run.log().contains("main thread silent"), t1);

        // Nothing lost: written by the next retry.
        QTRY_COMPARE_WITH_TIMEOUT(storedCounts(run.work), qMakePair(2, 1), 20000);
        QVERIFY(run.log().contains("result statistics stored again"));
    }

    // A part left at the mould stage puts up the NG alarm (clamp and alarm,
    // the ejector released by the clean product stage before it). The mould
    // closes and opens again while the alarm lasts: the cycle takes that
    // opening up after the lift, and till then the alarm's word stands, the
    // ejector free for the operator who pushes the part out.
    void mouldReopenedDuringAnAlarm()
    {
        PanelRun run;
        QVERIFY2(run.prepare(PanelRun::setupArgs(1, {"isProductDetect=1", "D0=3", "D1=30", "reCheckNum=0"})),
                 qPrintable(run.error));
        run.deferSchedules();
        // The part comes after the product stage's inspection (0.3 s), before
        // the mould stage's (3.3 s).
        QVERIFY2(run.start(kCamera + ",defect=2+100000", kRest), qPrintable(run.error));
        QVERIFY(run.anchorSchedules().isValid());
        const double opened = run.input("set 0");
        QVERIFY(opened >= 0);
        CHECK(run.waitWord(kRest | kClamp | kEjector, opened, 5000) >= 0, opened);
        const double alarm = run.waitWord(kRest | kClamp | kAlarm, opened, 15000);
        CHECK(alarm >= 0, opened);
        run.watch(300);

        QVERIFY(run.closeMould());
        const double reopened = run.input("set 0");
        QVERIFY(reopened >= 0);
        run.watch(1500);
        for (int word : run.words(alarm))
            CHECK(word == (kRest | kClamp | kAlarm), alarm);
        // The link lost for a while with the mould open: the same.
        QVERIFY(run.board.command("unplug"));
        run.watch(1500);
        QVERIFY(run.board.command("plug"));
        run.watch(1500);
        CHECK(run.log().contains("IO board link open again"), alarm);
        for (int word : run.words(alarm))
            CHECK(word == (kRest | kClamp | kAlarm), alarm);
    }

    // The mould-open input dips for 40 ms during the product stage's delay
    // (input confirmation 0.1 s): the mould did not close. The opening is
    // inspected twice (product, mould), counted once, and released by the
    // mould stage's verdict; no second cycle follows.
    void dipDuringAStageDelay()
    {
        PanelRun run;
        QVERIFY2(run.prepare(PanelRun::setupArgs(
                     1, {"isProductDetect=1", "D0=10", "D1=10", "reCheckNum=0", "inConfirmTime=1", "isStatistics=1"})),
                 qPrintable(run.error));
        QVERIFY2(run.start(kCamera, kRest), qPrintable(run.error));
        const int inspections = run.log().count(kInspection);
        const double opened = run.input("set 0");
        QVERIFY(opened >= 0);
        const double hold = run.waitWord(kRest | kClamp | kEjector, opened, 5000);
        CHECK(hold >= 0, opened);
        run.watch(300);
        const double dip = run.input("dip 0 40");
        QVERIFY(dip >= 0);
        // Still within the product stage's delay (else the test shows nothing).
        CHECK(dip - hold < 900, opened);
        const double released = run.waitWord(kRest, hold, 15000);
        CHECK(released >= 0, opened);
        run.watch(3000);
        CHECK(run.log().count(kInspection) == inspections + 2, opened);
        CHECK(run.words(released).size() == 1, opened);
        CHECK(!run.log().contains("its cycle starts now"), opened);
        QTRY_COMPARE_WITH_TIMEOUT(storedCounts(run.work), qMakePair(1, 0), 10000);
    }

    // A pulse of the mould-open input shorter than the input confirmation
    // (150 ms under 0.5 s), the mould closed and released: ignored, nothing
    // held, nothing inspected.
    void shortPulseUnderConfirmation()
    {
        PanelRun run;
        QVERIFY2(run.prepare(PanelRun::setupArgs(1, {"isProductDetect=0", "D1=10", "reCheckNum=0", "inConfirmTime=5"})),
                 qPrintable(run.error));
        QVERIFY2(run.start(kCamera, kRest), qPrintable(run.error));
        const int inspections = run.log().count(kInspection);
        const double pulse = run.input("pulse 0 150");
        QVERIFY(pulse >= 0);
        run.watch(2000);
        CHECK(run.words(pulse).isEmpty(), pulse);
        CHECK(run.log().count(kInspection) == inspections, pulse);
        // A real opening under the same confirmation is still held and judged.
        const double opened = run.input("set 0");
        QVERIFY(opened >= 0);
        const double hold = run.waitWord(kRest | kClamp, opened, 5000);
        CHECK(hold >= 0, opened);
        CHECK(run.waitWord(kRest, hold, 10000) >= 0, opened);
    }

    // The IO board's device vanishes (a USB adapter pulled) after a release
    // and comes back: the board kept that release meanwhile. The first word
    // the panel sends on the line again holds the clamp.
    void deviceRemovedAndRestored()
    {
        PanelRun run;
        QVERIFY2(run.prepare(PanelRun::setupArgs(1, {"isProductDetect=0", "D1=10", "reCheckNum=0"})),
                 qPrintable(run.error));
        QVERIFY2(run.start(kCamera, kRest), qPrintable(run.error));
        CHECK(run.cleanCycle(), 0);
        for (int round = 0; round < 3; ++round) {
            const double before = run.board.events().isEmpty() ? 0 : run.board.events().last().ms;
            QVERIFY(run.board.command("unplug"));
            run.watch(700);
            QVERIFY(run.board.command("plug"));
            double plugged = -1, first = -1;
            int firstCommand = -1, firstWord = -1;
            CHECK(run.board.waitFor([&](const PanelRun::Events& events) {
                plugged = -1;
                for (const auto& e : events) {
                    if (e.ms < before)
                        continue;
                    if (e.kind == "plug" && plugged < 0)
                        plugged = e.ms;
                    else if (plugged >= 0 && e.kind == "cmd") {
                        first = e.ms;
                        firstCommand = e.command;
                        firstWord = e.value;
                        return true;
                    }
                }
                return false;
            }, [&] { run.panel.waitForReadyRead(2); }, 10000), before);
            qInfo("round %d: first command %d (0x%03x) %.1f ms after the device came back", round, firstCommand,
                  firstWord, first - plugged);
            CHECK(firstCommand == 1 && (firstWord & kClamp), before);
            // Closed all along: the panel decides afresh and releases.
            CHECK(run.waitWord(kRest, first, 10000) >= 0, before);
        }
    }

    // The only camera cannot be opened: the start asks the operator about
    // it. While the question waits, the board is polled and holds the clamp.
    void questionAtTheStartWaitsGuarded()
    {
        PanelRun run;
        QVERIFY2(run.prepare(PanelRun::setupArgs(1, {"isProductDetect=0", "D1=10"})), qPrintable(run.error));
        QVERIFY(run.board.start(run.boardOptions));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("MOULDPANEL_ON_PANEL");
        env.insert("MOULDPANEL_ROOT", run.work + "/../root");
        env.insert("MOULDPANEL_SERIAL", run.board.devicePath());
        // No stand-in camera answers: the one the settings know is missing.
        env.insert("MOULDPANEL_MVSIM_CAMERAS", "");
        run.panel.setProcessEnvironment(env);
        run.panel.setWorkingDirectory(run.work);
        run.panel.setProcessChannelMode(QProcess::MergedChannels);
        run.panel.start(run.program, QStringList());
        QVERIFY(run.panel.waitForStarted(10000));
        CHECK(run.board.waitFor([&](const PanelRun::Events&) { return run.board.commands(2).size() >= 200; },
                                [&] { run.panel.waitForReadyRead(2); }, 30000),
              0);
        // Still asking: the window is not built, the event loop not run.
        run.output += run.panel.readAll();
        CHECK(!run.output.contains("event loop running"), 0);
        CHECK(run.log().contains("IO thread started before the start-up's questions"), 0);
        const QList<int> words = run.words(0);
        CHECK(!words.isEmpty(), 0);
        for (int word : words)
            CHECK(word & kClamp, 0);
        CHECK(run.panel.state() == QProcess::Running, 0);
        CHECK(!run.log().contains("main thread silent"), 0);
    }

    // An NG alarm, then the camera goes away; the operator opens and shuts
    // the door (the re-detection's reset) while it is away, and takes the
    // part out. The reset is taken once the camera is back: the stage is
    // judged again on the camera's fresh frames and the alarm lifted; after
    // a product stage's alarm the mould stage of that cycle follows with its
    // own delay, as without the camera's loss, and releases the mould.
    void doorResetWhileACameraIsAway_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<int>("alarmWord");
        QTest::newRow("mould stage") << QStringList{"isProductDetect=0", "D1=10", "reCheckNum=0"}
                                     << (kRest | kClamp | kAlarm);
        QTest::newRow("product stage") << QStringList{"isProductDetect=1", "D0=10", "D1=10", "reCheckNum=0"}
                                       << (kRest | kClamp | kEjector | kAlarm);
    }
    void doorResetWhileACameraIsAway()
    {
        QFETCH(QStringList, settings);
        QFETCH(int, alarmWord);
        PanelRun run;
        QVERIFY2(run.prepare(PanelRun::setupArgs(1, settings)), qPrintable(run.error));
        run.deferSchedules();
        // The part for the first 5 s; the camera away from 3 s to 8 s.
        QVERIFY2(run.start(kCamera + ",defect=0+5,drop=3+5", kRest), qPrintable(run.error));
        const QDateTime anchored = run.anchorSchedules();
        QVERIFY(anchored.isValid());
        const double opened = run.input("set 0");
        QVERIFY(opened >= 0);
        const double alarm = run.waitWord(alarmWord, opened, 10000);
        CHECK(alarm >= 0, opened);
        CHECK(anchored.msecsTo(QDateTime::currentDateTime()) < 3000, opened);
        QTRY_VERIFY_WITH_TIMEOUT(run.log().contains("a camera is unavailable"), 10000);
        const double door = run.input("set 1");
        QVERIFY(door >= 0);
        run.watch(300);
        QVERIFY(run.input("clear 1") >= 0);
        // The camera was away for the whole reset (else the test shows nothing).
        CHECK(anchored.msecsTo(QDateTime::currentDateTime()) < 7500, opened);
        QTRY_VERIFY_WITH_TIMEOUT(run.log().contains("all cameras deliver again"), 20000);
        const double released = run.waitWord(kRest, door, 15000);
        CHECK(released >= 0, opened);
        CHECK(run.clampHeld(opened, released), opened);
        // Told once, not at every pass of the loss.
        CHECK(run.log().count("door reset during a camera loss") <= 1, opened);
    }
};

QTEST_MAIN(TstE2EInterlock)
#include "tst_e2einterlock.moc"
