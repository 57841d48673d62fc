// The real panel's bookkeeping (result statistics, operation record) when the
// disk does not take it: another program holds the database, the disk is
// slow, and the panel is stopped at the wrong moment. The verdicts and their
// pulses go on as if the disk answered at once, every count is stored once
// it does, and an orderly stop writes what was kept; a stop during the
// start-up leaves no half-written model behind.
#include "childprocess.h"
#include "statisticsrow.h"
#include "panelrun.h"

#include <QDirIterator>
#include <QtTest>

#include <atomic>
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
