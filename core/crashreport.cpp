// The crash handler: writes the back trace of a crashing thread to the log,
// leaves the log as "logFatal<time>.txt" and ends the process by the signal
// that crashed it.
//
// It runs inside a signal handler, possibly on a thread that was inside
// malloc or held the log's mutex, so it uses only async-signal-safe calls on
// memory prepared in advance:
// - the log descriptor opened by the message handler (or open(2) now);
// - write(2), rename(2), stat(2), fsync(2), clock_gettime(2), alarm(2);
// - backtrace(), whose unwinder was loaded at start-up, and
//   backtrace_symbols_fd(), which the C library provides for this purpose,
//   writing into a pipe made at start-up so that each frame's text can be
//   read back into a fixed buffer;
// - names are demangled with the callback form of the libiberty demangler
//   (cplus_demangle_v3_callback), which works in stack storage and never
//   allocates; __cxa_demangle allocates and could hang on a heap lock that
//   the crashed thread holds.
// The log mutex is only tried: when the crashing thread (or another, stuck
// one) holds it, the report is written without it rather than never.
// An alarm ends the process should anything here block all the same.
#include "logmanager.h"

#include "logfiles.h"

// libiberty would otherwise declare its own basename over the C library's.
#define HAVE_DECL_BASENAME 1
#include <demangle.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

using LogFiles::Text;

namespace {

constexpr int kMaxFrames = 1024;
// Longer mangled names are left as they stand: the demangler's working
// storage grows with the name and must fit on the crash handler's stack.
constexpr size_t kMaxMangled = 1024;

int symbolPipe[2] = {-1, -1};
std::atomic<long> reportingThread{0};

void* frames[kMaxFrames];
char symbol[4096];
char mangled[kMaxMangled];
char demangled[4096];
char lineBuf[8192];
char textBuf[6144];

void resetToDefault(int sig)
{
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
}

[[noreturn]] void reraise(int sig)
{
    resetToDefault(sig);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    _exit(128 + sig);
}

void writeLine(int fd, char level, const char* text, size_t n)
{
    Text t(lineBuf, sizeof lineBuf);
    t.add('[').add(level).num(LogFiles::lineNumber.fetch_add(1)).add(' ');
    LogFiles::addTime(t, LogFiles::TimeStyle::Line);
    t.add(" :0] ").add(text, n);
    LogFiles::writeAll(fd, t.data(), t.size());
    LogFiles::writeAll(fd, "\n", 1);
}

void writeLine(int fd, char level, const Text& text)
{
    writeLine(fd, level, text.data(), text.size());
}

// The symbol text of one frame ("file(name+offset) [address]"), read back
// from the pipe that backtrace_symbols_fd wrote it to.
size_t frameText(void* frame)
{
    symbol[0] = 0;
    if (symbolPipe[0] < 0)
        return 0;
    backtrace_symbols_fd(&frame, 1, symbolPipe[1]);
    size_t n = 0;
    for (;;) {
        char* dst = n + 1 < sizeof symbol ? symbol + n : nullptr;
        char scratch[256];
        const ssize_t r = dst ? ::read(symbolPipe[0], dst, sizeof symbol - 1 - n) : ::read(symbolPipe[0], scratch, sizeof scratch);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        if (dst)
            n += size_t(r);
    }
    while (n > 0 && (symbol[n - 1] == '\n' || symbol[n - 1] == '\r'))
        --n;
    symbol[n] = 0;
    // backtrace_symbols_fd writes "file(name+offset)[address]"; give it the
    // blank of the usual "file(name+offset) [address]" form.
    char* gap = strstr(symbol, ")[");
    if (gap && n + 1 < sizeof symbol) {
        memmove(gap + 2, gap + 1, size_t(symbol + n + 1 - (gap + 1)));
        gap[1] = ' ';
        ++n;
    }
    return n;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The mangled name of a frame text of the form "file(name+offset) address",
// or an empty string when the text has no name and offset in parentheses.
const char* mangledName(const char* s, size_t n)
{
    const char* open = static_cast<const char*>(memchr(s, '(', n));
    if (!open || open == s || isSpace(open[-1]))
        return "";
    const char* end = s + n;
    const char* close = open + 1;
    while (close < end && *close != ')' && !isSpace(*close))
        ++close;
    if (close + 2 >= end || *close != ')' || !isSpace(close[1]) || isSpace(close[2]))
        return "";
    const char* plus = close - 1;
    while (plus > open && *plus != '+')
        --plus;
    if (plus <= open + 1 || plus + 1 >= close)
        return "";
    const size_t len = size_t(plus - open - 1);
    if (len >= sizeof mangled)
        return "";
    memcpy(mangled, open + 1, len);
    mangled[len] = 0;
    return mangled;
}

void collect(const char* text, size_t n, void* opaque)
{
    static_cast<Text*>(opaque)->add(text, n);
}

void writeReport(int fd, int sig)
{
    char buf[160];
    writeLine(fd, 'E', "\n", 1);
    writeLine(fd, 'E', Text(buf, sizeof buf).repeat('*', 105));
    writeLine(fd, 'E', Text(buf, sizeof buf).add("crashed!!!----").num(uint64_t(sig)));

    const int count = backtrace(frames, kMaxFrames);
    for (int i = 0; i < count; ++i) {
        const size_t n = frameText(frames[i]);
        Text line(textBuf, sizeof textBuf);
        line.add("org ").num(uint64_t(i)).add(" : \"");
        for (size_t k = 0; k < n; ++k) {
            if (symbol[k] == '"' || symbol[k] == '\\')
                line.add('\\');
            line.add(symbol[k]);
        }
        line.add('"');
        writeLine(fd, 'E', line);

        const char* name = mangledName(symbol, n);
        if (!*name)
            continue;
        Text pretty(demangled, sizeof demangled);
        if (cplus_demangle_v3_callback(name, DMGL_PARAMS | DMGL_ANSI, collect, &pretty) && pretty.size() > 0) {
            Text out(textBuf, sizeof textBuf);
            out.num(uint64_t(i)).add(' ').add(pretty.data(), pretty.size());
            writeLine(fd, 'E', out);
        }
    }
    writeLine(fd, 'F', Text(buf, sizeof buf).repeat('*', 105));
}

} // namespace

namespace LogFiles {

void prepareCrashReport()
{
    if (symbolPipe[0] < 0 && pipe2(symbolPipe, O_CLOEXEC) == 0)
        fcntl(symbolPipe[0], F_SETFL, fcntl(symbolPipe[0], F_GETFL) | O_NONBLOCK);
}

} // namespace LogFiles

void LogManager::sigcrash(int sig)
{
    resetToDefault(sig);
    const long self = long(syscall(SYS_gettid));
    long other = 0;
    if (!reportingThread.compare_exchange_strong(other, self)) {
        // A crash inside the report itself ends at once. A second thread that
        // crashes meanwhile waits for the first report, which ends the process.
        if (other != self) {
            const timespec pause{0, 100 * 1000 * 1000};
            for (int i = 0; i < 100; ++i)
                nanosleep(&pause, nullptr);
        }
        reraise(sig);
    }
    resetToDefault(SIGALRM);
    alarm(10);
    // Kept until the end: other threads then stay out of the report.
    fileMutex().tryLock();

    int fd = LogFiles::fatalFd.load();
    bool moveAfter = false;
    if (fd < 0) {
        // No fatal message before: report into this run's log and move it aside.
        fd = LogFiles::fileFd.load();
        if (fd < 0 || ::access(LogFiles::logPath, F_OK) != 0) {
            char timeBuf[32];
            Text time(timeBuf, sizeof timeBuf);
            LogFiles::addTime(time, LogFiles::TimeStyle::Line);
            fd = LogFiles::openLog(time.data());
        }
        moveAfter = fd >= 0;
        if (fd < 0)
            fd = STDERR_FILENO;
    }
    writeReport(fd, sig);
    if (moveAfter) {
        char stemBuf[64];
        Text stem(stemBuf, sizeof stemBuf);
        stem.add("logFatal");
        LogFiles::addTime(stem, LogFiles::TimeStyle::Fatal);
        LogFiles::moveAside(LogFiles::logPath, LogFiles::logDir, stem.data(), ".txt");
    }
    fsync(fd);
    reraise(sig);
}
