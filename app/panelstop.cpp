#include "panelstop.h"

#include "cammerwidget.h"
#include "controlport.h"
#include "counterswriter.h"
#include "main.h"
#include "panelwindow.h"
#include "resultcounters.h"
#include "savefialimagethread.h"

#include <QDebug>
#include <QThreadPool>

namespace {
// How long each thread is given; one that does not end is left to the end
// of the process.
constexpr int kWaitMs = 5000;
} // namespace

void stopPanelThreads()
{
    if (gpControlIO) {
        if (gpControlIO->stopIOThread(kWaitMs))
            qInfo("stopped: IO thread");
        else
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
    if (gpSaveFialImageThread) {
        gpSaveFialImageThread->stop();
        if (gpSaveFialImageThread->wait(kWaitMs))
            qInfo("stopped: writers");
        else
            qWarning("the result-image writer did not stop within %d ms", kWaitMs);
    }
    // The counts of the last verdicts reach the disk.
    CountersWriter& counters = CountersWriter::panel();
    counters.post(ResultCounters::text());
    if (counters.flush(kWaitMs))
        qInfo("stopped: counters saved");
    else
        qWarning("the counters could not be saved within %d ms", kWaitMs);
}
