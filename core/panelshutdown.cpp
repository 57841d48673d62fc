#include "panelshutdown.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace PanelShutdown {

namespace {

std::function<void()>& steps()
{
    static std::function<void()> s;
    return s;
}

std::atomic<bool> stopped{false};
// The signal handler hands the signal to the GUI thread through this pipe.
int signalPipe[2] = {-1, -1};
std::atomic<int> pendingSignal{0};

void onSignal(int sig)
{
    int expected = 0;
    // A hang-up is only told (see catchSignals): it is no first stop signal.
    if (sig != SIGHUP && !pendingSignal.compare_exchange_strong(expected, sig)) {
        // The first one was never handled: the GUI thread does not run.
        ::signal(sig, SIG_DFL);
        ::raise(sig);
        return;
    }
    const char byte = char(sig);
    const int saved = errno;
    (void)!::write(signalPipe[1], &byte, 1);
    errno = saved;
}

void onExit(int status, void*)
{
    if (stopped.load())
        return;
    qWarning("exit(%d) called while the panel runs: it stops", status);
    end(status);
}

} // namespace

void setStopSteps(std::function<void()> s)
{
    steps() = std::move(s);
}

void catchSignals()
{
    if (signalPipe[0] >= 0)
        return;
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("no pipe for the stop signals: SIGINT and SIGTERM end the panel without stopping its threads");
        return;
    }
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    // A hang-up is no reason to stop guarding the mould: the terminal or the
    // shell that started the panel went away. The kernel also sends it, with
    // SIGCONT, to a stopped process whose process group lost its last parent
    // outside (the command that started it ended while it was stopped); by
    // its default action the panel ended then without a word.
    sigaction(SIGHUP, &sa, nullptr);
}

void listen()
{
    static bool listening = false;
    catchSignals();
    if (listening || signalPipe[0] < 0 || !QCoreApplication::instance())
        return;
    listening = true;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char byte = 0;
        (void)!::read(signalPipe[0], &byte, 1);
        if (byte == SIGHUP) {
            qWarning("signal %d (hang-up): ignored, the panel goes on", int(byte));
            return;
        }
        qWarning("signal %d: the panel stops", int(byte));
        end(0);
    });
}

void install()
{
    static bool installed = false;
    listen();
    if (installed)
        return;
    installed = true;
    on_exit(onExit, nullptr);
}

void stopThreads()
{
    if (stopped.exchange(true))
        return;
    if (steps())
        steps()();
}

void end(int status)
{
    stopThreads();
    qInfo("the panel ends with status %d", status);
    fflush(nullptr);
    ::sync();
    _exit(status);
}

} // namespace PanelShutdown
