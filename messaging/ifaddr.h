#pragma once
// Reads one local network interface: hardware address, IPv4 address, mask and
// default gateway. Read-only: it never touches the routing table.
#include <QByteArray>
#include <QString>

// Each buffer (32 bytes) receives a zero-terminated text. Returns 0, or -1
// (socket), -2 (hardware address), -4 (address), -5 (mask), -6 (route file).
// Without a default route through this interface the gateway is "0.0.0.0".
int GetIfAddr(char* name, char* ip, char* mask, char* gateway, char* mac);

namespace IfAddr {

// The gateway of the default route of interface ifname in a "/proc/net/route"
// text, dotted; "0.0.0.0" when the interface has none.
QString defaultGatewayOf(const QByteArray& routeTable, const QString& ifname);

} // namespace IfAddr
