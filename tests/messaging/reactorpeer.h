/*
 * A loopback test server that answers requests on the reactor's own thread. start connects the
 * request signal with a direct connection, so onRequest runs where the reactor emits it and guards
 * the shared url list and held queue with the lock. Requests to "/held" wait until a "/release"
 * arrives, which answers them in arrival order.
 */
#pragma once
#include "tcpservreactor.h"

#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QStringList>
#include <memory>

// A server reactor on 127.0.0.1 that answers in its worker thread, by url:
// "/silent" never; "/held" only when a "/release" request comes; anything else at
// once, with the request's body as result and the same task id.
class ReactorPeer {
public:
    std::unique_ptr<QAMC::TcpServReactor> server = std::make_unique<QAMC::TcpServReactor>();
    QMutex lock;
    QStringList seenUrls;
    QList<CTask_FormData> held;

    bool start()
    {
        QObject::connect(server.get(), &QAMC::TcpReactor::sigRequest, server.get(),
                         [this](const CTask_FormData& req) { onRequest(req); }, Qt::DirectConnection);
        // Port 0 lets the system pick a free port, which port() then reports.
        return server->reAction(QHostAddress::LocalHost, 0);
    }
    quint16 port() const { return server->port(); }
    int seen()
    {
        QMutexLocker l(&lock);
        return seenUrls.size();
    }

    static CTask_FormData answerTo(const CTask_FormData& req)
    {
        CTask_FormData a;
        a.taskId = req.taskId;
        a.sessionKey = req.sessionKey;
        // Only a JSON-object body is echoed as "result"; any other body gets an answer with no
        // fields.
        if (req.fields.value("body").userType() == QMetaType::QJsonObject)
            a.fields["result"] = req.fields.value("body");
        return a;
    }

private:
    void onRequest(const CTask_FormData& req)
    {
        QList<CTask_FormData> release;
        {
            QMutexLocker l(&lock);
            seenUrls << req.url;
            if (req.url == "/silent")
                return;
            if (req.url == "/held") {
                held << req;
                return;
            }
            // The held list is copied and cleared under the lock, and answered after it is
            // released.
            if (req.url == "/release") {
                release = held;
                held.clear();
            }
        }
        for (const CTask_FormData& r : release) {
            CTask_FormData a = answerTo(r);
            server->post_async(a);
        }
        // A "/release" request itself never gets an answer.
        if (req.url != "/release") {
            CTask_FormData a = answerTo(req);
            server->post_async(a);
        }
    }
};
