#pragma once
// The call log a camera stand-in keeps for tests: one line per SDK call, the
// oldest lines dropped past a bound so that a long demo run does not grow
// without end. Not locked: each stand-in writes and reads it under its own lock.
#include <deque>
#include <string>

namespace sim {

class CallLog {
public:
    void add(std::string line);
    // A printf-style line, cut at 511 characters.
    void addf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void clear() { lines.clear(); }
    // The whole log, a line each ending in '\n', NUL-terminated into buf (cut
    // to size - 1 characters); returns the length of the whole log.
    int copyTo(char* buf, int size) const;

private:
    static constexpr size_t kMaxLines = 20000;
    std::deque<std::string> lines;
};

} // namespace sim
