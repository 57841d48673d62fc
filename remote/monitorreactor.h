#pragma once
// The monitoring client's connection to the relay: a client reactor whose
// worker thread also drains the client's report queue into the connection,
// only as fast as the connection takes it. The threads that make reports never
// touch the reactor or its socket.
#include "reportqueue.h"
#include "tcpclireactor.h"

#include <QPointer>
#include <atomic>

class Session;

class MonitorReactor : public QAMC::TcpCliReactor {
    Q_OBJECT
public:
    // queue outlives the reactor.
    explicit MonitorReactor(ReportQueue* queue);
    ~MonitorReactor() override;

    // Bytes the connection may hold unwritten before the worker stops taking
    // messages out of the queue.
    static constexpr qint64 kBacklogBytes = 64 * 1024;

public slots:
    bool onStart() override;
    void onFinish() override;

private:
    void pump();
    void wake();

    ReportQueue* m_queue;
    QObject* m_pumpContext = nullptr; // lives in the worker while it runs
    QPointer<Session> m_session; // the connection, used in the worker only
    std::atomic<bool> m_pumpPosted{false};
};
