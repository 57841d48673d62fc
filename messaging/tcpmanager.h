#pragma once
#include "qamttype.h"
#include "taskformdata.h"
#include "tcpreactor.h"

#include <QHostAddress>
#include <QObject>
#include <QSharedPointer>

// The base of every user of the TCP transport: owns one reactor of a fixed kind,
// made anew on each start, and receives its requests and unmatched answers in two
// slots, queued to the manager's own thread.
class TcpManager : public QObject {
    Q_OBJECT
public:
    explicit TcpManager(QAMT_TYPE type);
    ~TcpManager() override;

    // Replaces the reactor by a new one of the manager's kind and starts it
    // towards (client) or on (server) address and port. Blocks the caller while
    // the old worker ends and the new one starts (a client waits up to 100 ms).
    virtual bool startReactor(const QHostAddress& address, quint16 port);
    virtual void reRecvMethod(Qt::ConnectionType responses, Qt::ConnectionType requests);

    QSharedPointer<QAMC::TcpReactor> reactor;
    QAMT_TYPE reactorType;

protected:
    // A new, unstarted reactor of the manager's kind; null for an unknown kind.
    virtual QAMC::TcpReactor* newReactor();

public slots:
    // Every answer that matched no waiting synchronous request.
    virtual void SlotRecvResponse_async(CTask_FormData obj) = 0;
    // Every request that a peer sent.
    virtual void SlotRecvRequest(CTask_FormData obj) = 0;
};
