#pragma once
// A stand-in for the monitoring relay, built on the server reactor: it
// accepts the panel's connection, records every request it receives (path,
// JSON body, time), answers "/inline/bymain/heartbeat" with scripted flags and
// every other request with an empty answer. It can answer late (its worker
// sleeps before each answer, so it also reads late), stay silent, drop the
// connection, stop listening, or start listening late.
#include "tcpservreactor.h"

#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QString>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <memory>

class RelaySim {
public:
    struct Received {
        qint64 ms = 0; // when it arrived, ms since the epoch
        QString url;
        QJsonObject body;
    };

    RelaySim();
    ~RelaySim();

    // Listens on address:port (port 0: any free port). False when it can't.
    bool start(quint16 port = 10431, const QHostAddress& address = QHostAddress(QHostAddress::LocalHost));
    // Stops listening and closes every connection.
    void stop();
    bool listening() const;
    quint16 port() const;

    // The "result" object of the heartbeat answer, e.g. {"cntserver": true, ...}.
    void setFlags(const QJsonObject& result);
    QJsonObject flags() const;
    // Records but never answers.
    void setSilent(bool silent) { m_silent = silent; }
    // Holds its worker this long before each answer (it reads nothing
    // meanwhile). A new delay, and stop(), end a wait under way.
    void setDelayMs(int ms);
    // Closes the connections it has; it keeps listening.
    void dropConnections();
    int connections();

    QList<Received> received(const QString& url = QString()) const;
    int count(const QString& url = QString()) const;
    void clear();

    // Called on the reactor's worker thread with each request, after it is recorded.
    std::function<void(const Received&)> onReceive;

private:
    void onRequest(const CTask_FormData& request);

    std::unique_ptr<QAMC::TcpServReactor> m_server;
    mutable QMutex m_lock;
    QList<Received> m_received;
    QJsonObject m_flags;
    std::atomic<bool> m_silent{false};
    std::atomic<int> m_delayMs{0};
    std::atomic<bool> m_stopping{false}; // no more waiting: stop() is ending the worker
    QMutex m_waitLock;
    QWaitCondition m_delayChanged;
};
