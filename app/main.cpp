#include "controlport.h"
#include "heaptrimmer.h"
#include "logmanager.h"
#include "main.h"
#include "messagetable.h"
#include "mojuwizard.h"
#include "network.h"
#include "operationrecord.h"
#include "panelshutdown.h"
#include "panelstyle.h"
#include "panelstop.h"
#include "process.h"
#include "resstatisticsparam.h"
#include "skinpictures.h"
#include "storagewarning.h"
#include "temperaturechartdata.h"
#include "warnbox.h"
#include "writedelaywatch.h"

#include "mapplication.h"

#include <QApplication>
#include <QCalendar>
#include <QDebug>
#include <QTextCodec>
#include <QThread>
#include <QTimer>
#include <opencv2/core/utility.hpp>

#include <fcntl.h>
#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#endif

int main(int argc, char** argv)
{
    // A stop during the start-up ends it in order too: a model being stored
    // is never cut in half.
    PanelShutdown::catchSignals();
#if defined(__x86_64__) || defined(__i386__)
    (void)iopl(3);
#endif
    gfLED = open(PanelProcess::platformPath("/dev/led").toLocal8Bit().constData(), O_RDWR | O_CLOEXEC);

    // Qt registers its Gregorian calendar on first use without a lock; threads
    // that format their first dates at the same moment can get an invalid
    // calendar (empty date texts) or crash. Register it before any thread runs.
    (void)QCalendar();
    // OpenCV's thread count is fixed here, before any thread can run OpenCV,
    // and never changed after: a change rebuilds its thread arena under
    // whatever runs OpenCV at that moment.
    cv::setNumThreads(qMax(1, QThread::idealThreadCount()));

    if (!MApplication::_instance)
        MApplication::_instance = new MApplication(argc, argv);
    PanelShutdown::setStopSteps(stopPanelThreads);
    PanelShutdown::listen();
    // The verdicts never wait for the statistics, the record or the
    // temperature history on the disk.
    ResStatisticsParam::writeBehind = true;
    OperationRecord::setWriteBehind(true);
    TemperatureChartData::writeBehind = true;

    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));

    if (!LogManager::__instance)
        LogManager::__instance = new LogManager();

    qInfo() << "application" << MP_APP_VERSION << " release";

    pMutexIO = new QMutex;
    pMutexSaveFail = new QMutex;
    for (int i = 0; i < 8; ++i) {
        pMutex[i] = new QMutex;
        phttpMutex[i] = new QMutex;
        isImageFill[i] = false;
    }

    // What cannot be stored is told on the shared warning box, which exists
    // by the time the event loop delivers the request.
    StorageWarning::setNotifier([] {
        qWarning("storage failure shown to the operator (message 135)");
        if (gpWarnBox) {
            gpWarnBox->setText(PanelStyle::message(Msg::DatabaseFailedToOpenPleaseRestart));
            // A notice already on screen shows the new text too.
            gpWarnBox->update();
            gpWarnBox->show();
        }
    });
    // What waits in memory for a slow disk, and its end, on the same box.
    WriteDelayWatch::setNotifier([](const QString& text) {
        qWarning().noquote() << "shown to the operator:" << text;
        if (gpWarnBox) {
            gpWarnBox->setText(text);
            gpWarnBox->update();
            gpWarnBox->show();
        }
    });

    fillMessageTable();
    LoadSkinPictures();
    gAppDirPath = QCoreApplication::applicationDirPath();

    ControlPort::pollFromStart = true;
    gpWin = new MoJuWizard();
    panelBuilt();
    writeVersionToJson();

    if (!QAM_NETMN::__instance)
        QAM_NETMN::__instance = new QAM_NETMN;
    QAM_NETMN::__instance->InitStart();

    gpControlIO->InitIOThread();
    gpWin->showFullScreen();
    // What production frees, the allocator gives back (the start gave back
    // its own when judging was prepared); frame-sized blocks from now on
    // with their free().
    HeapTrimmer::settle();
    HeapTrimmer::panel().start(QThread::LowestPriority);

    // Last, so that its exit hook runs before the destructors of everything
    // made during the start-up.
    PanelShutdown::install();
    QTimer::singleShot(0, [] { qDebug("start-up complete, event loop running"); });
    PanelShutdown::end(QApplication::exec());
}
