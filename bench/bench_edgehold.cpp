// bench_edgehold [--cycles N] [--size WxH] [--cameras N] [--stop-ms MS]
//                [--judging-cameras N] [--runs idle,stopped,judging,busy]
//
// Plays mould openings on the IO-board simulator to mouldpanel guarding the
// stand-in cameras' synthetic mould (50 defect regions per camera, the mould
// stage only, delay 0.5 s) and prints the time from the mould-open edge (the
// simulator's record) to the clamp hold command on the wire, median, 99th
// percentile and maximum in milliseconds, for each run:
//   idle:    the panel's GUI thread runs freely;
//   stopped: the panel's GUI thread alone is stopped (ptrace) from just
//            before the edge for --stop-ms, as a long repaint or a blocked
//            slot would hold it; its other threads run on. A hold that is
//            not on the wire while the GUI thread is stopped counts as the
//            whole stop.
//   judging: --judging-cameras colour cameras (default 8) with the door
//            trigger; openings alternate: every other one comes while the
//            door's inspection of all cameras is being judged (the edge
//            follows the log line of the inspection's start), the others
//            with the panel idle; both halves are printed;
//   busy:    every core kept busy by other processes (one busy loop per
//            core, at this program's nice level, which the panel shares).
// Each figure is split where the time goes: from the edge to the first poll
// the simulator receives after it (the poller's pass and its wake-up), and
// from that poll to the hold (the simulator's reply, the poller's reading of
// it and its command, the simulator's reading of that). Each run says
// whether the panel's IO poller was granted the real-time class.
// The simulator and the panel share the machine with this program; state the
// load the figures ran under. The times are the simulator's: where the system
// allows, the simulator runs at a real-time priority above the panel's
// poller, so that a loaded machine delays the panel, not the measurement (the
// bench says whether it did).
#include "benchrun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <memory>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sched.h>
#include <sys/ptrace.h>
#include <sys/wait.h>

namespace {

using namespace benchrun;

// Stops and resumes one thread of a child process (the main thread's id is
// the process id); the process's other threads run on.
class ThreadStop {
public:
    explicit ThreadStop(pid_t thread) : tid(thread) {}
    ~ThreadStop() { resume(); }
    bool stop()
    {
        if (ptrace(PTRACE_SEIZE, tid, nullptr, nullptr) != 0 || ptrace(PTRACE_INTERRUPT, tid, nullptr, nullptr) != 0) {
            std::fprintf(stderr, "cannot stop thread %d: %s\n", int(tid), std::strerror(errno));
            return false;
        }
        int status = 0;
        if (waitpid(tid, &status, __WALL) != tid || !WIFSTOPPED(status)) {
            std::fprintf(stderr, "thread %d did not stop\n", int(tid));
            return false;
        }
        seized = true;
        return true;
    }
    void resume()
    {
        if (seized)
            ptrace(PTRACE_DETACH, tid, nullptr, nullptr);
        seized = false;
    }

private:
    pid_t tid;
    bool seized = false;
};

// The times of one figure: edge to hold, and its two parts; and of the
// openings slower than the goal, those whose first poll after the edge came
// to the simulator together with the one before it (the simulator read the
// line late: the poller had sent on time).
struct Figures {
    QVector<double> hold, toPoll, pollToHold;
    int slow = 0, simulatorLate = 0;
};

constexpr double kGoalMs = 10;

// The record time of the first poll (command 2) at or after `since`, -1 if
// none; `queued`: the poll before it was read within 0.5 ms of it.
double firstPoll(const PanelRun& run, double since, bool* queued)
{
    double before = -1e9;
    for (const auto& e : run.board.commands(2)) {
        if (e.ms >= since) {
            *queued = e.ms - before < 0.5;
            return e.ms;
        }
        before = e.ms;
    }
    return -1;
}

enum class Run { Idle, Stopped, Judging, Busy };

// Busy loops, one per core, ended with the object.
class BusyCores {
public:
    explicit BusyCores(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto p = std::make_unique<QProcess>();
            p->start("sh", {"-c", "while :; do :; done"});
            if (p->waitForStarted(5000))
                loops.push_back(std::move(p));
        }
    }
    ~BusyCores()
    {
        for (auto& p : loops) {
            p->kill();
            p->waitForFinished(5000);
        }
    }
    int size() const { return int(loops.size()); }

private:
    std::vector<std::unique_ptr<QProcess>> loops;
};

// Puts every thread of the simulator at a real-time priority above the
// panel's poller; false where the system refuses.
bool simulatorAhead(qint64 pid)
{
    const QStringList tasks = QDir(QString("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    sched_param sp{};
    sp.sched_priority = 20;
    bool all = !tasks.isEmpty();
    for (const QString& t : tasks)
        all = sched_setscheduler(pid_t(t.toInt()), SCHED_FIFO, &sp) == 0 && all;
    return all;
}

void note(Figures& out, const PanelRun& run, double t0, double hold, int stopMs)
{
    out.hold << (hold < 0 ? double(stopMs) : hold - t0);
    bool queued = false;
    const double poll = firstPoll(run, t0, &queued);
    if (hold >= 0 && poll >= 0 && poll <= hold) {
        out.toPoll << poll - t0;
        out.pollToHold << hold - poll;
    }
    if (hold < 0 || hold - t0 > kGoalMs) {
        ++out.slow;
        out.simulatorLate += queued;
    }
}

// One run; `quiet` gets the openings of the judging run that came with the
// panel idle. `realtime` tells what the panel's log said of its IO poller.
bool measure(int cameras, const QString& size, int cycles, int stopMs, Run kind, Figures& out, Figures& quiet,
             QString& realtime)
{
    const bool colour = kind == Run::Judging;
    QStringList more{"D1=5"};
    if (kind == Run::Judging)
        more << "isDoorTrigger=1";
    QStringList setup = setupArgs(cameras, size, 50, "1", more);
    if (colour)
        setup << "--colour" << "--set" << "isColorMode=1" << "--set" << "isGrayNotHue=1";
    PanelRun run;
    if (!told(run, run.prepare(setup)))
        return false;
    if (!told(run, run.start(standins(cameras, size, colour ? "sensor=colour" : "sensor=mono"), kRest)))
        return false;
    const QString log = run.log();
    realtime = log.contains("IO poller: real-time thread") ? "granted"
               : log.contains("real-time class was refused") ? "refused"
                                                              : "not told";
    realtime += simulatorAhead(run.board.processId()) ? "; the simulator's: granted (FIFO 20)"
                                                      : "; the simulator's: refused";
    std::unique_ptr<BusyCores> busy;
    if (kind == Run::Busy)
        busy = std::make_unique<BusyCores>(QThread::idealThreadCount());
    const bool stopGui = kind == Run::Stopped;
    for (int i = 0; i < cycles; ++i) {
        ThreadStop gui(pid_t(run.panel.processId()));
        if (stopGui && !gui.stop())
            return false;
        QElapsedTimer stopped;
        stopped.start();
        const bool judging = kind == Run::Judging && i % 2 == 0;
        if (judging) {
            // The door asks for the mould's inspection at once; the edge
            // comes once its judging has begun.
            const int begun = run.log().count("TimerUp start");
            if (run.input("set 1") < 0)
                return false;
            run.board.waitFor([&](const PanelRun::Events&) { return run.log().count("TimerUp start") > begun; },
                              [&] { run.panel.waitForReadyRead(1); }, 5000);
        }
        const double t0 = run.input("set 0");
        if (t0 < 0)
            return false;
        const double hold = run.waitWord(kRest | kClamp, t0, stopGui ? stopMs : 10000);
        note(kind == Run::Judging && !judging ? quiet : out, run, t0, hold, stopMs);
        // The rest of the stop, then the opening is judged and released.
        if (stopGui) {
            run.board.waitFor([&](const PanelRun::Events&) { return stopped.elapsed() >= stopMs; }, {}, stopMs + 1000);
            gui.resume();
        }
        const double release = run.waitWord(kRest, t0, 30000);
        if (release < 0) {
            std::fprintf(stderr, "cycle %d: no release; the panel's log ends:\n%s\n", i + 1,
                         qPrintable(run.log().right(1500)));
            return false;
        }
        run.closeMould();
        if (judging)
            run.input("clear 1");
    }
    run.stop();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    Program program(argc, argv);
    QCommandLineParser& args = program.args;
    args.addOption({"cycles", "openings per figure", "n", "100"});
    args.addOption({"size", "camera picture size", "WxH", "1280x1024"});
    args.addOption({"cameras", "camera count (idle, stopped, busy)", "n", "1"});
    args.addOption({"judging-cameras", "colour camera count of the judging run", "n", "8"});
    args.addOption({"stop-ms", "how long the GUI thread is stopped", "ms", "300"});
    args.addOption({"runs", "runs to make, of idle,stopped,judging,busy", "list", "idle,stopped,judging,busy"});
    program.begin();
    const int cycles = qMax(5, args.value("cycles").toInt());
    const int cameras = qBound(1, args.value("cameras").toInt(), 8);
    const int judgingCameras = qBound(1, args.value("judging-cameras").toInt(), 8);
    const int stopMs = qMax(50, args.value("stop-ms").toInt());
    const QString size = args.value("size");
    const QStringList runs = args.value("runs").split(',', Qt::SkipEmptyParts);
    std::printf("camera pictures %s, 50 defect regions each, mould stage only, delay 0.5 s, %d openings a run; "
                "%d core(s)\n",
                qPrintable(size), cycles, QThread::idealThreadCount());
    std::printf("%-46s %10s %10s %10s\n", "input edge -> hold on wire", "median ms", "p99 ms", "max ms");
    const auto line = [](const QString& label, const QVector<double>& v) {
        std::printf("%-46s %10.1f %10.1f %10.1f\n", qPrintable(label), percentile(v, 0.5), percentile(v, 0.99),
                    v.isEmpty() ? 0.0 : *std::max_element(v.cbegin(), v.cend()));
    };
    const auto figures = [&](const QString& label, const Figures& f) {
        line(label, f.hold);
        line("  of it: edge -> first poll after it", f.toPoll);
        line("         that poll -> hold", f.pollToHold);
        std::printf("  over %.0f ms: %d of %d; of them the simulator read the poll late: %d\n", kGoalMs, f.slow,
                    int(f.hold.size()), f.simulatorLate);
    };
    const struct {
        const char* name;
        Run kind;
    } all[] = {{"idle", Run::Idle}, {"stopped", Run::Stopped}, {"judging", Run::Judging}, {"busy", Run::Busy}};
    for (const auto& r : all) {
        if (!runs.contains(r.name))
            continue;
        Figures f, quiet;
        QString realtime;
        const int n = r.kind == Run::Judging ? judgingCameras : cameras;
        if (!measure(n, size, r.kind == Run::Judging ? 2 * cycles : cycles, stopMs, r.kind, f, quiet, realtime))
            return 1;
        std::printf("%s: %d %s camera(s); the IO poller's real-time class: %s\n", r.name, n,
                    r.kind == Run::Judging ? "colour" : "grey", qPrintable(realtime));
        switch (r.kind) {
        case Run::Idle:
            figures("GUI thread idle", f);
            break;
        case Run::Stopped:
            figures(QString("GUI thread stopped %1 ms").arg(stopMs), f);
            break;
        case Run::Judging:
            figures(QString("edge while %1 cameras are judged").arg(n), f);
            figures("the openings between, panel idle", quiet);
            break;
        case Run::Busy:
            figures(QString("every core busy (%1 loops at our nice level)").arg(QThread::idealThreadCount()), f);
            break;
        }
        std::fflush(stdout);
    }
    return 0;
}
