#pragma once
#include "sciexecobjrecv.h"
#include "sciexecobjsend.h"
#include "taskformdata.h"

#include <QAtomicInt>
#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QSharedPointer>
#include <QThread>
#include <atomic>

class QTcpSocket;

// One TCP connection of a reactor: owns the socket, cuts the incoming byte stream
// into messages, hands each complete one on as a record, stamps the timing record
// of the task it answers, and writes outgoing messages on the socket's thread, one
// after the other (a paced file body is never interleaved with other messages).
class Session : public QThread {
    Q_OBJECT
public:
    // reactor: the QAMC::TcpReactor that made the session, used to stamp tasks
    // (may be null). Takes ownership of socket when it is a QTcpSocket.
    Session(void* reactor, QObject* socket, int key);
    ~Session() override;

    // Has a socket, and it is connected. Safe to call from any thread.
    bool isWorking() const;
    int key() const { return m_key; }
    QTcpSocket* socket() const { return m_socket.data(); }
    QString peerAddress() const { return m_peer; }
    // Bytes received and not yet consumed (for leak checks).
    qint64 bufferedBytes() const { return m_buffer.size() - m_offset; }
    // Bytes read from the socket so far.
    qint64 receivedBytes() const { return m_received.load(); }

    void analyseBuffer_Setup1();
    void analyseBuffer_Setup2_5();
    void analyseBuffer_Setup2();

signals:
    void sigResponse_sync(CTask_FormData obj);
    void sigRequest(CTask_FormData obj);

public slots:
    void SlotSendAction(SCI_ExecObj_Send send);

protected:
    void run() override;

private:
    void readStep();
    void stamp(const char* operation, const QVariantList& args = QVariantList());
    void writeQueued();
    void consume(int n);
    void cutOff(const QString& why);
    bool emitDecoded(SCI_ExecObj_Recv& message);

    int m_key;
    volatile bool m_run = false;
    QSharedPointer<QTcpSocket> m_socket;
    QMutex m_queueLock;
    QByteArray m_buffer;
    int m_offset = 0;     // consumed bytes at the front of m_buffer
    int m_scanFrom = 0;   // where the search for the header's end resumes
    QSharedPointer<SCI_ExecObj_Recv> m_current;
    QList<QSharedPointer<SCI_ExecObj_Recv>> m_queue;
    bool m_inBody = false;
    int m_spare = 0;
    QString m_peer;
    void* m_reactor;
    QAtomicInt m_connected;
    bool m_cutOff = false;
    std::atomic<qint64> m_received{0};
    QList<SCI_ExecObj_Send> m_outgoing; // waiting behind a paced body
};
