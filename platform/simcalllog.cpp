/*
 * Keeps a bounded list of log lines, formats printf-style lines into it, and copies the whole list
 * out as one NUL-terminated text.
 */
#include "simcalllog.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace sim {

void CallLog::add(std::string line)
{
    lines.push_back(std::move(line));
    if (lines.size() > kMaxLines)
        lines.pop_front();
}

void CallLog::addf(const char* fmt, ...)
{
    char text[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    add(text);
}

// Returns the full length even when buf is null or too small, so a caller can size a buffer and
// call again.
int CallLog::copyTo(char* buf, int size) const
{
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    if (buf && size > 0) {
        const size_t n = std::min(all.size(), size_t(size - 1));
        std::memcpy(buf, all.data(), n);
        buf[n] = '\0';
    }
    return int(all.size());
}

} // namespace sim
