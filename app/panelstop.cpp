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

#include <QDebug>
#include <QThreadPool>

namespace {
// How long each thread is given; one that does not end is left to the end
// of the process.
constexpr int kWaitMs = 5000;
bool built = false;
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
    // instead of putting zeros over it.
    if (built) {
        CountersWriter& counters = CountersWriter::panel();
        counters.post(ResultCounters::text());
        if (counters.flush(kWaitMs))
            qInfo("stopped: counters saved");
        else
            qWarning("the counters could not be saved within %d ms", kWaitMs);
    }
    // What the bookkeeping writers keep: the counts and records the disk or
    // another program's lock held back, and the last ones handed over.
    if (gpResStatisticsParam) {
        if (gpResStatisticsParam->flush(kWaitMs))
            qInfo("stopped: statistics saved");
        else
            qWarning("the result statistics could not be saved within %d ms: %lld count(s) are lost", kWaitMs,
                     gpResStatisticsParam->unsavedCounts());
    }
    if (OperationRecord::flush(kWaitMs))
        qInfo("stopped: records saved");
    else
        qWarning("the operation record could not be saved within %d ms: %d record(s) are lost: %s", kWaitMs,
                 OperationRecord::keptCount(), qPrintable(OperationRecord::keptTexts().join(" | ")));
}
