#pragma once
// A relay that breaks the message framing on purpose, for the panel's limits:
//   HugeLength     answers every request with a "Content-Length" beyond the
//                  32-bit range (4294967296) and a short body;
//   EndlessHeader  greets every connection with a header that never ends
//                  (70000 bytes without the empty line).
// It runs in the thread that makes it and reports what happens through
// `event` ("connection", "answered length 4294967296", "closed by the panel").
#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>

#include <functional>

class QTcpSocket;

class RawRelay : public QObject {
public:
    enum class Mode { HugeLength, EndlessHeader };
    static bool parseMode(const QString& text, Mode* mode);

    explicit RawRelay(Mode mode);
    bool start(quint16 port, const QHostAddress& address = QHostAddress(QHostAddress::LocalHost));

    std::function<void(const QString&)> event;

private:
    void accepted();
    void readRequests(QTcpSocket* socket);
    void tell(const QString& text);

    Mode m_mode;
    QTcpServer m_server;
};
