#include "myzorcamera.h"

#include "acamwire.h"
#include "conversions.h"
#include "messaginglimits.h"
#include "wizardpara.h"
#include "zorcamerasdk.h"

#include <QDebug>
#include <climits>
#include <cmath>
#include <cstring>

tZorCameraDevInfo gZorCList[12];

namespace {
constexpr unsigned kFormatNv21 = 0x020C0066;
constexpr unsigned kFormatMono8 = 0x01080001;
// A camera that stays away is reported in the log at most this often.
constexpr int kRestartLogMs = 10000;

QString formatName(unsigned format)
{
    return QStringLiteral("%1 (0x%2)")
        .arg(format == kFormatNv21 ? QStringLiteral("NV21") : QStringLiteral("Mono8"))
        .arg(format, 8, 16, QLatin1Char('0'));
}

QString idText(const char* field, size_t size)
{
    return QString::fromUtf8(field, int(strnlen(field, size)));
}
} // namespace

MyZorCamera::MyZorCamera()
{
    std::memset(&devInfo, 0, sizeof devInfo);
}

MyZorCamera::~MyZorCamera()
{
    // The picture thread ends with the handle; only then can the buffer go.
    CameraClose();
    delete[] frameBuffer;
    delete mutex;
}

bool MyZorCamera::CameraOpen()
{
    if (!mutex)
        return false; // the prototype is never opened
    CameraClose();
    int h = -1;
    if (ZorCameraInit(&devInfo, -1, -1, h) != 0)
        return false;
    QMap<QString, QVariant> size;
    ZorCameraGetParams(h, {"width", "height"}, size, false);
    const double reportedW = size.value("width").toDouble();
    const double reportedH = size.value("height").toDouble();
    // Whole numbers of an int's range: their products are exact in 64 bits.
    const auto whole = [](double v) { return v >= 1 && v <= double(INT_MAX) && v == std::floor(v); };
    if (!whole(reportedW) || !whole(reportedH) || (isColor && (qint64(reportedW) % 2 || qint64(reportedH) % 2))) {
        qWarning().noquote() << "smart camera" << AcamWire::quotedId(devId) << "reports no usable picture size:" << size;
        ZorCameraUnInit(h);
        return false;
    }
    // A picture travels as one message body, which the link refuses above
    // its limits: a camera of a larger picture could never deliver one, and
    // its frame buffer is not worth holding.
    const qint64 pixels = qint64(reportedW) * qint64(reportedH);
    const qint64 body = isColor ? pixels * 3 / 2 : pixels;
    if (body > MessagingLimits::kMaxContentLength || reportedW > MessagingLimits::kMaxImageSide
        || reportedH > MessagingLimits::kMaxImageSide) {
        qWarning().noquote() << "smart camera" << AcamWire::quotedId(devId) << "reports a picture of" << qint64(reportedW)
                             << "x" << qint64(reportedH) << "(" << body << "bytes), more than its link carries ("
                             << MessagingLimits::kMaxContentLength << "bytes); not opened";
        ZorCameraUnInit(h);
        return false;
    }
    const int w = int(reportedW);
    const int ht = int(reportedH);
    if (m_sized && (w != width || ht != height)) {
        qWarning().noquote() << "smart camera" << AcamWire::quotedId(devId) << "now reports" << w << "x" << ht << "instead of" << width
                             << "x" << height << "; not opened";
        ZorCameraUnInit(h);
        return false;
    }
    const unsigned format = isColor ? kFormatNv21 : kFormatMono8;
    const int code = ZorCameraSetIspOutFormat(h, format);
    if (code == -2 || code == -12) {
        ZorCameraUnInit(h);
        qWarning().noquote() << "smart camera" << AcamWire::quotedId(devId)
                             << "did not answer the picture format request; not opened";
        return false;
    }
    {
        QMutexLocker lock(mutex);
        width = w;
        height = ht;
        // Bounded by the link's limit above: both fit in an int.
        frameSize = int(pixels);
        const int bytes = int(isColor ? pixels * kColourPixelBytes : pixels);
        if (!frameBuffer || bytes != bufferSize) {
            delete[] frameBuffer;
            frameBuffer = new unsigned char[size_t(bytes)]();
            bufferSize = bytes;
        }
        newFrame = false;
    }
    m_sized = true;
    if (code != 0) {
        // The camera cannot give the pictures this panel is set up for (a
        // mono camera asked for colour), and no reopening changes that. It
        // stays this view's camera, closed: it never delivers, so the view
        // reports it lost and the machine stays held, while the log names
        // the camera, the format and the camera's code once.
        ZorCameraUnInit(h);
        if (!m_formatRefused)
            qWarning().noquote() << "smart camera" << AcamWire::quotedId(devId) << "refuses the picture format"
                                 << formatName(format) << "with code" << code
                                 << "; kept closed and lost until the colour setting matches the camera";
        m_formatRefused = true;
        return true;
    }
    handle = h;
    ZorCameraRegisterImageCallBack(handle, &MyZorCamera::ZorCallback, this);
    ZorCameraRegisterConnectionStatusCallback(handle, &MyZorCamera::ZorConnectStateCallback, this);
    return true;
}

void MyZorCamera::CameraClose()
{
    if (handle < 0)
        return;
    const int h = handle;
    handle = -1;
    ZorCameraUnInit(h);
}

bool MyZorCamera::CameraStart()
{
    ZorCameraPlay(handle);
    return true;
}

void MyZorCamera::CameraStop()
{
    ZorCameraStop(handle);
}

void MyZorCamera::CameraLost()
{
    CameraStop();
    CameraClose();
}

bool MyZorCamera::findInList(int count)
{
    for (int i = 0; i < count && i < 12; ++i) {
        if (idText(gZorCList[i].devId, sizeof gZorCList[i].devId) == devId) {
            index = i;
            devInfo = gZorCList[i];
            return true;
        }
    }
    return false;
}

bool MyZorCamera::CameraRestart()
{
    // The enumeration and the requests wait in nested event loops, in which
    // the view's once-a-second check comes again: that one must not start a
    // second restart of the same camera.
    if (m_restarting)
        return false;
    // A camera that refused the picture format is not reopened in a loop:
    // it would refuse again.
    if (m_formatRefused) {
        cameraOk = false;
        return false;
    }
    m_restarting = true;
    cameraOk = false;
    CameraClose();
    int count = 12;
    ZorCameraEnumerateDevice(gZorCList, count);
    if (findInList(count)) {
        cameraOk = CameraOpen() && !m_formatRefused;
        if (cameraOk)
            CameraStart();
    }
    if (cameraOk) {
        if (m_restartFails > 0)
            qInfo().noquote() << "smart camera" << AcamWire::quotedId(devId) << "back after" << m_restartFails << "attempts";
        m_restartFails = 0;
    } else {
        ++m_restartFails;
        if (!m_restartLog.isValid() || m_restartLog.elapsed() >= kRestartLogMs) {
            m_restartLog.start();
            qWarning().noquote() << "smart camera" << AcamWire::quotedId(devId) << "not back yet (" << m_restartFails << "attempts)";
        }
    }
    m_restarting = false;
    return cameraOk;
}

void MyZorCamera::SetExposeTime(int ms)
{
    ZorCameraSetExposureTime(handle, double(ms));
}

void MyZorCamera::SetAdjustPlus(int step)
{
    ZorCameraSetAnalogGain(handle, double(step));
}

void MyZorCamera::SetSharp(int value)
{
    ZorCameraSetSharpness(handle, value);
}

void MyZorCamera::SetContrast(int value)
{
    ZorCameraSetContrast(handle, value);
}

void MyZorCamera::SetGamma(int value)
{
    ZorCameraSetGamma(handle, value);
}

void MyZorCamera::SetWDR(int on)
{
    ZorCameraSetHDR(handle, on ? 1 : 0);
}

bool MyZorCamera::CheckFPS(int& out)
{
    const int now = frameCount.load();
    fps = now - lastFrameCount;
    lastFrameCount = now;
    out = fps;
    return fps != 0;
}

void MyZorCamera::getImageResolution(int& w, int& h)
{
    w = width;
    h = height;
}

bool MyZorCamera::getImage(unsigned char* dst)
{
    if (!mutex || !dst)
        return false;
    QMutexLocker lock(mutex);
    if (!newFrame || !frameBuffer)
        return false;
    std::memcpy(dst, frameBuffer, size_t(bufferSize));
    newFrame = false;
    handedTakenAt = frameTakenAt;
    return true;
}

void MyZorCamera::RestoreDefaultSettings(WizardPara* p, int n)
{
    if (!p || n < 0 || n > 7) {
        qWarning() << "smart camera: no defaults restored for camera number" << n;
        return;
    }
    CameraStop();
    SetExposeTime(20);
    SetAdjustPlus(1);
    SetSharp(50);
    SetContrast(100);
    SetGamma(100);
    CameraStart();
    p->exposeTime[n] = 20;
    p->adjustPlus[n] = 1;
    p->sharp[n] = 50;
    p->contrast[n] = 100;
    p->gamma[n] = 100;
}

QList<cameraInfo> MyZorCamera::FindCameras()
{
    ZorCameraSdkInit(0);
    int count = 12;
    ZorCameraEnumerateDevice(gZorCList, count);
    QList<cameraInfo> list;
    for (int i = 0; i < count && i < 12; ++i) {
        cameraInfo info;
        info.index = i;
        info.iid = getIID();
        const QByteArray id = idText(gZorCList[i].devId, sizeof gZorCList[i].devId).toUtf8();
        std::memcpy(info.serialNB, id.constData(), size_t(qMin(id.size(), int(sizeof info.serialNB) - 1)));
        list << info;
    }
    return list;
}

int MyZorCamera::findCamerasCount(bool)
{
    int count = 12;
    ZorCameraEnumerateDevice(gZorCList, count);
    return count;
}

CameraInterface* MyZorCamera::CreateNewCamera(cameraInfo info)
{
    auto* camera = new MyZorCamera;
    camera->index = info.index;
    camera->devId = QString::fromUtf8(info.serialNB, int(strnlen(info.serialNB, sizeof info.serialNB)));
    camera->mutex = new QMutex;
    // The record of this id, wherever the last enumeration put it.
    if (!camera->findInList(12) && info.index >= 0 && info.index < 12)
        camera->devInfo = gZorCList[info.index];
    return camera;
}

bool MyZorCamera::isCameraConnect()
{
    // A camera program that hangs delivers nothing until it is restarted; the
    // restart request reaches every camera of its subnet. A camera that
    // refused the picture format is not hanging: no restart helps there.
    if (!m_formatRefused)
        ZorCameraRebootProcess(handle);
    return false;
}

void MyZorCamera::ZorCallback(cv::Mat picture, void* user)
{
    if (picture.empty() || !user)
        return;
    static_cast<MyZorCamera*>(user)->take(picture);
}

void MyZorCamera::take(const cv::Mat& picture)
{
    QMutexLocker lock(mutex);
    const int rows = isColor ? height * 3 / 2 : height;
    if (!frameBuffer || picture.type() != CV_8UC1 || !picture.isContinuous() || picture.cols != width
        || picture.rows != rows) {
        const int n = m_dropped.fetch_add(1) + 1;
        int held = 0;
        if (m_dropLog.allow(&held))
            qWarning().noquote() << "smart camera" << AcamWire::quotedId(devId) << ": picture of" << picture.cols << "x" << picture.rows
                                 << "with" << picture.channels() << "channels dropped; expected" << width << "x"
                                 << rows << "with 1 (" << n << "dropped so far)";
        return;
    }
    if (isColor)
        yuv420sp2rgb(picture, frameBuffer);
    else
        std::memcpy(frameBuffer, picture.data, size_t(frameSize));
    frameCount.fetch_add(1);
    const bool announce = !newFrame;
    newFrame = true;
    frameTakenAt = frameClockMs();
    lock.unlock();
    if (announce)
        emit frameArrived();
}

void MyZorCamera::ZorConnectStateCallback(unsigned int status, unsigned int, void* user)
{
    if (status == 0 && user)
        static_cast<MyZorCamera*>(user)->cameraOk = false;
}
