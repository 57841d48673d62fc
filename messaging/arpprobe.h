#pragma once
// Asks on one interface whether any host holds an IPv4 address (ARP request,
// bounded wait for a reply), so that a camera is never given an address that
// another host already has.
#include <QString>

namespace ArpProbe {

// True when a host answered for target within waitMs. False also when no
// probe could be sent (no raw socket rights); whyNot then tells why.
bool answered(const QString& ifname, const QString& ownMac, const QString& ownIp, const QString& target, int waitMs,
              QString* whyNot = nullptr);

} // namespace ArpProbe
