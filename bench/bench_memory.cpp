// bench_memory [--cameras LIST] [--sizes LIST] [--sensors LIST] [--templates LIST]
//              [--regions R] [--cpu-size WxH] [--cpu-seconds S] [--no-memory] [--no-cpu]
//              [--display] [--grab FOLDER] [--no-judging] [--panel PATH] [--before PATH]
//              [--production MINUTES [--production-only]] [--startup N [--startup-only]]
//
// Starts the real mouldpanel on the IO-board simulator and the stand-in
// cameras' synthetic mould, laid out by mouldsetup with R defect regions on
// stages 0 and 1 and T templates taken on each of them, and prints:
//   memory: for each camera count, sensor, picture size and template count,
//           the time from starting the panel to its event loop running
//           (cameras open, templates read, models ready: judging-ready) at
//           the first start in the fresh folder and at the next one (the
//           panel's usual start, on the models the first one stored), the
//           panel's resident and peak resident memory once resident memory is
//           steady, next to one frame's size (the view keeps 3 bytes a pixel
//           in colour, 1 in grey) and what the stand-ins themselves hold;
//   cpu:    with 8 cameras at 20 frames a second, the panel's CPU share
//           (a core = 100 %) while idle, the stand-ins serving their prepared
//           scene without sensor noise, and while judging one stage a second
//           on frames with noise (each in a panel of its own). The stand-ins
//           make their frames inside the panel's process, on its camera
//           threads; their CPU there is shown apart from the panel's own
//           share, which is then split into the GUI thread's (the views)
//           and the IO thread's; beside, what the stand-ins' scene rendering,
//           noise and copies cost measured alone in this process (less than
//           in the panel, where their buffers compete with the views' for
//           the memory bus). --display measures the idle panel once more on an
//           X display of its own (Xvfb, 1920x1080), where drawing reaches a
//           server, with the server's own share beside; --grab keeps a
//           screenshot of it. The process's pid goes to standard error as
//           each measurement begins, for a look by thread.
// With eight colour cameras the figures are set against the goals: at most
// 900 MB resident with three templates, 1.2 GB with ten, 1.2 s to judging-
// ready, and at most 25 % of a core idle, the panel's own share and (told
// beside) the stand-ins included. --panel
// measures another mouldpanel build (an older one, say) in place of this one;
// --before measures that other build first and this one after, row by row.
//
// --production MINUTES runs each build in production, as a moulding machine
// drives it, for that long: eight colour cameras of --cpu-size set up as the
// memory table's (regions and the first template count on stages 0 and 1,
// the mould stage judged 0.3 s after the mould opens), statistics on
// and result pictures kept as the factory keeps them (20 OK, 100 NG), a
// machine cycle every 3 to 4 s on the IO-board simulator, and now and then
// a part left in the mould of camera 3 (from 20 s on, 3 s of every 60 s):
// its alarm is reset by the door once the part is gone. It prints resident
// memory at rest, after the first NG alarm and at the end, and the slope of
// resident memory over the last five minutes (a straight line fitted to a
// sample every 5 s). --production-only skips the other tables.
//
// --startup N times the start to judging-ready with eight colour cameras of
// --cpu-size for each template count: the first start in a fresh folder and
// N next ones on the models it stored, each with the CPU seconds the panel
// used by then, the camera threads' part of them (where the stand-ins make
// their frames, which a real camera does in hardware) and the panel's own
// rest, the start's steps as its log times them, and how many stages read
// their models from the store or were trained. --startup-only skips the
// other tables.
#include "benchrun.h"
#include "simscene.h"
#include "xdisplay.h"

#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QPointF>
#include <QSysInfo>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

using namespace benchrun;

constexpr int kAlarm = 0x004;
constexpr int kFps = 20;
constexpr double kResidentGoalMB = 900;      // three templates
constexpr double kResidentTenGoalMB = 1200;  // the factory's ten
constexpr double kReadyGoalMs = 1200;
constexpr double kIdleGoalPercent = 25;
// In production: at most this much resident at the end, and a slope over the
// last five minutes no steeper than this (what a plateau's sampling shows).
constexpr double kProductionGoalMB = 900;
constexpr double kFlatSlopeMBPerMin = 1.0;
constexpr int kDoorInput = 1;

QString panelProgram = QStringLiteral(MOULDPANEL);

// The panel's X display, when it runs on one (else offscreen), at the
// panel's screen size.
const QSize kDisplaySize(1920, 1080);
const XDisplay* display = nullptr;

// The builds measured: this one, or another one first and this one after.
struct Build {
    QString name;
    QString program;
};
QList<Build> builds;

QString standinList(int cameras, const QString& size, bool colour, double noise)
{
    return standins(cameras, size, QString("sensor=%1,fps=%2").arg(colour ? "colour" : "mono").arg(kFps), noise);
}

// VmRSS and VmHWM of a process in MB, -1 when unreadable.
void memoryOf(qint64 pid, double& rss, double& peak)
{
    rss = peak = -1;
    QFile f(QString("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return;
    for (const QString& line : QString::fromUtf8(f.readAll()).split('\n')) {
        const QStringList cols = line.simplified().split(' ');
        if (cols.size() >= 2 && cols[0] == "VmRSS:")
            rss = cols[1].toDouble() / 1024.0;
        else if (cols.size() >= 2 && cols[0] == "VmHWM:")
            peak = cols[1].toDouble() / 1024.0;
    }
}

// User plus system CPU seconds a process has used.
double cpuSeconds(qint64 pid)
{
    QFile f(QString("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = f.readAll();
    // Fields after the command name in parentheses, which may hold spaces.
    const QList<QByteArray> cols = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (cols.size() < 13)
        return -1;
    return (cols[11].toDouble() + cols[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// CPU seconds the panel's threads whose name begins with `prefix` have used.
double threadsCpuSeconds(qint64 pid, const QByteArray& prefix)
{
    double sum = 0;
    const QDir tasks(QString("/proc/%1/task").arg(pid));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(tasks.filePath(tid + "/stat"));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray stat = f.readAll();
        const int open = stat.indexOf('('), close = stat.lastIndexOf(')');
        if (open < 0 || close < open || !stat.mid(open + 1, close - open - 1).startsWith(prefix))
            continue;
        const QList<QByteArray> cols = stat.mid(close + 2).split(' ');
        if (cols.size() >= 13)
            sum += (cols[11].toDouble() + cols[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
    }
    return sum;
}

// CPU seconds of one thread of the panel.
double taskCpuSeconds(qint64 pid, qint64 tid)
{
    QFile f(QString("/proc/%1/task/%2/stat").arg(pid).arg(tid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = f.readAll();
    const QList<QByteArray> cols = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return cols.size() >= 13 ? (cols[11].toDouble() + cols[12].toDouble()) / double(sysconf(_SC_CLK_TCK)) : 0;
}

// The panel's CPU by the threads the figures tell apart: the whole process,
// its GUI thread (the views are scaled and painted there), its IO thread,
// and the camera threads, where the stand-ins make their frames and hand
// them over. The driver's own part there, a lock, a buffer trade and a
// queued signal a frame, is small beside the stand-ins' (a tenth of those
// threads' time in a profile of the idle panel), and goes with theirs.
struct CpuTimes {
    double process = 0;
    double gui = 0;
    double io = 0;
    double cameras = 0;

    static CpuTimes of(qint64 pid)
    {
        return {cpuSeconds(pid), taskCpuSeconds(pid, pid), threadsCpuSeconds(pid, "IOThread"),
                threadsCpuSeconds(pid, "MindCameraThr")};
    }
    // The share of a core each used from `start` to this, over `seconds`.
    CpuTimes since(const CpuTimes& start, double seconds) const
    {
        return {(process - start.process) / seconds, (gui - start.gui) / seconds, (io - start.io) / seconds,
                (cameras - start.cameras) / seconds};
    }
};

// The panel with `regions` defect regions and `templates` templates on
// stages 0 and 1, and its stand-ins at kFps frames a second with sensor
// noise of sigma `noise`.
bool startPanel(PanelRun& run, const QString& program, int cameras, const QString& size, bool colour, int regions,
                int templates, const QStringList& more, double noise = kSensorNoise)
{
    run.program = program;
    if (display) {
        run.screenSize = kDisplaySize;
        run.showOn(display->name);
    }
    QStringList setup = setupArgs(cameras, size, regions, "0,1", more) << "--templates" << QString::number(templates);
    if (colour)
        setup << "--colour" << "--set" << "isColorMode=1" << "--set" << "isGrayNotHue=1";
    return told(run, run.prepare(setup)) && told(run, run.start(standinList(cameras, size, colour, noise), kRest));
}

// Waits until resident memory has moved less than 2 % over the last five
// seconds (at least 10 s after the start, at most 60 s).
void waitSteady(PanelRun& run, double& rss, double& peak)
{
    QVector<double> samples;
    QElapsedTimer since;
    since.start();
    for (;;) {
        run.watch(1000);
        memoryOf(run.panel.processId(), rss, peak);
        samples << rss;
        if (samples.size() > 5)
            samples.removeFirst();
        const auto [lo, hi] = std::minmax_element(samples.cbegin(), samples.cend());
        if ((since.elapsed() >= 10000 && samples.size() == 5 && *hi - *lo < 0.02 * *hi) || since.elapsed() > 60000)
            return;
    }
}

// What one stand-in camera costs a second, in CPU seconds, measured alone:
// the frame rendered from the prepared scene with sensor noise of sigma
// `noise` and handed over once more by the processing call, 20 times;
// without noise the prepared scene is handed over as it is, one copy a frame
// (the stand-in in the panel compares first and copies what differs).
// At the rate the driver takes them.
double standinCostPerCamera(int w, int h, bool colour, double noise)
{
    sim::ImageSource scene;
    scene.configure("mould", w, h);
    scene.forceDefect(0);
    scene.setNoise(noise);
    const int channels = colour ? 3 : 1;
    std::vector<unsigned char> raw(size_t(w) * size_t(h) * 3), out(size_t(w) * size_t(h) * 3);
    scene.render(0, 0.0, channels, raw.data()); // the scene is prepared once
    timespec a{}, b{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
    const int frames = 200;
    for (int n = 1; n <= frames; ++n) {
        const unsigned char* ready = scene.prepared(n / double(kFps), n / double(kFps), channels);
        if (!ready) {
            scene.render(n, n / double(kFps), channels, raw.data());
            ready = raw.data();
        }
        std::memcpy(out.data(), ready, size_t(w) * size_t(h) * size_t(channels));
    }
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
    const double perFrame = ((b.tv_sec - a.tv_sec) + (b.tv_nsec - a.tv_nsec) * 1e-9) / frames;
    // The driver pauses 50 ms after each frame it takes: a stand-in that
    // takes long to make a frame (noise) delivers fewer than kFps.
    return perFrame * std::min(double(kFps), 1.0 / (0.050 + perFrame));
}

bool memoryRow(const Build& build, int cameras, const QString& size, bool colour, int regions, int templates)
{
    int w = 0, h = 0;
    std::sscanf(qPrintable(size), "%dx%d", &w, &h);
    PanelRun run;
    if (!startPanel(run, build.program, cameras, size, colour, regions, templates, {}))
        return false;
    const double firstMs = run.upMs;
    double rss = 0, peak = 0;
    waitSteady(run, rss, peak);
    // A panel starts on the models its last run trained, where it keeps them.
    run.stop();
    run.output.clear();
    if (!told(run, run.start(standinList(cameras, size, colour, kSensorNoise), kRest)))
        return false;
    const double readyMs = run.upMs;
    const double frameMB = double(w) * h * (colour ? 3 : 1) / 1048576.0;
    // The stand-in's raw buffer (3 bytes a pixel) and its prepared scene.
    const double standinMB = double(w) * h * (3 + (colour ? 3 : 1)) / 1048576.0;
    std::printf("%-7s %-8d %-7s %-10s %9d %9.2f %9.2f %10.0f %10.0f %12.0f %12.1f %12.1f\n", qPrintable(build.name), cameras,
                colour ? "colour" : "mono", qPrintable(size), templates, firstMs / 1000.0, readyMs / 1000.0, rss, peak,
                rss / cameras, frameMB, standinMB);
    if (cameras == 8 && colour) {
        const double goal = templates <= 3 ? kResidentGoalMB : kResidentTenGoalMB;
        std::printf("%-7s goal: at most %.0f MB resident, %s; judging-ready in at most %.1f s, %s\n", "", goal,
                    rss <= goal ? "met" : "NOT met", kReadyGoalMs / 1000.0, readyMs <= kReadyGoalMs ? "met" : "NOT met");
    }
    std::fflush(stdout);
    return true;
}

// The panel's CPU share (a core = 1) by thread over the time measured, and
// what the stand-ins cost measured alone in this process. The camera
// threads' share, measured in the panel, is the stand-ins' there: besides the
// frame they make, they compare the frame they hand over with what the
// driver's buffer held, and share the memory bus with the views.
struct CpuShare {
    CpuTimes threads;
    double standinsAlone = 0;
};

void printCpuRow(const Build& build, const QString& what, const CpuShare& c)
{
    const CpuTimes& t = c.threads;
    std::printf("%-7s %-44s %10.0f %10.0f %10.0f  %s\n", qPrintable(build.name), qPrintable(what), 100 * t.process,
                100 * t.cameras, 100 * (t.process - t.cameras), qPrintable(benchLoad()));
    std::printf("%-7s %-44s %10s %10.0f %10.0f  (stand-ins alone %.0f)\n", "", "of the panel: GUI thread, IO thread", "",
                100 * t.gui, 100 * t.io, 100 * c.standinsAlone);
}

// The panel of eight cameras started and its resident memory steady; its
// pid (told on standard error, for a look by thread), -1 when it failed.
qint64 steadyPanel(PanelRun& run, const Build& build, const QString& size, bool colour, int regions, int templates,
                   const QStringList& more, double noise, const char* what, int seconds)
{
    if (!startPanel(run, build.program, 8, size, colour, regions, templates, more, noise))
        return -1;
    double rss = 0, peak = 0;
    waitSteady(run, rss, peak);
    const qint64 pid = run.panel.processId();
    std::fprintf(stderr, "%s: %s, pid %lld, %d s\n", qPrintable(build.name), what, pid, seconds);
    return pid;
}

// Idle: the panel at rest on stand-ins that serve the prepared scene
// without sensor noise, as a camera looking at a still mould gives nearly
// the same frame again; offscreen, then on an X display of the panel's
// screen size when `x` is given, where the X server's share is measured as
// well and the screen grabbed into `grab` (a PNG) at the end.
bool idleRow(const Build& build, const QString& size, bool colour, int regions, int templates, int seconds,
             const XDisplay* x, const QString& grab)
{
    int w = 0, h = 0;
    std::sscanf(qPrintable(size), "%dx%d", &w, &h);
    CpuShare idle;
    idle.standinsAlone = standinCostPerCamera(w, h, colour, 0) * 8; // as steadyPanel starts
    double server = 0;
    {
        display = x;
        PanelRun run;
        const qint64 pid = steadyPanel(run, build, size, colour, regions, templates, {}, 0, x ? "idle on X" : "idle",
                                       seconds);
        display = nullptr;
        if (pid < 0)
            return false;
        const qint64 serverPid = x ? x->server.processId() : 0;
        const CpuTimes c0 = CpuTimes::of(pid);
        const double s0 = x ? cpuSeconds(serverPid) : 0;
        QElapsedTimer wall;
        wall.start();
        run.watch(seconds * 1000);
        const double elapsed = wall.elapsed() / 1000.0;
        idle.threads = CpuTimes::of(pid).since(c0, elapsed);
        if (x)
            server = (cpuSeconds(serverPid) - s0) / elapsed;
        if (x && !grab.isEmpty()) {
            QProcess shot;
            shot.start("sh", {"-c", QString("xwd -root -silent -display %1 | convert xwd:- %2").arg(x->name, grab)});
            if (!shot.waitForFinished(60000) || shot.exitCode() != 0)
                std::fprintf(stderr, "no screenshot: %s\n", shot.readAllStandardError().constData());
            else
                std::printf("%-7s screenshot of the idle panel: %s\n", qPrintable(build.name), qPrintable(grab));
        }
    }
    printCpuRow(build, x ? QString("idle on X %1x%2, frames without noise").arg(kDisplaySize.width()).arg(kDisplaySize.height())
                         : QString("idle offscreen, frames without noise"),
                idle);
    if (x)
        std::printf("%-7s %-44s %10.0f\n", "", "the X server (Xvfb), beside", 100 * server);
    const double own = 100 * (idle.threads.process - idle.threads.cameras);
    std::printf("%-7s %-44s goal: at most %.0f %% of a core idle: the panel's own %s, stand-ins included %s\n", "", "",
                kIdleGoalPercent, own <= kIdleGoalPercent ? "met" : "NOT met",
                100 * idle.threads.process <= kIdleGoalPercent ? "met" : "NOT met");
    std::fflush(stdout);
    return true;
}

// Judging: the mould stage judged once a second on frames with sensor noise.
bool judgingRow(const Build& build, const QString& size, bool colour, int regions, int templates, int seconds)
{
    int w = 0, h = 0;
    std::sscanf(qPrintable(size), "%dx%d", &w, &h);
    CpuShare judging;
    judging.standinsAlone = standinCostPerCamera(w, h, colour, kSensorNoise) * 8;
    PanelRun run;
    // The mould stage (1) judged 0.1 s after the clamp input.
    const qint64 pid = steadyPanel(run, build, size, colour, regions, templates, {"D1=1"}, kSensorNoise, "judging",
                                   seconds);
    if (pid < 0)
        return false;
    const CpuTimes c0 = CpuTimes::of(pid);
    QElapsedTimer wall;
    wall.start();
    int ok = 0, ng = 0, lost = 0;
    while (wall.elapsed() < seconds * 1000) {
        const qint64 cycleStart = wall.elapsed();
        const double t0 = run.input("set 0");
        const double hold = t0 < 0 ? -1 : run.waitWord(kRest | kClamp, t0, 5000);
        // The verdict: the clamp released (OK) or the alarm raised (NG).
        int verdict = -1;
        if (hold >= 0)
            run.board.waitFor([&](const PanelRun::Events&) {
                for (const auto& e : run.board.commands(1))
                    if (e.ms > hold && (e.value == kRest || (e.value & kAlarm)))
                        verdict = e.value;
                return verdict >= 0;
            }, [&] { run.panel.waitForReadyRead(2); }, 5000);
        run.input("clear 0");
        if (verdict < 0)
            ++lost;
        else if (verdict == kRest)
            ++ok;
        else
            ++ng;
        const qint64 rest = 1000 - (wall.elapsed() - cycleStart);
        if (rest > 0)
            run.watch(int(rest));
    }
    judging.threads = CpuTimes::of(pid).since(c0, wall.elapsed() / 1000.0);
    printCpuRow(build, QString("judging a stage a second (%1 OK, %2 NG), noise").arg(ok).arg(ng), judging);
    if (lost)
        std::printf("%d cycle(s) without a verdict on the wire\n", lost);
    std::fflush(stdout);
    return true;
}

// The board's record read on from a cursor: a long run's record holds
// hundreds of thousands of polls, and a look over all of them every few
// milliseconds would take a core from the panel being measured.
class BoardCursor {
public:
    explicit BoardCursor(PanelRun& panelRun) : run(panelRun) {}

    // The time (ms) of the first event from the cursor on that `match` takes,
    // the cursor moved past it; -1 within the time-out.
    double waitFor(const std::function<bool(const IOBoardSimClient::Event&)>& match, int timeoutMs)
    {
        double at = -1;
        run.board.waitFor([&](const PanelRun::Events& events) {
            if (events.size() < next)
                next = 0; // the simulator began a new record file
            for (; next < events.size(); ++next)
                if (match(events[next])) {
                    at = events[next++].ms;
                    return true;
                }
            return false;
        }, [this] { run.panel.waitForReadyRead(2); }, timeoutMs);
        return at;
    }

    // A command word of the panel from the cursor on, -1 within the time-out.
    double waitWord(const std::function<bool(int)>& match, int timeoutMs)
    {
        return waitFor([&](const IOBoardSimClient::Event& e) { return e.kind == "cmd" && e.command == 1 && match(e.value); },
                       timeoutMs);
    }

    // Sends a simulator command that changes the inputs; the time of the
    // change, -1 when none came.
    double input(const QString& command)
    {
        next = run.board.events().size();
        if (!run.board.command(command))
            return -1;
        return waitFor([](const IOBoardSimClient::Event& e) { return e.kind == "in"; }, 5000);
    }

private:
    PanelRun& run;
    int next = 0;
};

// The slope (MB a minute) of a straight line fitted to (seconds, MB) samples.
double slopePerMinute(const QVector<QPointF>& samples)
{
    if (samples.size() < 2)
        return 0;
    double st = 0, sm = 0;
    for (const QPointF& p : samples) {
        st += p.x();
        sm += p.y();
    }
    const double mt = st / samples.size(), mm = sm / samples.size();
    double num = 0, den = 0;
    for (const QPointF& p : samples) {
        num += (p.x() - mt) * (p.y() - mm);
        den += (p.x() - mt) * (p.x() - mt);
    }
    return den > 0 ? 60 * num / den : 0;
}

// What a production run saw.
struct Production {
    double restMB = -1, firstNgMB = -1, endMB = -1, peakMB = -1, slope = 0;
    int cycles = 0, ng = 0, lost = 0;
    double minutes = 0;
};

// Schedule of the part left in camera 3's mould, from the anchor on.
constexpr int kPartAtS = 20, kPartForS = 3, kPartEveryS = 60;
constexpr int kClosedAtLeastMs = 1000;

// The operator shuts the door once the part is gone: the re-detection lifts
// the alarm (tried again while the part still shows). The release's time, -1
// when the alarm stayed.
double resetAlarm(PanelRun& run, BoardCursor& board, const QDateTime& anchor)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (!run.waitForPhase(anchor, kPartEveryS * 1000, (kPartAtS + kPartForS + 1) * 1000, 0))
            return -1;
        if (board.input(QString("set %1").arg(kDoorInput)) < 0)
            return -1;
        const double released = board.waitWord([](int w) { return w == kRest; }, 30000);
        board.input(QString("clear %1").arg(kDoorInput));
        if (released >= 0)
            return released;
    }
    return -1;
}

bool productionRun(const Build& build, const QString& size, int regions, int templates, int minutes, Production& got)
{
    PanelRun run;
    run.program = build.program;
    QStringList setup = setupArgs(8, size, regions, "0,1",
                                  {"isStatistics=1", "picNumOK=20", "picNumNG=100", "reCheckNum=0", "D1=3"})
                        << "--templates" << QString::number(templates) << "--colour" << "--set" << "isColorMode=1"
                        << "--set" << "isGrayNotHue=1";
    QStringList cameras = standinList(8, size, true, kSensorNoise).split(';');
    cameras[2] += QString(",defect=%1+%2/%3").arg(kPartAtS).arg(kPartForS).arg(kPartEveryS);
    if (!told(run, run.prepare(setup)))
        return false;
    run.deferSchedules();
    if (!told(run, run.start(cameras.join(';'), kRest)))
        return false;
    const qint64 pid = run.panel.processId();
    std::fprintf(stderr, "%s: production, pid %lld, %d min\n", qPrintable(build.name), pid, minutes);
    double rss = 0, peak = 0;
    waitSteady(run, rss, peak);
    got.restMB = rss;
    const QDateTime anchor = run.anchorSchedules();
    if (!anchor.isValid())
        return false;

    BoardCursor board(run);
    std::mt19937 random(56); // the same cycle lengths for every build
    std::uniform_int_distribution<int> period(3000, 4000);
    QVector<QPointF> samples;
    QElapsedTimer wall;
    wall.start();
    const qint64 total = qint64(minutes) * 60000;
    bool waitingFirstNg = false;
    while (wall.elapsed() < total) {
        const qint64 cycleStart = wall.elapsed();
        const int length = period(random);
        // The mould opens: held at once, then released by the mould stage's
        // verdict or held with the alarm.
        const double opened = board.input("set 0");
        const double held = opened < 0 ? -1 : board.waitWord([](int w) { return w & kClamp; }, 10000);
        int word = 0;
        const double verdict = held < 0 ? -1 : board.waitWord([&word](int w) {
            word = w;
            return w == kRest || (w & kAlarm);
        }, 30000);
        ++got.cycles;
        if (verdict < 0) {
            ++got.lost;
            std::fprintf(stderr, "cycle %d at %.0f s: opened %.0f, held %.0f, no verdict (last word %x)\n", got.cycles,
                         cycleStart / 1000.0, opened, held, word);
        } else if (word & kAlarm) {
            ++got.ng;
            waitingFirstNg = waitingFirstNg || got.ng == 1;
            if (resetAlarm(run, board, anchor) < 0) {
                ++got.lost;
                std::fprintf(stderr, "cycle %d at %.0f s: the alarm stayed after the door\n", got.cycles,
                             cycleStart / 1000.0);
            }
        } else if (waitingFirstNg) {
            // The first cycle after the first alarm: its pictures are made.
            memoryOf(pid, got.firstNgMB, peak);
            waitingFirstNg = false;
        }
        // The mould stays open for half the cycle at least, then closes.
        const qint64 openFor = length / 2 - (wall.elapsed() - cycleStart);
        if (openFor > 0)
            run.watch(int(openFor));
        board.input("clear 0");
        // Closed for the rest of the cycle, and at least a second: a close
        // shorter than the panel's confirmation and one pass is no close,
        // and the next opening would be none either.
        run.watch(int(qMax<qint64>(kClosedAtLeastMs, length - (wall.elapsed() - cycleStart))));
        memoryOf(pid, rss, peak);
        samples << QPointF(wall.elapsed() / 1000.0, rss);
        if (run.panel.state() != QProcess::Running) {
            std::fprintf(stderr, "mouldpanel ended: %s\n", qPrintable(run.howItEnded()));
            return false;
        }
    }
    got.minutes = wall.elapsed() / 60000.0;
    memoryOf(pid, got.endMB, got.peakMB);
    QVector<QPointF> last;
    const double from = wall.elapsed() / 1000.0 - 300;
    for (const QPointF& p : samples)
        if (p.x() >= from)
            last << p;
    got.slope = slopePerMinute(last);
    return true;
}

bool productionRows(const QString& size, int regions, int templates, int minutes)
{
    std::printf("production: 8 colour cameras of %s, %d defect regions and %d templates on stages 0 and 1 (the mould "
                "stage judged), statistics on, "
                "20 OK and 100 NG pictures kept, a cycle every 3-4 s, a part in camera 3 %d s of every %d s; %d min\n",
                qPrintable(size), regions, templates, kPartForS, kPartEveryS, minutes);
    std::printf("%-7s %8s %8s %6s %10s %12s %10s %10s %14s  %s\n", "build", "minutes", "cycles", "NG", "at rest",
                "after 1st NG", "at end", "peak", "MB/min, last 5", "load");
    for (const Build& build : builds) {
        Production got;
        if (!productionRun(build, size, regions, templates, minutes, got))
            return false;
        std::printf("%-7s %8.1f %8d %6d %10.0f %12.0f %10.0f %10.0f %14.2f  %s\n", qPrintable(build.name), got.minutes,
                    got.cycles, got.ng, got.restMB, got.firstNgMB, got.endMB, got.peakMB, got.slope,
                    qPrintable(benchLoad()));
        if (got.lost)
            std::printf("%d cycle(s) without a verdict or an alarm reset on the wire\n", got.lost);
        if (minutes >= 10)
            std::printf("%-7s goal: at most %.0f MB at the end, %s; flat over the last 5 minutes (|slope| <= %.1f MB/min), %s\n",
                        "", kProductionGoalMB, got.endMB <= kProductionGoalMB ? "met" : "NOT met", kFlatSlopeMBPerMin,
                        std::abs(got.slope) <= kFlatSlopeMBPerMin ? "met" : "NOT met");
        std::fflush(stdout);
    }
    return true;
}

// The panel's start on eight colour cameras of `size`: the first start in a
// fresh folder (it trains and stores the models), then `next` starts on the
// stored models. Each row: the wall time to judging-ready, the CPU the
// process used by then, what of it the camera threads used (the stand-ins
// make their frames there, which a real camera does in hardware), the
// panel's own rest, and the steps the panel's log times (views opened,
// screens built, judging prepared), with the stages whose models were read
// from the store and those trained. On a busy machine the wall time grows
// with the load; the panel's own CPU seconds do not.
bool startupRows(const Build& build, const QString& size, int regions, int templates, int next)
{
    PanelRun run;
    QStringList setup = setupArgs(8, size, regions, "0,1") << "--templates" << QString::number(templates) << "--colour"
                                                            << "--set" << "isColorMode=1" << "--set" << "isGrayNotHue=1";
    run.program = build.program;
    run.upTimeoutMs = 300000;
    if (!told(run, run.prepare(setup)))
        return false;
    static const QRegularExpression steps(
        R"(start: \d+ camera views opened in (\d+) ms, the screens built by (\d+) ms, their judging prepared by (\d+) ms)");
    for (int n = 0; n <= next; ++n) {
        if (n > 0)
            run.stop();
        run.output.clear();
        if (!told(run, run.start(standinList(8, size, true, kSensorNoise), kRest)))
            return false;
        const qint64 pid = run.panel.processId();
        const double process = cpuSeconds(pid), cameras = threadsCpuSeconds(pid, "MindCameraThr");
        const QString log = run.log();
        QRegularExpressionMatch m;
        // Each start begins a log of its own; its last line of the steps.
        for (QRegularExpressionMatchIterator it = steps.globalMatch(log); it.hasNext();)
            m = it.next();
        std::printf("%-7s %9d %-6s %9.2f %9.2f %9.2f %9.2f %9.2f %9.2f %9.2f %7d %7d\n", qPrintable(build.name),
                    templates, n == 0 ? "first" : "next", run.upMs / 1000.0, process, cameras, process - cameras,
                    m.captured(1).toDouble() / 1000.0, m.captured(2).toDouble() / 1000.0,
                    m.captured(3).toDouble() / 1000.0, log.count("models read from"), log.count(": trained in"));
        std::fflush(stdout);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    Program program(argc, argv);
    QCommandLineParser& args = program.args;
    args.addOption({"cameras", "camera counts of the memory table", "list", "1,2,8"});
    args.addOption({"sizes", "picture sizes of the memory table", "list", "1920x1080,2592x1944"});
    args.addOption({"sensors", "sensors of the memory table", "list", "mono,colour"});
    args.addOption({"templates", "templates taken on each judged stage (a list)", "list", "3"});
    args.addOption({"regions", "defect regions on each judged stage", "n", "50"});
    args.addOption({"cpu-size", "picture size of the CPU table (8 colour cameras)", "WxH", "1920x1080"});
    args.addOption({"cpu-seconds", "seconds measured idle and judging", "s", "20"});
    args.addOption({"no-memory", "skip the memory table"});
    args.addOption({"no-cpu", "skip the CPU table"});
    args.addOption({"no-judging", "skip the judging row of the CPU table"});
    args.addOption({"display", "the idle row on an X display (Xvfb 1920x1080) as well"});
    args.addOption({"grab", "a screenshot of each build's idle panel on the display into this folder", "folder"});
    args.addOption({"panel", "the mouldpanel to measure (default: this build's)", "path"});
    args.addOption({"before", "another mouldpanel measured first, row by row", "path"});
    args.addOption({"production", "minutes of production measured (8 colour cameras of --cpu-size)", "minutes", "0"});
    args.addOption({"production-only", "only the production phase"});
    args.addOption({"startup", "the start-up table: a first start and this many next ones for each template count",
                    "n", "0"});
    args.addOption({"startup-only", "only the start-up table"});
    program.begin();
    if (args.isSet("panel"))
        panelProgram = args.value("panel");
    if (args.isSet("before")) {
        builds << Build{"before", args.value("before")};
        std::printf("before: %s\n", qPrintable(args.value("before")));
    }
    builds << Build{args.isSet("before") ? "after" : "this", panelProgram};
    std::printf("panel: %s\n", qPrintable(panelProgram));
    QList<int> templateCounts;
    for (const QString& t : args.value("templates").split(',', Qt::SkipEmptyParts))
        templateCounts << t.toInt();
    if (templateCounts.isEmpty())
        templateCounts << 3;
    const int regions = args.value("regions").toInt();
    std::printf("stand-in cameras at %d frames a second showing the mould; %d defect regions on each of stages 0 and 1, "
                "templates taken on each as listed\n\n", kFps, regions);
    const bool others = !args.isSet("production-only") && !args.isSet("startup-only");
    const int nextStarts = args.value("startup").toInt();
    if (nextStarts > 0 || args.isSet("startup-only")) {
        std::printf("start to judging-ready, 8 colour cameras of %s at %d frames a second with sensor noise; %s\n",
                    qPrintable(args.value("cpu-size")), kFps, qPrintable(benchLoad()));
        std::printf("wall s: from starting the process to its event loop running, every camera's models made; cpu s: "
                    "the process's CPU seconds by then,\ncamera thr.: of them the camera threads' (the stand-ins make "
                    "their frames there), own: the rest; steps from the panel's log (s): views opened, screens built,\n"
                    "judging prepared; read/trained: stages whose models were read from the store / trained\n");
        std::printf("%-7s %9s %-6s %9s %9s %9s %9s %9s %9s %9s %7s %7s\n", "build", "templates", "start", "wall s",
                    "cpu s", "camera thr", "own", "opened", "screens", "prepared", "read", "trained");
        for (int templates : templateCounts)
            for (const Build& build : builds)
                if (!startupRows(build, args.value("cpu-size"), regions, templates, qMax(1, nextStarts)))
                    return 1;
        std::printf("%-7s goal: judging-ready in at most %.1f s at 10 templates, on stored models; now %s\n\n", "",
                    kReadyGoalMs / 1000.0, qPrintable(benchLoad()));
    }
    if (others && !args.isSet("no-memory")) {
        std::printf("start to judging-ready (s); memory (MB), once resident memory is steady\n");
        std::printf("first s: the first start in a fresh working folder; ready s: the next start in it\n");
        std::printf("%-7s %-8s %-7s %-10s %9s %9s %9s %10s %10s %12s %12s %12s\n", "build", "cameras", "sensor", "size",
                    "templates", "first s", "ready s", "resident", "peak", "per camera", "one frame", "stand-in/cam");
        for (const QString& size : args.value("sizes").split(',', Qt::SkipEmptyParts))
            for (const QString& sensor : args.value("sensors").split(',', Qt::SkipEmptyParts))
                for (const QString& n : args.value("cameras").split(',', Qt::SkipEmptyParts))
                    for (int templates : templateCounts)
                        for (const Build& build : builds)
                            if (!memoryRow(build, n.toInt(), size, sensor == "colour", regions, templates))
                                return 1;
        std::printf("\n");
    }
    if (others && !args.isSet("no-cpu")) {
        std::printf("CPU (%% of one core), 8 colour cameras of %s at %d frames a second, %s s each, %d templates\n",
                    qPrintable(args.value("cpu-size")), kFps, qPrintable(args.value("cpu-seconds")), templateCounts.first());
        std::printf("%-7s %-44s %10s %10s %10s\n", "build", "", "process", "stand-ins", "panel");
        const int seconds = args.value("cpu-seconds").toInt();
        const QString size = args.value("cpu-size");
        for (const Build& build : builds)
            if (!idleRow(build, size, true, regions, templateCounts.first(), seconds, nullptr, {}))
                return 1;
        if (args.isSet("display")) {
            XDisplay x;
            if (!x.start(kDisplaySize)) {
                std::fprintf(stderr, "Xvfb did not start\n");
                return 1;
            }
            if (args.isSet("grab"))
                QDir().mkpath(args.value("grab"));
            for (const Build& build : builds) {
                const QString grab = args.isSet("grab") ? QString("%1/%2.png").arg(args.value("grab"), build.name) : QString();
                if (!idleRow(build, size, true, regions, templateCounts.first(), seconds, &x, grab))
                    return 1;
            }
        }
        if (!args.isSet("no-judging"))
            for (const Build& build : builds)
                if (!judgingRow(build, size, true, regions, templateCounts.first(), seconds))
                    return 1;
        std::printf("\n");
    }
    const int minutes = args.value("production").toInt();
    if (minutes > 0 && !productionRows(args.value("cpu-size"), regions, templateCounts.first(), minutes))
        return 1;
    return 0;
}
