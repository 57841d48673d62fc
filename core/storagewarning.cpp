/*
 * Keeps one process-wide State behind a mutex: what was reported, whether the operator was told,
 * and the notifier. report logs each new `what` once and posts the notifier on the first new
 * report of the run. reset clears the record so that reports log and notify again.
 */
#include "storagewarning.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutex>
#include <QSet>

namespace StorageWarning {

namespace {

struct State {
    QMutex mutex;
    QSet<QString> reported;
    bool told = false;
    std::function<void()> notifier;
};

State& state()
{
    // A function-local static is built on first use, whichever thread calls first.
    static State s;
    return s;
}

} // namespace

void report(const QString& what, bool kept)
{
    State& s = state();
    std::function<void()> tell;
    {
        QMutexLocker lock(&s.mutex);
        if (s.reported.contains(what))
            return;
        s.reported.insert(what);
        if (kept)
            qCritical().noquote() << "cannot store:" << what << "; it is kept in memory and written once storing works again";
        else
            qCritical().noquote() << "cannot store:" << what << "; it is lost until storing works again";
        // told is set even without a notifier, so a notifier set later is not called for earlier
        // reports.
        if (s.told)
            return;
        s.told = true;
        // Copied under the lock and run after it is released, so the notifier never runs with the
        // mutex held.
        tell = s.notifier;
    }
    if (!tell)
        return;
    // The warning box lives on the GUI thread; a writer thread only asks.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(tell), Qt::QueuedConnection);
}

void setNotifier(std::function<void()> tell)
{
    QMutexLocker lock(&state().mutex);
    state().notifier = std::move(tell);
}

bool told()
{
    QMutexLocker lock(&state().mutex);
    return state().told;
}

void reset()
{
    QMutexLocker lock(&state().mutex);
    state().reported.clear();
    state().told = false;
}

} // namespace StorageWarning
