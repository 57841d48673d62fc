#pragma once
// Address texts of the UDP protocol objects: subnets, dotted IPv4 and
// hardware-address conversions.
#include <QString>

#include <netinet/in.h>
#include <string>

// Part-wise AND of two four-part dotted texts; empty when either is not four
// decimal numbers.
QString getSubNet(const QString& ip, const QString& mask);
// Replaces the fourth part of a four-part dotted text; false (ip unchanged) otherwise.
bool setIPLast(QString& ip, int last);
// Dotted text of an address in network byte order.
QString nint2string(unsigned int addr);
// Address in network byte order of a dotted text (inet_addr: a text that is
// not an address gives 255.255.255.255).
unsigned int string2nint(const QString& ip);
// Six bytes as "%02x" joined by ":".
QString ethaddr2string(unsigned char* mac);
// Six ":"-separated hexadecimal parts into six bytes; any other count leaves
// mac unchanged. Always 0.
int string2ethaddr(const QString& text, unsigned char* mac);

namespace UdpAddress {

// Strict dotted IPv4 (inet_pton): false for any other text, the empty one included.
bool parse(const std::string& text, in_addr* out);
bool parse(const QString& text, in_addr* out);
// Host-order value of a dotted text; false when it is not an address.
bool toHostOrder(const QString& text, quint32* out);
// A mask whose one bits are contiguous from the top (0.0.0.0 excluded).
bool isContiguousMask(quint32 hostOrderMask);
// An address a single host may hold: not 0.0.0.0, not loopback, multicast,
// limited broadcast or reserved.
bool isUnicast(quint32 hostOrderAddr);

} // namespace UdpAddress
