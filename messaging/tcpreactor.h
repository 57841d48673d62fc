#pragma once
#include "taskformdata.h"
#include "tcptskinfo.h"

#include <QAtomicInt>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QThreadPool>
#include <QTimer>
#include <atomic>

class Session;
class SCI_ExecObj_Send;
class QSemaphore;

namespace QAMC {

// The engine of one TCP endpoint: a worker thread of its own (a private pool of
// one thread running an event loop) owns the connections and their sessions, does
// all reading, parsing, writing and routing of answers; users hand it records to
// send, asynchronously or waiting for the answer, and receive requests and
// unmatched answers through its signals, queued to their own thread.
class TcpReactor : public QObject {
    Q_OBJECT
public:
    TcpReactor();
    ~TcpReactor() override;

    void append_ClientSession(void* session);
    // -1 every session, -2 only entries of destroyed sessions, k the session k.
    void remove_ClientSession(int key);
    void append_TcpTask(const CTask_FormData& data);
    void append_TcpTask_Async(const CTask_FormData& data);
    bool isAliveTcpTask(const QString& taskId);
    bool isAliveTcpTask_Async(const QString& taskId, TcpTsk_Info& info);
    TcpTsk_Info remove_TaskFromList(const QString& taskId);
    TcpTsk_Info remove_TaskAsync_FromList(const QString& taskId);
    // Invokes a TcpTsk_Info update by name on the waiting synchronous task's
    // record, under the lock of the task tables.
    void getTcpTask_dofunc(const QString& taskId, const QString& operation, const QVariantList& args);

    // "smartcam#yyyyMMdd_hhmmss_zzz_N", N a process-wide running number.
    static QString newTaskId();
    static QAtomicInt _increase_index_task;
    static QAtomicInt _increase_index_session;

    QHostAddress host() const { return m_host; }
    // The port given, or the one actually bound when 0 was given to a server.
    quint16 port() const { return m_port; }
    // Figures for leak checks.
    int sessionCount();
    int taskCount(bool synchronous);

signals:
    void sigResponse_sync(CTask_FormData obj);
    void sigResponse_async(CTask_FormData obj);
    void sigRequest(CTask_FormData obj);
    void readyToClose();

public slots:
    virtual bool reAction(const QHostAddress& host, quint16 port);
    virtual void blockAllRecvSIG();
    // Sends request and waits in a local event loop, at most timeoutMs (1..60000),
    // for the answer with the same task id. True with the answer in response.
    virtual bool post_sync(CTask_FormData& request, CTask_FormData& response, int timeoutMs);
    // Sends the record and remembers its task. False when no session takes it or
    // the record has no wire form.
    virtual bool post_async(CTask_FormData& data);
    virtual QList<int> getAliveSession();
    virtual qint64 getActFinallyTime();
    virtual bool isRunning() = 0;
    virtual bool onStart() = 0;
    virtual void onFinish() = 0;
    virtual bool initialize();
    virtual void deinitialize();
    virtual void InitSession(Session* session);
    // Gives the record a task id when it has none, and posts its sending to the
    // worker. False when it goes nowhere.
    virtual bool addSendQueue(CTask_FormData& data);
    virtual void updateSoftCnted();

protected:
    // Removes sessions as remove_ClientSession does; now deletes them at once
    // (the worker's loop has ended), otherwise they are deleted by the loop.
    void removeSessions(int key, bool now);
    // The next session key.
    static int nextSessionKey();
    // Drops tasks of either table made more than 60 s ago (run every 60001 ms).
    void expireTasks();

    QSharedPointer<QThreadPool> m_pool;
    QMutex m_sessionsLock;
    QMap<int, QPointer<Session>> m_sessions;
    QMutex m_tasksLock;
    QMap<QString, TcpTsk_Info> m_syncTasks;
    QMap<QString, TcpTsk_Info> m_asyncTasks;
    QTimer m_expiry;
    QTimer m_purge;
    QHostAddress m_host;
    quint16 m_port = 0;
    std::atomic<qint64> m_lastActivity{0};
    // The worker's loop runs (set before the starter is released, cleared when the worker ends).
    std::atomic<bool> m_loopRunning{false};

private:
    void workerBody(QSemaphore* started, bool* ok);
    void sendInWorker(const SCI_ExecObj_Send& send, int key);
    void route(CTask_FormData data);
    void dropSession(Session* session);
    bool takeSyncTask(const QString& taskId, TcpTsk_Info& info);
    void appendTask(QMap<QString, TcpTsk_Info>& table, const CTask_FormData& data);

    QObject* m_workerContext = nullptr; // lives in the worker while it runs; under m_sessionsLock
};

} // namespace QAMC
