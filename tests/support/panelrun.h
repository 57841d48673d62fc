#pragma once
// The whole panel as it runs on the machine: a working folder laid out by
// mkworkdir and set up by mouldsetup to guard the stand-in cameras' synthetic
// mould, the IO-board simulator on a pseudo-terminal, and mouldpanel started
// on them. Every wait is bounded.
#include "childprocess.h"
#include "ioboardsimclient.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScreen>
#include <QThread>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/types.h>

// Bits of the output word the panel sends with command 1, with the standard
// mode's channel polarities (bits 4..7 rest high) and alarm polarity 0.
struct PanelWords {
    static constexpr int rest = 0x0F0;
    static constexpr int clamp = 0x001;
    static constexpr int ejector = 0x002;
    static constexpr int alarm = 0x004;
};

// The same bits by the short names the scenario tests spell them with
// (`using namespace PanelWordNames;`).
namespace PanelWordNames {
constexpr int kRest = PanelWords::rest;
constexpr int kClamp = PanelWords::clamp;
constexpr int kEjector = PanelWords::ejector;
constexpr int kAlarm = PanelWords::alarm;
} // namespace PanelWordNames

class PanelRun {
public:
    using Events = QList<IOBoardSimClient::Event>;

    PanelRun()
    {
        // A panel that ends by itself is told at once, in the test's own
        // output, whatever the test waits for at that moment.
        QObject::connect(&panel, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), [this] {
            if (stopping)
                return;
            endedBy = howItEnded();
            if (!endExpected)
                qWarning().noquote() << "mouldpanel ended by itself:" << endedBy;
        });
    }

    // A panel that ended by itself, or a failed test, leaves its working
    // folder behind (log, crash report, core dump) and its story in the
    // test output: such faults are rare and must not be lost with the
    // temporary folder.
    ~PanelRun()
    {
        const bool failed = QTest::currentTestFailed();
        stop();
        if (failed || (!endedBy.isEmpty() && !endExpected))
            report();
    }

    // The mouldsetup arguments of `cameras` grey 640x480 cameras with
    // `regions` defect regions, no input confirmation, no input watchdog, the
    // alarm output active high, and these settings on top.
    static QStringList setupArgs(int cameras, const QStringList& settings, int regions = 6)
    {
        QStringList args{"--cameras", QString::number(cameras), "--size", "640x480", "--regions", QString::number(regions)};
        for (const QString& s : QStringList{"alarmPolarity=0", "inConfirmTime=0", "noInputTime=0"} + settings)
            args << "--set" << s;
        return args;
    }

    // Stand-in camera n of the kind setupArgs sets the panel up for (its
    // options follow after a comma).
    static QString camera(int n = 1) { return QStringLiteral("E2E%1,size=640x480,sensor=mono").arg(n); }

    // mkworkdir, then mouldsetup with these arguments (the screen size is
    // this process's, which the panel shares, unless screenSize tells the
    // size of the display the panel is sent to).
    bool prepare(const QStringList& setup)
    {
        work = tmp.filePath("work");
        QProcess make;
        make.start(MKWORKDIR, {work});
        if (!make.waitForFinished(60000) || make.exitCode() != 0)
            return fail("mkworkdir failed: " + make.readAllStandardError());
        const QSize screen = screenSize.isValid() ? screenSize : QGuiApplication::primaryScreen()->geometry().size();
        QProcess setupTool;
        setupTool.start(MOULDSETUP, QStringList{work, "--screen", QString("%1x%2").arg(screen.width()).arg(screen.height())} + setup);
        if (!setupTool.waitForFinished(60000) || setupTool.exitCode() != 0)
            return fail("mouldsetup failed: " + setupTool.readAllStandardError());
        return true;
    }

    // The simulator, then the panel with the stand-in cameras `cameras`
    // (MOULDPANEL_MVSIM_CAMERAS); true once the panel's event loop runs and
    // the board holds the word the panel set at its start (from startedAt on:
    // before it the panel holds the clamp until it has read the inputs).
    bool start(const QString& cameras, int restWord)
    {
        if (!board.start(boardOptions))
            return fail(board.error());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("MOULDPANEL_ON_PANEL");
        env.insert("MOULDPANEL_ROOT", tmp.filePath("root"));
        env.insert("MOULDPANEL_SERIAL", board.devicePath());
        env.insert("MOULDPANEL_MVSIM_CAMERAS", cameras);
        for (auto it = extraEnv.cbegin(); it != extraEnv.cend(); ++it)
            env.insert(it.key(), it.value());
        panel.setProcessEnvironment(env);
        panel.setWorkingDirectory(work);
        panel.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&panel, &QProcess::readyRead, [this] { output += panel.readAll(); });
        QElapsedTimer sinceStart;
        sinceStart.start();
        panel.start(program, QStringList());
        if (!panel.waitForStarted(10000))
            return fail("mouldpanel did not start");
        QDeadlineTimer deadline(upTimeoutMs);
        while (!output.contains("event loop running")) {
            if (deadline.hasExpired() || panel.state() != QProcess::Running)
                return fail("mouldpanel did not come up: " + output);
            panel.waitForReadyRead(100);
        }
        upMs = sinceStart.elapsed();
        startedAt = waitWord(restWord, 0, 10000);
        if (startedAt < 0) {
            QStringList seen;
            for (int w : words(0))
                seen << QString::number(w, 16);
            return fail("the board never got the start word " + QString::number(restWord, 16) + " (got: "
                        + seen.join(' ') + ")\n" + log().right(3000));
        }
        return true;
    }

    // The panel program started (a benchmark may compare another build).
    QString program = QStringLiteral(MOULDPANEL);
    // How long start() waits for the panel's event loop: a benchmark's first
    // start trains eight colour cameras' models, longer on a busy machine.
    int upTimeoutMs = 60000;

    void stop()
    {
        // An end that came before this one is the panel's own, not the kill's.
        if (panel.state() != QProcess::NotRunning)
            panel.waitForFinished(0);
        if (panel.state() != QProcess::NotRunning) {
            stopping = true;
            panel.kill();
            panel.waitForFinished(10000);
            output += panel.readAll();
        }
        board.stop();
    }

    // How the panel process ended: its exit code, or the signal that ended it.
    QString howItEnded() const
    {
        if (panel.exitStatus() == QProcess::CrashExit && panel.exitCode() > 0)
            return QStringLiteral("killed by signal %1 (%2)").arg(panel.exitCode()).arg(strsignal(panel.exitCode()));
        if (panel.exitStatus() == QProcess::CrashExit)
            return QStringLiteral("crashed (%1)").arg(panel.errorString());
        return QStringLiteral("exit code %1").arg(panel.exitCode());
    }

    // Stops the panel (SIGSTOP: every thread) and returns once each of its
    // threads is stopped: kill() returns before they are, and a thread still
    // running then would see what the test does next.
    bool freeze()
    {
        const pid_t pid = pid_t(panel.processId());
        if (!sendSignal(SIGSTOP))
            return false;
        const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
        QDeadlineTimer deadline(10000);
        for (;;) {
            const QStringList threads = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
            bool all = !threads.isEmpty();
            for (const QString& tid : threads) {
                QFile stat(tasks.filePath(tid + "/stat"));
                const QByteArray text = stat.open(QIODevice::ReadOnly) ? stat.readAll() : QByteArray();
                // The state follows the name in parentheses, which may hold blanks.
                const int close = text.lastIndexOf(')');
                const char state = close >= 0 && close + 2 < text.size() ? text.at(close + 2) : '?';
                if (state == 'Z' || state == 'X')
                    return fail("mouldpanel ended before it was stopped");
                all = all && (state == 'T' || state == 't');
            }
            if (all)
                return true;
            if (threads.isEmpty())
                return fail("mouldpanel ended before it was stopped");
            if (deadline.hasExpired())
                return fail(QStringLiteral("mouldpanel's threads did not all stop within 10 s"));
            QThread::msleep(1);
        }
    }

    // Lets the stopped panel go on (SIGCONT).
    bool thaw() { return sendSignal(SIGCONT); }

    // Sends a signal to the panel process alone. A panel that has ended has
    // no process id (0), and kill(0, ...) would signal the test's whole
    // process group: under ctest every test running and its panel.
    bool sendSignal(int sig)
    {
        const pid_t pid = pid_t(panel.processId());
        if (pid <= 0)
            return fail(QStringLiteral("mouldpanel cannot be sent signal %1: %2").arg(sig).arg(endedBy.isEmpty() ? QStringLiteral("not running") : endedBy));
        if (::kill(pid, sig) != 0)
            return fail(QStringLiteral("mouldpanel cannot be sent signal %1: %2").arg(sig).arg(QString::fromLocal8Bit(strerror(errno))));
        return true;
    }

    // Sends a simulator command and returns the record time (ms) of the
    // input change it made, -1 when none appeared.
    double input(const QString& command)
    {
        const int before = inputs().size();
        if (!board.command(command))
            return -1;
        if (!board.waitFor([&](const Events&) { return inputs().size() > before; }, keepPanelOutput(), 5000))
            return -1;
        return inputs().last().ms;
    }

    // The time (ms) of the first command 1 with this word after `since`
    // (record time), or -1 within the time-out.
    double waitWord(int word, double since, int timeoutMs)
    {
        double at = -1;
        board.waitFor([&](const Events& events) {
            for (const auto& e : events)
                if (e.kind == "cmd" && e.command == 1 && e.value == word && e.ms >= since) {
                    at = e.ms;
                    return true;
                }
            return false;
        }, keepPanelOutput(), timeoutMs);
        return at;
    }

    // The stand-in cameras' drop, stall and defect schedules wait for
    // anchorSchedules (call before start): a start that takes long under
    // load then shifts nothing.
    void deferSchedules() { extraEnv.insert("MOULDPANEL_MVSIM_EPOCH_FILE", tmp.filePath("mvsim-epoch")); }
    // Starts the deferred schedules now, on this test's clock; returns when
    // (invalid on failure).
    QDateTime anchorSchedules()
    {
        const QDateTime now = QDateTime::currentDateTime();
        QSaveFile f(tmp.filePath("mvsim-epoch"));
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(QByteArray::number(now.toMSecsSinceEpoch()));
        return f.commit() ? now : QDateTime();
    }

    // Waits until a stand-in camera's schedule of `periodMs`, which began at
    // `configured`, reaches `phaseMs`, and at least `atLeastMs` from now.
    bool waitForPhase(const QDateTime& configured, qint64 periodMs, qint64 phaseMs, qint64 atLeastMs)
    {
        const qint64 phase = (QDateTime::currentMSecsSinceEpoch() - configured.toMSecsSinceEpoch()) % periodMs;
        qint64 wait = ((phaseMs - phase) % periodMs + periodMs) % periodMs;
        while (wait < atLeastMs)
            wait += periodMs;
        QDeadlineTimer until(wait);
        return board.waitFor([&](const Events&) { return until.hasExpired(); }, keepPanelOutput(), int(wait) + 5000);
    }

    // The words of command 1 from `since` on (and before `until`, when
    // given), in order.
    QList<int> words(double since, double until = -1) const
    {
        QList<int> list;
        for (const auto& e : board.commands(1))
            if (e.ms >= since && (until < 0 || e.ms < until))
                list << e.value;
        return list;
    }

    // Watches the line for `ms` milliseconds (the panel's output kept
    // flowing): for checks that something does not happen within a time.
    void watch(int ms)
    {
        QDeadlineTimer until(ms);
        board.waitFor([&](const Events&) { return until.hasExpired(); }, keepPanelOutput(), ms + 1000);
    }

    QList<IOBoardSimClient::Event> inputs() const
    {
        QList<IOBoardSimClient::Event> list;
        for (const auto& e : board.events())
            if (e.kind == "in")
                list << e;
        return list;
    }

    // Every command-1 word in [since, until) holds the clamp (until < 0: to now).
    bool clampHeld(double since, double until) const
    {
        for (int word : words(since, until))
            if (!(word & PanelWords::clamp))
                return false;
        return true;
    }

    // One clean opening of a panel at rest: held at its start, released
    // after its delay, then closed.
    bool cleanCycle()
    {
        const double t0 = input("set 0");
        const double hold = t0 >= 0 ? waitWord(PanelWords::rest | PanelWords::clamp, t0, 5000) : -1;
        const double released = hold >= 0 ? waitWord(PanelWords::rest, hold, 10000) : -1;
        return released >= 0 && closeMould();
    }

    // Sets the mould-open input low and waits until the panel has seen it
    // low before the next edge: two polls later, and a pass of its cycle
    // (every 100 ms) after those; a pass delayed behind a repaint would
    // otherwise miss the low, as it can on a machine only if the mould
    // closed and opened within 100 ms.
    bool closeMould()
    {
        const double low = input("clear 0");
        if (low < 0)
            return false;
        const bool polled = board.waitFor([&](const Events&) {
            int polls = 0;
            for (const auto& e : board.commands(2))
                polls += e.ms > low;
            return polls >= 2;
        }, keepPanelOutput(), 5000);
        watch(250);
        return polled;
    }

    // The record from `since` on and the end of the log, to show with a failure.
    QString story(double since) const { return timeline(since) + "\n---\n" + log().right(4000); }

    // The board's record from `since` on, one event a line ("ms in 0x..." or
    // "ms cmd N 0x..."), to show with a failure.
    QString timeline(double since) const
    {
        QStringList lines;
        for (const auto& e : board.events())
            if (e.ms >= since && e.kind != "bad" && !(e.kind == "cmd" && e.command != 1))
                lines << QString("%1 %2 %3").arg(e.ms, 0, 'f', 1).arg(e.kind == "in" ? "in" : "cmd1").arg(e.value, 3, 16, QChar('0'));
        return lines.join('\n');
    }

    QString log() const
    {
        QFile f(work + "/cnt_net/workspace/LOG/log.txt");
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // The wall-clock time of the panel's first log line containing `text`.
    QDateTime logTime(const QString& text) const
    {
        static const QRegularExpression stamp(R"(^\[\w\d+ (\d{8}-\d{6}\.\d{3}) )");
        for (const QString& line : log().split('\n')) {
            if (!line.contains(text))
                continue;
            const auto m = stamp.match(line);
            if (m.hasMatch())
                return QDateTime::fromString(m.captured(1), "yyyyMMdd-hhmmss.zzz");
        }
        return {};
    }

    QStringList records() const
    {
        QStringList list;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "e2e-record");
            db.setDatabaseName(work + "/RECORD.db");
            if (db.open()) {
                QSqlQuery q(db);
                q.exec("SELECT remarks FROM RECORD");
                while (q.next())
                    list << q.value(0).toString();
            }
        }
        QSqlDatabase::removeDatabase("e2e-record");
        return list;
    }

    // The test ends the panel itself (a signal, a lost display): its end is
    // no fault.
    bool endExpected = false;
    // How the panel ended by itself (empty while it runs or when stop() ended it).
    QString endedBy;

    // The panel on an X display of the test's own (DISPLAY name), as on the
    // panel computer, rather than offscreen (set before start).
    void showOn(const QString& display)
    {
        extraEnv.insert("QT_QPA_PLATFORM", "xcb");
        extraEnv.insert("DISPLAY", display);
    }
    // More environment for the panel, and options of the simulator (set
    // before start).
    QMap<QString, QString> extraEnv;
    QStringList boardOptions;
    // The panel's screen when it is not this process's (a display of its own).
    QSize screenSize;
    // The record time of the word start() waited for.
    double startedAt = -1;
    // Milliseconds from starting the panel to its event loop running (its
    // cameras open, templates read, models ready).
    qint64 upMs = -1;
    QString error;
    QString work;
    QByteArray output;
    IOBoardSimClient board;
    // Ends with the test, as the simulator does.
    ChildProcess panel;

private:
    // The panel's end, the tails of its log, crash reports and output, and
    // the kept working folder, into the test output.
    void report()
    {
        tmp.setAutoRemove(false);
        QString text = "mouldpanel " + (endedBy.isEmpty() ? QStringLiteral("was running until the test ended it") : endedBy);
        const QDir logDir(work + "/cnt_net/workspace/LOG");
        for (const QString& name : logDir.entryList({"log.txt", "logFatal*"}, QDir::Files, QDir::Time | QDir::Reversed)) {
            QFile f(logDir.filePath(name));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QByteArray all = f.readAll();
            // A crash report's back trace is longer than a tail: it is shown
            // from a little before its beginning, where the crash is.
            const int crash = all.lastIndexOf("crashed!!!");
            if (crash >= 0)
                text += "\n--- crash report in " + name + " ---\n" + QString::fromUtf8(all.mid(qMax(0, crash - 2000), 12000));
            else
                text += "\n--- end of " + name + " ---\n" + QString::fromUtf8(all.right(4000));
        }
        output += panel.readAll();
        text += "\n--- end of its output ---\n" + QString::fromLocal8Bit(output.right(2000));
        const QStringList cores = QDir(work).entryList({"core*"}, QDir::Files);
        if (!cores.isEmpty())
            text += "\n--- core dumps: " + cores.join(' ');
        text += "\n--- working folder kept: " + tmp.path();
        qWarning().noquote() << text;
    }

    bool fail(const QString& why)
    {
        error = why;
        return false;
    }
    // Keeps the panel's output flowing while the test waits on the board; a
    // panel built in the test's own process (no mouldpanel started) gets its
    // event loop turned instead.
    std::function<void()> keepPanelOutput()
    {
        return [this] {
            if (panel.state() == QProcess::NotRunning)
                QTest::qWait(2);
            else
                panel.waitForReadyRead(2);
        };
    }

    QTemporaryDir tmp;
    bool stopping = false;
};
