// bench_edgehold [--cycles N] [--size WxH] [--cameras N] [--stop-ms MS]
//
// Plays mould openings on the IO-board simulator to mouldpanel guarding the
// stand-in cameras' synthetic mould (50 defect regions per camera, the mould
// stage only, delay 0.5 s) and prints the time from the mould-open edge (the
// simulator's record) to the clamp hold command on the wire, median and 99th
// percentile in milliseconds, twice:
//   idle:    the panel's GUI thread runs freely;
//   stopped: the panel's GUI thread alone is stopped (ptrace) from just
//            before the edge for --stop-ms, as a long repaint or a blocked
//            slot would hold it; its other threads run on. A hold that is
//            not on the wire while the GUI thread is stopped counts as the
//            whole stop.
// Each figure is split where the time goes: from the edge to the first poll
// the simulator receives after it (the poller's pass and its wake-up), and
// from that poll to the hold (the simulator's reply, the poller's reading of
// it and its command, the simulator's reading of that).
// The simulator and the panel share the machine with this program; state the
// load the figures ran under.
#include "benchrun.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/ptrace.h>
#include <sys/wait.h>

namespace {

using namespace benchrun;

// Stops and resumes one thread of a child process (the main thread's id is
// the process id); the process's other threads run on.
class ThreadStop {
public:
    explicit ThreadStop(pid_t tid) : tid(tid) {}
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

bool measure(int cameras, const QString& size, int cycles, int stopMs, bool stopGui, Figures& out)
{
    PanelRun run;
    if (!told(run, run.prepare(setupArgs(cameras, size, 50, "1", {"D1=5"}))))
        return false;
    if (!told(run, run.start(standins(cameras, size, "sensor=mono"), kRest)))
        return false;
    for (int i = 0; i < cycles; ++i) {
        ThreadStop gui(pid_t(run.panel.processId()));
        if (stopGui && !gui.stop())
            return false;
        QElapsedTimer stopped;
        stopped.start();
        const double t0 = run.input("set 0");
        if (t0 < 0)
            return false;
        const double hold = run.waitWord(kRest | kClamp, t0, stopGui ? stopMs : 10000);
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
    args.addOption({"cameras", "camera count", "n", "1"});
    args.addOption({"stop-ms", "how long the GUI thread is stopped", "ms", "300"});
    program.begin();
    const int cycles = qMax(5, args.value("cycles").toInt());
    const int cameras = qBound(1, args.value("cameras").toInt(), 8);
    const int stopMs = qMax(50, args.value("stop-ms").toInt());
    const QString size = args.value("size");
    std::printf("%d grey camera(s) of %s, 50 defect regions each, mould stage only, delay 0.5 s, %d openings each\n",
                cameras, qPrintable(size), cycles);
    std::printf("%-40s %10s %10s %10s\n", "input edge -> hold on wire", "median ms", "p99 ms", "max ms");
    const auto line = [](const QString& label, const QVector<double>& v) {
        std::printf("%-40s %10.1f %10.1f %10.1f\n", qPrintable(label), percentile(v, 0.5), percentile(v, 0.99),
                    v.isEmpty() ? 0.0 : *std::max_element(v.cbegin(), v.cend()));
    };
    for (const bool stopGui : {false, true}) {
        Figures f;
        if (!measure(cameras, size, cycles, stopMs, stopGui, f))
            return 1;
        const QString label = stopGui ? QString("GUI thread stopped %1 ms").arg(stopMs) : QString("GUI thread idle");
        line(label, f.hold);
        line("  of it: edge -> first poll after it", f.toPoll);
        line("         that poll -> hold", f.pollToHold);
        std::printf("  over %.0f ms: %d of %d; of them the simulator read the poll late: %d\n", kGoalMs, f.slow,
                    int(f.hold.size()), f.simulatorLate);
        std::fflush(stdout);
    }
    return 0;
}
