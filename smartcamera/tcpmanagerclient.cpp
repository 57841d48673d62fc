/*
 * Sends the panel's requests to a smart camera as posts by path over the reactor, each JSON body
 * in the field "body", and reads the answer from the reply's JSON object field. Parameter reads,
 * writes and commands wait kRequestTimeoutMs; picture requests take the caller's timeout. One
 * picture request may be sent without waiting, its answer matched by task id and passed on through
 * sigRecvPic. A failed post gives -12, -1, false or an empty map depending on the call.
 */
#include "tcpmanagerclient.h"

#include <QDebug>
#include <QJsonValue>

namespace {
const QString kGetParams = "/yurv2/camera/getparams";
const QString kSetParams = "/yurv2/camera/setparams";
const QString kCommands = "/yurv2/camera/commands";
const QString kGetPic = "/yurv2/camera/getpic";
const char* const kDashes = "-----------------------------------------------";

QJsonObject bodyOf(const QMap<QString, QVariant>& map)
{
    return QJsonObject::fromVariantMap(map);
}

QJsonObject picRequestBody()
{
    return QJsonObject{{"compulsive", false}};
}
} // namespace

TcpManager_Client::TcpManager_Client() : TcpManager(QAMT_CLIENT)
{
    // Registering the type lets a cv::Mat travel in queued signals such as sigRecvPic.
    qRegisterMetaType<cv::Mat>("cv::Mat");
}

TcpManager_Client::~TcpManager_Client() = default;

bool TcpManager_Client::replyObject(const CTask_FormData& reply, QJsonObject* object)
{
    bool found = false;
    // With several JSON objects in the reply, the last one the iteration reaches is taken; with
    // none, found stays false and object is left as it was.
    for (auto it = reply.fields.cbegin(); it != reply.fields.cend(); ++it) {
        if (it.value().userType() != QMetaType::QJsonObject)
            continue;
        *object = it.value().toJsonObject();
        found = true;
    }
    return found;
}

bool TcpManager_Client::post(const QString& path, const QJsonObject& body, CTask_FormData& reply, int timeoutMs)
{
    // Without a reactor nothing can be sent: that is a failure, never an answer.
    if (!reactor)
        return false;
    CTask_FormData request;
    request.url = path;
    request.fields["body"] = body;
    return reactor->post_sync(request, reply, timeoutMs);
}

int TcpManager_Client::act_getparams(QJsonObject& snapshot)
{
    CTask_FormData reply;
    if (!post(kGetParams, QJsonObject(), reply, kRequestTimeoutMs))
        return -12;
    QJsonObject object;
    // A reply with no JSON object still gives 0 and leaves snapshot unchanged; one without
    // "result" empties it.
    if (replyObject(reply, &object))
        snapshot = object.value("result").toObject();
    return 0;
}

int TcpManager_Client::act_getparam(const QString& name, QMap<QString, QVariant>& params)
{
    // The name is not sent: params is replaced by every parameter the camera reports.
    Q_UNUSED(name)
    CTask_FormData reply;
    if (!post(kGetParams, QJsonObject(), reply, kRequestTimeoutMs))
        return -12;
    QJsonObject object;
    if (replyObject(reply, &object))
        params = object.value("result").toObject().toVariantMap();
    return 0;
}

bool TcpManager_Client::isConnect()
{
    CTask_FormData reply;
    if (!post(kGetParams, QJsonObject(), reply, kRequestTimeoutMs))
        return false;
    // A successful post counts as connected unless a JSON object in the reply lacks "result"; a
    // reply with no JSON object at all also gives true.
    for (const QVariant& v : qAsConst(reply.fields))
        if (v.userType() == QMetaType::QJsonObject && !v.toJsonObject().contains("result"))
            return false;
    return true;
}

QMap<QString, QVariant> TcpManager_Client::act_setparams(const QMap<QString, QVariant>& params)
{
    QMap<QString, QVariant> result;
    CTask_FormData reply;
    if (post(kSetParams, bodyOf(params), reply, kRequestTimeoutMs)) {
        QJsonObject object;
        // An answer without "result" gives the same empty map as a failed post.
        if (replyObject(reply, &object) && object.contains("result")) {
            result = object.value("result").toObject().toVariantMap();
            qDebug().noquote() << kSetParams << "response:" << result;
        }
    } else {
        qDebug().noquote() << kSetParams;
    }
    qDebug().noquote() << kDashes;
    return result;
}

QMap<QString, QVariant> TcpManager_Client::act_Command(const QMap<QString, QVariant>& commands)
{
    CTask_FormData reply;
    if (!post(kCommands, bodyOf(commands), reply, kRequestTimeoutMs)) {
        qDebug().noquote() << kCommands << "act_Command work error!";
        return {};
    }
    QJsonObject object;
    replyObject(reply, &object);
    qDebug().noquote() << kCommands << "act_Command success!";
    return object.value("result").toObject().toVariantMap();
}

int TcpManager_Client::act_getPicture(cv::Mat& image, QJsonObject& head, int timeoutMs)
{
    CTask_FormData reply;
    if (!post(kGetPic, picRequestBody(), reply, timeoutMs))
        return -12;
    QJsonObject object;
    if (replyObject(reply, &object))
        head = object;
    // An answer without a picture is no picture: the caller must not take the
    // one it holds from an earlier request for this one.
    if (reply.images.isEmpty()) {
        image = cv::Mat();
        return -12;
    }
    // With several pictures in the answer, the last one is taken.
    image = reply.images.last();
    return 0;
}

int TcpManager_Client::act_getPicture_sync(CTask_FormData& reply, int timeoutMs)
{
    // Only whether the post succeeded is told; the caller must check reply.images itself.
    return post(kGetPic, picRequestBody(), reply, timeoutMs) ? 0 : -1;
}

void TcpManager_Client::act_getPicture_async()
{
    if (!reactor)
        return;
    CTask_FormData request;
    request.url = kGetPic;
    request.fields["body"] = picRequestBody();
    reactor->post_async(request);
    // A second async request before the first answer replaces this id, so the earlier answer is
    // then ignored.
    pendingPicTaskId = request.taskId;
}

void TcpManager_Client::SlotRecvResponse_async(CTask_FormData obj)
{
    if (pendingPicTaskId.isEmpty() || obj.taskId != pendingPicTaskId)
        return;
    if (obj.url == kGetPic)
        for (const cv::Mat& m : qAsConst(obj.images))
            if (!m.empty())
                emit sigRecvPic(m);
    // A matching answer clears the pending id even when its path is not the picture path or all
    // its pictures are empty.
    pendingPicTaskId.clear();
}

void TcpManager_Client::SlotRecvRequest(CTask_FormData)
{
    // The panel offers the camera no service; pictures it pushes are not taken.
}
