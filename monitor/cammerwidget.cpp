#include "cammerwidget.h"

#include "camerainterface.h"
#include "cameraregistry.h"
#include "main.h"
#include "panelstyle.h"
#include "panelwindow.h"
#include "resultimagecomposer.h"
#include "warnbox.h"
#include "wizardpara.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QResizeEvent>
#include <QTimer>
#include <cstring>
#include <ctime>

CammerWidget::CammerWidget(PanelWindow* parent, int cammerNo, const cameraInfo& info)
    : QWidget(parent), CammerWidgetBase(cammerNo), win(parent)
{
    typeId = info.iid;
    std::memcpy(cameraIdentity, info.serialNB, sizeof info.serialNB);
    std::memcpy(cameraIdentity + sizeof info.serialNB, &info.reserved, sizeof info.reserved);
    setMouseTracking(true);
    // The view paints all of itself, so the window's background is not
    // painted under it at every frame.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    hide();
    createRegionPanel();

    // The frame buffers' memory is taken where the view prepares its judging
    // (prepareJudging), on a thread of its own, while the next view opens.
    frameBuffersPending = true;
    camera = CreateCamera(info);
    // Frames are taken as the camera's thread delivers them, not only in the
    // cycle's pass: a busy screen delays the picture, never its freshness.
    if (camera)
        connect(camera, &CameraInterface::frameArrived, this, [this] { UpdateImage(); }, Qt::QueuedConnection);
    if (camera)
        CameraOpen();
    if (!isOpen) {
        qWarning().noquote() << "camera" << cammerNo + 1 << "of" << info.iid << "did not open";
        return;
    }

    isHotCamera = camera->isHotCamera();
    showLive(); // black until the first frame

    detectOK = true;
    blinkPhase = 0;
    for (int s = 0; s < kStages; ++s) {
        ngHistoryCount[s] = 0;
        skipCheck[s] = false;
        sampleWanted[s] = false;
        // Each entry takes its frame when an NG frame is put in it.
        for (auto& h : ngHistory[s])
            std::vector<uchar>().swap(h);
    }
    ngHistoryIndex = 0;
    // The regions' masks are made where the judging is prepared, on the pool:
    // made here, they held up the opening of the next view.
    savedStore->LoadDatafromFile(this, false);
    HotCameraUpdateROI();
    // The speed is set before the camera first streams: set once it runs,
    // the camera is stopped and started again, and the GUI thread waits for
    // its grab thread to end, camera after camera.
    if (gpWPara)
        camera->CameraSetSpeed(gpWPara->cameraSpeed);
    CameraStart();

    alarmTimer = new QTimer(this);
    connect(alarmTimer, &QTimer::timeout, this, &CammerWidget::TimerShowAlarm);
    fpsCheckTimer = new QTimer(this);
    connect(fpsCheckTimer, &QTimer::timeout, this, &CammerWidget::TimerFPS);
    fpsCheckTimer->start(1000);
}

void CammerWidget::prepareJudging()
{
    if (!isOpen)
        return;
    // Wall and this thread's CPU time: on a busy machine the wall time
    // tells the load, the CPU time what the step costs.
    const auto cpuMs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
    };
    const qint64 cpu0 = cpuMs();
    QElapsedTimer took;
    took.start();
    AllocateFrameBuffers();
    frameBuffersPending = false;
    const qint64 buffers = took.elapsed(), buffersCpu = cpuMs() - cpu0;
    for (int g = 0; g < kStages; ++g)
        for (int j = 0; j < savedStore->roiNum[g]; ++j)
            roiMask[g][j] = savedStore->RegionMask(g, j);
    const qint64 masks = took.elapsed(), masksCpu = cpuMs() - cpu0;
    // Stored models are found current from the stages' files; only a stage
    // that is trained reads its templates and ignore points (useStage).
    RebuildModels(-1);
    // The models are made; the pictures they were made from stay in their
    // files until something uses the stage again (the editor, a retraining).
    for (int s = 0; s < allocatedStages(); ++s)
        releaseStage(s);
    qDebug("camera %d: judging prepared in %lld ms, %lld ms of CPU (frame buffers by %lld ms, %lld of CPU; region "
           "masks by %lld ms, %lld of CPU)",
           cameraNo, took.elapsed(), cpuMs() - cpu0, buffers, buffersCpu, masks, masksCpu);
}

CammerWidget::~CammerWidget()
{
    ResultImageComposer::waitFrameCopied(*this);
    releaseEngine();
    if (camera) {
        if (isOpen) {
            camera->CameraStop();
            camera->CameraClose();
        }
        delete camera;
    }
}

const WizardPara& CammerWidget::activeParams() const
{
    return win && win->paramScreenVisible() && gpWParaBak ? *gpWParaBak : *gpWPara;
}

bool CammerWidget::CameraOpen()
{
    camera->setColor(gisColor != 0);
    isOpen = camera->CameraOpen();
    if (!isOpen)
        return false;
    int w = 0, h = 0;
    camera->getImageResolution(w, h);
    ResultImageComposer::waitFrameCopied(*this);
    if (!SizeImageBuffers(w, h, gisColor != 0, gDNum, qMax(1, gTempNum))) {
        // A camera whose frames cannot be held is of no use to the cycle.
        camera->CameraClose();
        isOpen = false;
        return false;
    }
    if (!frameBuffersPending)
        AllocateFrameBuffers();
    showSW = showScaleX;
    showSH = showScaleY;
    CameraChangeTrig(false);
    SetAdjustPlus();
    SetExposeTime();
    SetContrast();
    SetSharp();
    SetGamma();
    SetWDR();
    SetWB();
    return true;
}

void CammerWidget::CameraClose()
{
    if (!isOpen)
        return;
    camera->CameraClose();
    isOpen = false;
}

bool CammerWidget::CameraStart()
{
    if (!isOpen)
        return false;
    camera->CameraStart();
    return true;
}

void CammerWidget::CameraStop()
{
    if (isOpen)
        camera->CameraStop();
}

void CammerWidget::SetSpeed()
{
    if (!isOpen)
        return;
    CameraStop();
    camera->CameraSetSpeed(gpWPara->cameraSpeed);
    CameraStart();
    peakFps = 0; // measured anew at the new speed
}

void CammerWidget::SetExposeTime()
{
    if (!isOpen)
        return;
    camera->SetExposeTime(activeParams().exposeTime[cameraNo]);
    SetWB();
}

void CammerWidget::SetAdjustPlus()
{
    if (!isOpen)
        return;
    camera->SetAdjustPlus(activeParams().adjustPlus[cameraNo]);
    SetWB();
}

void CammerWidget::SetSharp()
{
    if (isOpen)
        camera->SetSharp(activeParams().sharp[cameraNo]);
}

void CammerWidget::SetContrast()
{
    if (isOpen)
        camera->SetContrast(activeParams().contrast[cameraNo]);
}

void CammerWidget::SetGamma()
{
    if (isOpen)
        camera->SetGamma(activeParams().gamma[cameraNo]);
}

void CammerWidget::SetWDR()
{
    if (isOpen)
        camera->SetWDR(activeParams().isWDR);
}

void CammerWidget::SetWB()
{
    if (isOpen && gisColor)
        camera->SetWB();
}

void CammerWidget::CameraChangeTrig(bool external)
{
    if (isOpen)
        camera->CameraChangeTrig(external);
}

void CammerWidget::RestoreDefaultSettings()
{
    if (camera && gpWParaBak)
        camera->RestoreDefaultSettings(gpWParaBak, cameraNo);
}

void CammerWidget::HotCameraUpdateROI()
{
    if (camera)
        camera->SetParams(QVariant::fromValue(savedStore.get()), INTERFACE_SET_ROI);
}

int CammerWidget::HotCameraGetTemperature(int detect, int funcNO)
{
    int hundredths = 0;
    return HotCameraReadTemperature(detect, funcNO, &hundredths) ? hundredths : 0;
}

bool CammerWidget::HotCameraReadTemperature(int detect, int funcNO, int* hundredths)
{
    if (!camera || !hundredths)
        return false;
    // A driver without a reading leaves the answer invalid.
    QVariant answer;
    camera->GetParams(QVariant(QJsonObject{{"detect", detect}, {"funcNO", funcNO}}), answer,
                      INTERFACE_GET_TEMPERATURE);
    bool ok = false;
    const int value = answer.toInt(&ok);
    if (!answer.isValid() || !ok)
        return false;
    *hundredths = value;
    return true;
}

void CammerWidget::warnOperator(const QString& text)
{
    qWarning().noquote() << "camera" << cameraNo + 1 << ":" << text;
    if (gpWarnBox) {
        gpWarnBox->setText(text);
        gpWarnBox->show();
    }
}

bool CammerWidget::UpdateImage()
{
    if (!isOpen || frameHeld)
        return false;
    const bool live = (gSource == EditorSource::Closed || gSource == EditorSource::Live) && !gpWPara->isExtTrigger && !pictureKept;
    // A live picture that no longer follows the camera stays as it is: it is
    // kept before the next frame replaces it.
    if (liveShown && !live)
        showPicture(rawFrame.data(), shownSerial);
    // Taken, not copied, where the driver can trade buffers: rawFrame may be
    // another buffer afterwards, so nothing keeps its address across calls.
    // A camera that came back with another resolution delivers nothing the
    // view can judge: its frames wait in the driver.
    const bool ok = frameSizeFits() && camera->takeImage(rawFrame);
    if (ok) {
        ++pictureVersion;
        frameSerial = ++lastFrameSerial();
        // A frame that waited in the driver while this thread was busy is
        // as old as its capture: stamped with the copy time instead, a frame
        // from before a camera stalled would pass as fresh.
        const qint64 taken = camera->frameTakenMs();
        frameAtMs = taken >= 0 ? qMin(taken, clockMs()) : clockMs();
    }
    // The live picture is repainted once per frame: only when the shown one
    // is not already the newest.
    if (live && frameSerial != shownSerial) {
        showLive();
        if (!isVisible() || !newFrameLooksTheSame())
            update();
    }
    return ok;
}

bool CammerWidget::frameSizeFits()
{
    int w = 0, h = 0;
    camera->getImageResolution(w, h);
    const QSize now(w, h);
    if (now == QSize(imageWidth, imageHeight)) {
        if (otherFrameSize.isValid())
            qInfo("camera %d delivers frames of %dx%d again", cameraNo + 1, w, h);
        otherFrameSize = QSize();
        return true;
    }
    if (now != otherFrameSize) {
        otherFrameSize = now;
        qWarning("camera %d delivers frames of %dx%d, not the %dx%d it was opened and trained for: none is judged "
                 "until frames of %dx%d come again",
                 cameraNo + 1, w, h, imageWidth, imageHeight, imageWidth, imageHeight);
        if (gpWarnBox) {
            gpWarnBox->setText(PanelStyle::message(Msg::CameraPrefix).arg(cameraNo + 1) + PanelStyle::message(Msg::WarningTheCameraIsUnavailablePleaseCheck) + frameSizeNote());
            gpWarnBox->show();
        }
    }
    return false;
}

QString CammerWidget::frameSizeNote() const
{
    if (!otherFrameSize.isValid())
        return QString();
    return QStringLiteral("\n%1x%2 -> %3x%4")
        .arg(imageWidth)
        .arg(imageHeight)
        .arg(otherFrameSize.width())
        .arg(otherFrameSize.height());
}

void CammerWidget::showLive()
{
    liveShown = true;
    shownSerial = frameSerial;
    ++pictureVersion;
    UninitialisedBytes().swap(displayFrame);
}

void CammerWidget::showPicture(const uchar* bytes, quint64 serial)
{
    if (frameBytes <= 0)
        return;
    if (displayFrame.size() != size_t(frameBytes))
        displayFrame.resize(size_t(frameBytes));
    if (bytes)
        std::memcpy(displayFrame.data(), bytes, size_t(frameBytes));
    else
        std::fill(displayFrame.begin(), displayFrame.end(), uchar(0));
    liveShown = false;
    shownSerial = serial;
    ++pictureVersion;
}

void CammerWidget::showNoPicture()
{
    liveShown = false;
    shownSerial = kOtherPicture;
    ++pictureVersion;
    UninitialisedBytes().swap(displayFrame);
}

const uchar* CammerWidget::shownFrame() const
{
    if (liveShown)
        return rawFrame.size() == size_t(frameBytes) && frameBytes > 0 ? rawFrame.data() : nullptr;
    return displayFrame.size() == size_t(frameBytes) && frameBytes > 0 ? displayFrame.data() : nullptr;
}

quint64& CammerWidget::lastFrameSerial()
{
    static quint64 serial = 0;
    return serial;
}

qint64 CammerWidget::clockMs()
{
    return CameraInterface::frameClockMs();
}

void CammerWidget::TimerFPS()
{
    if (!isOpen)
        return;
    const int shownFps = fps;
    const bool frames = camera->CheckFPS(fps);
    // The rate is in the status line: frames that look the same do not
    // repaint it.
    if (fps != shownFps)
        update();
    peakFps = qMax(peakFps, fps);
    if (frames || !isAlive) {
        if (!isAlive)
            isAlive = camera->CameraRestart();
        return;
    }
    // No frame in the last second: a stall is tolerated while the camera
    // still answers; a camera that is gone is reported once.
    isAlive = camera->isCameraConnect();
    if (isAlive)
        return;
    if (win)
        win->LostCamera();
    camera->CameraLost();
    update();
}

void CammerWidget::TimerShowAlarm()
{
    // While a worker judges the frame it writes detectOK: the blink goes on
    // with the verdict the view paints, the one held when judging began.
    if (shownOK()) {
        blinkPhase = 0;
        alarmTimer->stop();
    } else {
        blinkPhase = 1 - blinkPhase;
    }
    update();
}

void CammerWidget::setWinSW()
{
    winSW = gShowW > 0 ? float(width()) / float(gShowW) : 1.0f;
}

void CammerWidget::setWinSH()
{
    winSH = gShowH > 0 ? float(height()) / float(gShowH) : 1.0f;
}

void CammerWidget::setShowSW()
{
    showSW = imageWidth > 0 ? float(width()) / float(imageWidth) : 1.0f;
}

void CammerWidget::setShowSH()
{
    showSH = imageHeight > 0 ? float(height()) / float(imageHeight) : 1.0f;
}

void CammerWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    setWinSW();
    setWinSH();
    setShowSW();
    setShowSH();
}
