/*
 * Each window opens at the first call after the last one expired. Refused lines are counted and
 * reported once, at the next window's first call.
 */
#include "logratelimiter.h"

bool LogRateLimiter::allow(int* suppressed)
{
    QMutexLocker lock(&m_mutex);
    if (suppressed)
        *suppressed = 0;
    if (!m_window.isValid() || m_window.elapsed() >= m_windowMs) {
        m_window.start();
        m_used = 0;
        if (suppressed)
            *suppressed = m_dropped;
        m_dropped = 0;
    }
    if (m_used >= m_limit) {
        ++m_dropped;
        return false;
    }
    ++m_used;
    return true;
}
