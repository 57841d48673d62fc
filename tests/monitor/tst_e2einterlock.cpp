// The clamp hold of every opening on the real panel, judged by the bytes on
// the serial line while the panel cannot judge: stopped across an opening
// (shorter and longer than the IO watchdog), and an opening that begins
// while a stage delay of the one before counts. No opening may see a
// release that its own judgement did not give, and each is one cycle.
#include "panelrun.h"

#include <QElapsedTimer>
#include <QtTest>
#include <signal.h>
#include <sys/types.h>

namespace {

constexpr int kRest = PanelWords::rest;
constexpr int kClamp = PanelWords::clamp;
constexpr int kAlarm = PanelWords::alarm;

const QString kCamera = "E2E1,size=640x480,sensor=mono";
const char* const kInspection = "**********************TimerUp start";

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
    // The panel is stopped (SIGSTOP: GUI and IO thread alike) with the
    // mould closed and released; the mould opens; the panel goes on. Shorter
    // than the watchdog, the IO thread raises the hold in its first poll;
    // longer, the watchdog's safe word comes first and the word from before
    // the stop is never put back. Either way the opening is judged once, on
    // its own delay: released when clean, alarm on a part left.
    void stoppedAcrossAnOpening_data()
    {
        QTest::addColumn<int>("stopMs");
        QTest::addColumn<bool>("part");
        QTest::newRow("3 s, clean") << 3000 << false;
        QTest::newRow("3 s, part left") << 3000 << true;
        QTest::newRow("12 s, clean") << 12000 << false;
        QTest::newRow("12 s, part left") << 12000 << true;
    }

    void stoppedAcrossAnOpening()
    {
        QFETCH(int, stopMs);
        QFETCH(bool, part);
        PanelRun run;
        QVERIFY2(run.prepare(PanelRun::setupArgs(1, {"isProductDetect=0", "D1=10", "reCheckNum=0"})),
                 qPrintable(run.error));
        run.deferSchedules();
        QVERIFY2(run.start(kCamera + (part ? ",defect=0+100000" : ""), kRest), qPrintable(run.error));
        QVERIFY2(run.cleanCycle(), qPrintable(run.story(0)));
        QTRY_COMPARE_WITH_TIMEOUT(run.log().count(kInspection), 1, 5000);
        if (part)
            QVERIFY(run.anchorSchedules().isValid());

        const qint64 pid = run.panel.processId();
        QCOMPARE(::kill(pid_t(pid), SIGSTOP), 0);
        const double opened = run.input("set 0");
        QVERIFY(opened >= 0);
        run.watch(stopMs);
        QCOMPARE(::kill(pid_t(pid), SIGCONT), 0);

        const int verdictWord = part ? (kRest | kClamp | kAlarm) : kRest;
        const double verdict = run.waitWord(verdictWord, opened, 20000);
        QVERIFY2(verdict >= 0, qPrintable(run.story(opened)));
        QVERIFY2(run.clampHeld(opened, verdict), qPrintable(run.story(opened)));
        const double hold = firstHold(run, opened);
        QVERIFY2(hold >= 0 && hold < verdict, qPrintable(run.story(opened)));
        if (!part) // the release is the verdict of this opening, after its 1 s delay
            QVERIFY2(verdict - hold >= 900, qPrintable(run.story(opened)));
        if (stopMs > 10000)
            QVERIFY(run.log().contains("main thread silent for more than 10 s"));
        // One opening, one inspection, also a while later.
        run.watch(1500);
        QVERIFY2(run.log().count(kInspection) == 2, qPrintable(run.story(opened)));
        if (part)
            QVERIFY2(run.clampHeld(opened, -1), qPrintable(run.story(opened)));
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
        QVERIFY2(run.cleanCycle(), qPrintable(run.story(0)));

        const double first = run.input("set 0");
        QVERIFY(first >= 0);
        QVERIFY2(run.waitWord(kRest | kClamp, first, 5000) >= 0, qPrintable(run.story(first)));
        QVERIFY(run.input("clear 0") >= 0);
        const double reopened = run.input("set 0");
        QVERIFY(reopened >= 0);
        // Still within the first opening's delay (else the test shows nothing).
        QVERIFY2(reopened - first < 700, qPrintable(run.story(first)));

        const double verdict = run.waitWord(kRest, reopened, 20000);
        QVERIFY2(verdict >= 0, qPrintable(run.story(first)));
        QVERIFY2(run.clampHeld(reopened, verdict), qPrintable(run.story(first)));
        QVERIFY2(verdict - reopened >= 900, qPrintable(run.story(first)));
        run.watch(1500);
        QVERIFY2(run.log().count(kInspection) == 3, qPrintable(run.story(first)));
    }

    // Another program holds "ResStatistics.db" locked for longer than the
    // watchdog's 10 s, across a verdict; the next opening has a part in
    // view. The panel goes on judging (the GUI thread never falls silent):
    // the opening is held from its start and ends in the alarm; the counts
    // that could not be written are written once the lock is gone.
    void statisticsLockedByAnotherProgram()
    {
        PanelRun run;
        QVERIFY2(run.prepare(PanelRun::setupArgs(1, {"isProductDetect=0", "D1=10", "reCheckNum=0"})),
                 qPrintable(run.error));
        run.deferSchedules();
        QVERIFY2(run.start(kCamera + ",defect=0+100000", kRest), qPrintable(run.error));
        QVERIFY2(run.cleanCycle(), qPrintable(run.story(0)));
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
        QVERIFY2(held >= 0, qPrintable(run.story(t1)));
        QVERIFY2(run.waitWord(kRest, held, 10000) >= 0, qPrintable(run.story(t1)));
        QVERIFY(run.input("clear 0") >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(run.log().contains("result statistics not stored"), 10000);

        // The next opening, with a part in view.
        QVERIFY(run.anchorSchedules().isValid());
        const double t2 = run.input("set 0");
        QVERIFY(t2 >= 0);
        const double alarm = run.waitWord(kRest | kClamp | kAlarm, t2, 15000);
        QVERIFY2(alarm >= 0, qPrintable(run.story(t1)));
        QVERIFY2(run.clampHeld(t2, -1), qPrintable(run.story(t1)));
        // Past the watchdog's 10 s with the lock still held.
        QVERIFY(run.board.waitFor([&](const PanelRun::Events&) { return locked.elapsed() > 12000; },
                                  [&] { run.panel.waitForReadyRead(2); }, 20000));
        QVERIFY2(run.clampHeld(t2, -1), qPrintable(run.story(t1)));
        QVERIFY(QSqlQuery(locker).exec("ROLLBACK"));
        locker.close();
        locker = QSqlDatabase();
        QSqlDatabase::removeDatabase("e2e-locker");
        QVERIFY2(!run.log().contains("main thread silent"), qPrintable(run.story(t1)));

        // Nothing lost: written at the latest by the minute's retry.
        QTRY_COMPARE_WITH_TIMEOUT(storedCounts(run.work), qMakePair(2, 1), 90000);
        QVERIFY(run.log().contains("result statistics stored again"));
    }
};

QTEST_MAIN(TstE2EInterlock)
#include "tst_e2einterlock.moc"
