#pragma once
#include "cqtcpserver.h"
#include "tcpreactor.h"

#include <QSharedPointer>
#include <atomic>

namespace QAMC {

// Listens on a host and port and makes a session of every accepted connection.
// The system's owners only make clients; this is the peer of tests and fakes.
class TcpServReactor : public TcpReactor {
    Q_OBJECT
public:
    TcpServReactor();
    ~TcpServReactor() override;

public slots:
    bool isRunning() override;
    bool onStart() override;
    void onFinish() override;

private:
    void acceptPending();

    QSharedPointer<CQTcpServer> m_server; // used in the worker only
    std::atomic<bool> m_listening{false};
};

} // namespace QAMC
