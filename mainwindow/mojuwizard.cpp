// The main window's start-up, in the order the rest of the system relies on,
// and its small commands.
#include "mojuwizard.h"
#include "temperaturechartdata.h"

#include "cammerwidget.h"
#include "cameraregistry.h"
#include "choosebox.h"
#include "colorbutton.h"
#include "combobox.h"
#include "comlink.h"
#include "controlport.h"
#include "customionamewidget.h"
#include "drawroiwidget.h"
#include "hardwareconfigurationwidget.h"
#include "helpwidget.h"
#include "indexbutton.h"
#include "iostatus.h"
#include "ioboardnotice.h"
#include "iothread.h"
#include "main.h"
#include "network.h"
#include "numberinput.h"
#include "numcharinput.h"
#include "operationrecord.h"
#include "panelclock.h"
#include "paneldevices.h"
#include "panelstyle.h"
#include "paramdatabases.h"
#include "passwordbox.h"
#include "process.h"
#include "originalframes.h"
#include "resultimagecomposer.h"
#include "resultimagehandover.h"
#include "resstatisticsparam.h"
#include "savefialimagethread.h"
#include "inputgate.h"
#include "sidebysidejudging.h"
#include "simulatecamera.h"
#include "statisticswidget.h"
#include "warnbox.h"
#include "widgetchangecamera.h"
#include "wizardpara.h"
#include "wizardparawidget.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <QDate>
#include <QDebug>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QElapsedTimer>
#include <QtConcurrent>
#include <sys/time.h>

using PanelStyle::message;

namespace {

constexpr int kEnglish = 1;

} // namespace

MoJuWizard::MoJuWizard(QWidget* parent) : PanelWindow(nullptr)
{
    Q_UNUSED(parent);
    gpWin = this;
    setWindowFlags(Qt::CustomizeWindowHint);
    const QRect g = QGuiApplication::primaryScreen()->geometry();
    gShowW = g.right() - g.left() + 1;
    gShowH = g.bottom() - g.top() + 1;
    setFixedSize(gShowW, gShowH);
    qInfo("main window on a %dx%d screen", gShowW, gShowH);

    // A pending update from outside is run once and removed.
    if (QFile::exists(QStringLiteral("update.sh"))) {
        PanelProcess::shell(QStringLiteral("./update.sh"));
        PanelProcess::shell(QStringLiteral("sync"));
        PanelProcess::shell(QStringLiteral("cd ") + PanelProcess::platformPath(QStringLiteral("/root/bin-AOI")));
        PanelProcess::shell(QStringLiteral("rm -f update.sh"));
    }

    gpWPara = nullptr;
    gUseCameraType = 0xBC;
    createTimers();
    gpWarnBox = new WarnBox(nullptr);
    openDatabases();
    loadParameters();
    CheckCameraID();

    gpWarnBox->setButtonText(message(Msg::Confirm));
    gpWarnBox->setText(message(Msg::TheSystemIsInitializingPleaseWait));
    gpWarnBox->show();

    gpChooseBox = new ChooseBox(nullptr, 750, 370);
    gpNumPad = new NumberInput(nullptr);
    connect(gpNumPad, &QObject::destroyed, this, [] { gpNumPad = new NumberInput(nullptr); }, Qt::DirectConnection);
    gpNumCharPad = new NumCharInput(nullptr);
    connect(gpNumCharPad, &QObject::destroyed, this, [] { gpNumCharPad = new NumCharInput(nullptr); },
            Qt::DirectConnection);

    gpControlIO = new ControlPort();
    gpControlIO->IOSetOut(ControlPort::kClampHold, 1);
    gpControlIO->IOFlashOut();
    // The link may fail now or later (the poller reports it from its thread).
    connect(ComStatus(), &ComLinkStatus::failed, this, [](const QString& device, const QString& reason) {
        qWarning().noquote() << "IO link failed on" << device << ":" << reason;
        if (gpWarnBox) {
            gpWarnBox->setText(message(Msg::IOInitializationFailed));
            gpWarnBox->show();
        }
    }, Qt::QueuedConnection);
    // A board that falls silent or ignores the outputs holds whatever it
    // held: the operator must know, and know when it answers again.
    connect(gpControlIO, &ControlPort::sigBoardHealth, this, &IOBoardNotice::tell);
    startPollingEarly();

    grayTable.resize(256);
    for (int i = 0; i < 256; ++i)
        grayTable[i] = qRgb(i, i, i);

    QElapsedTimer took;
    took.start();
    QList<QFuture<void>> preparing = createCameraViews();
    const qint64 opened = took.elapsed();
    showCamera = numCamera == 1 ? 0 : numCamera;
    // The screens know the views only by their count, so they are built
    // while the pool prepares the views' judging.
    createScreens();
    createZoomButtons();

    customIONameWidget->init();
    customIONameWidget->hide();
    hardwareWidget = new HardwareConfigurationWidget(this);
    hardwareWidget->hide();
    gpPasswordBox = new PasswordBox(nullptr);
    // The keypad's confirm submits the login box while it is shown.
    if (gpNumPad)
        gpNumPad->connectLoginBox();
    const qint64 built = took.elapsed();
    // Nothing may run the event loop before this: a frame taken into a view
    // whose judging is being prepared, a box's loop, a cycle.
    waitJudgingPrepared(preparing);
    qInfo("start: %d camera views opened in %lld ms, the screens built by %lld ms, their judging prepared by %lld ms",
          numCamera, opened, built, took.elapsed());
    helpWidget->startDecoding();
    askAboutCameras();
    helpWidget->hide();
    wizardParaWidget->hide();
    drawROIWidget->hide();
    widgetChangeCamera->hide();
    ChangeCammer();

    makeFolders();

    runTimer = new QTimer(this);
    runTimer->setSingleShot(true);
    runTimer->setTimerType(Qt::PreciseTimer);
    connect(runTimer, &QTimer::timeout, this, &MoJuWizard::Run);
    noInputTimer = new QTimer(this);
    connect(noInputTimer, &QTimer::timeout, this, &MoJuWizard::InCheck);
    drawHintTimer = new QTimer(this);
    connect(drawHintTimer, &QTimer::timeout, this, &MoJuWizard::SlotDrawHint);
    static const char* const ticks[8] = {SLOT(TimerUp0()), SLOT(TimerUp1()), SLOT(TimerUp2()), SLOT(TimerUp3()),
                                         SLOT(TimerUp4()), SLOT(TimerUp5()), SLOT(TimerUp6()), SLOT(TimerUp7())};
    for (int u = 0; u < 8; ++u) {
        stageTimer[u] = new QTimer(this);
        // Delays are counted in ticks: coarse timers would drift by 5 % a tick.
        stageTimer[u]->setTimerType(Qt::PreciseTimer);
        connect(stageTimer[u], SIGNAL(timeout()), this, ticks[u]);
    }

    allocateResultImages();

    showTimer = new QTimer(this);
    connect(showTimer, &QTimer::timeout, this, &MoJuWizard::TimerShow);
    outNGTimer = new QTimer(this);
    connect(outNGTimer, &QTimer::timeout, this, &MoJuWizard::OutTimerOutNG);
    closeHoldTimer = new QTimer(this);
    connect(closeHoldTimer, &QTimer::timeout, this, &MoJuWizard::OutTimerNotAllowClose);
    thimbleHoldTimer = new QTimer(this);
    connect(thimbleHoldTimer, &QTimer::timeout, this, &MoJuWizard::OutTimerNotAllowThimble);
    for (QTimer* t : {showTimer, outNGTimer, closeHoldTimer, thimbleHoldTimer})
        t->setTimerType(Qt::PreciseTimer);

    recordDir = QDir(QStringLiteral("./RECORD"));
    statisticsDir = QDir(QStringLiteral("./ResStatistics"));
    QDir().mkpath(QStringLiteral("./RECORD"));
    QDir().mkpath(QStringLiteral("./ResStatistics"));
    checkDateTimer = new QTimer(this);
    connect(checkDateTimer, &QTimer::timeout, this, &MoJuWizard::SlotCheckDate);
    readStoredDate();
    SlotCheckDate();

    if (gisUseStatistics) {
        gpResStatisticsParam = new ResStatisticsParam;
        gpResStatisticsParam->checkDate();
    }
    // Thermal readings of the judgements go to the temperature history.
    TemperatureChartData::connectEngine();

    StartDetect();
    if (gpWPara->isCutCloseTimed && gpWPara->closeReHold > 0) {
        gpControlIO->IOSetOut(ControlPort::kClampHold, 1);
        gpControlIO->IOFlashOut();
    }
    guardUnseenOpenings();

    manualRun = false;
    for (bool& c : channelNG)
        c = false;
    manualStage = gDNum;
    installEventFilter(this);
    gpWarnBox->hide();

    cycleReady = true;
    runTimer->start(5);
    connect(gpControlIO, &ControlPort::sigIOChange, this, [this] { runTimer->start(1); }, Qt::QueuedConnection);
    checkDateTimer->start(60000);

    InsertRecord(message(Msg::TheSystemIsReadyThereIsCameras).arg(numCamera));
    // The monitoring heartbeat tells the service what the panel is doing.
    QPointer<MoJuWizard> self(this);
    QAM_NETMN::getInstance()->deviceStates = [self] {
        return self ? qMakePair(self->screenState, self->runState) : qMakePair(0, 0);
    };

    fpsTimer = new QTimer(this);
    connect(fpsTimer, &QTimer::timeout, this, &MoJuWizard::SlotFPS);
    fpsTimer->start(1000);
    cycleTime = 0;
    cycleStamp = nowTenths();
    gisRunWTD = true;

    CountRead();
    // Every view set its camera's speed before the camera first streamed.

    if (gpWPara->lcdOffTime > 0)
        lcdTimer->start(gpWPara->lcdOffTime * 1000);

    gpWarnBox->setParent(this, gpWarnBox->windowFlags());
    gpChooseBox->setParent(this, gpChooseBox->windowFlags() | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint);
    gpNumPad->setParent(this, gpNumPad->windowFlags());
    gpNumCharPad->setParent(this, gpNumCharPad->windowFlags());
    gpPasswordBox->setParent(this, gpPasswordBox->windowFlags());

    // What went wrong at the start is told once the notice of the start-up
    // is gone. A database that could not be used or restored leaves the
    // panel without its settings or regions: detection stays stopped with
    // the clamp held until the operator has seen to it (no restart: it
    // would find the same fault and restart again).
    // Without "PARAM.db" the language is not known: English, as the
    // warnings before a repair.
    const int language = paramProblem ? kEnglish : gLan;
    QStringList notices;
    if (!databaseProblems.isEmpty()) {
        StopDetect();
        gpControlIO->IOSetOut(ControlPort::kClampHold, 1);
        gpControlIO->IOFlashOut();
        notices << PanelStyle::message(Msg::SystemParameterFileErrorPleaseRestoreParameter, language) << databaseProblems;
        qCritical().noquote() << "detection stopped, clamp held:" << databaseProblems.join(QStringLiteral("; "));
    }
    // An IO board that could not be reached at the start.
    if (!ComIsOpen())
        notices << PanelStyle::message(Msg::IOInitializationFailed, language);
    if (!notices.isEmpty()) {
        gpWarnBox->setText(notices.join(QStringLiteral("\r\n")));
        gpWarnBox->show();
    }
}

MoJuWizard::~MoJuWizard()
{
    // The panel never ends its window; a test does, and leaves the process
    // clean for the next one. The input gate filters every event of the
    // application and asks the batch and the screens: it goes before any of
    // them (the children deleted after this body send events too).
    editorInput.reset();
    // No worker may judge a view deleted below.
    if (sideBySideJudging)
        sideBySideJudging->abandon();
    for (QObject* pad : {static_cast<QObject*>(gpNumPad), static_cast<QObject*>(gpNumCharPad)})
        if (pad)
            disconnect(pad, &QObject::destroyed, this, nullptr);
    ResultImageComposer::finish();
    OriginalFrames::finish();
    delete gpSaveFialImageThread;
    gpSaveFialImageThread = nullptr;
    delete gpControlIO;
    gpControlIO = nullptr;
    ResultImageHandover::releaseAll();
    for (int i = 0; i < kMaxCameras; ++i) {
        delete cammerWidget[i];
        cammerWidget[i] = nullptr;
        cameraViews[i] = nullptr;
    }
    numCamera = 0;
    gpWarnBox = nullptr;
    gpChooseBox = nullptr;
    gpNumPad = nullptr;
    gpNumCharPad = nullptr;
    gpPasswordBox = nullptr;
    if (gpWin == this)
        gpWin = nullptr;
}

void MoJuWizard::createTimers()
{
    logoutTimer = new QTimer(this);
    connect(logoutTimer, &QTimer::timeout, this, &MoJuWizard::TimerLogout);
    lcdTimer = new QTimer(this);
    connect(lcdTimer, &QTimer::timeout, this, &MoJuWizard::TimerLCD);
    for (int j = 0; j < 8; ++j) {
        confirmTimer[j] = new QTimer(this);
        confirmTimer[j]->setTimerType(Qt::PreciseTimer);
        connect(confirmTimer[j], &QTimer::timeout, this, [this, j] { confirmExpired(j); });
        inConfirmed[j] = false;
    }
}

void MoJuWizard::openDatabases()
{
    const ParamDatabases::OpenResult r = ParamDatabases::open(this, [](Msg n, int language) {
        gpWarnBox->hide();
        gpWarnBox->setText(PanelStyle::message(n, language));
        gpWarnBox->exec();
    });
    databaseProblems = r.problems;
    paramProblem = r.paramProblem;
    dbIn = QSqlDatabase::database(ParamDatabases::kParamConnection, false);
    dbRecord = QSqlDatabase::database(ParamDatabases::kRecordConnection, false);
    dbT = QSqlDatabase::database(ParamDatabases::kSerialConnection, false);
}

void MoJuWizard::loadParameters()
{
    gpWPara = new WizardPara;
    gpWPara->LoadDatafromFile();
    gpWParaBak = new WizardPara;
    gisUseStatistics = gpWPara->isStatistics;
    curStage = gpWPara->isProductDetect == 1 ? 0 : 1;
    gTempNum = gpWPara->tempNum;
    gPicNumNG = gpWPara->picNumNG;
    gPicNumOK = gpWPara->picNumOK;
    gisCOM = gpWPara->comNo;
    gisGrayHue = gpWPara->isGrayNotHue;
    gisCut = 1 - gpWPara->isNoLensOpt;
    gisColor = gpWPara->isColorMode;
}

QList<QFuture<void>> MoJuWizard::createCameraViews()
{
    numCamera = 0;
    // Each view reads its templates and makes its models on the pool as soon
    // as its camera is open, while the next views open: each view's work is
    // its own, and the start waits only for the slowest.
    QList<QFuture<void>> preparing;
    auto makeViews = [this, &preparing](const QList<cameraInfo>& list) {
        for (int i = 0; i < list.size() && i < kMaxCameras; ++i) {
            QElapsedTimer opening;
            opening.start();
            auto* view = new CammerWidget(this, numCamera, list[i]);
            qDebug("start: camera view %d %s in %lld ms", numCamera, view->isOpen ? "opened" : "not opened",
                   opening.elapsed());
            if (view->isOpen) {
                cammerWidget[numCamera] = view;
                cameraViews[numCamera] = view;
                ++numCamera;
                preparing << QtConcurrent::run([view] { view->prepareJudging(); });
            } else {
                delete view;
            }
        }
    };
    makeViews(cameraList);
    if (numCamera > 0)
        return preparing;
    auto* simulated = new SimulateCamera;
    cameraList = simulated->FindCameras();
    cameraInterfaceMap.insert(QStringLiteral("simulateCamera_IID"), simulated);
    cameraTypeInfo tally;
    tally.iid = QStringLiteral("simulateCamera_IID");
    tally.count = cameraList.size();
    cameraTypeList.append(tally);
    gisUseSimulateCamera = 1;
    qWarning() << "no camera opened: running on" << cameraList.size() << "simulated cameras";
    makeViews(cameraList);
    return preparing;
}

void MoJuWizard::waitJudgingPrepared(QList<QFuture<void>>& preparing)
{
    for (QFuture<void>& f : preparing)
        f.waitForFinished();
    preparing.clear();
#ifdef __GLIBC__
    // What the start read and let go again (templates, stores) lies free
    // amid the models in the allocator's pools: back to the system.
    malloc_trim(0);
#endif
}

void MoJuWizard::askAboutCameras()
{
    if (gisUseSimulateCamera == 1) {
        ChooseBox box(nullptr, gShowW, gShowH);
        box.setText(message(Msg::TheCameraWasUnavailablePleaseCheckThe));
        if (box.exec() == 1)
            SaveSN(1);
    } else if (cameraList.size() != gpWPara->serialCount && gpWPara->serialCount > 0) {
        gpChooseBox->setText(message(Msg::TheNumberOfCameraHasChangedPlease));
        if (gpChooseBox->exec() == 1) {
            SaveSN(1);
            FLushAll();
            PanelProcess::shell(QStringLiteral("reboot"));
        }
    }
}

void MoJuWizard::createScreens()
{
    ioStatusWidget = new IOStatusWidget(this);
    indexButton = new IndexButton(this);
    drawROIWidget = new DrawROIWidget(this);
    wizardParaWidget = new WizardParaWidget(this);
    helpWidget = new HelpWidget(this);
    widgetChangeCamera = new WidgetChangeCamera(this);
    customIONameWidget = new CustomIONameWidget(this);
    connect(gpControlIO, SIGNAL(sigIOChange()), ioStatusWidget, SLOT(refresh()));
}

void MoJuWizard::createZoomButtons()
{
    struct Button {
        ColorButton** member;
        int picture;
        int y;
        const char* slot;
        bool repeat;
    };
    const Button buttons[] = {{&btnEnlarge, 5, 300, SLOT(MEnlargeScale()), true},
                              {&btnRecovery, 0, 375, SLOT(MRecovery()), false},
                              {&btnReduce, 6, 450, SLOT(MReductionScale()), true},
                              {&btnMoveT, 1, 525, SLOT(SlotMoveT()), true},
                              {&btnMoveB, 2, 600, SLOT(SlotMoveB()), true},
                              {&btnMoveL, 3, 675, SLOT(SlotMoveL()), true},
                              {&btnMoveR, 4, 750, SLOT(SlotMoveR()), true}};
    for (const Button& b : buttons) {
        const QPixmap picture = gpPixmapMove[b.picture] ? *gpPixmapMove[b.picture] : QPixmap();
        auto* button = new ColorButton(picture, this);
        button->setGeometry(5, b.y, 70, 70);
        button->hide();
        if (b.repeat)
            button->SetRepeat();
        connect(button, SIGNAL(clicked()), this, b.slot);
        *b.member = button;
    }
    scaleTimer = new QTimer(this);
    connect(scaleTimer, &QTimer::timeout, this, &MoJuWizard::MTimerScale);
}

void MoJuWizard::makeFolders()
{
    for (int c = 1; c <= numCamera; ++c) {
        for (int s = 1; s <= kMaxStages; ++s) {
            resultState[c - 1][s - 1] = 0;
            for (int kind = 0; kind < 2; ++kind) {
                const QString path = QStringLiteral("%1//camera%2//detect%3//%4")
                                         .arg(QStringLiteral("./alarmimage"))
                                         .arg(c)
                                         .arg(s)
                                         .arg(kind == 0 ? QStringLiteral("NG") : QStringLiteral("OK"));
                resultDir[c - 1][s - 1][kind] = QDir(path);
                QDir().mkpath(path);
            }
            QDir().mkpath(QStringLiteral("./cammer%1%2").arg(c).arg(s));
            QDir().mkpath(QStringLiteral("%1//cammer%2%3").arg(QStringLiteral("./originalimage")).arg(c).arg(s));
        }
    }
}

void MoJuWizard::allocateResultImages()
{
    for (int i = 0; i < numCamera; ++i)
        ResultImageHandover::allocate(i, cammerWidget[i]->imageWidth, cammerWidget[i]->imageHeight);
    gpSaveFialImageThread = new SaveFialImageThread;
    gpSaveFialImageThread->start(QThread::InheritPriority);
}

void MoJuWizard::readStoredDate()
{
    storedDate = OperationRecord::readStoredDate(PanelClock::now().date());
}

qint64 MoJuWizard::nowTenths()
{
    timeval tv {};
    gettimeofday(&tv, nullptr);
    return qint64(tv.tv_sec) * 10 + tv.tv_usec / 100000;
}

bool MoJuWizard::paramScreenVisible() const
{
    return wizardParaWidget && wizardParaWidget->isVisible();
}

bool MoJuWizard::editorClosePolygon()
{
    if (!drawROIWidget)
        return false;
    drawROIWidget->SlotDrawPloygn();
    return true;
}

void MoJuWizard::editorNameCamera(int camera)
{
    if (!drawROIWidget)
        return;
    const QSignalBlocker quiet(drawROIWidget->comboCamera);
    drawROIWidget->comboCamera->setCurrentIndex(camera);
}

bool MoJuWizard::editorVisible() const
{
    return drawROIWidget && drawROIWidget->isVisible();
}

void MoJuWizard::resizeEvent(QResizeEvent* event)
{
    PanelWindow::resizeEvent(event);
}

void MoJuWizard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PanelStyle::drawBackground(p, rect());
}

