/*
 * Wraps one smart camera for the SDK functions: the constructor copies the device record, connects
 * the control client to the camera's control port, takes a first parameter snapshot and creates
 * the picture thread. Every request runs inside a ZorCameraCall, which counts how deeply requests
 * are nested on the stack; dispose() deletes at once only at depth zero, otherwise it marks the
 * object and the outermost ZorCameraCall schedules the deletion. The image callback and its user
 * pointer are shared with the picture thread and guarded by one mutex, both in setImageCallback
 * and in deliver.
 */
#include "zorcamera.h"

#include "imagethread.h"

#include <QDebug>
#include <QHostAddress>
#include <cstring>

// Marks a request of the camera on the stack, so that an owner that gives
// the camera up meanwhile (from a nested event loop) does not delete it
// under the request.
class ZorCameraCall {
public:
    // Each nested request adds one level, so a request that reaches the nested event loop and then
    // calls another request still counts as busy.
    explicit ZorCameraCall(ZorCamera* camera) : m_camera(camera) { ++m_camera->m_depth; }
    ~ZorCameraCall()
    {
        // Only the last request to leave the stack acts, and deleteLater defers the deletion to
        // the event loop, so the member function that owns this guard finishes before the object
        // goes.
        if (--m_camera->m_depth == 0 && m_camera->m_doomed)
            m_camera->deleteLater();
    }

private:
    ZorCamera* m_camera;
};

namespace {
int codeOf(const QMap<QString, QVariant>& result, const QString& name)
{
    return result.value(name).toInt();
}

// strnlen stops at size, so a field without a terminator still gives at most size characters.
QString textOf(const char* field, size_t size)
{
    return QString::fromLatin1(field, int(strnlen(field, size)));
}
} // namespace

ZorCamera::ZorCamera(const tZorCameraDevInfo* info)
{
    // Zeroing first means a null info leaves an all-zero record rather than uninitialised bytes.
    std::memset(&devInfo, 0, sizeof devInfo);
    if (info)
        devInfo = *info;
    // Forcing the last byte to zero keeps later reads inside the array; a 32-character id is cut
    // to 31.
    devInfo.devId[sizeof devInfo.devId - 1] = '\0';
    devInfo.ip[sizeof devInfo.ip - 1] = '\0';
    qInfo().noquote() << "ZorCamera startReactor: " + address();
    const QHostAddress host(address());
    // The reactor is only started when the text parses as an address; otherwise controlConnected
    // stays false and ZorCameraInit deletes the object.
    controlConnected = !host.isNull() && controlClient.startReactor(host, TcpManager_Client::kControlPort);
    if (controlConnected)
        controlClient.act_getparams(snapshot);
    else
        qDebug().noquote() << "connect fail";
    // The thread is created even without a connection, so the destructor and dispose can always
    // call into it.
    imageThread = new ImageThread(this);
}

ZorCamera::~ZorCamera()
{
    delete imageThread; // waits until the loop has ended
    imageThread = nullptr;
}

QString ZorCamera::address() const
{
    return textOf(devInfo.ip, sizeof devInfo.ip);
}

bool ZorCamera::dispose()
{
    // With no request on the stack nothing can touch the object after this, so it goes at once.
    if (m_depth == 0) {
        delete this;
        return true;
    }
    // The thread stops and the callback is cleared now, so no frame reaches the user between this
    // call and the deferred deletion.
    m_doomed = true;
    imageThread->end();
    setImageCallback(nullptr, nullptr);
    return false;
}

void ZorCamera::setImageCallback(ImageCallback callback, void* user)
{
    QMutexLocker lock(&m_callbackLock);
    imageCallback = callback;
    imageCallbackUser = user;
}

void ZorCamera::deliver(const cv::Mat& picture)
{
    QMutexLocker lock(&m_callbackLock);
    if (imageCallback)
        imageCallback(picture, imageCallbackUser);
}

int ZorCamera::start()
{
    ZorCameraCall call(this);
    const QMap<QString, QVariant> r = controlClient.act_Command({{"play", 1}});
    // act_Command waits in a nested event loop; if the owner disposed of the camera meanwhile, the
    // thread is not restarted.
    if (!m_doomed)
        imageThread->begin();
    // codeOf reads a missing key as 0, so an answer that does not name "play" counts the same as
    // the code 0.
    return codeOf(r, "play");
}

int ZorCamera::stop()
{
    ZorCameraCall call(this);
    // A thread that never connected must stop too: it would reconnect for ever.
    imageThread->end();
    // The image channel, not the control channel, decides whether the stop command is sent.
    if (!imageConnected.load())
        return -2;
    return codeOf(controlClient.act_Command({{"play", 0}}), "play");
}

int ZorCamera::setHDR(bool on)
{
    ZorCameraCall call(this);
    if (!controlConnected)
        return -2;
    return codeOf(controlClient.act_Command({{"aiqWorkingMode", on}}), "aiqWorkingMode");
}

int ZorCamera::commonCall(const char* name, char*, unsigned int value)
{
    ZorCameraCall call(this);
    if (!controlConnected || !name)
        return -2;
    const QString key = QString::fromUtf8(name);
    // The same key names the command and is the field its code is read from.
    return codeOf(controlClient.act_Command({{key, value}}), key);
}

void ZorCamera::requestGetParams(const QStringList& names, QMap<QString, QVariant>& out, bool full)
{
    ZorCameraCall call(this);
    if (!controlConnected)
        return;
    // If the refresh fails, the snapshot keeps its previous values and checkParams answers from
    // those.
    controlClient.act_getparams(snapshot);
    checkParams(names, out, full);
}

QMap<QString, QVariant> ZorCamera::requestSetParams(const QMap<QString, QVariant>& params)
{
    ZorCameraCall call(this);
    if (!controlConnected)
        return {};
    // The type check only logs; the parameters are sent regardless.
    if (!checkParamsType(params))
        qDebug().noquote() << "ZorCamera: parameter of a type the camera may not take:" << params;
    return controlClient.act_setparams(params);
}

int ZorCamera::requestImage(cv::Mat& image, QJsonObject& imageHead, int timeoutMs)
{
    ZorCameraCall call(this);
    // Without an image connection the request is not attempted and the outputs stay unchanged.
    if (!imageConnected.load())
        return -1;
    return imageClient.act_getPicture(image, imageHead, timeoutMs);
}

void ZorCamera::recvImage(cv::Mat image)
{
    deliver(image);
}
