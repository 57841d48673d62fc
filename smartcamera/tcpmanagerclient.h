#pragma once
// The panel's client of a smart camera's request interface ("/yurv2/camera/"):
// one client reactor with one connection to one camera port, one operation per
// request. Synchronous operations wait in a nested event loop of the caller.
//
// Codes: 0 success, -12 failed (no reactor, no live connection, no answer in
// time, a time-out outside 1..60000 ms, or a picture reply without picture);
// act_getPicture_sync gives -1 for the same failures. A failed operation
// leaves its outputs unchanged, except act_getPicture, which never hands back
// an older picture as the answer.
#include "tcpmanager.h"

#include <QJsonObject>
#include <QMap>
#include <QVariant>
#include <opencv2/core.hpp>

class TcpManager_Client : public TcpManager {
    Q_OBJECT
public:
    static constexpr int kRequestTimeoutMs = 1000;
    static constexpr quint16 kControlPort = 10401;
    static constexpr quint16 kImagePort = 10402;

    TcpManager_Client();
    ~TcpManager_Client() override;

    int act_getparams(QJsonObject& snapshot);
    int act_getparam(const QString& name, QMap<QString, QVariant>& params);
    bool isConnect();
    QMap<QString, QVariant> act_setparams(const QMap<QString, QVariant>& params);
    QMap<QString, QVariant> act_Command(const QMap<QString, QVariant>& commands);
    int act_getPicture(cv::Mat& image, QJsonObject& head, int timeoutMs);
    int act_getPicture_sync(CTask_FormData& reply, int timeoutMs);
    void act_getPicture_async();

    // The last JSON-object value of the reply's fields in key order; false
    // when there is none.
    static bool replyObject(const CTask_FormData& reply, QJsonObject* object);

    QString pendingPicTaskId;

signals:
    void sigRecvPic(cv::Mat picture);

public slots:
    void SlotRecvResponse_async(CTask_FormData obj) override;
    void SlotRecvRequest(CTask_FormData obj) override;

private:
    bool post(const QString& path, const QJsonObject& body, CTask_FormData& reply, int timeoutMs);
};
