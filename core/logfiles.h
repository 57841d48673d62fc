#pragma once
// State and helpers shared by the message handler and the crash handler.
//
// Everything declared here may be used inside a signal handler: fixed buffers,
// atomics and plain system calls (open, write, stat, rename, clock_gettime);
// no allocation, no locks, no stdio.
#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>

namespace LogFiles {

// Absolute log folder, ending in '/', and its "log.txt"; set by the constructor.
extern char logDir[PATH_MAX];
extern char logPath[PATH_MAX];

// Descriptor of "log.txt" (-1: not open), and of the file that a fatal message
// has just been moved to, so that the abort that follows adds its back trace
// to the same report.
extern std::atomic<int> fileFd;
extern std::atomic<int> fatalFd;

// Running number of log lines, shared by all threads.
extern std::atomic<unsigned> lineNumber;
// Offset of local time from UTC in seconds, kept current by the message
// handler; the crash handler cannot ask the time-zone database.
extern std::atomic<long> utcOffset;

// A bounded text buffer that never allocates; text past its end is dropped.
class Text {
public:
    Text(char* buf, size_t size) : b(buf), cap(size) { b[0] = 0; }
    Text& add(const char* s);
    Text& add(const char* s, size_t n);
    Text& add(char c);
    Text& num(uint64_t v, int width = 0);
    Text& repeat(char c, int count);
    const char* data() const { return b; }
    size_t size() const { return len; }

private:
    char* b;
    size_t cap;
    size_t len = 0;
};

enum class TimeStyle {
    Line,     // yyyyMMdd-HHmmss.zzz
    Rotation, // yyyyMMdd_hhmmss
    Fatal,    // yyyy-MM-dd_HH-mm-ss-zzz
};

// The current local time in the given style, from the last known UTC offset.
// Safe inside a signal handler.
void addTime(Text& t, TimeStyle style);

// The current local time in the given style from the C library's time zone,
// refreshing the offset that addTime uses. Safe on any thread, at any moment
// (Qt's date formatting is not: its first uses on several threads at once
// can race on the calendar registry and give an empty text); not inside a
// signal handler.
void addLocalTime(Text& t, TimeStyle style);

// Writes the whole buffer, retrying after interruptions and short writes.
bool writeAll(int fd, const char* p, size_t n);

// Opens "log.txt" for appending, creating it with its banner when it does not
// exist. -1 when it cannot be opened.
int openLog(const char* timeText);

// Renames `from` to dir + stem + ext, or to dir + stem + "_N" + ext with the
// first N from 1 whose name is free, so that a moved log never replaces another.
bool moveAside(const char* from, const char* dir, const char* stem, const char* ext);

// Makes what the crash handler needs in advance (the pipe for frame texts).
void prepareCrashReport();

} // namespace LogFiles
