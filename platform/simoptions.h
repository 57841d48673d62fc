#pragma once
// Configuration texts of the camera stand-ins.
//
// A list of devices is separated by ';'. Each device is a head (its serial
// number or address) followed by ','-separated options "key=value"; a key may
// repeat. Times are seconds since the stand-in was (re)configured.
#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace sim {

std::vector<std::string> split(const std::string& text, char sep);
std::string trim(const std::string& text);
// The variable's text, empty when unset.
std::string envText(const char* name);
// The variable as an integer, def when unset or not a number.
long envLong(const char* name, long def);

struct Entry {
    std::string head;
    std::multimap<std::string, std::string> options;

    std::string get(const std::string& key, const std::string& def = std::string()) const;
    std::vector<std::string> all(const std::string& key) const;
    double number(const std::string& key, double def) const;
    // "AxB" into a and b; false (both untouched) when absent or malformed.
    bool pair(const std::string& key, char sep, int& a, int& b) const;
};
std::vector<Entry> parseEntries(const std::string& text);

// "AT+FOR" or "AT+FOR/EVERY": from AT seconds on, for FOR seconds, again every
// EVERY seconds. An empty schedule is never active.
class Schedule {
public:
    bool parse(const std::string& text);
    bool active(double t) const;
    bool empty() const { return at < 0; }

private:
    double at = -1, length = 0, every = 0;
};

// Seconds since a fixed start, for schedules and frame clocks.
class Clock {
public:
    Clock() : start(std::chrono::steady_clock::now()) {}
    void restart() { start = std::chrono::steady_clock::now(); }
    // Counts from a wall-clock time (milliseconds since the epoch) instead.
    void restartAt(long long epochMs);
    double seconds() const;

private:
    std::chrono::steady_clock::time_point start;
};

} // namespace sim
