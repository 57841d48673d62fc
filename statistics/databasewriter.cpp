/*
 * Runs a queue of database jobs and file steps on one worker thread. post() and postFileStep()
 * append under the mutex and start the thread. run() takes the first entry, attempts it with the
 * lock released, and removes it only on success. The condition wake signals new work, a release or
 * a stop; done signals the end of each attempt to flush() and attemptNow(). busy marks the head as
 * under way, so enqueue() does not replace it and holdIfIdle() refuses.
 */
#include "databasewriter.h"

#include "storagewarning.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QElapsedTimer>
#include <QSqlError>

#include <atomic>

namespace {

// While someone flushes, a failed attempt is tried again after this pause
// instead of the retry interval: short, yet no busy loop on a disk that
// fails at once.
constexpr unsigned long kHurriedRetryMs = 20;

qint64 monotonicMs()
{
    // The function-local static starts at first use and is shared by all writers, so postedAt
    // values compare across entries.
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

} // namespace

DatabaseWriter::DatabaseWriter(const QString& database, const QString& purpose, Job whenOpened, int retryAfterMs)
    : file(database), what(purpose), onOpen(std::move(whenOpened)), retryMs(retryAfterMs)
{
    setObjectName("database writer");
}

DatabaseWriter::~DatabaseWriter()
{
    {
        QMutexLocker lock(&mutex);
        stopping = true;
        // held is cleared so a held writer still gets its last attempts; run() then keeps writing
        // until the queue is empty or an attempt fails.
        held = false;
        wake.wakeAll();
    }
    // wait() blocks until run() returns, so the queue is read afterwards with no thread touching
    // it.
    wait();
    if (!queue.isEmpty())
        qWarning().noquote() << what << "in" << file << ":" << queue.size() << "write(s) not stored at the end";
}

void DatabaseWriter::post(Job job, int key, const QString& label)
{
    Entry e;
    e.job = std::move(job);
    e.key = key;
    e.label = label;
    enqueue(std::move(e));
}

void DatabaseWriter::postFileStep(FileStep step, const QString& label)
{
    Entry e;
    e.step = std::move(step);
    e.label = label;
    enqueue(std::move(e));
}

void DatabaseWriter::enqueue(Entry entry)
{
    entry.postedAt = monotonicMs();
    {
        QMutexLocker lock(&mutex);
        // The last entry may be replaced unless it is the one under way; what
        // it held has waited since it was posted.
        if (entry.key != 0 && !queue.isEmpty() && queue.last().key == entry.key && !(busy && queue.size() == 1)) {
            entry.postedAt = queue.last().postedAt;
            queue.last() = std::move(entry);
        } else {
            queue.append(std::move(entry));
        }
        wake.wakeAll();
    }
    // A finished thread is not restarted, so posts after the stop stay queued.
    if (!isRunning() && !isFinished())
        start();
}

bool DatabaseWriter::flush(int ms)
{
    const QDeadlineTimer deadline = ms < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(ms);
    QMutexLocker lock(&mutex);
    if (queue.isEmpty())
        return true;
    // The queue is not empty, so the thread was started; not running means it has ended and
    // nothing would drain the queue.
    if (!isRunning())
        return false;
    ++hurry;
    wake.wakeAll();
    // done also wakes on failed attempts, so the queue is checked again after each signal; a
    // timeout leaves with what is still queued.
    while (!queue.isEmpty())
        if (!done.wait(&mutex, deadline))
            break;
    --hurry;
    return queue.isEmpty();
}

bool DatabaseWriter::attemptNow()
{
    QMutexLocker lock(&mutex);
    if (queue.isEmpty())
        return true;
    if (!isRunning())
        return false;
    // The attempt under way began before this call.
    const quint64 firstOwn = attempts + (busy ? 2 : 1);
    ++hurry;
    wake.wakeAll();
    // There is no deadline: this waits until the queue empties or one of its own attempts fails.
    while (!queue.isEmpty() && lastFailed < firstOwn)
        done.wait(&mutex);
    --hurry;
    return queue.isEmpty();
}

void DatabaseWriter::retryNow()
{
    QMutexLocker lock(&mutex);
    wake.wakeAll();
}

int DatabaseWriter::waiting()
{
    QMutexLocker lock(&mutex);
    return queue.size();
}

QStringList DatabaseWriter::waitingLabels()
{
    QMutexLocker lock(&mutex);
    QStringList labels;
    for (const Entry& e : qAsConst(queue))
        labels << e.label;
    return labels;
}

qint64 DatabaseWriter::oldestWaitMs()
{
    QMutexLocker lock(&mutex);
    return queue.isEmpty() ? 0 : monotonicMs() - queue.first().postedAt;
}

bool DatabaseWriter::failing()
{
    QMutexLocker lock(&mutex);
    return isFailing;
}

bool DatabaseWriter::holdIfIdle()
{
    QMutexLocker lock(&mutex);
    // Idle means no entry waits and none is under way; the connection is then closed, because
    // run() closes it whenever the queue empties.
    if (!queue.isEmpty() || busy)
        return false;
    held = true;
    return true;
}

void DatabaseWriter::release()
{
    QMutexLocker lock(&mutex);
    held = false;
    wake.wakeAll();
}

bool DatabaseWriter::attempt(QSqlDatabase& db, const Entry& entry, QString* why)
{
    // A file step runs with the connection closed so the file can be moved; the next job reopens
    // it.
    if (entry.step) {
        db.close();
        return entry.step(why);
    }
    if (!db.isOpen()) {
        db.setDatabaseName(file);
        if (!db.open()) {
            *why = db.lastError().text();
            return false;
        }
        // A failing open hook closes the connection again, so the hook runs once more at the next
        // open.
        if (onOpen && !onOpen(db, why)) {
            db.close();
            return false;
        }
    }
    return entry.job(db, why);
}

void DatabaseWriter::run()
{
    // Qt's named connections are process-wide, so each writer thread gets a distinct name.
    static std::atomic<int> serial{0};
    const QString connection = QStringLiteral("writer-%1").arg(++serial);
    {
        // The database object lives in an inner scope so that it is destroyed before
        // removeDatabase().
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        QMutexLocker lock(&mutex);
        for (;;) {
            while ((queue.isEmpty() || held) && !stopping)
                wake.wait(&mutex);
            // The wait above ends on an empty or held queue only when stopping, which ends the
            // thread.
            if (queue.isEmpty() || held)
                break;
            // A copy is taken, because the list may grow or change while the lock is released.
            const Entry entry = queue.first();
            // A stop asked for before this attempt makes it the last; one
            // asked for while it ran still gets an attempt of its own.
            const bool last = stopping;
            busy = true;
            // The lock is released during the attempt so posts, queries and flushes do not wait
            // for the disk.
            lock.unlock();
            QString why;
            const bool ok = attempt(db, entry, &why);
            // A file moved or replaced meanwhile is opened afresh next time.
            if (!ok)
                db.close();
            lock.relock();
            busy = false;
            ++attempts;
            if (ok) {
                queue.removeFirst();
                if (queue.isEmpty())
                    db.close();
                if (isFailing)
                    qInfo().noquote() << what << "stored again, with everything kept meanwhile";
                isFailing = false;
                done.wakeAll();
                continue;
            }
            // Recorded for attemptNow(), which waits for a failure numbered at or after its own
            // first attempt.
            lastFailed = attempts;
            if (!isFailing)
                qWarning().noquote() << what << "not stored:" << why
                                     << QStringLiteral("; %1 write(s) kept in memory and written again later").arg(queue.size());
            isFailing = true;
            done.wakeAll();
            // The storage warning is raised with the lock released.
            lock.unlock();
            StorageWarning::report(what + " in " + file, true);
            lock.relock();
            if (last)
                break;
            if (!stopping)
                wake.wait(&mutex, hurry > 0 ? kHurriedRetryMs : ulong(retryMs));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}
