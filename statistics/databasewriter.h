#pragma once
// Writes one SQLite file of the panel's bookkeeping (the result statistics,
// the operation record) on a thread of its own, so that no verdict, output
// or pulse waits for the disk or for another program's lock on the file.
//
// Work is posted as jobs and done in the order posted, on the writer's own
// connection. A job that fails (the file held by another program, a disk that
// will not take it) stays first and is tried again after the retry interval,
// at once while someone flushes, until it succeeds: nothing posted is dropped
// and nothing overtakes it. A file step (a day's file moved into the archive)
// is a job too, run with the connection closed, in its place in the order:
// what was posted before it goes into the file it moves, what is posted
// after it into the fresh one. A job posted with a key replaces the waiting job
// of the same key at the end of the queue: a newer whole state (all the
// counts) makes the older one needless. The connection is closed whenever
// the queue runs empty or an attempt fails, so that a file moved or replaced
// meanwhile is opened afresh.
#include <QMutex>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

#include <functional>

class DatabaseWriter : public QThread {
public:
    // A job writes on the open database; false, with the reason in `why`,
    // when the disk did not take it (it is rolled back and tried again).
    using Job = std::function<bool(QSqlDatabase& db, QString* why)>;

    // `database` is opened relative to the working folder at each open;
    // `purpose` names the data in the log and the storage warning ("result
    // statistics"); `whenOpened` prepares a fresh connection (a table
    // that must exist) and may fail like a job.
    DatabaseWriter(const QString& database, const QString& purpose, Job whenOpened = {}, int retryAfterMs = 2000);
    // Tries once more to write what waits, then ends the thread; what is
    // still not written is logged.
    ~DatabaseWriter() override;

    // Queues `job` after what waits; the thread starts on the first post.
    // `label` names it in waitingLabels().
    void post(Job job, int key = 0, const QString& label = QString());
    // Queues a step on the file itself, run with the connection closed;
    // false, with the reason in `why`, to be tried again.
    using FileStep = std::function<bool(QString* why)>;
    void postFileStep(FileStep step, const QString& label = QString());
    // Keeps trying, without the retry interval, until everything posted is
    // written (true) or `ms` passed (false; ms < 0: no limit). What waits
    // stays queued either way.
    bool flush(int ms);
    // Has the writer try at once and waits for that attempt: true when
    // everything posted is written, false once an attempt begun after this
    // call failed.
    bool attemptNow();
    // Has the writer try again at once, without waiting for it.
    void retryNow();
    // The jobs not yet written, and their labels.
    int waiting();
    QStringList waitingLabels();
    // How long the oldest job not yet written has waited (ms; 0 when none).
    qint64 oldestWaitMs();
    // Whether the writer has failed since its last success.
    bool failing();

    // Holds the writer, its file closed, while the caller moves the file
    // away (a day change): true when nothing waits and no attempt is under
    // way, else false and nothing is held. release() lets it go on.
    bool holdIfIdle();
    void release();

protected:
    void run() override;

private:
    struct Entry {
        Job job;
        FileStep step; // instead of job
        int key = 0;
        QString label;
        qint64 postedAt = 0; // monotonic ms; a replacing job keeps the older time
    };
    void enqueue(Entry entry);
    bool attempt(QSqlDatabase& db, const Entry& entry, QString* why);

    const QString file;
    const QString what;
    const Job onOpen;
    const int retryMs;
    QMutex mutex;
    QWaitCondition wake; // work for the thread
    QWaitCondition done; // an attempt ended
    QList<Entry> queue;  // the first one is under way while busy
    bool busy = false;
    bool held = false;
    bool isFailing = false;
    int hurry = 0; // flushes waiting: no retry interval
    bool stopping = false;
    quint64 attempts = 0;
    quint64 lastFailed = 0; // the number of the last attempt that failed
};
