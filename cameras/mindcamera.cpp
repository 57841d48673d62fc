#include "mindcamera.h"

#include "conversions.h"
#include "gigerepair.h"
#include "mindcamerathread.h"
#include "wizardpara.h"

#include <QDebug>
#include <QMutexLocker>
#include <QThread>
#include <cstring>
#include <opencv2/imgproc.hpp>

MvDeviceRecord gCList[kMindDeviceCapacity];

namespace {

const char* const kIID = "mindCamera_IID";
// Pause after the address repair moved a camera, before enumerating again.
constexpr unsigned long kMoveSettleMs = 6000;
// The frame size until a camera is opened at its sensor's size.
constexpr int kDefaultWidth = 1920, kDefaultHeight = 1080;

QString serialOf(const MvDeviceRecord& r)
{
    return QString::fromLatin1(r.serial, int(qstrnlen(r.serial, sizeof r.serial)));
}

int enumerate(int& count)
{
    count = kMindDeviceCapacity;
    const int rc = CameraEnumerateDevice(gCList, &count);
    if (rc != MV_STATUS_OK)
        count = 0;
    count = qBound(0, count, kMindDeviceCapacity);
    return rc;
}

} // namespace

MindCamera::MindCamera()
    : BufferedCamera(kDefaultWidth, kDefaultHeight)
{
    clock.start();
}

MindCamera::MindCamera(const cameraInfo& info)
    : BufferedCamera(info, kDefaultWidth, kDefaultHeight)
{
    clock.start();
    // The record of this serial number; a later enumeration may have moved it.
    if (index >= 0 && index < kMindDeviceCapacity && serialOf(gCList[index]) == serialNumber) {
        device = gCList[index];
        return;
    }
    for (const MvDeviceRecord& r : gCList) {
        if (serialOf(r) == serialNumber) {
            device = r;
            return;
        }
    }
    std::memcpy(device.serial, info.serialNB, MV_DEVICE_SERIAL_SIZE - 1);
}

MindCamera::~MindCamera()
{
    // Objects live for the whole run; only tests end them, and then the
    // camera must not outlive its thread.
    runFlag = false;
    endThread(grabThread);
    if (handle > 0)
        CameraUnInit(handle);
}

QList<cameraInfo> MindCamera::FindCameras()
{
    if (RunGigeRepair() > 0)
        QThread::msleep(kMoveSettleMs);
    int count = 0;
    enumerate(count);
    QList<cameraInfo> list;
    for (int i = 0; i < count; ++i) {
        cameraInfo info;
        info.index = i;
        info.iid = kIID;
        std::memcpy(info.serialNB, gCList[i].serial, MV_DEVICE_SERIAL_SIZE);
        info.serialNB[MV_DEVICE_SERIAL_SIZE - 1] = '\0';
        list.append(info);
    }
    return list;
}

int MindCamera::findCamerasCount(bool)
{
    int count = 0;
    enumerate(count);
    return count;
}

CameraInterface* MindCamera::CreateNewCamera(cameraInfo info)
{
    return new MindCamera(info);
}

QString MindCamera::getIID()
{
    return QString::fromLatin1(kIID);
}

void MindCamera::setResolution()
{
    MvResolution res {};
    CameraGetImageResolution(handle, &res);
    res.index = 255;
    res.hOffset = 0;
    res.vOffset = 0;
    res.fovWidth = res.width = width;
    res.fovHeight = res.height = height;
    CameraSetImageResolution(handle, &res);
}

void MindCamera::setPixelFormat()
{
    if (!colourSensor) {
        // A grey sensor gives grey; colour frames are then made of grey.
        CameraSetIspOutFormat(handle, MV_ISP_MONO8);
        CameraSetMonochrome(handle, 0);
    } else if (isColor) {
        CameraSetMediaType(handle, 0);
        // Frames carry red in their first byte. The processing writes that
        // order itself where it can, so a frame goes out as it was processed;
        // otherwise every frame is turned round here.
        swapRedBlue = CameraSetIspOutFormat(handle, MV_ISP_RGB8) != MV_STATUS_OK;
        if (swapRedBlue)
            CameraSetIspOutFormat(handle, MV_ISP_BGR8);
    } else {
        CameraSetMediaType(handle, 1);
        CameraSetIspOutFormat(handle, MV_ISP_MONO8);
    }
}

bool MindCamera::CameraOpen()
{
    if (!lock)
        return false; // a prototype has no device
    if (handle > 0)
        CameraClose();
    CameraHandle h = 0;
    if (CameraInit(&device, -1, -1, &h) != MV_STATUS_OK)
        return false;
    handle = h;
    std::memset(&capability, 0, sizeof capability);
    CameraGetCapability(handle, &capability);
    colourSensor = !capability.isMonochrome;
    if (capability.maxWidth >= 2 && capability.maxHeight >= 2) {
        width = capability.maxWidth;
        height = capability.maxHeight;
    }
    setResolution();
    setPixelFormat();
    CameraSetAeState(handle, 0);
    CameraSetConnectionStatusCallback(handle, &MindCamera::MindConnectStateCallBack, this);
    CameraCommonCall(handle, "set_online_detect_interval(500)", nullptr, 0);
    if (!grabThread)
        grabThread = new MindCameraThread(this);
    sizeFrames();
    initImage();
    connected = true;
    return true;
}

void MindCamera::initImage()
{
    QMutexLocker g(lock);
    // The buffers take their memory on the grab thread when its first frame
    // comes: several cameras open one after another on the GUI thread, and
    // sized (and so cleared) here, each would hold the start up for pages
    // that the first frame overwrites anyway.
    std::vector<unsigned char>().swap(processed);
    std::vector<unsigned char>().swap(frameBuffer);
    newFrame = false;
}

size_t MindCamera::processedBytes() const
{
    // The processing writes what the picture output was set to: 3 bytes a
    // pixel from a colour sensor in colour, else 1.
    return size_t(pixelCount) * (colourSensor && isColor ? kColourPixelBytes : 1);
}

bool MindCamera::CameraStart()
{
    if (handle < 1 || !grabThread)
        return false;
    CameraPlay(handle);
    startThread(grabThread);
    // Silence is counted from now on.
    lastFrameMs = clock.elapsed();
    stallReported = false;
    return true;
}

void MindCamera::CameraStop()
{
    ::CameraStop(handle);
    runFlag = false;
}

void MindCamera::CameraClose()
{
    // The grab thread may hold a frame buffer of this handle, which the SDK
    // frees with the handle: it lets the frame go and ends first.
    runFlag = false;
    endThread(grabThread);
    if (handle > 0)
        CameraUnInit(handle);
    handle = 0;
}

void MindCamera::CameraLost()
{
    CameraStop();
    CameraClose();
}

bool MindCamera::CameraRestart()
{
    if (handle > 0 && streaming()) {
        // Reopened by an earlier call: back once a frame has come since.
        if (frameCounter.load() > restartMark && connected) {
            restartMark = -1;
            return true;
        }
        if (msSinceLastFrame() < kStallMs)
            return false;
        // Open but silent: go round again.
        CameraLost();
    }
    connected = false;
    int count = 0;
    enumerate(count);
    for (int i = 0; i < count; ++i) {
        if (serialOf(gCList[i]) != serialNumber)
            continue;
        device = gCList[i];
        if (!CameraOpen())
            return false;
        applySettings();
        if (!CameraStart()) {
            CameraClose();
            connected = false;
            return false;
        }
        restartMark = frameCounter.load();
        return false;
    }
    return false;
}

void MindCamera::applySettings()
{
    // In the order the view sets them at opening; the trigger always, so that
    // what the driver believes is what the camera does.
    CameraChangeTrig(externalTrigger);
    if (settings.gainStep)
        SetAdjustPlus(*settings.gainStep);
    if (settings.exposureMs)
        SetExposeTime(*settings.exposureMs);
    if (settings.contrast)
        SetContrast(*settings.contrast);
    if (settings.sharp)
        SetSharp(*settings.sharp);
    if (settings.gamma)
        SetGamma(*settings.gamma);
    if (settings.wdr)
        SetWDR(*settings.wdr);
    if (settings.whiteBalance)
        SetWB();
    if (settings.speed)
        CameraSetSpeed(*settings.speed);
}

bool MindCamera::grabOnce()
{
    MvFrameHead head {};
    unsigned char* raw = nullptr;
    if (CameraGetImageBuffer(handle, &head, &raw, 100) != MV_STATUS_OK)
        return false;
    const qint64 takenAt = frameClockMs();
    rawBuffer = raw;
    frameHead = head;
    if (head.width != width || head.height != height) {
        // A frame of another size than the one opened would not fit the buffers.
        if (!sizeWarned)
            qWarning() << "GigE camera" << serialNumber << "sent a frame of" << head.width << "x" << head.height
                       << "instead of" << width << "x" << height << "; frames of that size are dropped";
        sizeWarned = true;
        CameraReleaseImageBuffer(handle, raw);
        return false;
    }
    // Sized here at the first frame, and again after a trade left this
    // thread the caller's buffer when that had none.
    if (processed.size() != processedBytes())
        processed.resize(processedBytes());
    if (CameraImageProcess(handle, raw, processed.data(), &frameHead) != MV_STATUS_OK) {
        // The buffer holds what it held before, an older frame or none:
        // handed out, it would pass for a new picture of the mould.
        CameraReleaseImageBuffer(handle, raw);
        return false;
    }
    if (swapRedBlue && processed.size() == size_t(frameBytes)) {
        cv::Mat pixels(height, width, CV_8UC3, processed.data());
        cv::cvtColor(pixels, pixels, cv::COLOR_BGR2RGB);
    }
    bool announce = false;
    {
        // The processed frame's size says whether it is already what is
        // handed out.
        QMutexLocker g(lock);
        if (processed.size() == size_t(frameBytes)) {
            // The buffers change places instead of a copy, and the next frame
            // is processed into the one takeImage has finished with.
            frameBuffer.swap(processed);
        } else {
            // Colour frames made of a grey sensor's.
            if (frameBuffer.size() != size_t(frameBytes))
                frameBuffer.resize(size_t(frameBytes));
            const cv::Mat grey(height, width, CV_8UC1, processed.data());
            cv::Mat colour(height, width, CV_8UC3, frameBuffer.data());
            cv::cvtColor(grey, colour, cv::COLOR_GRAY2BGR);
        }
        ++frameCounter;
        announce = !newFrame;
        newFrame = true;
        frameTakenAt = takenAt;
    }
    if (announce)
        emit frameArrived();
    lastFrameMs = clock.elapsed();
    CameraReleaseImageBuffer(handle, raw);
    return true;
}

bool MindCamera::isCameraConnect()
{
    if (!connected)
        return false;
    // A camera can stay on the network and still stop sending; in free run
    // that is as good as lost. In trigger mode silence is normal.
    if (streaming() && !externalTrigger && msSinceLastFrame() > kStallMs) {
        if (!stallReported)
            qWarning() << "GigE camera" << serialNumber << "is connected but sent no frame for"
                       << msSinceLastFrame() << "ms";
        stallReported = true;
        return false;
    }
    return true;
}

void MindCamera::MindConnectStateCallBack(int, unsigned int message, unsigned int, void* context)
{
    auto* camera = static_cast<MindCamera*>(context);
    if (!camera)
        return;
    if (message == MV_CONNECTION_LOST)
        camera->connected = false;
    else if (message == MV_CONNECTION_BACK)
        camera->connected = true;
}

int MindCamera::stepToValue(int step, int min, int max, int scale)
{
    if (max <= min || scale <= 0)
        return min;
    return min + int(qint64(max - min) * step / scale);
}

int MindCamera::valueToStep(int value, int min, int max, int scale)
{
    if (max <= min || scale <= 0)
        return 0;
    const qint64 range = qint64(max) - min;
    // Rounded up, so that the step of a value set from a step is that step.
    const qint64 step = ((qint64(value) - min) * scale + range - 1) / range;
    return int(qBound<qint64>(0, step, scale));
}

void MindCamera::SetExposeTime(int ms)
{
    settings.exposureMs = ms;
    CameraSetExposureTime(handle, ms * 1000.0);
}

void MindCamera::SetAdjustPlus(int step)
{
    settings.gainStep = step;
    int min = 0, max = 0;
    CameraGetAeAnalogGainRange(handle, &min, &max);
    CameraSetAnalogGain(handle, int((max - min) * 0.015625 * step + min));
}

void MindCamera::SetSharp(int value)
{
    settings.sharp = value;
    CameraSetSharpness(handle, stepToValue(value, capability.sharpnessMin, capability.sharpnessMax, 100));
}

void MindCamera::SetContrast(int value)
{
    settings.contrast = value;
    CameraSetContrast(handle, stepToValue(value, capability.contrastMin, capability.contrastMax, 200));
}

void MindCamera::SetGamma(int value)
{
    settings.gamma = value;
    CameraSetGamma(handle, stepToValue(value, capability.gammaMin, capability.gammaMax, 250));
}

void MindCamera::SetWB()
{
    settings.whiteBalance = true;
    CameraSetOnceWB(handle);
}

void MindCamera::SetWDR(int on)
{
    settings.wdr = on;
    CameraCommonCall(handle, on ? "set_awdr_enable(true)" : "set_awdr_enable(false)", nullptr, 0);
}

void MindCamera::CameraSetSpeed(int speed)
{
    settings.speed = speed;
    CameraSetFrameSpeed(handle, isColor ? speed + 1 : speed);
}

void MindCamera::CameraChangeTrig(bool external)
{
    externalTrigger = external;
    CameraSetTriggerMode(handle, external ? MV_TRIGGER_HARDWARE : MV_TRIGGER_CONTINUOUS);
    if (!external)
        lastFrameMs = clock.elapsed(); // silence in trigger mode does not count
}

QJsonObject MindCamera::setOnceExposeTime(bool on)
{
    if (on) {
        CameraSetAeState(handle, 1);
        CameraSetAeTarget(handle, 120);
        CameraSetAeExposureRange(handle, 0.0, 100000.0);
        CameraSetAntiFlick(handle, 1);
        return QJsonObject();
    }
    CameraSetAeState(handle, 0);
    double us = 0;
    int gain = 0;
    if (CameraGetExposureTime(handle, &us) != MV_STATUS_OK || CameraGetAnalogGain(handle, &gain) != MV_STATUS_OK)
        return QJsonObject(); // nothing to report from a camera that does not answer
    QJsonObject result;
    result.insert("ExposureTime", us);
    result.insert("Gain", gain);
    return result;
}

void MindCamera::RestoreDefaultSettings(WizardPara* p, int n)
{
    if (!p || n < 0 || n > 7) {
        qWarning() << "GigE camera: no defaults restored for camera number" << n;
        return;
    }
    if (handle <= 0) {
        qWarning() << "GigE camera" << serialNumber << "is not open; its settings are kept";
        return;
    }
    CameraStop();
    CameraLoadParameter(handle, MV_PARAMETER_DEFAULTS);
    setResolution();
    if (colourSensor)
        CameraSetWbMode(handle, 0);
    setPixelFormat();
    CameraSetAeState(handle, 0);
    CameraSetMirror(handle, 0, 0);
    CameraSetMirror(handle, 1, 0);
    CameraSetFrameSpeed(handle, 0);

    // The factory set is now what the camera holds, and what a reopening
    // after a loss sets again.
    settings = Settings();
    double us = 0;
    if (CameraGetExposureTime(handle, &us) == MV_STATUS_OK) {
        settings.exposureMs = int(us / 1000);
        p->exposeTime[n] = *settings.exposureMs;
    }
    int min = 0, max = 0, gain = 0;
    if (CameraGetAeAnalogGainRange(handle, &min, &max) == MV_STATUS_OK && CameraGetAnalogGain(handle, &gain) == MV_STATUS_OK) {
        settings.gainStep = valueToStep(gain, min, max, 64);
        p->adjustPlus[n] = *settings.gainStep;
    }
    int v = 0;
    if (CameraGetSharpness(handle, &v) == MV_STATUS_OK) {
        settings.sharp = valueToStep(v, capability.sharpnessMin, capability.sharpnessMax, 100);
        p->sharp[n] = *settings.sharp;
    }
    if (CameraGetContrast(handle, &v) == MV_STATUS_OK) {
        settings.contrast = valueToStep(v, capability.contrastMin, capability.contrastMax, 200);
        p->contrast[n] = *settings.contrast;
    }
    if (CameraGetGamma(handle, &v) == MV_STATUS_OK) {
        settings.gamma = valueToStep(v, capability.gammaMin, capability.gammaMax, 250);
        p->gamma[n] = *settings.gamma;
    }
    CameraSetSpeed(p->cameraSpeed);
    // Loading the factory set left the camera free-running; the cycle still
    // decides the trigger.
    CameraChangeTrig(externalTrigger);
    CameraStart();
}
