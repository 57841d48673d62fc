/*
 * Client side of the reactor. In the worker thread, onStart opens one socket to m_host and m_port
 * and gives it 100 ms to connect. It then wraps the socket in a Session, which the base class
 * wires and records, and onFinish deletes the sessions once the worker loop has ended. Before
 * getAliveSession reports live keys, it restarts the whole reactor through reAction when any
 * recorded session has stopped working. The constructor and destructor raise and lower a debug
 * counter.
 */
#include "tcpclireactor.h"

#include "cqtcpsocket.h"
#include "qamdebugreport.h"
#include "session.h"

namespace QAMC {

TcpCliReactor::TcpCliReactor()
{
    qam_debugreport::remainCliReactor.ref();
}

TcpCliReactor::~TcpCliReactor()
{
    // The worker is ended here rather than in the base destructor because the worker calls
    // isRunning, onStart and onFinish, which belong to this class.
    if (isRunning())
        deinitialize();
    removeSessions(-1, true);
    qam_debugreport::remainCliReactor.deref();
}

bool TcpCliReactor::hasSession()
{
    QMutexLocker lock(&m_sessionsLock);
    for (const QPointer<Session>& s : qAsConst(m_sessions))
        if (s)
            return true;
    return false;
}

QList<int> TcpCliReactor::getAliveSession()
{
    bool lost = false;
    {
        QMutexLocker lock(&m_sessionsLock);
        for (const QPointer<Session>& s : qAsConst(m_sessions))
            if (s && !s->isWorking())
                lost = true;
    }
    // The lock is released before reAction. Ending the worker takes m_sessionsLock, so ending it
    // while the lock is held would block both threads.
    if (lost)
        reAction(m_host, m_port);
    return TcpReactor::getAliveSession();
}

bool TcpCliReactor::isRunning()
{
    // The worker's loop runs; a worker that failed to connect is ending already.
    return m_loopRunning.load();
}

bool TcpCliReactor::onStart()
{
    auto* socket = new CQTcpSocket(nullptr);
    socket->connectToHost(m_host, m_port, QIODevice::ReadWrite);
    // This blocks the worker for up to 100 ms. Returning false makes workerBody report failure to
    // initialize, so the loop never starts.
    if (!socket->waitForConnected(100)) {
        // The worker's loop will not run: delete now rather than later.
        delete socket;
        return false;
    }
    updateSoftCnted();
    auto* session = new Session(this, socket, nextSessionKey());
    InitSession(session);
    append_ClientSession(session);
    return true;
}

void TcpCliReactor::onFinish()
{
    removeSessions(-1, true);
}

} // namespace QAMC
