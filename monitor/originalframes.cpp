/*
 * Saves raw frames on a single background thread taken from OrderedPool, so the GUI thread only
 * queues each frame and moves on. A failed save adds to a shared atomic count, is logged, and
 * reports the frame's folder through StorageWarning. finish blocks until all queued saves are
 * done, and failures reads the count.
 */
#include "originalframes.h"

#include "orderedpool.h"
#include "storagewarning.h"

#include <QAtomicInt>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QThreadPool>

namespace OriginalFrames {

namespace {

QAtomicInt failed;

// One thread, so frames are written in the order they were handed over.
QThreadPool& writer()
{
    static QThreadPool* pool = OrderedPool::make();
    return *pool;
}

} // namespace

void write(const QImage& frame, const QString& file)
{
    // The lambda captures the QImage by value, so the queued job holds its own reference to the
    // pixels after write returns.
    writer().start([frame, file] {
        if (frame.save(file))
            return;
        failed.fetchAndAddRelaxed(1);
        qWarning().noquote() << "cannot write the raw frame" << file;
        StorageWarning::report(QStringLiteral("raw frames (%1)").arg(QDir::toNativeSeparators(QFileInfo(file).path())));
    });
}

void finish()
{
    writer().waitForDone();
}

int failures()
{
    return failed.loadRelaxed();
}

} // namespace OriginalFrames
