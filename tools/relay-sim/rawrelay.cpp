/*
 * Accepts connections and reports them through `event`. In EndlessHeader mode it sends an
 * unterminated header and discards whatever arrives. Otherwise it splits incoming bytes into
 * requests by the blank line and Content-Length, and answers each with a header claiming a huge
 * length. Bytes of an unfinished request are kept on the socket as the "pending" property between
 * readyRead calls.
 */
#include "rawrelay.h"

#include <QTcpSocket>

namespace {

const QByteArray kHugeLength = "4294967296";

// The value of header line `name` in a header block, empty when absent.
QByteArray headerValue(const QByteArray& block, const QByteArray& name)
{
    // The first line whose text starts with the name wins, and the comparison is case-sensitive.
    // trimmed() removes the '\r' of CRLF lines.
    for (const QByteArray& line : block.split('\n')) {
        const QByteArray l = line.trimmed();
        if (l.startsWith(name + ":"))
            return l.mid(name.size() + 1).trimmed();
    }
    // Callers get 0 from toInt on this empty value, so a request without Content-Length counts as
    // having no body.
    return QByteArray();
}

} // namespace

bool RawRelay::parseMode(const QString& text, Mode* mode)
{
    if (text == "huge-length")
        *mode = Mode::HugeLength;
    else if (text == "endless-header")
        *mode = Mode::EndlessHeader;
    else
        return false;
    return true;
}

RawRelay::RawRelay(Mode mode) : m_mode(mode)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] { accepted(); });
}

bool RawRelay::start(quint16 port, const QHostAddress& address)
{
    return m_server.listen(address, port);
}

void RawRelay::tell(const QString& text)
{
    if (event)
        event(text);
}

void RawRelay::accepted()
{
    // Drains every pending connection each time newConnection fires.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        tell("connection");
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            tell("closed by the panel");
            // deleteLater, because the socket is still emitting the signal this runs in.
            socket->deleteLater();
        });
        if (m_mode == Mode::EndlessHeader) {
            // Discards what the panel sends; the header it gets never ends.
            connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
            // 70000 bytes with no CRLF pair, so the header block never reaches its end.
            socket->write("HTTP/1.1 200 OK\r\nUser-Agent: relay\r\nX-Pad: " + QByteArray(70000, 'a'));
        } else {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequests(socket); });
        }
    }
}

void RawRelay::readRequests(QTcpSocket* socket)
{
    QByteArray pending = socket->property("pending").toByteArray() + socket->readAll();
    for (;;) {
        const int end = pending.indexOf("\r\n\r\n");
        if (end < 0)
            break;
        const QByteArray block = pending.left(end);
        const int body = headerValue(block, "Content-Length").toInt();
        // Example: with a 100-byte header block and Content-Length 20, nothing is answered until
        // 124 bytes are in (100 + 4 + 20).
        if (pending.size() < end + 4 + body)
            break;
        // Removes only this request, and the loop goes on with any request behind it in the same
        // read.
        pending.remove(0, end + 4 + body);
        const QByteArray answer = R"({"code":0,"msg":"OK","result":{"cntserver":true,"register":true}})";
        // Echoes the request's User-Agent, then declares 4294967296 bytes but sends only the short
        // JSON body.
        socket->write("HTTP/1.1 200 OK\r\nUser-Agent: " + headerValue(block, "User-Agent")
                      + "\r\nContent-Type: application/json\r\nContent-Length: " + kHugeLength + "\r\n\r\n" + answer);
        tell("answered length " + QString::fromLatin1(kHugeLength));
    }
    // Keeps the leftover so a partial request can finish on a later readyRead.
    socket->setProperty("pending", pending);
}
