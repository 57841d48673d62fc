// A small program that installs the log manager in its working folder and then
// logs or crashes as its argument says, so that the tests can look at what a
// real process leaves behind.
#include "logmanager.h"
#include <QElapsedTimer>

#include <QMessageLogger>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

volatile int gProbeSink = 0;

struct CrashProbe {
    static void crashNow(const char* how);
    static void crashOnThread();
};

namespace {
// Called through pointers the compiler cannot see through, so that it does not
// move the calls into a cold, unexported clone of crashNow.
void callAbort()
{
    abort();
}
void callFatal()
{
    qFatal("fatal probe %d", 7);
}
void (*volatile abortFn)() = callAbort;
void (*volatile fatalFn)() = callFatal;
} // namespace

__attribute__((noinline)) void CrashProbe::crashOnThread()
{
    raise(SIGSEGV);
    gProbeSink = gProbeSink + 1;
}

__attribute__((noinline)) void CrashProbe::crashNow(const char* how)
{
    if (!strcmp(how, "segv")) {
        raise(SIGSEGV);
    } else if (!strcmp(how, "nullwrite")) {
        static volatile int* volatile target = nullptr;
        *target = 1;
    } else if (!strcmp(how, "fpe")) {
        volatile int zero = 0;
        volatile int seven = 7;
        gProbeSink = seven / zero;
    } else if (!strcmp(how, "abort")) {
        abortFn();
    } else if (!strcmp(how, "fatal")) {
        fatalFn();
    } else if (!strcmp(how, "lockedsegv")) {
        LogManager::fileMutex().lock();
        raise(SIGSEGV);
    } else if (!strcmp(how, "threadsegv")) {
        std::thread t(CrashProbe::crashOnThread);
        t.join();
    }
    // Keeps the calls above from becoming tail calls, so this frame stays in the trace.
    gProbeSink = gProbeSink + 1;
}

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const char* mode = argv[1];
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    LogManager::__instance = new LogManager();
    if (!strcmp(mode, "start"))
        return 0;
    if (!strcmp(mode, "debug")) {
        qDebug("only debug");
        return 0;
    }
    // The disk fills before the first line: the log file opens but takes
    // nothing.
    if (!strcmp(mode, "fulldisk")) {
        if (symlink("/dev/full", "cnt_net/workspace/LOG/log.txt") != 0)
            return 4;
        mode = "lines";
    }
    if (!strcmp(mode, "lines")) {
        qDebug("dbg");
        qInfo("x");
        qWarning("w");
        qCritical("c");
        QMessageLogger("/src/some/dir/probe.cpp", 42, nullptr).info("with position");
        qInfo("%s", "模具 ✓");
        return 0;
    }
    if (!strcmp(mode, "threads")) {
        // All threads write their first line at the same moment: the first
        // uses of date and time formatting meet.
        std::atomic<int> waiting{8};
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([t, &waiting] {
                waiting.fetch_sub(1);
                while (waiting.load() > 0)
                    std::this_thread::yield();
                for (int i = 0; i < 1000; ++i)
                    qInfo("thread %d line %d", t, i);
            });
        for (auto& t : threads)
            t.join();
        return 0;
    }
    if (!strcmp(mode, "repeats")) {
        // A camera polled 34 times a second that fails every time, then
        // something else; how long it took goes to standard output.
        QElapsedTimer took;
        took.start();
        for (int i = 0; i < 34; ++i)
            qInfo("camera 3 gives no picture");
        const qint64 ms = took.elapsed();
        qWarning("something else");
        printf("%lld\n", static_cast<long long>(ms));
        return 0;
    }
    if (!strcmp(mode, "flood")) {
        // 2600 numbered lines of about 32 KiB: some 80 MiB within one run.
        const QByteArray payload(32 * 1024, 'p');
        for (int i = 0; i < 2600; ++i)
            qInfo("flood %d %s", i, payload.constData());
        return 0;
    }
    qInfo("before the crash");
    CrashProbe::crashNow(mode);
    return 3;
}
