/*
 * A writer is started once. start() writes the header, and each bytesWritten then pulls the next
 * chunk from the source until the length is sent. The single-shot timer and a disconnect end the
 * transfer through finish(), which runs once, aborts the socket on failure and deletes the writer
 * later.
 */
#include "pacedwriter.h"

#include "messaginglimits.h"

#include <QDebug>
#include <QIODevice>
#include <QTcpSocket>

PacedWriter::PacedWriter(QTcpSocket* socket, QIODevice* source, qint64 length, int limitMs, const QString& what)
    : QObject(socket), m_socket(socket), m_source(source), m_remaining(length), m_what(what)
{
    // The source is deleted together with the writer.
    m_source->setParent(this);
    m_limit.setSingleShot(true);
    m_limit.setInterval(limitMs);
    connect(&m_limit, &QTimer::timeout, this,
            [this] { finish(false, QString("not finished after %1 ms").arg(m_limit.interval())); });
    // A direct connection writes each chunk inside the socket's bytesWritten emission.
    connect(m_socket, &QTcpSocket::bytesWritten, this, &PacedWriter::onBytesWritten, Qt::DirectConnection);
    connect(m_socket, &QAbstractSocket::disconnected, this, [this] { finish(false, "connection lost"); });
}

PacedWriter::~PacedWriter() = default;

PacedWriter* PacedWriter::activeOn(QTcpSocket* socket)
{
    const auto writers = socket->findChildren<PacedWriter*>(QString(), Qt::FindDirectChildrenOnly);
    for (PacedWriter* w : writers)
        if (!w->m_done)
            return w;
    return nullptr;
}

void PacedWriter::start(const QByteArray& head)
{
    m_limit.start();
    // With a header, pacing starts when the header's own bytesWritten arrives.
    if (!head.isEmpty()) {
        if (m_socket->write(head) != head.size())
            finish(false, "header not accepted");
        return;
    }
    onBytesWritten();
}

void PacedWriter::onBytesWritten()
{
    if (m_done)
        return;
    // The last chunk's bytesWritten ends the transfer with success; a zero length succeeds on the
    // first call.
    if (m_remaining < 1) {
        finish(true, QString());
        return;
    }
    const QByteArray chunk = m_source->read(qMin(m_remaining, MessagingLimits::kChunk));
    if (chunk.isEmpty()) {
        finish(false, "source ended early");
        return;
    }
    const qint64 written = m_socket->write(chunk);
    if (written < 0) {
        finish(false, "write failed");
        return;
    }
    m_remaining -= written;
}

void PacedWriter::finish(bool ok, const QString& why)
{
    if (m_done)
        return;
    m_done = true;
    m_limit.stop();
    // Disconnecting first keeps abort()'s disconnected signal and any later bytesWritten from
    // reaching this writer.
    disconnect(m_socket, nullptr, this, nullptr);
    m_source->close();
    if (!ok) {
        qWarning().noquote() << "qambug:" << m_what << "abandoned:" << why << "- closing the connection";
        m_socket->abort();
    }
    emit finished(ok);
    deleteLater();
}
