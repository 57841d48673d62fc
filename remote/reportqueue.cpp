/*
 * Keeps a bounded FIFO under one mutex: producers push at the back, the worker takes from the
 * front, and a full queue frees one slot at a time, taking the oldest picture report before
 * anything else. Each loss is counted and logged at a limited rate, and the waker runs after every
 * push while the lock is still held.
 */
#include "reportqueue.h"

#include "logratelimiter.h"

#include <QDebug>

#include <algorithm>

namespace {
// One line a second at most about losses, whatever the picture rate.
LogRateLimiter dropLog(1);
} // namespace

// A capacity of zero or less becomes 1, so push always has a slot it can free.
ReportQueue::ReportQueue(int capacity) : m_capacity(std::max(1, capacity)) {}

void ReportQueue::push(const Message& m)
{
    QMutexLocker lock(&m_lock);
    // Example with capacity 2 holding [record, alarm]: a new picture is counted and dropped, while
    // a new record makes room by removing the record at the front.
    while (int(m_items.size()) >= m_capacity) {
        // A picture that finds the queue full of other messages is itself the
        // oldest picture there is: it gives way rather than a record or an alarm.
        const bool anyPicture = std::any_of(m_items.begin(), m_items.end(), [](const Message& x) { return x.picture; });
        if (!anyPicture && m.picture) {
            ++m_droppedPictures;
            ++m_droppedTotal;
            logDrop(m.path);
            return;
        }
        makeRoom();
    }
    m_items.push_back(m);
    if (m_waker)
        m_waker();
}

void ReportQueue::makeRoom()
{
    // The oldest picture goes first. With none queued, the front message goes, and only the total
    // count grows.
    auto victim = std::find_if(m_items.begin(), m_items.end(), [](const Message& x) { return x.picture; });
    if (victim == m_items.end())
        victim = m_items.begin();
    else
        ++m_droppedPictures;
    ++m_droppedTotal;
    const QString path = victim->path;
    m_items.erase(victim);
    logDrop(path);
}

void ReportQueue::logDrop(const QString& path)
{
    int held = 0;
    if (dropLog.allow(&held))
        qWarning().noquote() << "monitoring: the relay does not keep up; dropped" << path << "( in all" << m_droppedTotal
                             << "messages," << m_droppedPictures << "pictures )";
}

bool ReportQueue::take(Message& m)
{
    QMutexLocker lock(&m_lock);
    if (m_items.empty())
        return false;
    m = m_items.front();
    m_items.pop_front();
    return true;
}

int ReportQueue::size() const
{
    QMutexLocker lock(&m_lock);
    return int(m_items.size());
}

void ReportQueue::setCapacity(int capacity)
{
    QMutexLocker lock(&m_lock);
    m_capacity = std::max(1, capacity);
    // Shrinking drops messages through makeRoom, so pictures go first and every drop is counted.
    while (int(m_items.size()) > m_capacity)
        makeRoom();
}

void ReportQueue::clear()
{
    QMutexLocker lock(&m_lock);
    m_items.clear();
}

quint64 ReportQueue::droppedPictures() const
{
    QMutexLocker lock(&m_lock);
    return m_droppedPictures;
}

quint64 ReportQueue::droppedTotal() const
{
    QMutexLocker lock(&m_lock);
    return m_droppedTotal;
}

void ReportQueue::setWaker(std::function<void()> waker)
{
    QMutexLocker lock(&m_lock);
    m_waker = std::move(waker);
}
