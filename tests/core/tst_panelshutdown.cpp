// The ways out of the panel, in a real process: Exit(), exit() called from
// elsewhere (as the windowing system does when the display goes), SIGINT,
// SIGTERM and the end of the event loop each stop the threads exactly once
// before the process ends with its status; a second signal that a hung
// event loop cannot take ends it anyway. A hang-up is no way out.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

namespace {

// The state letter of a process in /proc, 0 when there is none.
char processState(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = f.readAll();
    // The state follows the name in parentheses, which may hold blanks.
    const int close = stat.lastIndexOf(')');
    return close >= 0 && close + 2 < stat.size() ? stat.at(close + 2) : 0;
}

bool ended(qint64 pid)
{
    const char state = processState(pid);
    return state == 0 || state == 'Z' || state == 'X';
}

// Kills the probe when a failed check leaves it running.
struct ProbeKiller {
    qint64 pid = 0;
    ~ProbeKiller()
    {
        if (pid > 0 && !ended(pid))
            ::kill(pid_t(pid), SIGKILL);
    }
};

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TstPanelShutdown : public QObject {
    Q_OBJECT

private slots:
    void waysOut_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("killed");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("stops");
        QTest::newRow("Exit") << "Exit" << false << 3 << 1;
        QTest::newRow("exit() from elsewhere") << "exit" << false << 4 << 1;
        QTest::newRow("SIGINT") << "SIGINT" << false << 0 << 1;
        QTest::newRow("SIGTERM") << "SIGTERM" << false << 0 << 1;
        QTest::newRow("SIGTERM before the application exists") << "SIGTERM at start" << false << 0 << 1;
        QTest::newRow("event loop ends") << "quit" << false << 5 << 1;
        QTest::newRow("second signal, hung event loop") << "hung" << true << int(SIGTERM) << 0;
    }
    void waysOut()
    {
        QFETCH(QString, mode);
        QFETCH(bool, killed);
        QFETCH(int, status);
        QFETCH(int, stops);
        QProcess p;
        p.start(SHUTDOWNPROBE, {mode});
        QVERIFY(p.waitForStarted(10000));
        QVERIFY(p.waitForFinished(30000));
        const QByteArray out = p.readAllStandardOutput();
        QVERIFY2(out.startsWith("running\n"), out.constData());
        QCOMPARE(out.count("threads stopped\n"), stops);
        QCOMPARE(p.exitStatus(), killed ? QProcess::CrashExit : QProcess::NormalExit);
        QCOMPARE(p.exitCode(), status);
    }

    // SIGHUP (the terminal or the shell that started the panel went away)
    // is logged and the panel goes on; the kernel sends it, with SIGCONT, to
    // a stopped process whose process group has just lost its last parent
    // outside it, as when the command that started the panel in the
    // background ends while the panel is stopped. A SIGTERM still ends it
    // in order afterwards.
    void hangUpIsNoWayOut_data()
    {
        QTest::addColumn<bool>("orphaned");
        QTest::newRow("SIGHUP") << false;
        QTest::newRow("stopped while its process group is orphaned") << true;
    }
    void hangUpIsNoWayOut()
    {
        QFETCH(bool, orphaned);
        QTemporaryDir dir;
        const QString out = dir.filePath("probe.out");
        // The probe in a process group of its own (a job of a shell with job
        // control), its output in a file that outlives the shell. The shell
        // then waits as a plain program, which ends at the end of its input
        // without the shell's care for its stopped jobs (bash ends them).
        QProcess shell;
        shell.start("bash", {"-c", "set -m; \"$0\" wait >\"$1\" 2>&1 & echo $!; exec cat >/dev/null", SHUTDOWNPROBE, out});
        QVERIFY(shell.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(shell.canReadLine(), 10000);
        const qint64 probe = shell.readLine().trimmed().toLongLong();
        QVERIFY(probe > 0);
        const ProbeKiller killer{probe};
        QTRY_VERIFY_WITH_TIMEOUT(contents(out).contains("running\n"), 10000);
        if (orphaned) {
            QCOMPARE(::kill(pid_t(probe), SIGSTOP), 0);
            QTRY_COMPARE_WITH_TIMEOUT(processState(probe), 'T', 10000);
            // The shell ends: the probe's group has no parent outside any more.
            shell.closeWriteChannel();
            QVERIFY(shell.waitForFinished(10000));
        } else {
            QCOMPARE(::kill(pid_t(probe), SIGHUP), 0);
        }
        QTRY_VERIFY2_WITH_TIMEOUT(contents(out).contains("signal 1 (hang-up): ignored, the panel goes on")
                                      || ended(probe),
                                  contents(out).constData(), 10000);
        QVERIFY2(!ended(probe), contents(out).constData());
        QVERIFY(processState(probe) != 'T');
        QCOMPARE(::kill(pid_t(probe), SIGTERM), 0);
        QTRY_VERIFY_WITH_TIMEOUT(ended(probe), 10000);
        QCOMPARE(contents(out).count("threads stopped\n"), 1);
        shell.closeWriteChannel();
        QVERIFY(shell.state() == QProcess::NotRunning || shell.waitForFinished(10000));
    }
};

QTEST_GUILESS_MAIN(TstPanelShutdown)
#include "tst_panelshutdown.moc"
