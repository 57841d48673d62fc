// The real panel's bookkeeping (result statistics, operation record) when the
// disk does not take it: another program holds the database, the disk is
// slow, and the panel is stopped at the wrong moment. The verdicts and their
// pulses go on as if the disk answered at once, every count is stored once
// it does, and an orderly stop keeps trying for the time it promises and
// then names what is lost; counts held in memory too long are told to the
// operator, and a power cut meanwhile is caught up from "count.txt" at the
// next start, or named; a stop during the start-up leaves no half-written
// model behind.
#include "childprocess.h"
#include "statisticsrow.h"
#include "panelrun.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QtTest>

#include <atomic>
#include <numeric>
#include <csignal>
#include <thread>

namespace {

using namespace PanelWordNames;

// Another program holding a database locked until release().
struct Holder {
    ChildProcess lock;
    bool hold(const QString& file)
    {
        lock.start(SQLITELOCK, {file, "-1"});
        if (!lock.waitForStarted(10000))
            return false;
        QDeadlineTimer deadline(20000);
        QByteArray said;
        while (!said.contains("locked")) {
            if (deadline.hasExpired() || lock.state() != QProcess::Running)
                return false;
            lock.waitForReadyRead(100);
            said += lock.readAllStandardOutput();
        }
        return true;
    }
    bool release()
    {
        lock.closeWriteChannel();
        return lock.waitForFinished(20000) && lock.exitCode() == 0;
    }
    ~Holder()
    {
        if (lock.state() != QProcess::NotRunning) {
            lock.kill();
            lock.waitForFinished(5000);
        }
    }
};

// Files a write cut short leaves behind ("<dot><name>.saving-<pid>-<n>").
QStringList halfWritten(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (file.contains(".saving-"))
            found << file;
    }
    return found;
}

// A panel of one camera that judges the mould stage alone and counts every
// verdict in the result statistics.
bool prepareCounting(PanelRun& run)
{
    return run.prepare(PanelRun::setupArgs(1, {"isProductDetect=0", "D1=5", "reCheckNum=0", "isStatistics=1"}));
}

} // namespace

class TstE2EBookkeeping : public QObject {
    Q_OBJECT

private slots:
    // Statistics held by another program over two verdicts, let go, and the
    // panel stopped at once: every count is in the database at the end.
    void stopWritesTheCountsKept_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void stopWritesTheCountsKept()
    {
        QFETCH(int, signal);
        PanelRun run;
        QVERIFY2(run.prepare(PanelRun::setupArgs(1, {"isProductDetect=0", "D1=5", "reCheckNum=0", "isStatistics=1"})),
                 qPrintable(run.error));
        QVERIFY2(run.start(PanelRun::camera(), kRest), qPrintable(run.error));
        const QString file = run.work + "/ResStatistics.db";
        const int before = panel::statisticsRow(file, "C0_D1").first;
        QVERIFY(before >= 0);

        Holder other;
        QVERIFY(other.hold(file));
        for (int i = 0; i < 2; ++i)
            QVERIFY2(run.cleanCycle(), qPrintable(run.story(run.startedAt)));
        QVERIFY2(run.board.waitFor([&](const PanelRun::Events&) { return run.log().contains("result statistics not stored"); },
                                   [&] { run.panel.waitForReadyRead(2); }, 20000),
                 qPrintable(run.log().right(3000)));
        QVERIFY(other.release());

        run.endExpected = true;
        QVERIFY2(run.sendSignal(signal), qPrintable(run.error));
        QVERIFY(run.panel.waitForFinished(60000));
        const QString log = run.log();
        QVERIFY2(run.panel.exitStatus() == QProcess::NormalExit && run.panel.exitCode() == 0, qPrintable(log.right(3000)));
        QCOMPARE(panel::statisticsRow(file, "C0_D1"), qMakePair(before + 2, 0));
        QVERIFY2(log.contains("stopped: statistics saved"), qPrintable(log.right(3000)));
    }

    // A disk that takes seconds for each write of the statistics, and
    // another program holding them for a while, during a run of NG cycles
    // in pulse mode: every pulse keeps its length (0.5 s), and every count
    // is stored once the disk answers again.
    void slowDiskNeverStretchesAPulse()
    {
        PanelRun run;
        const QStringList settings{"isOutPulse=1", "closeReHold=5", "isProductDetect=0", "D1=5", "reCheckNum=0",
                                   "isStatistics=1"};
        QVERIFY2(run.prepare(PanelRun::setupArgs(1, settings)), qPrintable(run.error));
        const QString slowSwitch = run.work + "/../slow-disk-on";
        QFile on(slowSwitch);
        QVERIFY(on.open(QIODevice::WriteOnly));
        on.close();
        run.extraEnv.insert("LD_PRELOAD", SLOWDISK);
        run.extraEnv.insert("SLOWDISK_MATCH", "ResStatistics.db,RECORD.db");
        run.extraEnv.insert("SLOWDISK_MS", "3000");
        run.extraEnv.insert("SLOWDISK_SWITCH", slowSwitch);
        // The disk is slow from the start: the start-up's own writes wait too.
        QVERIFY(QFile::remove(slowSwitch));
        QVERIFY2(run.start(PanelRun::camera() + ",defect=0+100000", kRest), qPrintable(run.error));
        const QString file = run.work + "/ResStatistics.db";
        const int before = panel::statisticsRow(file, "C0_D1").second;
        QVERIFY(before >= 0);
        QVERIFY(on.open(QIODevice::WriteOnly));
        on.close();

        Holder other;
        QVERIFY(other.hold(file));
        constexpr int kCycles = 4;
        QList<double> pulses;
        for (int i = 0; i < kCycles; ++i) {
            if (i == 2)
                QVERIFY(other.release());
            const double t0 = run.input("set 0");
            QVERIFY(t0 >= 0);
            const double ng = run.waitWord(kRest | kClamp | kAlarm, t0, 15000);
            QVERIFY2(ng >= 0, qPrintable(run.story(t0)));
            const double end = run.waitWord(kRest, ng, 15000);
            QVERIFY2(end >= 0, qPrintable(run.story(t0)));
            pulses << end - ng;
            QVERIFY(run.closeMould());
        }
        // A write on the GUI thread holds the pulse's end for at least one
        // delayed write (3 s); a loaded machine adds well under 2 s.
        for (double ms : pulses)
            QVERIFY2(ms >= 300 && ms < 2500, qPrintable(QString("pulse of %1 ms").arg(ms)));

        // The disk answers again: every count reaches the file.
        QVERIFY(QFile::remove(slowSwitch));
        QTRY_COMPARE_WITH_TIMEOUT(panel::statisticsRow(file, "C0_D1").second, before + kCycles, 60000);
        QCOMPARE(run.panel.state(), QProcess::Running);
    }

    // Both bookkeeping files held by another program (a backup's copy,
    // say) over two verdicts and past the stop signal: the stop keeps
    // trying for its promised 20 s, so files given back 3 s or 10 s after
    // the signal get every count; files held longer lose what the log names,
    // count by count, once those 20 s have passed. (The stop used to give up
    // at its first failed attempt, 50 ms in.)
    void stopKeepsTryingForItsTime_data()
    {
        QTest::addColumn<int>("heldAfterStopMs");
        QTest::newRow("given back 3 s after the stop") << 3000;
        QTest::newRow("given back 10 s after the stop") << 10000;
        QTest::newRow("held past the stop's 20 s") << -1;
    }
    void stopKeepsTryingForItsTime()
    {
        QFETCH(int, heldAfterStopMs);
        PanelRun run;
        QVERIFY2(prepareCounting(run), qPrintable(run.error));
        QVERIFY2(run.start(PanelRun::camera(), kRest), qPrintable(run.error));
        const QString file = run.work + "/ResStatistics.db";
        const int before = panel::statisticsRow(file, "C0_D1").first;
        QVERIFY(before >= 0);

        Holder statistics, records;
        QVERIFY(statistics.hold(file));
        QVERIFY(records.hold(run.work + "/RECORD.db"));
        for (int i = 0; i < 2; ++i)
            QVERIFY2(run.cleanCycle(), qPrintable(run.story(run.startedAt)));
        QVERIFY2(run.board.waitFor([&](const PanelRun::Events&) { return run.log().contains("result statistics not stored"); },
                                   [&] { run.panel.waitForReadyRead(2); }, 20000),
                 qPrintable(run.log().right(3000)));

        run.endExpected = true;
        QVERIFY2(run.sendSignal(SIGTERM), qPrintable(run.error));
        if (heldAfterStopMs >= 0) {
            // The other program keeps the files this long into the stop.
            run.watch(heldAfterStopMs);
            QCOMPARE(run.panel.state(), QProcess::Running);
            QVERIFY(statistics.release());
            QVERIFY(records.release());
        }
        QVERIFY(run.panel.waitForFinished(60000));
        const QString log = run.log();
        QVERIFY2(run.panel.exitStatus() == QProcess::NormalExit && run.panel.exitCode() == 0, qPrintable(log.right(3000)));
        if (heldAfterStopMs >= 0) {
            QCOMPARE(panel::statisticsRow(file, "C0_D1"), qMakePair(before + 2, 0));
            QVERIFY2(log.contains("stopped: statistics saved"), qPrintable(log.right(3000)));
            QVERIFY2(log.contains("stopped: records saved"), qPrintable(log.right(3000)));
            return;
        }
        QVERIFY(statistics.release());
        QVERIFY(records.release());
        QCOMPARE(panel::statisticsRow(file, "C0_D1"), qMakePair(before, 0));
        // The two OK verdicts by day, row and hour (two hours when the
        // verdicts straddled one's end).
        const QRegularExpression lost(
            R"(the result statistics could not be saved within 20000 ms: 2 count\(s\) are lost: )"
            R"(\d{4}-\d\d-\d\d C0_D1 \d\d:00 (2 OK 0 NG|1 OK 0 NG; \d{4}-\d\d-\d\d C0_D1 \d\d:00 1 OK 0 NG)\n)");
        QVERIFY2(lost.match(log).hasMatch(), qPrintable(log.right(3000)));
        // Said once the promised time had passed.
        const QDateTime stop = run.logTime("the panel stops"), said = run.logTime("could not be saved within 20000 ms");
        QVERIFY(stop.isValid() && said.isValid());
        QVERIFY2(stop.msecsTo(said) >= 19900, qPrintable(QString::number(stop.msecsTo(said))));
    }

    // A disk that takes seconds for every write of the statistics and the
    // record (a power cut then loses everything since it became slow):
    // counts held in memory for more than a few seconds are told to the
    // operator before the power goes; after the restart the statistics hold
    // every verdict, caught up from "count.txt", or the log names the
    // verdicts they lack.
    void powerCutOnSlowDisk()
    {
        PanelRun run;
        QVERIFY2(prepareCounting(run), qPrintable(run.error));
        const QString slowSwitch = run.work + "/../slow-disk-on";
        run.extraEnv.insert("LD_PRELOAD", SLOWDISK);
        run.extraEnv.insert("SLOWDISK_MATCH", "ResStatistics.db,RECORD.db");
        run.extraEnv.insert("SLOWDISK_MS", "3000");
        run.extraEnv.insert("SLOWDISK_SWITCH", slowSwitch);
        QVERIFY2(run.start(PanelRun::camera(), kRest), qPrintable(run.error));
        const QString file = run.work + "/ResStatistics.db";
        const int before = panel::statisticsRow(file, "C0_D1").first;
        QVERIFY(before >= 0);
        // One verdict stored while the disk is quick.
        QVERIFY2(run.cleanCycle(), qPrintable(run.story(run.startedAt)));
        QTRY_COMPARE_WITH_TIMEOUT(panel::statisticsRow(file, "C0_D1").first, before + 1, 20000);

        QFile on(slowSwitch);
        QVERIFY(on.open(QIODevice::WriteOnly));
        on.close();
        constexpr int kCycles = 3;
        for (int i = 0; i < kCycles; ++i)
            QVERIFY2(run.cleanCycle(), qPrintable(run.story(run.startedAt)));
        const QString told = "shown to the operator: Result statistics not written to the disk for over ";
        QVERIFY2(run.board.waitFor([&](const PanelRun::Events&) { return run.log().contains(told); },
                                   [&] { run.panel.waitForReadyRead(2); }, 60000),
                 qPrintable(run.log().right(3000)));
        QVERIFY2(QRegularExpression("result statistics not written for \\d+ ms: [1-9]\\d* item\\(s\\) held in memory only")
                     .match(run.log())
                     .hasMatch(),
                 qPrintable(run.log().right(3000)));

        // The power goes.
        run.endExpected = true;
        QVERIFY2(run.sendSignal(SIGKILL), qPrintable(run.error));
        QVERIFY(run.panel.waitForFinished(20000));
        QVERIFY(QFile::remove(slowSwitch));
        const int stored = panel::statisticsRow(file, "C0_D1").first;
        QVERIFY2(stored < before + 1 + kCycles, "every count was stored before the power went: the disk was not slow");

        run.stop();
        run.extraEnv.clear();
        run.endExpected = false;
        run.endedBy.clear();
        run.output.clear();
        QVERIFY2(run.start(PanelRun::camera(), kRest), qPrintable(run.error));
        const QString log = run.log();
        const QRegularExpression cannot(R"(count\.txt counts (\d+) more of camera 0 \(0 NG\) than the statistics stored)");
        const auto named = cannot.match(log);
        if (named.hasMatch()) {
            // The lost verdicts straddled an hour: named, not placed.
            QCOMPARE(named.captured(1).toInt(), before + 1 + kCycles - stored);
            QCOMPARE(panel::statisticsRow(file, "C0_D1").first, stored);
        } else {
            QVERIFY2(log.contains(QString("%1 OK verdict(s) of camera 0 counted in count.txt but not stored before "
                                          "the end of the last run are caught up in C0_D1")
                                      .arg(before + 1 + kCycles - stored)),
                     qPrintable(log.right(3000)));
            QTRY_COMPARE_WITH_TIMEOUT(panel::statisticsRow(file, "C0_D1").first, before + 1 + kCycles, 20000);
        }
    }

    // A thermal camera stand-in whose temperature region writes a row of
    // "TemperatureData.db" with every verdict, on a disk that takes a second
    // for each write of that file: the GUI thread never waits on the file
    // (the stand-in's report of the delays it took stays empty), no verdict
    // is held, the GUI watchdog never puts the safe word on the board, and
    // every row is stored once the disk has taken it. (Each row was written
    // on the GUI thread, inside the verdict, three syncs a row.)
    void thermalRowsOnSlowDisk()
    {
        PanelRun run;
        QVERIFY2(prepareCounting(run), qPrintable(run.error));
        {
            // One temperature region, limits 0..100 degrees, on the mould stage.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "e2e-thermal");
            db.setDatabaseName(run.work + "/PARAM.db");
            QVERIFY(db.open());
            QSqlQuery q(db);
            const QRect screen = QGuiApplication::primaryScreen()->geometry();
            QVERIFY(q.exec("DELETE FROM cammer0 WHERE name='detect1' OR name LIKE 'ROI1-%'"));
            QVERIFY(q.exec("INSERT INTO cammer0 VALUES('detect1','1 0 0 0 0 0 0 0 0')"));
            QVERIFY(q.exec(QString("INSERT INTO cammer0 VALUES('ROI1-0','95 0 %1 9 1 0 0 %2 %3 %4 %5 ')")
                               .arg(100 | (20 << 8))
                               .arg(screen.width() / 4)
                               .arg(screen.height() / 4)
                               .arg(screen.width() * 3 / 4)
                               .arg(screen.height() * 3 / 4)));
        }
        QSqlDatabase::removeDatabase("e2e-thermal");
        const QString slowSwitch = run.work + "/../slow-disk-on", report = run.work + "/../gui-thread-waits";
        run.extraEnv.insert("MOULDPANEL_HKSIM_LOCALIP", "10.0.1.9");
        run.extraEnv.insert("MOULDPANEL_HKSIM_CAMERAS", "192.168.1.64,field=36.9");
        run.extraEnv.insert("LD_PRELOAD", SLOWDISK);
        run.extraEnv.insert("SLOWDISK_MATCH", "TemperatureData.db");
        run.extraEnv.insert("SLOWDISK_MS", "1000");
        run.extraEnv.insert("SLOWDISK_SWITCH", slowSwitch);
        run.extraEnv.insert("SLOWDISK_REPORT", report);
        QVERIFY2(run.start(QString(), kRest), qPrintable(run.error));
        const auto rows = [&] {
            int n = -1;
            {
                QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "e2e-rows");
                db.setDatabaseName(run.work + "/TemperatureData.db");
                QSqlQuery q(db.open() ? db : QSqlDatabase());
                q.exec("PRAGMA busy_timeout = 5000");
                if (q.exec("SELECT count(*) FROM camera1 WHERE D1T0 IS NOT NULL") && q.next())
                    n = q.value(0).toInt();
            }
            QSqlDatabase::removeDatabase("e2e-rows");
            return n;
        };
        // The first reading makes the history's store (and its file when
        // missing) while the disk is quick; its row is stored.
        QVERIFY2(run.cleanCycle(), qPrintable(run.story(run.startedAt)));
        QTRY_COMPARE_WITH_TIMEOUT(rows(), 1, 20000);

        QFile on(slowSwitch);
        QVERIFY(on.open(QIODevice::WriteOnly));
        on.close();
        const double slowFrom = run.board.commands(1).last().ms;
        constexpr int kCycles = 4;
        for (int i = 0; i < kCycles; ++i)
            QVERIFY2(run.cleanCycle(), qPrintable(run.story(slowFrom)));
        QTRY_COMPARE_WITH_TIMEOUT(rows(), 1 + kCycles, 120000);
        QVERIFY(QFile::remove(slowSwitch));
        QFile waits(report);
        QVERIFY2(!waits.exists(), waits.open(QIODevice::ReadOnly) ? waits.readAll().constData() : "");
        const QString log = run.log();
        QVERIFY2(!log.contains("main thread silent"), qPrintable(log.right(3000)));
        // Never the safe word (clamp and alarm together) after the slow disk began.
        for (int word : run.words(slowFrom))
            QVERIFY2((word & (kClamp | kAlarm)) != (kClamp | kAlarm), qPrintable(run.story(slowFrom)));
        QCOMPARE(run.panel.state(), QProcess::Running);
    }

    // The statistics day ends at 08:00 while another program holds the file
    // and the writer is behind: the verdict just after 08:00 counts in the
    // new day, the one just before in the ended day, and each lands in its
    // own file once the file is given back. (The new day's verdicts used to
    // be counted in the ended day.) The panel's clock starts at 07:59:00 on
    // 2024-05-03 (faketime).
    void verdictAfter8WithWriterHeld()
    {
        if (QString(FAKETIME).isEmpty())
            QSKIP("needs Debian's faketime");
        PanelRun run;
        QVERIFY2(prepareCounting(run), qPrintable(run.error));
        run.extraEnv.insert("LD_PRELOAD", FAKETIME);
        run.extraEnv.insert("FAKETIME", "@2024-05-03 07:59:00");
        run.extraEnv.insert("FAKETIME_DONT_FAKE_MONOTONIC", "1");
        QElapsedTimer sinceStart;
        sinceStart.start();
        QVERIFY2(run.start(PanelRun::camera(), kRest), qPrintable(run.error));
        const QString file = run.work + "/ResStatistics.db";
        const auto hours = [](const QString& db) {
            QList<int> ok;
            {
                QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", "e2e-hours");
                c.setDatabaseName(db);
                QSqlQuery q(c.open() ? c : QSqlDatabase());
                q.exec("PRAGMA busy_timeout = 5000");
                if (q.exec("SELECT value1 FROM resstatistics WHERE name='C0_D1'") && q.next())
                    for (const QString& w : q.value(0).toString().split(' ', Qt::SkipEmptyParts))
                        ok << w.toInt();
            }
            QSqlDatabase::removeDatabase("e2e-hours");
            return ok;
        };
        const QList<int> atStart = hours(file);
        QCOMPARE(atStart.size(), 24);

        Holder other;
        QVERIFY(other.hold(file));
        QVERIFY2(run.cleanCycle(), qPrintable(run.story(run.startedAt)));
        const QDateTime first = run.logTime("Statistics add res start");
        QVERIFY2(first.isValid() && first < QDateTime(QDate(2024, 5, 3), QTime(8, 0)),
                 qPrintable("the first verdict came at " + first.toString(Qt::ISODateWithMs) + ": the start took too long"));
        // The panel's clock passes 08:00 (it runs from 07:59:00 at its start).
        QVERIFY(run.board.waitFor([&](const PanelRun::Events&) { return sinceStart.elapsed() > 62000; },
                                  [&] { run.panel.waitForReadyRead(2); }, 70000));
        QVERIFY2(run.cleanCycle(), qPrintable(run.story(run.startedAt)));
        QVERIFY(run.log().count("Statistics add res start") == 2);
        QVERIFY(QFileInfo::exists(run.work + "/ResStatistics"));
        QVERIFY2(!QFileInfo::exists(run.work + "/ResStatistics/2024-05-02.db"), "archived while the file was held");
        QVERIFY(other.release());

        // Each verdict in its own day's file, in its own hour.
        const QString archive = run.work + "/ResStatistics/2024-05-02.db";
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(archive) && hours(file).value(8) == 1, 30000);
        const QList<int> ended = hours(archive), started = hours(file);
        QCOMPARE(ended.value(7), atStart.value(7) + 1);
        QCOMPARE(ended.value(8), atStart.value(8));
        QCOMPARE(std::accumulate(started.begin(), started.end(), 0), 1);
        QFile restime(run.work + "/restime.txt");
        QVERIFY(restime.open(QIODevice::ReadOnly));
        QCOMPARE(restime.readAll(), QByteArray::number(QDateTime(QDate(2024, 5, 3), QTime(8, 0)).toSecsSinceEpoch()));
        QCOMPARE(run.panel.state(), QProcess::Running);
    }

    // A stop signal while the first start stores its trained models (the
    // disk made slow for them, so that the signal comes mid-write): an
    // orderly end, no half-written file, and the next start reads or trains
    // them.
    void signalDuringStartUp_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void signalDuringStartUp()
    {
        QFETCH(int, signal);
        PanelRun run;
        QVERIFY2(run.prepare(PanelRun::setupArgs(2, {"isProductDetect=0", "D1=5"})), qPrintable(run.error));
        const QString cameras = PanelRun::camera(1) + ";" + PanelRun::camera(2);
        run.extraEnv.insert("LD_PRELOAD", SLOWDISK);
        run.extraEnv.insert("SLOWDISK_MATCH", "models.dat");
        run.extraEnv.insert("SLOWDISK_MS", "1500");
        run.endExpected = true;
        // The start blocks this thread until the event loop runs: another
        // one watches the log and sends the signal once training began.
        std::atomic<bool> sent{false}, quit{false};
        const QString log = run.work + "/cnt_net/workspace/LOG/log.txt";
        std::thread watcher([&] {
            QDeadlineTimer deadline(120000);
            while (!quit && !deadline.hasExpired()) {
                const qint64 pid = run.panel.processId();
                QFile f(log);
                if (pid > 0 && f.open(QIODevice::ReadOnly) && f.readAll().contains("no stored models, training")) {
                    sent = ::kill(pid_t(pid), signal) == 0;
                    return;
                }
                QThread::msleep(2);
            }
        });
        run.start(cameras, kRest);
        const bool finished = run.panel.waitForFinished(120000) || run.panel.state() == QProcess::NotRunning;
        quit = true;
        watcher.join();
        QVERIFY(sent);
        QVERIFY(finished);
        const QString said = run.log();
        QVERIFY2(run.panel.exitStatus() == QProcess::NormalExit && run.panel.exitCode() == 0,
                 qPrintable(run.howItEnded() + "\n" + said.right(3000)));
        QVERIFY2(said.contains(QString("signal %1: the panel stops").arg(signal)), qPrintable(said.right(3000)));
        QVERIFY2(said.contains("the panel ends with status 0"), qPrintable(said.right(3000)));
        QVERIFY2(halfWritten(run.work).isEmpty(), qPrintable(halfWritten(run.work).join('\n')));

        // The next start, on a disk of normal speed, uses what was stored
        // and trains the rest.
        run.stop();
        run.extraEnv.clear();
        run.endExpected = false;
        run.endedBy.clear();
        run.output.clear();
        QVERIFY2(run.start(cameras, kRest), qPrintable(run.error));
        // The log begins anew with each start.
        const QString next = run.log();
        QVERIFY2(!next.contains("models not") && !next.contains("damaged"), qPrintable(next.right(3000)));
        QCOMPARE(next.count("models read from") + next.count("trained models stored in"), 2);
    }
};

QTEST_MAIN(TstE2EBookkeeping)
#include "tst_e2ebookkeeping.moc"
