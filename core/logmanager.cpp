#include "logmanager.h"

#include "logfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QThreadPool>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

LogManager* LogManager::__instance = nullptr;

namespace {

const char* const kLogDir = "./cnt_net/workspace/LOG/";
const char* const kStdoutDir = "./cnt_net/workspace/log_stdout/";

QByteArray nowText(LogFiles::TimeStyle style)
{
    char buf[32];
    LogFiles::Text t(buf, sizeof buf);
    LogFiles::addLocalTime(t, style);
    return QByteArray(t.data(), int(t.size()));
}

// Keeps the `keep` newest files of a folder by modification time, and of those
// only as many as fit together in `bytes` (a negative budget: no bound).
void prune(const QString& dir, int keep, qint64 bytes = -1)
{
    const QFileInfoList files = QDir(dir).entryInfoList(QDir::Files, QDir::Time);
    qint64 used = 0;
    int kept = 0;
    for (const QFileInfo& f : files) {
        // The live log is counted in the budget's reserve, never deleted.
        if (f.fileName() == QLatin1String("log.txt"))
            continue;
        used += f.size();
        if (kept < keep && (bytes < 0 || used <= bytes))
            ++kept;
        else
            QFile::remove(f.absoluteFilePath());
    }
}

// What the moved-aside logs may take, leaving room for a full live log.
constexpr qint64 kOlderLogBytes = LogManager::kCapBytes - LogManager::kRotateBytes;

// Bytes in "log.txt" as the message handler has written them; under the file
// mutex.
qint64 liveBytes = 0;

// A line that comes again and again (a peer polled in a loop that keeps
// failing the same way) is written once a second, with the count of the
// times it came meanwhile, and not every time: the rest of the log stays
// readable and the disk is spared. Under the file mutex.
constexpr qint64 kRepeatWindowMs = 1000;
struct Repeats {
    QByteArray key; // letter and text of the last line written
    qint64 writtenMs = 0;
    int held = 0;   // the same line since, not written
} repeats;

qint64 monotonicMs()
{
    timespec t {};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

qint64 sizeOf(int fd)
{
    struct stat st {};
    return fd >= 0 && ::fstat(fd, &st) == 0 ? qint64(st.st_size) : 0;
}

// The folder is pruned off the logging threads, so that a line never waits
// for a folder listing or the deletion of a large file; a pruning still
// queued when the process ends is finished first.
QThreadPool& pruner()
{
    static QThreadPool pool;
    pool.setMaxThreadCount(1);
    return pool;
}

// Moves the full "log.txt" aside under its time-stamped name and opens a new
// one; every line written before is in the old file, every line after in the
// new. Under the file mutex.
int rotateBySize(int fd, const QByteArray& time)
{
    char buf[32];
    LogFiles::Text stem(buf, sizeof buf);
    LogFiles::addLocalTime(stem, LogFiles::TimeStyle::Rotation);
    if (!LogFiles::moveAside(LogFiles::logPath, LogFiles::logDir, stem.data(), ".txt"))
        return fd; // carries on in the same file; tried again at the next line
    const int fresh = LogFiles::openLog(time.constData());
    if (fresh < 0)
        return fd; // the line goes to the file just moved aside rather than nowhere
    ::close(fd);
    liveBytes = sizeOf(fresh);
    const QString dir = QFile::decodeName(LogFiles::logDir);
    pruner().start([dir] { prune(dir, LogManager::kKeepLogs, kOlderLogBytes); });
    return fresh;
}

QByteArray formatLine(char letter, unsigned number, const QByteArray& time, const char* file, int lineNo,
                      const QByteArray& text)
{
    file = file ? file : "";
    if (const char* slash = strrchr(file, '/'))
        file = slash + 1;
    QByteArray line;
    line.reserve(48 + text.size());
    line += '[';
    line += letter;
    line += QByteArray::number(number);
    line += ' ';
    line += time;
    line += ' ';
    line += file;
    line += ':';
    line += QByteArray::number(lineNo);
    line += "] ";
    line += text;
    line += '\n';
    return line;
}

// Set while "log.txt" cannot be opened or written; under the file mutex.
bool fileFailing = false;

// A line the log file could not take goes to standard error instead, so that
// a full or read-only disk does not silence the panel; the first one of a
// spell is preceded by a line that says why.
void toStandardError(const QByteArray& line, const char* failed, int error, const QByteArray& time)
{
    if (!fileFailing) {
        fileFailing = true;
        QByteArray why = QByteArray("log file ") + QByteArray(LogFiles::logPath) + " cannot be " + failed + ": ";
        why += QByteArray(strerror(error)) + "; log lines go to standard error";
        const QByteArray note = formatLine('E', LogFiles::lineNumber.fetch_add(1), time, nullptr, 0, why);
        LogFiles::writeAll(STDERR_FILENO, note.constData(), size_t(note.size()));
    }
    LogFiles::writeAll(STDERR_FILENO, line.constData(), size_t(line.size()));
}

bool moveTo(const QString& from, const QByteArray& stem)
{
    return LogFiles::moveAside(QFile::encodeName(from).constData(), LogFiles::logDir, stem.constData(), ".txt");
}

void setPath(char* out, const QByteArray& path)
{
    const size_t n = std::min(size_t(path.size()), size_t(PATH_MAX - 1));
    memcpy(out, path.constData(), n);
    out[n] = 0;
}

void installCrashHandler()
{
    // The first back trace loads the unwinder library, which allocates; do it
    // now rather than inside a crash.
    void* frames[4];
    backtrace(frames, 4);
    LogFiles::prepareCrashReport();

    // A stack overflow leaves no stack to report it on: give this thread's
    // crash handler a stack of its own.
    alignas(16) static char altStack[256 * 1024];
    stack_t ss{};
    ss.ss_sp = altStack;
    ss.ss_size = sizeof altStack;
    sigaltstack(&ss, nullptr);

    struct sigaction sa {};
    sa.sa_handler = LogManager::sigcrash;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_ONSTACK | SA_RESETHAND;
    for (int sig : {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL})
        sigaction(sig, &sa, nullptr);
}

} // namespace

QMutex& LogManager::fileMutex()
{
    static QMutex mutex;
    return mutex;
}

LogManager::LogManager(QObject* parent) : QObject(parent)
{
    const QString dir = QDir::cleanPath(QDir::current().absoluteFilePath(kLogDir)) + '/';
    QDir().mkpath(dir);
    {
        QMutexLocker lock(&fileMutex());
        const int old = LogFiles::fileFd.exchange(-1);
        if (old >= 0)
            ::close(old);
        setPath(LogFiles::logDir, QFile::encodeName(dir));
        setPath(LogFiles::logPath, QFile::encodeName(dir + "log.txt"));
    }

    // The previous run's log, and logs that other programs left here, keep
    // their contents under time-stamped names; a name already taken gets a
    // counter instead of being replaced.
    bool moved = false;
    const QString previous = dir + "log.txt";
    if (QFileInfo::exists(previous))
        moved |= moveTo(previous, nowText(LogFiles::TimeStyle::Rotation));
    const QFileInfoList glogs = QDir(dir).entryInfoList({"*.log"}, QDir::Files | QDir::Hidden, QDir::Time);
    for (const QFileInfo& f : glogs) {
        if (f.exists())
            moved |= moveTo(f.absoluteFilePath(), "glog_" + nowText(LogFiles::TimeStyle::Rotation));
    }
    if (moved)
        ::sync();

    prune(dir, kKeepLogs, kOlderLogBytes);
    const QString stdoutDir = QDir::current().absoluteFilePath(kStdoutDir);
    if (QFileInfo(stdoutDir).isDir())
        prune(stdoutDir, kKeepStdoutLogs);

    qInstallMessageHandler(LogManager::outputMessage);
    installCrashHandler();
}

void LogManager::outputMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    char letter = 'D';
    switch (type) {
    case QtInfoMsg:
        letter = 'I';
        break;
    case QtWarningMsg:
        letter = 'W';
        break;
    case QtCriticalMsg:
        letter = 'E';
        break;
    case QtFatalMsg:
        letter = 'F';
        break;
    default:
        break;
    }
    const unsigned number = LogFiles::lineNumber.fetch_add(1);
    const QByteArray time = nowText(LogFiles::TimeStyle::Line);
    const QByteArray line = formatLine(letter, number, time, context.file, context.line, text.toUtf8());

    if (letter == 'D') {
        LogFiles::writeAll(STDERR_FILENO, line.constData(), size_t(line.size()));
        return;
    }

    QMutexLocker lock(&fileMutex());
    const QByteArray key = letter + text.toUtf8();
    const qint64 nowMs = monotonicMs();
    if (type != QtFatalMsg && key == repeats.key && nowMs - repeats.writtenMs < kRepeatWindowMs) {
        ++repeats.held;
        return;
    }
    QByteArray out;
    if (repeats.held > 0)
        out = formatLine(repeats.key.at(0), number, time, nullptr, 0,
                         repeats.key.mid(1) + " (" + QByteArray::number(repeats.held) + " more times)");
    out += line;
    repeats = Repeats{key, nowMs, 0};
    int fd = LogFiles::fileFd.load();
    if (::access(LogFiles::logPath, F_OK) != 0) {
        // First line of the run, or the file was moved aside by a fatal message.
        if (fd >= 0)
            ::close(fd);
        fd = LogFiles::openLog(time.constData());
        LogFiles::fileFd = fd;
        liveBytes = sizeOf(fd);
    } else if (fd < 0) {
        fd = LogFiles::openLog(time.constData());
        LogFiles::fileFd = fd;
        liveBytes = sizeOf(fd);
    }
    if (fd < 0) {
        toStandardError(out, "opened", errno, time);
        return;
    }
    if (liveBytes + out.size() > kRotateBytes && liveBytes > 0) {
        fd = rotateBySize(fd, time);
        LogFiles::fileFd = fd;
    }
    if (LogFiles::writeAll(fd, out.constData(), size_t(out.size()))) {
        liveBytes += out.size();
        fileFailing = false;
    } else {
        toStandardError(out, "written", errno, time);
        liveBytes = sizeOf(fd);
    }

    if (type == QtFatalMsg) {
        // Qt aborts right after this; the crash handler then appends the back
        // trace of the abort to the same file through fatalFd.
        const QByteArray stem = "logFatal" + nowText(LogFiles::TimeStyle::Fatal);
        LogFiles::moveAside(LogFiles::logPath, LogFiles::logDir, stem.constData(), ".txt");
        LogFiles::fileFd = -1;
        const int previousFatal = LogFiles::fatalFd.exchange(fd);
        if (previousFatal >= 0)
            ::close(previousFatal);
    }
}

void SignalHandle(const char*, unsigned long)
{
}
