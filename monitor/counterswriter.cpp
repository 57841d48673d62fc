/*
 * Keeps one pending copy of the counters file under a mutex and writes it from its own thread.
 * post stores the newest contents and wakes run; run takes a copy, writes it with SafeSave while
 * unlocked, and after a failure keeps it pending until a newer post or the retry interval. The
 * attempts counter and the done condition let flush wait for attempts to end, and stopping lets
 * run leave after its current attempt.
 */
#include "counterswriter.h"

#include "safesave.h"
#include "storagewarning.h"

#include <QDeadlineTimer>
#include <QDebug>

CountersWriter::CountersWriter(const QString& file, int retryAfterMs) : path(file), retryMs(retryAfterMs)
{
    setObjectName("counters writer");
}

CountersWriter::~CountersWriter()
{
    {
        // stopping is set under the mutex before the wake, so run, waiting on wake, cannot miss
        // it; wait() then joins after the last attempt.
        QMutexLocker lock(&mutex);
        stopping = true;
        wake.wakeAll();
    }
    wait();
}

CountersWriter& CountersWriter::panel()
{
    // Allocated on the first call and never deleted, so the destructor never runs for this writer.
    static CountersWriter* writer = new CountersWriter(QStringLiteral("count.txt"));
    return *writer;
}

void CountersWriter::post(const QByteArray& contents)
{
    {
        QMutexLocker lock(&mutex);
        newest = contents;
        waiting = true;
        wake.wakeAll();
    }
    // A thread that has finished is not restarted, so later posts only replace newest.
    if (!isRunning() && !isFinished())
        start();
}

bool CountersWriter::flush(int ms)
{
    QDeadlineTimer deadline(ms);
    QMutexLocker lock(&mutex);
    // When the thread is not running, no attempt can come: the result is simply whether anything
    // still waits.
    if (!isRunning())
        return !waiting;
    // The attempt under way may be for older contents than the newest.
    const quint64 enough = attempts + (waiting && busy ? 2 : 1);
    hurry = true;
    wake.wakeAll();
    // Example: attempts 5, an attempt under way and newer contents waiting give enough 7, so the
    // loop covers the running attempt and the one for the newest, and ends after those even if
    // they failed.
    while ((waiting || busy) && attempts < enough)
        if (!done.wait(&mutex, deadline))
            break;
    hurry = false;
    return !waiting && !busy;
}

void CountersWriter::run()
{
    QMutexLocker lock(&mutex);
    for (;;) {
        while (!waiting && !stopping)
            wake.wait(&mutex);
        // With waiting false here, stopping is set; contents still waiting get one more attempt
        // before the loop ends.
        if (!waiting)
            break;
        const QByteArray contents = newest;
        waiting = false;
        busy = true;
        // Unlocked during the write, so post and flush never wait on the disk.
        lock.unlock();
        QString why;
        const bool ok = SafeSave::write(path, contents, &why);
        lock.relock();
        busy = false;
        ++attempts;
        if (ok) {
            if (failing)
                qInfo().noquote() << "counters saved again to" << path;
            failing = false;
        } else {
            // Newer contents posted meanwhile replace these; else they wait.
            if (contents == newest)
                waiting = true;
            if (!failing)
                qWarning().noquote() << "counters could not be saved to" << path << ":" << why
                                     << "; kept and tried again";
            failing = true;
        }
        done.wakeAll();
        if (!ok) {
            lock.unlock();
            StorageWarning::report("counters in " + path, true);
            lock.relock();
            // After a failure a stopping writer ends without further retries.
            if (stopping)
                break;
            // Newer contents are tried at once, the same ones after a while.
            if (!hurry && contents == newest)
                wake.wait(&mutex, retryMs);
        }
    }
}
