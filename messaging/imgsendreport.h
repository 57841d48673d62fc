#pragma once
#include <QElapsedTimer>
#include <QMutex>
#include <QString>

// Process-wide figures of multipart image sends: every hundredth send logs the
// mean, smallest and largest duration and the sends per second since the last
// report. Sessions of different reactors send from different worker threads.
class ImgSendReport {
public:
    static ImgSendReport& instance();
    // Records one send; returns the report line when this send completed a
    // hundred, otherwise an empty string.
    QString add(double seconds);
    // As add(), but with the time since the previous report given (tests).
    QString addAt(double seconds, qint64 nowMs);

private:
    QMutex m_lock;
    double m_sum = 0;
    double m_min = 0;
    double m_max = 0;
    qint64 m_count = 0;
    qint64 m_lastReportMs = -1;
    QElapsedTimer m_clock;
};
