/*
 * Keeps remainSocket counting live sockets: up on construction, down on destruction.
 */
#include "cqtcpsocket.h"

#include "qamdebugreport.h"

CQTcpSocket::CQTcpSocket(QObject* parent) : QTcpSocket(parent)
{
    qam_debugreport::remainSocket.ref();
}

CQTcpSocket::~CQTcpSocket()
{
    qam_debugreport::remainSocket.deref();
}
