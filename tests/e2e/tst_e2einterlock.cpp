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
// How often the cycle took up a mould opening: by the input's edge, or as
// an opening under way whose edge it did not take.
int openingsTaken(const PanelRun& run)
{
    const QString log = run.log();
    return log.count("input 0 active") + log.count("its cycle starts now");
}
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

    // The mould closes and opens again while the mould stage's 1 s delay of
    // the opening before still counts. That delay's verdict may not release
    // the new opening: it stays held until its own delay has run and it is
    // judged, and each opening is inspected once.
    void openingDuringAStageDelay()
    {
        PanelRun run;
        QVERIFY2(run.prepare(PanelRun::setupArgs(1, {"isProductDetect=0", "D1=10", "reCheckNum=0"})),
                 qPrintable(run.error));
        QVERIFY2(run.start(kCamera, kRest), qPrintable(run.error));
        CHECK(run.cleanCycle(), 0);

        const int taken = openingsTaken(run);
        const double first = run.input("set 0");
        QVERIFY(first >= 0);
        CHECK(run.waitWord(kRest | kClamp, first, 5000) >= 0, first);
        // The hold comes from the IO thread at once; the cycle takes the
        // opening at its next pass. Closed before that pass, the opening was
        // never under way for the cycle and no delay counts for it.
        CHECK(run.board.waitFor([&](const PanelRun::Events&) { return openingsTaken(run) > taken; },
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
};

QTEST_MAIN(TstE2EInterlock)
#include "tst_e2einterlock.moc"
