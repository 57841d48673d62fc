/*
 * Server side of the reactor. In the worker, onStart creates a listening server and records the
 * port actually bound. acceptPending turns each pending connection into a session wired by
 * InitSession, and onFinish deletes the sessions and the server when the loop ends. isRunning
 * follows m_listening, which is set only after listen succeeded.
 */
#include "tcpservreactor.h"

#include "session.h"

#include <QTcpSocket>

namespace QAMC {

TcpServReactor::TcpServReactor() = default;

TcpServReactor::~TcpServReactor()
{
    // The worker is ended here, while this class's isRunning and onFinish still exist.
    if (isRunning())
        deinitialize();
    m_server.reset();
}

bool TcpServReactor::isRunning()
{
    return m_listening.load();
}

bool TcpServReactor::onStart()
{
    m_server.reset(new CQTcpServer);
    // With the server as context and a direct connection, the handler runs in the worker, where
    // the server was created.
    connect(m_server.data(), &QTcpServer::newConnection, m_server.data(), [this] { acceptPending(); },
            Qt::DirectConnection);
    if (!m_server->listen(m_host, m_port)) {
        m_server.reset();
        return false;
    }
    // When port 0 was given, the system picks the port, and the chosen one is stored so that
    // port() reports it.
    m_port = m_server->serverPort();
    m_listening.store(true);
    return true;
}

void TcpServReactor::acceptPending()
{
    // Every connection pending at this signal is accepted, not just one.
    while (m_server && m_server->hasPendingConnections()) {
        QTcpSocket* socket = m_server->nextPendingConnection();
        if (!socket)
            break;
        updateSoftCnted();
        auto* session = new Session(this, socket, nextSessionKey());
        InitSession(session);
        append_ClientSession(session);
    }
}

void TcpServReactor::onFinish()
{
    removeSessions(-1, true);
    m_server.reset();
    m_listening.store(false);
}

} // namespace QAMC
