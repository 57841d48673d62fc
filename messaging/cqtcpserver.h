/*
 * Listening socket type that adds a descriptor signal to QTcpServer.
 */
#pragma once
#include <QTcpServer>

// The server reactor's listening socket.
class CQTcpServer : public QTcpServer {
    Q_OBJECT
public:
    explicit CQTcpServer(QObject* parent = nullptr);
    ~CQTcpServer() override;

signals:
    void sigNewDescriptor(qintptr socketDescriptor);
};
