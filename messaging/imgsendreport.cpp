#include "imgsendreport.h"

#include <QDebug>

ImgSendReport& ImgSendReport::instance()
{
    static ImgSendReport report;
    return report;
}

QString ImgSendReport::add(double seconds)
{
    QMutexLocker lock(&m_lock);
    if (!m_clock.isValid())
        m_clock.start();
    const qint64 now = m_clock.elapsed();
    lock.unlock();
    const QString line = addAt(seconds, now);
    if (!line.isEmpty())
        qInfo().noquote() << line;
    return line;
}

QString ImgSendReport::addAt(double seconds, qint64 nowMs)
{
    QMutexLocker lock(&m_lock);
    if (m_lastReportMs < 0)
        m_lastReportMs = nowMs; // the first report measures from the first send
    m_sum += seconds;
    if (m_min == 0 || seconds < m_min)
        m_min = seconds;
    if (m_max == 0 || seconds > m_max)
        m_max = seconds;
    ++m_count;
    if (m_count % 100 != 0)
        return QString();
    // A hundred sends within one millisecond are possible on loopback: the rate
    // is then reported as unmeasurable rather than dividing by zero.
    const double perSendMs = double(nowMs - m_lastReportMs) / 100.0;
    const QString fps = perSendMs > 0 ? QString::number(1000.0 / perSendMs, 'f', 3) : QString("inf");
    const QString line = QString("ImgSend_Report --send:(%1) --min/max:(%2 / %3) --fps:%4")
                             .arg(m_sum / 100.0, 0, 'f', 3)
                             .arg(m_min, 0, 'f', 3)
                             .arg(m_max, 0, 'f', 3)
                             .arg(fps);
    m_lastReportMs = nowMs;
    m_sum = m_min = m_max = 0;
    return line;
}
