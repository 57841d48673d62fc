#include "panelstop.h"

#include "cammerwidget.h"
#include "controlport.h"
#include "counterswriter.h"
#include "heaptrimmer.h"
#include "main.h"
#include "operationrecord.h"
#include "panelwindow.h"
#include "qextserialbase.h"
#include "resstatisticsparam.h"
#include "resultcounters.h"
#include "savefialimagethread.h"
#include "temperaturechartdata.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QThread>
#include <QThreadPool>

namespace {
// How long each thread is given; one that does not end is left to the end
// of the process.
constexpr int kWaitMs = 5000;
// How long the stop keeps trying to store what the panel keeps (counters,
// statistics, records, temperatures), all together: a backup program may
// hold a file for a copy of it, and the stop outlasts that.
constexpr int kStoreWaitMs = 20000;
bool built = false;

int left(const QDeadlineTimer& deadline)
{
    return int(qMax<qint64>(0, deadline.remainingTime()));
}
} // namespace

void panelBuilt()
{
    built = true;
}

void stopPanelThreads()
{
    if (!HeapTrimmer::panel().finish(kWaitMs))
        qWarning("the heap trimmer did not stop within %d ms", kWaitMs);
    if (gpControlIO) {
        if (gpControlIO->stopIOThread(kWaitMs)) {
            qInfo("stopped: IO thread");
            // Nothing uses the line any more: closing it takes its lock
            // file in /run/lock with it, which would otherwise stay behind
            // after every stop.
            delete gpCom;
            gpCom = nullptr;
        } else
            qWarning("the IO thread did not stop within %d ms", kWaitMs);
    }
    if (auto* win = dynamic_cast<PanelWindow*>(gpWin)) {
        for (CammerWidget* view : win->cammerWidget) {
            if (!view)
                continue;
            view->CameraStop();
            view->CameraClose();
        }
        for (QThreadPool* pool : win->findChildren<QThreadPool*>())
            if (!pool->waitForDone(kWaitMs))
                qWarning("judging did not end within %d ms", kWaitMs);
        qInfo("stopped: cameras");
    }
    // Models trained at the start (or a retraining) are stored by the pool:
    // a file cut in half would be read at the next start.
    if (!QThreadPool::globalInstance()->waitForDone(kWaitMs))
        qWarning("training did not end within %d ms", kWaitMs);
    if (gpSaveFialImageThread) {
        gpSaveFialImageThread->stop();
        if (gpSaveFialImageThread->wait(kWaitMs))
            qInfo("stopped: writers");
        else
            qWarning("the result-image writer did not stop within %d ms", kWaitMs);
    }
    // The counts of the last verdicts reach the disk; a stop during the
    // start-up, before the main window has read them, leaves the file alone
    // instead of putting zeros over it. Each writer keeps trying until the
    // disk takes it or the stop's time for storing is over.
    const QDeadlineTimer storing(kStoreWaitMs);
    if (built) {
        CountersWriter& counters = CountersWriter::panel();
        counters.post(ResultCounters::text());
        bool saved = counters.flush(left(storing));
        while (!saved && !storing.hasExpired()) {
            QThread::msleep(50);
            saved = counters.flush(left(storing));
        }
        if (saved)
            qInfo("stopped: counters saved");
        else
            qWarning("the counters could not be saved within %d ms: count.txt lacks the last counts %s", kStoreWaitMs,
                     ResultCounters::text().constData());
    }
    // What the bookkeeping writers keep: the counts, records and rows the
    // disk or another program's lock held back, and the last ones handed over.
    if (gpResStatisticsParam) {
        if (gpResStatisticsParam->flush(left(storing)))
            qInfo("stopped: statistics saved");
        else
            qWarning("the result statistics could not be saved within %d ms: %lld count(s) are lost: %s", kStoreWaitMs,
                     gpResStatisticsParam->unsavedCounts(), qPrintable(gpResStatisticsParam->unsavedDescription()));
    }
    if (OperationRecord::flush(left(storing)))
        qInfo("stopped: records saved");
    else
        qWarning("the operation record could not be saved within %d ms: %d record(s) are lost: %s", kStoreWaitMs,
                 OperationRecord::keptCount(), qPrintable(OperationRecord::keptTexts().join(" | ")));
    if (TemperatureChartData* temperatures = TemperatureChartData::instance) {
        if (temperatures->flush(left(storing)))
            qInfo("stopped: temperature history saved");
        else
            qWarning("the temperature history could not be saved within %d ms: %d row(s) are lost", kStoreWaitMs,
                     temperatures->waitingRows());
    }
}
