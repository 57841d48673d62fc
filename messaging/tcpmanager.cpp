/*
 * Owns one reactor, whose kind (client or server) is chosen by the type given at construction, and
 * rebuilds it on every startReactor call. The old reactor is destroyed first, then the new one has
 * its signals routed to the manager's two pure slots through reRecvMethod, and only then is it
 * started with reAction. Wiring before the start means no request or answer arrives unreceived.
 */
#include "tcpmanager.h"

#include "tcpclireactor.h"
#include "tcpservreactor.h"

#include <QDebug>

TcpManager::TcpManager(QAMT_TYPE type) : QObject(nullptr), reactorType(type) {}

TcpManager::~TcpManager()
{
    reactor.reset();
}

bool TcpManager::startReactor(const QHostAddress& address, quint16 port)
{
    // The manager is the only owner: the old reactor ends its worker and closes
    // its connections here, before the new one connects.
    reactor.reset();
    reactor.reset(newReactor());
    if (!reactor)
        return false;
    // With AutoConnection the delivery kind is decided at each emission: signals emitted in the
    // worker thread are queued to the manager's thread.
    reRecvMethod(Qt::AutoConnection, Qt::AutoConnection);
    const bool ok = reactor->reAction(address, port);
    qInfo().noquote() << "qambug:" << "TcpManager::startReactor reAction:" << (ok ? "true" : "false");
    return ok;
}

QAMC::TcpReactor* TcpManager::newReactor()
{
    if (reactorType == QAMT_CLIENT)
        return new QAMC::TcpCliReactor;
    if (reactorType == QAMT_SERVER)
        return new QAMC::TcpServReactor;
    return nullptr;
}

void TcpManager::reRecvMethod(Qt::ConnectionType responses, Qt::ConnectionType requests)
{
    if (!reactor)
        return;
    // This removes every receiver of sigResponse_sync and sigRequest, not only this manager's.
    // Receivers of sigResponse_async are left connected.
    reactor->blockAllRecvSIG();
    connect(reactor.data(), &QAMC::TcpReactor::sigResponse_async, this, &TcpManager::SlotRecvResponse_async, responses);
    connect(reactor.data(), &QAMC::TcpReactor::sigRequest, this, &TcpManager::SlotRecvRequest, requests);
}
