/*
 * Logs the creation and destruction of each listening socket with its address.
 */
#include "cqtcpserver.h"

#include <QDebug>

CQTcpServer::CQTcpServer(QObject* parent) : QTcpServer(parent)
{
    qDebug() << "create new CQTcpServer" << this;
}

CQTcpServer::~CQTcpServer()
{
    qDebug() << "delete CQTcpServer" << this;
}
