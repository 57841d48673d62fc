#pragma once
#include <QTcpSocket>

// The client reactor's socket, counted so that leaked connections show.
class CQTcpSocket : public QTcpSocket {
    Q_OBJECT
public:
    explicit CQTcpSocket(QObject* parent = nullptr);
    ~CQTcpSocket() override;
};
