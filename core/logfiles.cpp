/*
 * Holds the log state shared with the crash handler and the signal-safe helpers that build and
 * write log text. addTimeAt turns seconds into a civil date by integer arithmetic alone;
 * addLocalTime refreshes utcOffset, which addTime reads, so addTime prints UTC until addLocalTime
 * has succeeded once.
 */
#include "logfiles.h"

#include "main.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LogFiles {

char logDir[PATH_MAX] = {};
char logPath[PATH_MAX] = {};
std::atomic<int> fileFd{-1};
std::atomic<int> fatalFd{-1};
std::atomic<unsigned> lineNumber{0};
std::atomic<long> utcOffset{0};

Text& Text::add(const char* s, size_t n)
{
    // Copying stops one byte short of cap so the terminator always fits: with cap 4, adding
    // "hello" keeps "hel".
    while (n-- > 0 && len + 1 < cap)
        b[len++] = *s++;
    b[len] = 0;
    return *this;
}

Text& Text::add(const char* s)
{
    return add(s, strlen(s));
}

Text& Text::add(char c)
{
    return add(&c, 1);
}

Text& Text::num(uint64_t v, int width)
{
    char digits[24];
    int n = 0;
    // Digits come out lowest first and are emitted reversed; the do-while still gives "0" for 0,
    // and 7 with width 3 gives "007".
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v > 0);
    for (int i = n; i < width; ++i)
        add('0');
    while (n > 0)
        add(digits[--n]);
    return *this;
}

Text& Text::repeat(char c, int count)
{
    for (int i = 0; i < count; ++i)
        add(c);
    return *this;
}

namespace {

void addTimeAt(Text& t, const timespec& ts, long offset, TimeStyle style)
{
    // Civil date from a day count (proleptic Gregorian), without the C
    // library's time-zone machinery, which takes locks.
    const int64_t local = int64_t(ts.tv_sec) + offset;
    // Floor division for times before the epoch: local -1 gives day -1 at second 86399 rather than
    // day 0 at second -1.
    int64_t days = local / 86400;
    int64_t secs = local % 86400;
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    // Days now count from 1 March of year 0, putting leap days at year ends; an era is 400 years
    // of 146097 days. For local 0: era 4, day of era 135080, year of era 369, day of year 306, mp
    // 10, so year 1970, month 1, day 1.
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t doe = days - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    // mp counts months from March; mp 10 and 11 are January and February, which belong to the next
    // civil year, hence the added 1 below.
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    const uint64_t h = uint64_t(secs / 3600), mi = uint64_t(secs / 60 % 60), s = uint64_t(secs % 60);
    const uint64_t ms = uint64_t(ts.tv_nsec / 1000000);
    switch (style) {
    case TimeStyle::Line:
        t.num(uint64_t(year), 4).num(uint64_t(month), 2).num(uint64_t(day), 2).add('-');
        t.num(h, 2).num(mi, 2).num(s, 2).add('.').num(ms, 3);
        break;
    case TimeStyle::Rotation:
        t.num(uint64_t(year), 4).num(uint64_t(month), 2).num(uint64_t(day), 2).add('_');
        t.num(h, 2).num(mi, 2).num(s, 2);
        break;
    case TimeStyle::Fatal:
        t.num(uint64_t(year), 4).add('-').num(uint64_t(month), 2).add('-').num(uint64_t(day), 2).add('_');
        t.num(h, 2).add('-').num(mi, 2).add('-').num(s, 2).add('-').num(ms, 3);
        break;
    }
}

} // namespace

void addTime(Text& t, TimeStyle style)
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    addTimeAt(t, ts, utcOffset.load(std::memory_order_relaxed), style);
}

void addLocalTime(Text& t, TimeStyle style)
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    // Picks up a changed TZ as Qt's local time would.
    tzset();
    const time_t secs = ts.tv_sec;
    tm local{};
    long offset = utcOffset.load(std::memory_order_relaxed);
    // When localtime_r fails the last known offset is kept and used.
    if (localtime_r(&secs, &local)) {
        offset = local.tm_gmtoff;
        utcOffset.store(offset, std::memory_order_relaxed);
    }
    addTimeAt(t, ts, offset, style);
}

bool writeAll(int fd, const char* p, size_t n)
{
    while (n > 0) {
        // A short write advances the pointer and writes the rest; an interruption retries; any
        // other error returns false with errno left for the caller.
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += w;
        n -= size_t(w);
    }
    return true;
}

int openLog(const char* timeText)
{
    struct stat st {};
    // Existence is checked before open can create the file, so the banner goes only into a file
    // this call made.
    const bool existed = ::stat(logPath, &st) == 0;
    const int fd = ::open(logPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0 || existed)
        return fd;
    char buf[160];
    Text banner(buf, sizeof buf);
    banner.repeat('*', 57).add('\n');
    banner.add("create newlog version ").add(MP_SYS_VERSION).add(' ').add(timeText).add('\n');
    writeAll(fd, banner.data(), banner.size());
    return fd;
}

bool moveAside(const char* from, const char* dir, const char* stem, const char* ext)
{
    char buf[PATH_MAX];
    for (unsigned n = 0; n < 10000; ++n) {
        Text target(buf, sizeof buf);
        target.add(dir).add(stem);
        if (n > 0)
            target.add('_').num(n);
        target.add(ext);
        struct stat st {};
        // lstat, so a name held by a broken symbolic link also counts as taken; with stem "x" the
        // names tried are x.txt, x_1.txt, x_2.txt and so on.
        if (::lstat(target.data(), &st) == 0)
            continue;
        return ::rename(from, target.data()) == 0;
    }
    return false;
}

} // namespace LogFiles
