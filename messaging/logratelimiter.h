#pragma once
// Bounds the log lines one source writes about received traffic, so that a
// flood of datagrams cannot fill the log disk of a panel that runs for weeks.
#include <QElapsedTimer>
#include <QMutex>

class LogRateLimiter {
public:
    explicit LogRateLimiter(int linesPerSecond = 20) : m_limit(linesPerSecond) {}
    // At most `lines` lines in every window of windowMs.
    LogRateLimiter(int lines, int windowMs) : m_limit(lines), m_windowMs(windowMs) {}
    // True when one more line may be written now. When a new window starts
    // after lines were held back, *suppressed receives their number (else 0).
    bool allow(int* suppressed = nullptr);

private:
    QMutex m_mutex;
    QElapsedTimer m_window;
    int m_limit;
    int m_windowMs = 1000;
    int m_used = 0;
    int m_dropped = 0;
};
