// The real panel ended as it is ended on the machine or by hand: Ctrl-C,
// SIGTERM, or the display going away under it. Each time it stops the IO
// thread, then the cameras, then the writers, says so in its log, and ends
// without a crash report.
#include "logcapture.h"
#include "panelrun.h"
#include "xdisplay.h"

#include <QtTest>

#include <csignal>

static const QString kCamera = PanelRun::camera();

class TstE2EShutdown : public QObject {
    Q_OBJECT

private slots:
    void stopsInOrder_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("cause");
        QTest::newRow("Ctrl-C") << int(SIGINT) << 0 << "signal 2: the panel stops";
        QTest::newRow("SIGTERM") << int(SIGTERM) << 0 << "signal 15: the panel stops";
        // The windowing system ends the process with status 1.
        QTest::newRow("display lost") << 0 << 1 << "The X11 connection broke";
    }
    void stopsInOrder()
    {
        QFETCH(int, signal);
        QFETCH(int, status);
        QFETCH(QString, cause);
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        XDisplay x;
        QVERIFY(x.start(screen));
        PanelRun run;
        QVERIFY2(run.prepare(PanelRun::setupArgs(1, {})), qPrintable(run.error));
        run.showOn(x.name);
        QVERIFY2(run.start(kCamera, PanelWords::rest), qPrintable(run.error));
        QTRY_VERIFY_WITH_TIMEOUT(x.indexOf(screen) >= 0, 20000);
        // The IO thread is polling the board when the end comes.
        const int polls = run.board.commands(2).size();
        QVERIFY(run.board.waitFor([&](const PanelRun::Events&) { return run.board.commands(2).size() > polls + 20; },
                                  [&] { run.panel.waitForReadyRead(2); }, 10000));

        // The line's lock file, named after the path the panel opened.
        const QString lockDir = QFileInfo("/var/lock").isWritable() ? "/var/lock" : "/run/lock";
        QString lockName = run.board.devicePath();
        if (lockName.startsWith("/dev/"))
            lockName = lockName.mid(5);
        const QString lock = lockDir + "/LCK.." + lockName.replace('/', '_');
        QVERIFY2(QFileInfo::exists(lock), qPrintable(lock));

        run.endExpected = true;
        if (signal)
            QVERIFY2(run.sendSignal(signal), qPrintable(run.error));
        else
            x.kill();
        QVERIFY(run.panel.waitForFinished(30000));
        const QString log = run.log();
        QVERIFY2(run.panel.exitStatus() == QProcess::NormalExit, qPrintable(log.right(3000)));
        QCOMPARE(run.panel.exitCode(), status);

        QVERIFY2(log.contains(cause), qPrintable(log.right(3000)));
        const QStringList steps = {cause, "stopped: IO thread", "stopped: cameras", "stopped: writers",
                                   "stopped: counters saved", QString("the panel ends with status %1").arg(status)};
        int at = -1;
        for (const QString& step : steps) {
            const int next = log.indexOf(step);
            QVERIFY2(next > at, qPrintable(step + "\n" + log.right(3000)));
            at = next;
        }
        QVERIFY2(!log.contains("crashed"), qPrintable(log.right(3000)));
        // The line was let go with its lock.
        QVERIFY2(!QFileInfo::exists(lock), qPrintable(lock));
        // The counters as the panel held them at its end (none counted here).
        QFile count(run.work + "/count.txt");
        QVERIFY(count.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLatin1(count.readAll()), QString("0 0 ").repeated(8));
        const QStringList fatal =
            QDir(run.work + "/cnt_net/workspace/LOG").entryList({"logFatal*"}, QDir::Files);
        QVERIFY2(fatal.isEmpty(), qPrintable(fatal.join(' ')));
    }

    // A panel that ends by itself (here a crash) is told in the test's
    // output with the signal that ended it and its crash report,
    // and its working folder stays behind for a look afterwards.
    void anEndByItselfIsReported()
    {
        LogCapture capture;
        {
            PanelRun run;
            QVERIFY2(run.prepare(PanelRun::setupArgs(1, {})), qPrintable(run.error));
            QVERIFY2(run.start(kCamera, PanelWords::rest), qPrintable(run.error));
            capture.start();
            QVERIFY2(run.sendSignal(SIGSEGV), qPrintable(run.error));
            QVERIFY(run.panel.waitForFinished(30000));
            QCOMPARE(run.endedBy, QString("killed by signal 11 (Segmentation fault)"));
        }
        capture.stop();
        QCOMPARE(LogCapture::texts("mouldpanel ended by itself"),
                 QStringList{"mouldpanel ended by itself: killed by signal 11 (Segmentation fault)"});
        const QStringList reports = LogCapture::texts("working folder kept: ");
        QCOMPARE(reports.size(), 1);
        const QString report = reports.first();
        QVERIFY2(report.startsWith("mouldpanel killed by signal 11"), qPrintable(report.left(200)));
        const int fatal = report.indexOf("--- crash report in logFatal");
        QVERIFY2(fatal > 0 && report.indexOf("crashed!!!----11", fatal) > fatal, qPrintable(report));
        QDir kept(report.mid(report.lastIndexOf("working folder kept: ") + 21).trimmed());
        QVERIFY2(kept.exists("work/cnt_net/workspace/LOG"), qPrintable(kept.path()));
        QVERIFY(kept.removeRecursively());
    }
};

QTEST_MAIN(TstE2EShutdown)
#include "tst_e2eshutdown.moc"
