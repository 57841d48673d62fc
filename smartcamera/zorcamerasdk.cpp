/*
 * Gives the SDK-style free functions on top of ZorCamera objects that HandleManager keeps by
 * handle; each handle function looks its camera up first and returns -6 when the handle is
 * unknown. ZorCameraSdkInit creates the discovery client only where discovery is allowed;
 * ZorCameraEnumerateDevice then lists the cameras found by discovery, or, without discovery, the
 * configured ones, and fills device records that ZorCameraInit turns into cameras. The
 * single-parameter setters all pass through setOne and the camera's parameter request. Mat2QImage
 * converts pictures for display.
 */
#include "zorcamerasdk.h"

#include "acamclient.h"
#include "handlemanager.h"
#include "smartcamdevices.h"
#include "zorcamera.h"

#include <QDebug>
#include <cstring>

UDP_ACam_Client* ACam_Client = nullptr;

namespace {

ZorCamera* cameraOf(int handle)
{
    return HandleManager::get()->getCamera(handle);
}

void fill(tZorCameraDevInfo& record, const QString& id, const QString& ip)
{
    // Each field keeps room for its terminator: a 40-character id is cut to its first 31 bytes.
    const QByteArray i = id.toLatin1().left(sizeof record.devId - 1);
    const QByteArray a = ip.toLatin1().left(sizeof record.ip - 1);
    // Zeroing the whole field first leaves no bytes of an earlier record after the new, shorter
    // text.
    std::memset(record.devId, 0, sizeof record.devId);
    std::memset(record.ip, 0, sizeof record.ip);
    std::memcpy(record.devId, i.constData(), size_t(i.size()));
    std::memcpy(record.ip, a.constData(), size_t(a.size()));
}

// One parameter through the camera's parameter request: the camera's code
// for it, -2 without control connection, -12 when the request brought no
// answer (0 when the answer does not name the parameter).
int setOne(int handle, const QString& name, const QVariant& value)
{
    ZorCamera* camera = cameraOf(handle);
    if (!camera)
        return -6;
    if (!camera->controlConnected)
        return -2;
    const QMap<QString, QVariant> result = camera->requestSetParams({{name, value}});
    // Not being connected is already caught above, so an empty result here means the request
    // brought no answer.
    if (result.isEmpty())
        return -12;
    // An answer that does not name the parameter reads as 0.
    return result.value(name).toInt();
}

} // namespace

int ZorCameraSdkInit(int)
{
    qDebug().noquote() << "ZorCameraSdkInit sdkinit";
    if (ACam_Client)
        return 0; // a second client could not bind the port and would hear nothing
    // Without a discovery client, enumeration falls back to the configured camera list.
    if (!SmartCamDevices::discoveryAllowed()) {
        qInfo().noquote() << "smart cameras: no discovery off the panel; cameras from MOULDPANEL_SMARTCAM_CAMERAS";
        return 0;
    }
    ACam_Client = new UDP_ACam_Client(nullptr);
    return 0;
}

int ZorCameraEnumerateDevice(tZorCameraDevInfo* list, int& count)
{
    // Example: count 5 allows 5 records; count 0 or 20 falls outside 1..12 and allows 12.
    const int capacity = count >= 1 && count <= kZorMaxDevices ? count : kZorMaxDevices;
    QList<QPair<QString, QString>> found; // (id, address) in id order
    if (ACam_Client) {
        // deviceMap is read only after both discovery steps have run, and it is copied so that the
        // loop works on one fixed set.
        ACam_Client->findCamera();
        ACam_Client->ActForceIP();
        // QMap iterates in key order, which puts the records in device-id order.
        const QMap<QString, gvcp_discover_ack_payload> devices = ACam_Client->deviceMap;
        for (auto it = devices.cbegin(); it != devices.cend(); ++it) {
            const QString ip = AcamWire::addressText(it->ip);
            qDebug().noquote() << "found camera:" << AcamWire::quotedId(it.key()) << ip << AcamWire::addressText(it->mask);
            found << qMakePair(it.key(), ip);
        }
    } else if (!SmartCamDevices::discoveryAllowed()) {
        // Going through a QMap sorts the configured cameras by id; a repeated id keeps its last
        // address, because insert replaces the earlier one.
        QMap<QString, QString> byId;
        for (const auto& c : SmartCamDevices::configured())
            byId.insert(c.first, c.second);
        for (auto it = byId.cbegin(); it != byId.cend(); ++it) {
            qDebug().noquote() << "found camera:" << AcamWire::quotedId(it.key()) << it.value();
            found << qMakePair(it.key(), it.value());
        }
    }
    // When neither branch ran (discovery is allowed but ZorCameraSdkInit made no client), the
    // result is 0 records.
    count = 0;
    for (const auto& c : qAsConst(found)) {
        // The loop uses continue rather than break, so every camera beyond the capacity is logged
        // on its own.
        if (count == capacity) {
            qWarning().noquote() << "smart camera" << c.first << "at" << c.second << "not taken: at most" << capacity
                                 << "cameras";
            continue;
        }
        // A null list only counts the cameras, still bounded by the capacity.
        if (list)
            fill(list[count], c.first, c.second);
        ++count;
    }
    return 0;
}

int ZorCameraInit(tZorCameraDevInfo* info, int, int, int& handle)
{
    auto* camera = new ZorCamera(info);
    // A camera without a control connection is never registered, and handle is left as it was.
    if (!camera->controlConnected) {
        delete camera;
        return -5;
    }
    // HandleManager's code is returned as it stands.
    return HandleManager::get()->addHandle(camera, handle);
}

int ZorCameraUnInit(int handle)
{
    // 0 comes back whatever deleteHandle did with the handle.
    HandleManager::get()->deleteHandle(handle);
    return 0;
}

int ZorCameraPlay(int handle)
{
    ZorCamera* camera = cameraOf(handle);
    return camera ? camera->start() : -6;
}

int ZorCameraStop(int handle)
{
    ZorCamera* camera = cameraOf(handle);
    return camera ? camera->stop() : -6;
}

int ZorCameraSetHDR(int handle, int on)
{
    ZorCamera* camera = cameraOf(handle);
    return camera ? camera->setHDR(on != 0) : -6;
}

int ZorCameraCommonCall(int handle, const char* name, char* out, unsigned int value)
{
    ZorCamera* camera = cameraOf(handle);
    return camera ? camera->commonCall(name, out, value) : -6;
}

int ZorCameraGetImageBuffer(int handle, cv::Mat& picture, QJsonObject& head, unsigned int timeoutMs)
{
    ZorCamera* camera = cameraOf(handle);
    // The unsigned time-out is bounded before it is narrowed to int: 100000 becomes 60000. A
    // time-out of 0 passes through, and the client then fails the request with -12 because 0 is
    // outside 1..60000.
    return camera ? camera->requestImage(picture, head, int(qMin(timeoutMs, 60000u))) : -6;
}

int ZorCameraImageProcess(int, unsigned char*, unsigned char*, tZorFrameHead*)
{
    return 0;
}

int ZorCameraRegisterImageCallBack(int handle, void (*callback)(cv::Mat, void*), void* user)
{
    ZorCamera* camera = cameraOf(handle);
    if (!camera)
        return -6;
    camera->setImageCallback(callback, user);
    return 0;
}

int ZorCameraRegisterConnectionStatusCallback(int handle, void (*callback)(unsigned int, unsigned int, void*),
                                              void* user)
{
    ZorCamera* camera = cameraOf(handle);
    if (!camera)
        return -6;
    // The status callback is stored directly on the camera, without the mutex that guards the
    // image callback.
    camera->statusCallback = callback;
    camera->statusCallbackUser = user;
    return 0;
}

int ZorCameraRebootProcess(int handle)
{
    ZorCamera* camera = cameraOf(handle);
    if (!camera)
        return -6;
    // The id is read bounded to the field's 32 bytes, as in fill.
    const QString id = QString::fromLatin1(camera->devInfo.devId, int(strnlen(camera->devInfo.devId, 32)));
    // Only cameras seen by discovery can be restarted, so configured cameras always get -12 here.
    if (!ACam_Client || !ACam_Client->deviceMap.contains(id)) {
        qInfo().noquote() << "smart camera" << AcamWire::quotedId(id) << "restart not sent: not found by discovery";
        return -12;
    }
    ACam_Client->ActRebootDaemon(id);
    return 0;
}

int ZorCameraGetParams(int handle, const QStringList& names, QMap<QString, QVariant>& out, bool full)
{
    ZorCamera* camera = cameraOf(handle);
    if (!camera)
        return -6;
    camera->requestGetParams(names, out, full);
    // 0 is returned even without a control connection; out is then left unchanged.
    return 0;
}

int ZorCameraGetParam(int handle, const QString& name, QVariant& value, bool full)
{
    ZorCamera* camera = cameraOf(handle);
    if (!camera)
        return -6;
    QMap<QString, QVariant> out;
    camera->requestGetParams({name}, out, full);
    // The caller's value keeps its old content when the parameter is not in the answer.
    if (out.contains(name))
        value = out.take(name);
    return 0;
}

int ZorCameraSetParams(int handle, const QMap<QString, QVariant>& params)
{
    ZorCamera* camera = cameraOf(handle);
    if (!camera)
        return -6;
    // The camera's answer is dropped, so per-parameter codes are only available through the
    // single-parameter setters.
    camera->requestSetParams(params);
    return 0;
}

int ZorCameraSetIspOutFormat(int handle, unsigned int format)
{
    // The camera's code is passed on: a camera that cannot give the format
    // (a mono camera asked for NV21) says so here, and only here.
    return setOne(handle, "ispOutFormat", format);
}

// The exposure, gain and other setters differ only in the parameter name they send and in the type
// of the QVariant they build.
int ZorCameraSetExposureTime(int handle, double value)
{
    return setOne(handle, "exposure", value);
}

int ZorCameraSetGamma(int handle, int value)
{
    return setOne(handle, "gamma", value);
}

int ZorCameraSetSharpness(int handle, int value)
{
    return setOne(handle, "sharp", value);
}

int ZorCameraSetContrast(int handle, int value)
{
    return setOne(handle, "contrast", value);
}

int ZorCameraSetAnalogGain(int handle, double value)
{
    return setOne(handle, "gain", value);
}

QImage Mat2QImage(const cv::Mat& mat)
{
    if (mat.type() == CV_8UC3) {
        // The view shares the matrix's memory; rgbSwapped returns a new image, so the result
        // survives the matrix.
        const QImage view(mat.data, mat.cols, mat.rows, int(mat.step), QImage::Format_RGB888);
        return view.rgbSwapped();
    }
    // The 4-channel and 1-channel images share the matrix's pixels, so they are valid only while
    // the matrix keeps its data.
    if (mat.type() == CV_8UC4)
        return QImage(mat.data, mat.cols, mat.rows, int(mat.step), QImage::Format_ARGB32);
    if (mat.type() == CV_8UC1)
        return QImage(mat.data, mat.cols, mat.rows, int(mat.step), QImage::Format_Grayscale8);
    qDebug().noquote() << "ERROR: Mat could not be converted to QImage.";
    return QImage();
}
