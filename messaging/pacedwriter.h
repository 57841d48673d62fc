#pragma once
#include <QByteArray>
#include <QObject>
#include <QTimer>

class QIODevice;
class QTcpSocket;

// Streams a body on a socket in chunks of at most 64 KiB, each written only after
// the socket reported the previous write as written, so that a large file is never
// held in memory whole. Runs as a state machine on the socket's thread, without a
// nested event loop. When the time limit runs out, or the socket fails, the
// connection is aborted: the header has promised the full length, and a peer
// left waiting would otherwise read every later message as part of this body.
class PacedWriter : public QObject {
    Q_OBJECT
public:
    // Takes ownership of source; becomes a child of socket.
    PacedWriter(QTcpSocket* socket, QIODevice* source, qint64 length, int limitMs, const QString& what);
    ~PacedWriter() override;
    // Writes head (when not empty) and starts pacing the body.
    void start(const QByteArray& head);
    // The writer still pacing a body on socket, or null.
    static PacedWriter* activeOn(QTcpSocket* socket);

signals:
    // Emitted once, when the body is written (true) or the transfer was abandoned.
    void finished(bool ok);

private:
    void onBytesWritten();
    void finish(bool ok, const QString& why);

    QTcpSocket* m_socket;
    QIODevice* m_source;
    qint64 m_remaining;
    QString m_what;
    QTimer m_limit;
    bool m_done = false;
};
