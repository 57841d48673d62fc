/*
 * Runs one TCP connection: readyRead and stateChanged are handled directly on the socket's thread,
 * readStep moves bytes into a receive buffer or straight into the current message's body, and
 * analyseBuffer_Setup1 cuts the buffer into header blocks and bodies. Each complete message is
 * decoded and emitted as sigRequest when it has a url, otherwise as sigResponse_sync, in the same
 * call. Outgoing sends are moved onto the session's thread and held back while a paced body is
 * still going out. A peer that breaks the header or length limits is cut off: its partial state is
 * dropped, the socket aborted, and later bytes are only counted. The thread loop in run decodes
 * queued messages from m_queue until it is empty.
 */
#include "session.h"

#include "logratelimiter.h"
#include "messaginglimits.h"
#include "pacedwriter.h"
#include "qamdebugreport.h"
#include "tcpreactor.h"

#include <QDebug>
#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>

Session::Session(void* reactor, QObject* socket, int key) : m_key(key), m_reactor(reactor)
{
    // Counts live sessions; the destructor gives the reference back.
    qam_debugreport::remainSession.ref();
    // Needed for Q_ARG in the queued call of SlotSendAction.
    qRegisterMetaType<SCI_ExecObj_Send>("SCI_ExecObj_Send");
    auto* tcp = qobject_cast<QTcpSocket*>(socket);
    if (!tcp)
        return;
    // Without a parent the shared pointer alone owns the socket, so no parent deletes it a second
    // time.
    tcp->setParent(nullptr);
    m_socket = QSharedPointer<QTcpSocket>(tcp);
    // Strips the IPv4-mapped IPv6 prefix so IPv4 peers show their plain dotted address.
    m_peer = tcp->peerAddress().toString().remove("::ffff:");
    m_connected.storeRelaxed(tcp->state() == QAbstractSocket::ConnectedState);
    // Direct connections run the lambdas in the emitting thread; they capture the raw this, which
    // is why the destructor disconnects before releasing the socket.
    connect(tcp, &QIODevice::readyRead, tcp, [this] { readStep(); }, Qt::DirectConnection);
    connect(tcp, &QAbstractSocket::stateChanged, tcp,
            [this](QAbstractSocket::SocketState s) { m_connected.storeRelaxed(s == QAbstractSocket::ConnectedState); },
            Qt::DirectConnection);
}

Session::~Session()
{
    qam_debugreport::remainSession.deref();
    if (m_socket) {
        m_socket->disconnect(this);
        disconnect(m_socket.data(), nullptr, nullptr, nullptr);
        m_socket.reset();
    }
    {
        QMutexLocker lock(&m_queueLock);
        m_queue.clear();
    }
    // Clearing m_run ends the loop in run; the QThread must not be destroyed while still running,
    // so this waits in 100 ms steps.
    if (isRunning()) {
        m_run = false;
        while (!wait(100)) {
        }
    }
}

bool Session::isWorking() const
{
    return m_socket && m_connected.loadRelaxed();
}

void Session::SlotSendAction(SCI_ExecObj_Send send)
{
    // From another thread the send is re-posted as a queued call, so m_outgoing is only touched on
    // the session's thread.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, "SlotSendAction", Qt::QueuedConnection, Q_ARG(SCI_ExecObj_Send, send));
        return;
    }
    m_outgoing.append(send);
    writeQueued();
}

// Writes queued messages in order until one leaves a paced body on the socket;
// the rest wait until that body is out.
void Session::writeQueued()
{
    if (!m_socket)
        return;
    // With three queued sends (JSON, file, JSON) the first is written, the file starts a paced
    // writer, and the third waits until that writer's finished signal calls this again.
    while (!m_outgoing.isEmpty() && !PacedWriter::activeOn(m_socket.data())) {
        SCI_ExecObj_Send send = m_outgoing.takeFirst();
        send.SerializeWrite(m_socket.data());
        if (PacedWriter* w = PacedWriter::activeOn(m_socket.data()))
            connect(w, &PacedWriter::finished, this, [this] { writeQueued(); }, Qt::QueuedConnection);
    }
}

void Session::readStep()
{
    if (!m_socket)
        return;
    // After cutOff arriving bytes are only counted and thrown away.
    if (m_cutOff) {
        m_received += m_socket->readAll().size();
        return;
    }
    // Inside a body with nothing else pending, the body's bytes go from the socket
    // straight into the message: a picture of megabytes is not copied through the
    // receive buffer first.
    if (m_inBody && m_current && m_offset == m_buffer.size() && m_current->getNeedLength() > 0) {
        // Limited by both need and what is available, so no byte of the next message is taken;
        // once the body is complete the code falls through and the parser finishes the message.
        const qint64 n = qMin(m_current->getNeedLength(), m_socket->bytesAvailable());
        if (n > 0) {
            stamp("tskup_recv_times");
            m_received += m_current->addBodyFrom(m_socket.data(), n);
        }
        if (m_current->getNeedLength() > 0)
            return;
    }
    const QByteArray bytes = m_socket->readAll();
    m_received += bytes.size();
    m_buffer += bytes;
    analyseBuffer_Setup1();
}

void Session::stamp(const char* operation, const QVariantList& args)
{
    // Does nothing without a reactor or a current message.
    if (m_reactor && m_current)
        static_cast<QAMC::TcpReactor*>(m_reactor)->getTcpTask_dofunc(m_current->userAgent(), operation, args);
}

void Session::consume(int n)
{
    m_offset += n;
    // Drop consumed bytes now and then, not per message: removing from the front
    // for every message would make a burst of small messages quadratic.
    if (m_offset == m_buffer.size() || m_offset > (1 << 20)) {
        m_buffer.remove(0, m_offset);
        // Keeps the resume point aligned with the shifted buffer, e.g. scanFrom 1200 after
        // removing 1000 bytes becomes 200.
        m_scanFrom = qMax(0, m_scanFrom - m_offset);
        m_offset = 0;
    }
    if (m_scanFrom < m_offset)
        m_scanFrom = m_offset;
}

void Session::cutOff(const QString& why)
{
    // A peer that is cut off, reconnected and cut off again would write this
    // line every second for weeks: one a minute, with the count held back.
    static LogRateLimiter cutLog(1, 60000);
    int held = 0;
    if (cutLog.allow(&held))
        qWarning().noquote() << "qambug: session" << m_key << "from" << m_peer << why << "- closing the connection"
                             << (held > 0 ? QString("(%1 more cut off since the last such line)").arg(held) : "");
    // Drops the partial message, the buffer and the waiting sends; abort closes at once and
    // discards unwritten data.
    m_cutOff = true;
    m_current.reset();
    m_inBody = false;
    m_buffer.clear();
    m_offset = m_scanFrom = 0;
    m_outgoing.clear();
    if (m_socket)
        m_socket->abort();
}

void Session::analyseBuffer_Setup1()
{
    // Emitting decoded messages runs connected slots directly, and they may delete this session;
    // the guard ends the loop then.
    QPointer<Session> alive(this);
    while (alive && !m_cutOff) {
        if (!m_inBody) {
            const int end = m_buffer.indexOf("\r\n\r\n", qMax(m_scanFrom, m_offset));
            if (end < 0) {
                if (m_buffer.size() - m_offset > MessagingLimits::kMaxHeaderBlock) {
                    cutOff("sent a header block without end");
                    return;
                }
                // Keeps the last three bytes in range, since the terminator may straddle reads, as
                // when one read ends with "\r\n\r" and the next starts with "\n".
                m_scanFrom = qMax(m_offset, m_buffer.size() - 3);
                return;
            }
            if (end - m_offset > MessagingLimits::kMaxHeaderBlock) {
                cutOff("sent an oversized header block");
                return;
            }
            const QByteArray block = m_buffer.mid(m_offset, end - m_offset);
            // The block excludes the empty line; the four terminator bytes are consumed with it.
            consume(end + 4 - m_offset);
            // The message starts at the first line that holds "HTTP/1.1" and is
            // followed by CR LF inside the block.
            int start = -1;
            // A line counts only when CR LF follows it inside the block, so a block whose only
            // line is the start line matches nothing; such a block is dropped and parsing goes on
            // with the next.
            for (int pos = 0;;) {
                const int eol = block.indexOf("\r\n", pos);
                if (eol < 0)
                    break;
                if (block.mid(pos, eol - pos).contains("HTTP/1.1")) {
                    start = pos;
                    break;
                }
                pos = eol + 2;
            }
            if (start < 0)
                continue;
            m_current.reset(new SCI_ExecObj_Recv(block.mid(start), m_key));
            // Checked before reserveBody, so an oversized length closes the connection without
            // allocating.
            if (!m_current->lengthAcceptable()) {
                cutOff(QString("announced a body of %1 bytes").arg(m_current->contentLength()));
                return;
            }
            m_current->reserveBody();
            m_inBody = true;
            stamp("tskup_firstrecv_timing");
            stamp("tskup_chg_recvpacklength", QVariantList{int(m_current->contentLength())}); // within the limit
        } else {
            if (!m_current) {
                m_inBody = false;
                continue;
            }
            if (m_current->getNeedLength() > 0) {
                // Nothing buffered yet; the next readStep resumes here.
                if (m_buffer.size() == m_offset)
                    return;
                stamp("tskup_recv_times");
            }
        }
        const qint64 need = m_current->getNeedLength();
        if (need > 0) {
            // Takes at most need: with need 100 and 250 bytes buffered, 100 go into the body and
            // 150 stay for the next header.
            const int n = int(qMin<qint64>(need, m_buffer.size() - m_offset));
            m_current->addBody(QByteArray::fromRawData(m_buffer.constData() + m_offset, n));
            consume(n);
        }
        if (m_current->getNeedLength() > 0)
            return;
        stamp("tskup_finishrecv_timing");
        // After this call the session may have been deleted by a slot.
        analyseBuffer_Setup2_5();
        if (!alive)
            return;
        m_inBody = false;
        m_current.reset();
    }
}

bool Session::emitDecoded(SCI_ExecObj_Recv& message)
{
    // A body that fails to decode is dropped and nothing is emitted.
    if (!message.analysisIntegrality())
        return false;
    const CTask_FormData data = message.getFormData();
    if (!data.url.isEmpty())
        emit sigRequest(data);
    else
        emit sigResponse_sync(data);
    return true;
}

void Session::analyseBuffer_Setup2_5()
{
    if (m_current) {
        // The extra reference keeps the message alive if a slot resets m_current during the emit.
        QSharedPointer<SCI_ExecObj_Recv> message = m_current;
        emitDecoded(*message);
    }
}

void Session::analyseBuffer_Setup2()
{
    if (isRunning())
        return;
    m_run = true;
    start(QThread::InheritPriority);
}

void Session::run()
{
    while (m_run) {
        // The lock is held only to take one message, so signals are emitted outside it; an empty
        // queue ends the thread, and analyseBuffer_Setup2 can start it again.
        QThread::msleep(1);
        QSharedPointer<SCI_ExecObj_Recv> message;
        {
            QMutexLocker lock(&m_queueLock);
            if (m_queue.isEmpty()) {
                m_run = false;
                break;
            }
            message = m_queue.takeFirst();
        }
        emitDecoded(*message);
    }
}
