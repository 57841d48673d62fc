/*
 * Base reactor. initialize posts workerBody to a private pool of one thread and blocks on a
 * semaphore until the subclass's onStart has succeeded or failed. The worker then runs an event
 * loop until readyToClose, calls onFinish and flushes deferred deletions. Sessions are kept in
 * m_sessions under m_sessionsLock, keyed by a process-wide counter. Sends are posted to a context
 * object that lives in the worker. Each answer from a session passes through route, which looks it
 * up in m_syncTasks and emits sigResponse_sync or sigResponse_async; post_sync waits for its own
 * id in a nested loop. Two timers expire old tasks and purge destroyed sessions.
 */
#include "tcpreactor.h"

#include "sciexecobjsend.h"
#include "session.h"

#include <QAbstractSocket>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSemaphore>
#include <QTcpSocket>

namespace QAMC {

// Both counters are shared by all reactors of the process. fetchAndAddOrdered returns the old
// value, so the first task id ends in 1 and the first session key is 1.
QAtomicInt TcpReactor::_increase_index_task(0);
QAtomicInt TcpReactor::_increase_index_session(0);

namespace {
// Used only to number the log lines of post_sync.
QAtomicInt postSyncCounter;
constexpr qint64 kTaskLifeMs = 60000;
} // namespace

TcpReactor::TcpReactor() : m_pool(new QThreadPool)
{
    // With a single thread, the body of a new start cannot run until the previous body has
    // returned.
    m_pool->setMaxThreadCount(1);
    // Registration is needed for these types to travel through queued connections.
    qRegisterMetaType<CTask_FormData>("CTask_FormData");
    qRegisterMetaType<QAbstractSocket::SocketState>("QAbstractSocket::SocketState");
    // Both timers fire in the reactor's own thread, not the worker. Each handler takes its own
    // lock.
    connect(&m_expiry, &QTimer::timeout, this, &TcpReactor::expireTasks, Qt::QueuedConnection);
    // Key -2 matches no session key, since keys start at 1. Only entries whose QPointer has gone
    // null are erased.
    connect(&m_purge, &QTimer::timeout, this, [this] { remove_ClientSession(-2); }, Qt::QueuedConnection);
    m_expiry.start(60001);
    m_purge.start(10001);
}

TcpReactor::~TcpReactor()
{
    m_expiry.stop();
    m_purge.stop();
    m_pool->waitForDone();
}

QString TcpReactor::newTaskId()
{
    // The running number follows the timestamp, so the fifth id of the process ends in "_5"
    // whatever the time.
    return "smartcam#" + QDateTime::currentDateTime().toString("yyyyMMdd_hhmmss_zzz_") +
           QString::number(_increase_index_task.fetchAndAddOrdered(1) + 1);
}

int TcpReactor::nextSessionKey()
{
    return _increase_index_session.fetchAndAddOrdered(1) + 1;
}

int TcpReactor::sessionCount()
{
    QMutexLocker lock(&m_sessionsLock);
    return m_sessions.size();
}

int TcpReactor::taskCount(bool synchronous)
{
    QMutexLocker lock(&m_tasksLock);
    return synchronous ? m_syncTasks.size() : m_asyncTasks.size();
}

bool TcpReactor::reAction(const QHostAddress& host, quint16 port)
{
    // deinitialize does nothing when no worker runs. Host and port are set before initialize
    // starts the worker, so onStart reads the new values.
    deinitialize();
    m_host = host;
    m_port = port;
    return initialize();
}

void TcpReactor::blockAllRecvSIG()
{
    disconnect(this, &TcpReactor::sigResponse_sync, nullptr, nullptr);
    disconnect(this, &TcpReactor::sigRequest, nullptr, nullptr);
}

bool TcpReactor::initialize()
{
    // A running worker is not doubled; the caller gets false instead.
    if (isRunning())
        return false;
    qDebug().noquote() << "qambug:" << "TcpReactor::initialize() start";
    QSemaphore started;
    bool ok = false;
    // The lambda captures started and ok by reference. The acquire below keeps this frame alive
    // until the worker has written ok and released the semaphore, and the worker touches neither
    // afterwards.
    m_pool->start([this, &started, &ok] { workerBody(&started, &ok); });
    started.acquire();
    qDebug().noquote() << "qambug:" << "TcpReactor::initialize() finish";
    return ok;
}

void TcpReactor::workerBody(QSemaphore* started, bool* ok)
{
    // Everything created here belongs to the pool thread: the loop, and through onStart the
    // sockets and sessions.
    QEventLoop loop;
    // Queued, so a readyToClose emitted between m_loopRunning being set and exec starting is not
    // lost. The quit event waits in this thread's queue until the loop runs.
    const auto quit = connect(this, &TcpReactor::readyToClose, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    // Created in the worker, so calls posted to it by addSendQueue run in the worker thread.
    auto* context = new QObject;
    {
        QMutexLocker lock(&m_sessionsLock);
        m_workerContext = context;
    }
    const bool started_ok = onStart();
    auto dropContext = [this, context] {
        QMutexLocker lock(&m_sessionsLock);
        m_workerContext = nullptr;
        delete context; // sends still posted to it are discarded with it
    };
    // On failure m_loopRunning stays false, the context is withdrawn so addSendQueue refuses
    // sends, and initialize's caller is released with ok false.
    if (!started_ok) {
        dropContext();
        *ok = false;
        disconnect(quit);
        started->release();
        return;
    }
    *ok = true;
    // The flag is set before the release so that the caller of initialize already sees isRunning
    // true.
    m_loopRunning.store(true);
    started->release();
    loop.exec();
    disconnect(quit);
    // The context is withdrawn before onFinish deletes the sessions, so no new send is posted
    // while they go.
    dropContext();
    onFinish();
    // Sessions that closed just before the loop ended wait for a deferred delete
    // that no loop of this pool thread would run any more.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_loopRunning.store(false);
    qDebug().noquote() << "qambug:" << "TcpReactor::initialize QtConcurrent::run finish";
}

void TcpReactor::deinitialize()
{
    if (!isRunning())
        return;
    // The signal reaches the worker's loop through the queued quit connection. waitForDone then
    // blocks until workerBody has returned, onFinish included.
    emit readyToClose();
    if (!m_pool->waitForDone())
        qInfo().noquote() << "socketThreadPool_->waitForDone error!";
    qDebug().noquote() << "qambug:" << "TcpReactor::deinitialize";
}

QList<int> TcpReactor::getAliveSession()
{
    QMutexLocker lock(&m_sessionsLock);
    QList<int> keys;
    for (auto it = m_sessions.cbegin(); it != m_sessions.cend(); ++it)
        if (it.value() && it.value()->isWorking())
            keys << it.key();
    return keys;
}

qint64 TcpReactor::getActFinallyTime()
{
    return m_lastActivity.load();
}

void TcpReactor::updateSoftCnted()
{
    m_lastActivity.store(TcpTsk_Info::nowMs());
}

void TcpReactor::InitSession(Session* session)
{
    // Runs directly in the worker, where the session emits, and is cut when the session is
    // destroyed. The reactor's own sigRequest then reaches each receiver according to its
    // connection.
    connect(session, &Session::sigRequest, session,
            [this](const CTask_FormData& data) {
                updateSoftCnted();
                emit sigRequest(data);
            },
            Qt::DirectConnection);
    connect(session, &Session::sigResponse_sync, session, [this](const CTask_FormData& data) { route(data); },
            Qt::DirectConnection);
    if (QTcpSocket* socket = session->socket()) {
        // Handled in the worker, where the session lives: the session leaves the
        // table under the lock before it is deleted, so no other thread can reach
        // it once deletion is under way. A socket that drops to unconnected
        // without a closing state (reset, abort) is as dead as a closed one.
        connect(socket, &QAbstractSocket::stateChanged, session,
                [this, session](QAbstractSocket::SocketState state) {
                    if (state == QAbstractSocket::ClosingState || state == QAbstractSocket::UnconnectedState)
                        dropSession(session);
                },
                Qt::DirectConnection);
    }
}

void TcpReactor::dropSession(Session* session)
{
    {
        QMutexLocker lock(&m_sessionsLock);
        auto it = m_sessions.find(session->key());
        // A session that passes through both the closing and the unconnected state calls this
        // twice. The second call finds no entry, so deleteLater is issued once.
        if (it == m_sessions.end() || it.value() != session)
            return;
        m_sessions.erase(it);
    }
    // The deletion is deferred because this runs inside the socket's own stateChanged handler.
    session->deleteLater();
}

void TcpReactor::route(CTask_FormData data)
{
    updateSoftCnted();
    TcpTsk_Info info;
    // takeSyncTask erases the task, so only the first answer with a given id counts as
    // synchronous. A repeated answer goes to sigResponse_async.
    if (takeSyncTask(data.taskId, info)) {
        // The answer carries the task's timing record, stamped with its finishing time.
        data.tskInfo = info;
        emit sigResponse_sync(data);
    } else {
        emit sigResponse_async(data);
    }
}

void TcpReactor::append_ClientSession(void* session)
{
    auto* s = static_cast<Session*>(session);
    QMutexLocker lock(&m_sessionsLock);
    m_sessions[s->key()] = s;
}

void TcpReactor::remove_ClientSession(int key)
{
    removeSessions(key, false);
}

// Sessions are collected under the lock and deleted after it is released. A session's destruction
// can change its socket's state and so reach dropSession, which takes the same non-recursive
// mutex. Entries already erased make dropSession return early.
void TcpReactor::removeSessions(int key, bool now)
{
    QList<Session*> doomed;
    {
        QMutexLocker lock(&m_sessionsLock);
        for (auto it = m_sessions.begin(); it != m_sessions.end();) {
            if (!it.value()) {
                it = m_sessions.erase(it);
            } else if (key == -1 || key == it.key()) {
                doomed << it.value();
                it = m_sessions.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (Session* s : doomed) {
        if (now)
            delete s;
        else
            s->deleteLater();
    }
}

bool TcpReactor::addSendQueue(CTask_FormData& data)
{
    // The id is assigned even when the send is refused below, so post_async can still record the
    // task.
    if (data.taskId.isEmpty())
        data.taskId = newTaskId();
    if (data.getTaskPkgType() == 0 || data.sessionKey == -2)
        return false;
    const int key = data.sessionKey;
    QMutexLocker lock(&m_sessionsLock);
    // Holding m_sessionsLock while posting keeps m_workerContext alive, since dropContext deletes
    // it under the same lock.
    if (!m_workerContext)
        return false;
    // Key -1 means every session and needs at least one entry; any other key must be present.
    if (key == -1 ? m_sessions.isEmpty() : !m_sessions.contains(key))
        return false;
    const SCI_ExecObj_Send send(data);
    // The targets are chosen, and written to, in the worker: only there is a
    // session known to stay alive for the duration of the call.
    QMetaObject::invokeMethod(m_workerContext, [this, send, key] { sendInWorker(send, key); }, Qt::QueuedConnection);
    return true;
}

void TcpReactor::sendInWorker(const SCI_ExecObj_Send& send, int key)
{
    // The targets are copied under the lock as QPointers and written to after it is released. A
    // session that has gone away in between is skipped.
    QList<QPointer<Session>> targets;
    {
        QMutexLocker lock(&m_sessionsLock);
        for (auto it = m_sessions.cbegin(); it != m_sessions.cend(); ++it)
            if ((key == -1 || key == it.key()) && it.value())
                targets << it.value();
    }
    for (const QPointer<Session>& s : targets)
        if (s)
            s->SlotSendAction(send);
}

bool TcpReactor::post_async(CTask_FormData& data)
{
    // The send comes first because it gives the record its task id, and appendTask ignores records
    // without one.
    const bool sent = addSendQueue(data);
    append_TcpTask_Async(data);
    return sent;
}

bool TcpReactor::post_sync(CTask_FormData& request, CTask_FormData& response, int timeoutMs)
{
    // Through the virtual getAliveSession, a client may reconnect here first.
    if (getAliveSession().isEmpty())
        return false;
    QElapsedTimer since;
    since.start();
    // With a timeout of 0 or 60001 the call returns false before any task is recorded.
    if (timeoutMs < 1 || timeoutMs > 60000)
        return false;
    if (request.taskId.isEmpty())
        request.taskId = newTaskId();
    const QString id = request.taskId;
    const QString url = request.url;

    QEventLoop loop;
    QObject guard; // queued handlers that arrive after this call returns are dropped with it
    bool answered = false;
    QTimer timer;
    timer.setSingleShot(true);
    // Waits under 2 s get a precise timer; longer ones tolerate coarse timing.
    timer.setTimerType(timeoutMs < 2000 ? Qt::PreciseTimer : Qt::CoarseTimer);
    // A nested wait ends only after the inner one: an answer that came meanwhile
    // must not be overwritten by this wait's time-out.
    connect(&timer, &QTimer::timeout, &guard, [&] {
        if (answered || !loop.isRunning())
            return;
        qDebug().noquote() << "*timer timeout" << url << id << since.elapsed() / 1000.0;
        loop.exit(0);
    });
    // Queued, because the signal is emitted in the worker. Any answer with another task id is
    // ignored, so concurrent waits each take only their own.
    connect(this, &TcpReactor::sigResponse_sync, &guard,
            [&](const CTask_FormData& answer) {
                if (answered || !loop.isRunning() || answer.taskId != id)
                    return;
                response = answer;
                answered = true;
                loop.exit(1);
            },
            Qt::QueuedConnection);
    // The task is recorded before the request can be on the wire: an answer that
    // comes at once then finds it.
    append_TcpTask(request);
    const int n = postSyncCounter.fetchAndAddRelaxed(1) + 1;
    qDebug().noquote() << "qambug:" << "*** TcpReactor::post_sync before" << n << url;
    // When the send is refused, the call returns false without waiting. The recorded sync task
    // then stays until an answer takes it or expireTasks drops it.
    if (addSendQueue(request)) {
        timer.start(timeoutMs);
        loop.exec();
    }
    qDebug().noquote() << "qambug:" << "*** TcpReactor::post_sync after" << postSyncCounter.loadRelaxed();
    return answered;
}

void TcpReactor::appendTask(QMap<QString, TcpTsk_Info>& table, const CTask_FormData& data)
{
    // A record without an id is not kept. Recording the same id again replaces the earlier record
    // and its creation time.
    if (data.taskId.isEmpty())
        return;
    TcpTsk_Info info(data.taskId);
    info._tsk_url = data.url;
    QMutexLocker lock(&m_tasksLock);
    table[data.taskId] = info;
}

void TcpReactor::append_TcpTask(const CTask_FormData& data)
{
    appendTask(m_syncTasks, data);
}

void TcpReactor::append_TcpTask_Async(const CTask_FormData& data)
{
    appendTask(m_asyncTasks, data);
}

bool TcpReactor::isAliveTcpTask(const QString& taskId)
{
    QMutexLocker lock(&m_tasksLock);
    return m_syncTasks.contains(taskId);
}

bool TcpReactor::isAliveTcpTask_Async(const QString& taskId, TcpTsk_Info& info)
{
    QMutexLocker lock(&m_tasksLock);
    const auto it = m_asyncTasks.constFind(taskId);
    if (it == m_asyncTasks.cend())
        return false;
    info = it.value();
    return true;
}

bool TcpReactor::takeSyncTask(const QString& taskId, TcpTsk_Info& info)
{
    // Lookup and erase happen under one lock, so of two threads asking for the same id only one
    // gets the record.
    QMutexLocker lock(&m_tasksLock);
    auto it = m_syncTasks.find(taskId);
    if (it == m_syncTasks.end())
        return false;
    info = it.value();
    m_syncTasks.erase(it);
    info._tsk_finishact_timing = TcpTsk_Info::nowMs();
    return true;
}

TcpTsk_Info TcpReactor::remove_TaskFromList(const QString& taskId)
{
    TcpTsk_Info info;
    // When the id is unknown, the default record, with every time -1, is returned.
    takeSyncTask(taskId, info);
    return info;
}

TcpTsk_Info TcpReactor::remove_TaskAsync_FromList(const QString& taskId)
{
    QMutexLocker lock(&m_tasksLock);
    auto it = m_asyncTasks.find(taskId);
    if (it == m_asyncTasks.end())
        return TcpTsk_Info();
    TcpTsk_Info info = it.value();
    m_asyncTasks.erase(it);
    info._tsk_finishact_timing = TcpTsk_Info::nowMs();
    return info;
}

void TcpReactor::getTcpTask_dofunc(const QString& taskId, const QString& operation, const QVariantList& args)
{
    QMutexLocker lock(&m_tasksLock);
    auto it = m_syncTasks.find(taskId);
    if (it == m_syncTasks.end())
        return;
    // The name must be a TcpTsk_Info slot such as tskup_recv_times. A non-empty args is passed as
    // one QVariantList argument, which matches tskup_chg_recvpacklength. An unknown name makes
    // invokeMethod fail, and the failure is ignored.
    const QByteArray name = operation.toLatin1();
    if (args.isEmpty())
        QMetaObject::invokeMethod(&it.value(), name.constData(), Qt::DirectConnection);
    else
        QMetaObject::invokeMethod(&it.value(), name.constData(), Qt::DirectConnection, Q_ARG(QVariantList, args));
}

void TcpReactor::expireTasks()
{
    // The cutoff is strict. A task made exactly 60000 ms ago stays; one made 60001 ms ago gives
    // create < oldest and is erased.
    const qint64 oldest = TcpTsk_Info::nowMs() - kTaskLifeMs;
    QMutexLocker lock(&m_tasksLock);
    for (auto* table : {&m_syncTasks, &m_asyncTasks})
        for (auto it = table->begin(); it != table->end();)
            it = it.value()._tsk_create_timing < oldest ? table->erase(it) : std::next(it);
}

} // namespace QAMC
