#pragma once
// Checks of the network settings a person types, made before anything is
// written: a bad address, mask or gateway applied to a card cuts the panel
// (and the smart cameras on that card) off the network.
#include "netinfo.h"

#include <QString>

namespace NetSettingCheck {

// Four decimal octets 0 to 255 joined by dots, nothing else.
bool isDottedQuad(const QString& text);
// "", or EditIP's "0.0.0.0" for an untouched entry: no value given.
bool isUnset(const QString& text);
// A dotted address a card may carry: not 0.x.x.x, loopback, multicast,
// reserved or broadcast.
bool isUnicast(const QString& text);
// A dotted mask of 1 to 32 leading one bits and nothing after them.
bool isMask(const QString& text);
// Kernel interface names: 1 to 15 of letters, digits, '_', '.', '-', not led by '-'.
bool isInterfaceName(const QString& name);
// A wireless network name: 1 to 32 bytes of UTF-8 without control characters.
bool isNetworkName(const QString& name);
// A wireless password: empty (open network), 8 to 63 printable ASCII
// characters, or 64 hexadecimal digits.
bool isWifiPassword(const QString& text);
// The panel's device name for the monitoring service: up to 64 characters,
// no control characters, no '/' or '\'.
bool isDeviceName(const QString& name);
// A TCP port: 1 to 65535 in decimal digits.
bool isPort(const QString& text);
// A ping target: a dotted unicast or loopback address or a host name of letters, digits,
// '-' and '.' (labels of 1 to 63 not led or ended by '-'), never an option.
bool isPingTarget(const QString& text);

// Why a card's settings may not be written; empty when they may. A DHCP card
// is checked only for its name (and its wireless fields).
QString cardProblem(const stu_netinfo& card);

} // namespace NetSettingCheck
