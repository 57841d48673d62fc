// bench_guipause [--cameras N] [--size WxH] [--colour] [--phase-seconds S] [--shot FILE]
//                [--before BENCH|gui-waits] [--gui-waits] [--busy N] [--trace MS]
//
// The main window in this process, on the stand-in cameras' synthetic mould
// (50 defect regions a camera, the mould stage only, delay 0.5 s), guarding a
// machine cycle every two seconds, while the operator opens and closes each
// setup screen and the network settings dialog, and then at the first NG
// alarm. The GUI thread is timed by a 5 ms timer: a gap between its ticks is
// a pause of the GUI thread. Prints for each phase the longest pause, the
// views' frame rates (repaints of each view a second: lowest and mean), the
// inspections made, the stages made NG for want of a fresh frame and the
// views shown at its end; then the longest single event the loop delivered
// in each phase (receiver class and event type), to tell what a pause was.
// Usage under load: the figures include the time the GUI thread waited for a
// CPU, so state the load they ran under.
// --shot writes the window as it shows the alarm, its marks on, to a picture
// file; the grab then counts in that phase's pause. --colour gives colour
// cameras (judged on their grey) in place of grey ones. --before runs another
// build of this bench (an older one, say) with the same options first, and
// prints its table above this build's. --gui-waits makes the GUI thread wait
// for each stage judged side by side, as soon as the judging begins, as the
// panel did before its verdict came by the event loop; --before gui-waits
// runs this build that way first. --busy N keeps N other processes busy
// (each a shell spinning on a core) from the start to the end, as other
// work on the machine would: the pauses the GUI thread has when it must
// share the cores; the load is printed with the table. They run in this
// program's session, so that under the kernel's autogroup scheduling they
// share the panel's group and its share of the machine; with --apart each
// runs in a session (a group) of its own, as programs started elsewhere on
// the machine do. --trace MS lists,
// per phase, every event of the GUI thread (those delivered inside another
// too, indented) that took MS or longer: when it began in the phase, its
// wall time, the GUI thread's CPU time in it and its time waiting in the
// run queue for a core (the rest it slept: on a lock, say), and each pause
// of that length (two ticks at least) between the pulse's ticks.
#include "benchrun.h"
#include "controlport.h"
#include "drawroiwidget.h"
#include "helpwidget.h"
#include "main.h"
#include "messagetable.h"
#include "mojuwizard.h"
#include "mvsdksim.h"
#include "sidebysidejudging.h"
#include "networksettingdialog.h"
#include "operationrecord.h"
#include "panelfixture.h"
#include "resstatisticsparam.h"
#include "widgetchangecamera.h"
#include "wizardparawidget.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <functional>

namespace {

using namespace benchrun;

struct Phase {
    QString name;
    double longestMs = 0;
    int inspections = 0;
    int staleNG = 0;
    QVector<int> paints;
    double seconds = 0;
    int shownViews = 0; // views visible when the phase ended
    double longestEventMs = 0;
    QString longestEvent; // receiver's class and the event's type
    // The operator's commands are called straight, outside any event: their
    // own time, opening the screen and closing it.
    double openMs = -1; // not timed: the command waits in the event loop
    double closeMs = -1;
};

// An event of the GUI thread that took long.
struct TracedEvent {
    int phase = 0; // its number
    QString phaseName;
    double atMs = 0; // since the phase began
    double wallMs = 0;
    double cpuMs = 0; // the GUI thread's
    double queuedMs = 0; // waiting for a core
    int depth = 0;
    QString what;
};

Phase* current = nullptr;
QElapsedTimer phaseClock;
double traceMs = -1; // no tracing
int phaseNo = 0;
QList<TracedEvent> traced;
constexpr int kMostTraced = 400; // a phase
constexpr int kPulseMs = 5;
int tracedInPhase = 0;

// The GUI thread's time on a core and its time waiting in the run queue
// for one, in ms, from the kernel's scheduler statistics (zero where the
// kernel keeps none).
struct ThreadTimes {
    double cpuMs = 0;
    double queuedMs = 0;
};

ThreadTimes guiThreadTimes()
{
    static const int fd = ::open(QString("/proc/self/task/%1/schedstat").arg(::gettid()).toLatin1().constData(),
                                 O_RDONLY | O_CLOEXEC);
    char text[128] = {};
    ThreadTimes t;
    unsigned long long onCpu = 0, queued = 0;
    if (fd >= 0 && ::pread(fd, text, sizeof text - 1, 0) > 0 && std::sscanf(text, "%llu %llu", &onCpu, &queued) == 2) {
        t.cpuMs = onCpu / 1e6;
        t.queuedMs = queued / 1e6;
    }
    return t;
}
QtMessageHandler quietHandler = nullptr;

void countLines(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (current && text.contains("TimerUp start"))
        ++current->inspections;
    if (current && (text.contains("no fresh frame") || text.contains("no frame received")) && text.contains("NG"))
        ++current->staleNG;
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

void trace(double atMs, double wallMs, const ThreadTimes& before, int depth, const QString& what)
{
    if (!current || tracedInPhase >= kMostTraced)
        return;
    ++tracedInPhase;
    const ThreadTimes after = guiThreadTimes();
    traced.append({phaseNo, current->name, atMs, wallMs, after.cpuMs - before.cpuMs, after.queuedMs - before.queuedMs,
                   depth, what});
}

// Counts the repaints of each camera view.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (current && event->type() == QEvent::Paint) {
            const int i = views.indexOf(static_cast<QWidget*>(watched));
            if (i >= 0)
                ++current->paints[i];
        }
        return false;
    }
    QList<QWidget*> views;
};

// The application, timing each event it delivers from the event loop (not
// those delivered inside another), to tell what a long pause was doing.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (!current || (depth > 0 && traceMs < 0))
            return QApplication::notify(receiver, event);
        const int level = depth++;
        const double at = phaseClock.nsecsElapsed() / 1e6;
        const ThreadTimes before = traceMs >= 0 ? guiThreadTimes() : ThreadTimes();
        QElapsedTimer t;
        t.start();
        const int type = event->type();
        // Named before the delivery: the receiver may be gone after it.
        const QString what = describe(receiver, type);
        const bool done = QApplication::notify(receiver, event);
        const double ms = t.nsecsElapsed() / 1e6;
        --depth;
        if (!current)
            return done;
        if (level == 0 && ms > current->longestEventMs) {
            current->longestEventMs = ms;
            current->longestEvent = what;
        }
        if (traceMs >= 0 && ms >= traceMs)
            trace(at, ms, before, level, what);
        return done;
    }

private:
    static QString describe(QObject* receiver, int type)
    {
        QString what = QString("%1 (event %2)").arg(receiver->metaObject()->className()).arg(type);
        if (!receiver->objectName().isEmpty())
            what += " " + receiver->objectName();
        return what;
    }

    int depth = 0;
};

// A call the bench makes itself, outside any event, traced as an event.
void traceCall(const QString& what, const std::function<void()>& call)
{
    const double at = phaseClock.nsecsElapsed() / 1e6;
    const ThreadTimes before = guiThreadTimes();
    QElapsedTimer t;
    t.start();
    call();
    const double ms = t.nsecsElapsed() / 1e6;
    if (traceMs >= 0 && ms >= traceMs)
        trace(at, ms, before, 0, what);
}

// A process of other work on the machine, in this program's session or in
// one of its own.
class OtherWork : public QProcess {
public:
    explicit OtherWork(bool ownSession) : apart(ownSession) {}

protected:
    void setupChildProcess() override
    {
        if (apart)
            ::setsid();
    }

private:
    bool apart;
};

// Runs the event loop until `until` holds or `ms` passed. The loop sleeps
// between events, as the panel's own does: a GUI thread that polled for
// events without end would always be runnable, and the scheduler would keep
// it waiting behind every other busy thread (the pulse wakes it every 5 ms,
// so `until` is still looked at that often).
bool spin(int ms, const std::function<bool()>& until = {})
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (until && until())
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return !until;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);
    QCommandLineParser args;
    args.addHelpOption();
    args.addOption({"cameras", "camera count", "n", "8"});
    args.addOption({"size", "camera picture size", "WxH", "1280x1024"});
    args.addOption({"phase-seconds", "seconds of each phase", "s", "6"});
    args.addOption({"shot", "the window at the NG alarm, marks shown, into this picture file", "file"});
    args.addOption({"colour", "colour cameras in place of grey ones"});
    args.addOption({"before", "another build of this bench, run first with the same options (gui-waits: this "
                              "build with --gui-waits)", "path"});
    args.addOption({"gui-waits", "the GUI thread waits for each stage judged side by side"});
    args.addOption({"busy", "other processes kept busy meanwhile, each spinning on a core", "n", "0"});
    args.addOption({"apart", "the busy processes run in a session of their own, as programs started elsewhere do"});
    args.addOption({"trace", "every GUI-thread event of a phase that took this long or longer", "ms"});
    args.process(app);
    const int cameras = qBound(1, args.value("cameras").toInt(), 8);
    const QString size = args.value("size");
    const bool colour = args.isSet("colour");
    const int phaseMs = qMax(2, args.value("phase-seconds").toInt()) * 1000;
    if (args.isSet("trace"))
        traceMs = qMax(0.0, args.value("trace").toDouble());
    // The other work: started first (the other build measured with
    // --before shares it), each ended by its own process before this
    // program ends.
    const int busy = qMax(0, args.value("busy").toInt());
    QList<QProcess*> others;
    for (int i = 0; i < busy; ++i) {
        others << new OtherWork(args.isSet("apart"));
        others.last()->start("sh", {"-c", "while :; do :; done"});
    }
    if (busy)
        std::printf("%d other processes kept busy%s\n", busy,
                    args.isSet("apart") ? ", each in a session of its own" : " in this program's session");
    if (args.isSet("before")) {
        QStringList same;
        const QStringList all = QCoreApplication::arguments().mid(1);
        for (int i = 0; i < all.size(); ++i) {
            // The other build may not trace: only this one does.
            if (all[i] == "--before" || all[i] == "--busy" || all[i] == "--trace")
                ++i;
            else if (!all[i].startsWith("--before=") && !all[i].startsWith("--busy=") && !all[i].startsWith("--trace=")
                     && all[i] != "--apart")
                same << all[i];
        }
        QString before = args.value("before");
        if (before == "gui-waits") {
            before = QCoreApplication::applicationFilePath();
            same << "--gui-waits";
        }
        std::printf("==== before: %s\n", qPrintable(before + (same.contains("--gui-waits") ? " --gui-waits" : "")));
        std::fflush(stdout);
        QProcess other;
        other.setProcessChannelMode(QProcess::ForwardedChannels);
        other.start(before, same);
        if (!other.waitForFinished(-1) || other.exitCode() != 0)
            std::fprintf(stderr, "the other build's bench did not finish\n");
        std::printf("==== after: this build\n");
    }
    std::printf("machine: %s\n", qPrintable(benchMachine()));
    std::printf("%d %s cameras of %s, 50 defect regions each, mould stage only, delay 0.5 s, a cycle every 2 s%s\n",
                cameras, colour ? "colour" : "grey", qPrintable(size),
                args.isSet("gui-waits") ? "; the GUI thread waits for the judging" : "");

    PanelRun run;
    QStringList setup = setupArgs(cameras, size, 50, "1", {"D1=5", "reCheckNum=0"});
    if (colour)
        setup << "--colour" << "--set" << "isColorMode=1" << "--set" << "isGrayNotHue=1";
    if (!told(run, run.prepare(setup)))
        return 1;
    QTemporaryDir root;
    qputenv("MOULDPANEL_ROOT", root.path().toLocal8Bit());
    qputenv("MOULDPANEL_MVSIM_CAMERAS", standins(cameras, size, colour ? "sensor=colour" : "sensor=mono").toLocal8Bit());
    qputenv("MOULDPANEL_SERIAL", "/nonexistent/ttyIO-bench");
    QDir::setCurrent(run.work);
    quietHandler = qInstallMessageHandler(countLines);
    panel::initProcess();
    // As the panel runs: the verdicts never wait for the statistics or the
    // record on the disk.
    ResStatisticsParam::writeBehind = true;
    OperationRecord::setWriteBehind(true);

    MoJuWizard* w = new MoJuWizard;
    if (numCamera != cameras) {
        std::fprintf(stderr, "the window has %d cameras, %d wanted\n", numCamera, cameras);
        return 1;
    }
    if (args.isSet("gui-waits")) {
        // The first worker to begin has the GUI thread wait for them all.
        w->sideBySide().beforeJudging = [w](int) {
            QMetaObject::invokeMethod(w, [w] { w->settleJudging(); }, Qt::QueuedConnection);
        };
    }
    w->show();
    PaintCounter counter;
    for (int c = 0; c < numCamera; ++c) {
        counter.views << w->cammerWidget[c];
        w->cammerWidget[c]->installEventFilter(&counter);
    }

    // The GUI thread's pulse.
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = clock.elapsed();
    QTimer pulse;
    pulse.setTimerType(Qt::PreciseTimer);
    QObject::connect(&pulse, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        if (current) {
            current->longestMs = qMax(current->longestMs, double(now - lastTick));
            if (traceMs >= 0 && now - lastTick >= qMax(traceMs, 2.0 * kPulseMs) && tracedInPhase < kMostTraced) {
                ++tracedInPhase;
                traced.append({phaseNo, current->name, phaseClock.nsecsElapsed() / 1e6 - (now - lastTick),
                               double(now - lastTick), -1, -1, 0, "a pause between the pulse's ticks"});
            }
        }
        lastTick = now;
    });
    pulse.start(kPulseMs);

    // The machine: mould open for 300 ms every 2 s.
    QTimer machine;
    QObject::connect(&machine, &QTimer::timeout, [&] {
        panel::setInputs(1);
        w->Run();
        QTimer::singleShot(300, [&] {
            panel::setInputs(0);
            w->Run();
        });
    });
    spin(3000); // cameras settle
    machine.start(2000);

    QList<Phase> phases;
    auto phase = [&](const QString& name, const std::function<void()>& open, const std::function<void()>& close,
                     bool commandsTimed = true) {
        phases.append(Phase());
        Phase& p = phases.last();
        p.name = name;
        p.paints.fill(0, numCamera);
        lastTick = clock.elapsed();
        phaseClock.start();
        ++phaseNo;
        tracedInPhase = 0;
        current = &p;
        QElapsedTimer t;
        t.start();
        QElapsedTimer command;
        command.start();
        if (open)
            open();
        if (commandsTimed)
            p.openMs = command.nsecsElapsed() / 1e6;
        spin(phaseMs - 1000);
        command.restart();
        if (close)
            close();
        if (commandsTimed)
            p.closeMs = command.nsecsElapsed() / 1e6;
        spin(1000);
        p.seconds = t.elapsed() / 1000.0;
        for (int c = 0; c < numCamera; ++c)
            p.shownViews += w->cammerWidget[c]->isVisible() ? 1 : 0;
        current = nullptr;
    };

    phase("production", {}, {});
    phase("parameter screen", [&] { w->SlotSystemPara(); }, [&] { w->wizardParaWidget->hide(); });
    phase("help pages", [&] { w->SlotHelp(); }, [&] { w->helpWidget->hide(); });
    phase("camera reassignment", [&] { w->widgetChangeCamera->show(); }, [&] { w->widgetChangeCamera->hide(); });
    NetworkSettingDialog* dialog = nullptr;
    bool alarmCame = false;
    phase("network settings dialog", [&] {
        w->SlotSystemPara();
        dialog = new NetworkSettingDialog(nullptr);
        dialog->show();
    }, [&] {
        dialog->close();
        delete dialog;
        dialog = nullptr;
        w->wizardParaWidget->hide();
    });
    phase("region editor", [&] { w->SlotAdjustArea(); }, [&] { w->drawROIWidget->SlotReturn(); });
    phase("first NG alarm", [&] {
        for (int c = 0; c < numCamera; ++c)
            MvSim_SetDefect(QString("BENCH%1").arg(c + 1).toLatin1().constData(), 1);
        alarmCame = spin(phaseMs - 2000, [&] { return w->screenState == ScreenState::Alarm; });
        if (alarmCame && args.isSet("shot") && spin(2000, [&] { return w->cammerWidget[0]->blinkPhase == 1; }))
            w->grab().save(args.value("shot"));
        for (int c = 0; c < numCamera; ++c)
            MvSim_SetDefect(QString("BENCH%1").arg(c + 1).toLatin1().constData(), 0);
    }, [&] {
        // The door ends the alarm; the re-detection finds the mould clean.
        panel::setInputs(2);
        traceCall("the door opened: the window's Run()", [w] { w->Run(); });
        spin(300);
        panel::setInputs(0);
        traceCall("the door closed: the window's Run()", [w] { w->Run(); });
    }, false);
    const bool alarmEnded = alarmCame && w->screenState != ScreenState::Alarm;
    machine.stop();
    std::printf("%s\n", qPrintable(benchLoad()));
    for (QProcess* other : others) {
        other->kill();
        other->waitForFinished(10000);
    }

    std::printf("%-26s %14s %12s %12s %12s %10s %8s\n", "phase", "longest pause", "views fps", "mean fps", "inspections",
                "stale NG", "shown");
    double worst = 0;
    for (const Phase& p : phases) {
        double low = 1e9, sum = 0;
        for (int n : p.paints) {
            low = qMin(low, n / p.seconds);
            sum += n / p.seconds;
        }
        worst = qMax(worst, p.longestMs);
        std::printf("%-26s %11.0f ms %12.1f %12.1f %12d %10d %8d\n", qPrintable(p.name), p.longestMs, low,
                    sum / qMax(1, p.paints.size()), p.inspections, p.staleNG, p.shownViews);
    }
    for (const Phase& p : phases) {
        std::printf("%-26s longest event %.0f ms: %s", qPrintable(p.name), p.longestEventMs, qPrintable(p.longestEvent));
        if (p.openMs >= 0)
            std::printf("; opening %.0f ms, closing %.0f ms", p.openMs, p.closeMs);
        std::printf("\n");
    }
    // Listed as they began: an event is traced when it ends, inner ones first.
    std::stable_sort(traced.begin(), traced.end(), [](const TracedEvent& a, const TracedEvent& b) {
        return a.phase != b.phase ? a.phase < b.phase : a.atMs < b.atMs;
    });
    for (const TracedEvent& e : traced)
        if (e.cpuMs < 0)
            std::printf("%-26s at %7.0f ms %*s%.1f ms: %s\n", qPrintable(e.phaseName), e.atMs, 2 * e.depth, "",
                        e.wallMs, qPrintable(e.what));
        else
            std::printf("%-26s at %7.0f ms %*s%.1f ms (CPU %.1f, waiting for a core %.1f): %s\n",
                        qPrintable(e.phaseName), e.atMs, 2 * e.depth, "", e.wallMs, e.cpuMs, e.queuedMs,
                        qPrintable(e.what));
    std::printf("longest GUI-thread pause %.0f ms (goal <= 100 ms)%s\n", worst,
                !alarmCame ? "; no NG alarm came" : alarmEnded ? "" : "; the alarm did not end");
    std::fflush(stdout);
    // The quick exit skips every destructor, so the working folders (some
    // 600 MB of templates and models with eight large cameras) go first:
    // left behind, a few runs fill the disk.
    QDir(QFileInfo(run.work).absolutePath()).removeRecursively();
    root.remove();
    std::_Exit(0); // the window's threads and cameras need no orderly end here
}
