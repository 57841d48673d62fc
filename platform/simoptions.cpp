#include "simoptions.h"

#include <cstdlib>
#include <sstream>

namespace sim {

std::vector<std::string> split(const std::string& text, char sep)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, sep)) {
        // Each part is trimmed and empty parts are dropped, so "a; ;b" gives two parts.
        part = trim(part);
        if (!part.empty())
            parts.push_back(part);
    }
    return parts;
}

std::string trim(const std::string& text)
{
    const char* ws = " \t\r\n";
    const auto b = text.find_first_not_of(ws);
    if (b == std::string::npos)
        return std::string();
    const auto e = text.find_last_not_of(ws);
    return text.substr(b, e - b + 1);
}

std::string envText(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

long envLong(const char* name, long def)
{
    const std::string v = envText(name);
    if (v.empty())
        return def;
    char* end = nullptr;
    const long n = std::strtol(v.c_str(), &end, 10);
    // Trailing text makes the whole value invalid, so "12x" gives def.
    return (end && *end == '\0') ? n : def;
}

std::string Entry::get(const std::string& key, const std::string& def) const
{
    const auto it = options.find(key);
    return it == options.end() ? def : it->second;
}

// The values of a repeated key, in the order they were given.
std::vector<std::string> Entry::all(const std::string& key) const
{
    std::vector<std::string> values;
    const auto range = options.equal_range(key);
    for (auto it = range.first; it != range.second; ++it)
        values.push_back(it->second);
    return values;
}

double Entry::number(const std::string& key, double def) const
{
    const std::string v = get(key);
    if (v.empty())
        return def;
    char* end = nullptr;
    const double d = std::strtod(v.c_str(), &end);
    return (end && *end == '\0') ? d : def;
}

bool Entry::pair(const std::string& key, char sep, int& a, int& b) const
{
    const std::string v = get(key);
    const auto at = v.find(sep);
    if (at == std::string::npos)
        return false;
    char* e1 = nullptr;
    char* e2 = nullptr;
    const std::string first = v.substr(0, at);
    const std::string second = v.substr(at + 1);
    const long x = std::strtol(first.c_str(), &e1, 10);
    const long y = std::strtol(second.c_str(), &e2, 10);
    // Example with sep 'x': "1280x1024" gives 1280 and 1024, while "x1024" or "12ax3" return false
    // and leave a and b unchanged.
    if (first.empty() || second.empty() || *e1 || *e2)
        return false;
    a = int(x);
    b = int(y);
    return true;
}

std::vector<Entry> parseEntries(const std::string& text)
{
    std::vector<Entry> entries;
    for (const std::string& device : split(text, ';')) {
        const std::vector<std::string> fields = split(device, ',');
        if (fields.empty())
            continue;
        Entry e;
        e.head = fields.front();
        for (size_t i = 1; i < fields.size(); ++i) {
            const auto eq = fields[i].find('=');
            // A bare option such as "mono" is stored with an empty value.
            if (eq == std::string::npos)
                e.options.emplace(fields[i], std::string());
            else
                e.options.emplace(trim(fields[i].substr(0, eq)), trim(fields[i].substr(eq + 1)));
        }
        entries.push_back(e);
    }
    return entries;
}

bool Schedule::parse(const std::string& text)
{
    // Reset first, so a text that fails to parse leaves the schedule empty and never active.
    at = -1;
    if (text.empty())
        return true;
    double a = 0, l = 0, e = 0;
    char plus = 0, slash = 0;
    std::istringstream in(text);
    in >> a >> plus >> l;
    if (!in || plus != '+' || a < 0 || l <= 0)
        return false;
    if (in >> slash) {
        // EVERY must exceed FOR, otherwise the window would never close.
        if (slash != '/' || !(in >> e) || e <= l)
            return false;
    }
    at = a;
    length = l;
    every = e;
    return true;
}

bool Schedule::active(double t) const
{
    if (at < 0 || t < at)
        return false;
    double since = t - at;
    // Example "10+2/30": at t = 41, since = 31 becomes 1, which is below 2, so the schedule is
    // active; at t = 43 since becomes 3, and it is not.
    if (every > 0)
        since -= every * static_cast<long long>(since / every);
    return since < length;
}

void Clock::restartAt(long long epochMs)
{
    const auto wallNow = std::chrono::system_clock::now();
    const auto epoch = std::chrono::system_clock::time_point(std::chrono::milliseconds(epochMs));
    // The steady start is moved back by the wall time elapsed since epochMs, so seconds() counts
    // from that moment; an epoch in the future gives negative seconds.
    start = std::chrono::steady_clock::now()
        - std::chrono::duration_cast<std::chrono::steady_clock::duration>(wallNow - epoch);
}

double Clock::seconds() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace sim
