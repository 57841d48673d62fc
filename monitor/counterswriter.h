#pragma once
// Writes the counters file off the GUI thread. The cycle posts the file's
// whole new contents after its verdict and goes on at once; the writer puts
// them on the disk with SafeSave. Only the newest contents matter, so a post
// replaces whatever still waits. A write that fails is logged once while the
// failure lasts, told through StorageWarning, and retried (at once on a newer
// post, else after the retry interval) until it succeeds: the last state is
// never dropped. The shutdown flushes it.
#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

class CountersWriter : public QThread {
public:
    explicit CountersWriter(const QString& file, int retryAfterMs = 2000);
    // Tries once more to write what waits, then ends the thread.
    ~CountersWriter() override;

    // The panel's writer of "count.txt" (never destroyed: the shutdown
    // flushes it).
    static CountersWriter& panel();

    // The file's new contents; the thread starts on the first post.
    void post(const QByteArray& contents);
    // Waits until everything posted is on the disk (true), or until an
    // attempt made for the newest contents after this call failed, or `ms`
    // passed (false). The contents stay queued either way.
    bool flush(int ms);

protected:
    void run() override;

private:
    const QString path;
    const int retryMs;
    QMutex mutex;
    QWaitCondition wake; // work for the thread
    QWaitCondition done; // an attempt ended
    QByteArray newest;    // the last contents posted
    bool waiting = false; // newest is not yet on the disk, and no attempt is under way for it
    bool busy = false;    // an attempt is under way
    bool failing = false;
    bool hurry = false;   // a flush waits: no retry interval
    bool stopping = false;
    quint64 attempts = 0;
};
