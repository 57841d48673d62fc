#include "monitorreactor.h"

#include "sciexecobjsend.h"
#include "session.h"

#include <QTcpSocket>

MonitorReactor::MonitorReactor(ReportQueue* queue) : m_queue(queue) {}

MonitorReactor::~MonitorReactor()
{
    // The worker must end while this class's onFinish is still there to run.
    if (isRunning())
        deinitialize();
}

bool MonitorReactor::onStart()
{
    if (!TcpCliReactor::onStart())
        return false;
    {
        QMutexLocker lock(&m_sessionsLock);
        for (const QPointer<Session>& s : qAsConst(m_sessions))
            if (s)
                m_session = s;
    }
    if (!m_session || !m_session->socket())
        return true;
    m_pumpContext = new QObject;
    // A pump posted to an earlier context of this reactor died with it.
    m_pumpPosted.store(false);
    QObject::connect(m_session->socket(), &QTcpSocket::bytesWritten, m_pumpContext, [this] { pump(); });
    m_queue->setWaker([this] { wake(); });
    wake();
    return true;
}

void MonitorReactor::onFinish()
{
    // After this no pushing thread can reach the pump's context any more.
    m_queue->setWaker(nullptr);
    delete m_pumpContext; // pumps still posted to it are discarded with it
    m_pumpContext = nullptr;
    m_session.clear();
    TcpCliReactor::onFinish();
}

// Called by pushing threads under the queue's lock: one pump at a time is
// posted to the worker, however many messages arrive meanwhile.
void MonitorReactor::wake()
{
    if (m_pumpPosted.exchange(true))
        return;
    QMetaObject::invokeMethod(m_pumpContext, [this] { pump(); }, Qt::QueuedConnection);
}

// In the worker: writes queued messages while the connection keeps up; the
// socket's bytesWritten brings it back when the backlog shrinks.
void MonitorReactor::pump()
{
    m_pumpPosted.store(false);
    while (m_session && m_session->isWorking() && m_session->socket()->bytesToWrite() < kBacklogBytes) {
        ReportQueue::Message m;
        if (!m_queue->take(m))
            return;
        CTask_FormData data;
        data.url = m.path;
        data.fields["body"] = m.body;
        data.taskId = newTaskId();
        // Recorded before it is written, so that an immediate answer finds it.
        append_TcpTask_Async(data);
        m_session->SlotSendAction(SCI_ExecObj_Send(data));
    }
}
