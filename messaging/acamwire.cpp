/*
 * Builds and parses the datagrams of the discovery protocol byte by byte in std::string buffers.
 * Builders allocate a zeroed payload of fixed size, write each field at its offset with the local
 * put helpers and put a command or ack header in front. Readers first check the header length with
 * payloadOf, then the payload size, and unpack fields at the same offsets. Every buffer starts
 * zeroed, so any field a builder does not write goes out as zero bytes, such as the MAC and
 * requester of a force-IP command.
 */
#include "acamwire.h"

#include "udpaddress.h"


#include <algorithm>
#include <arpa/inet.h>
#include <cstring>

namespace AcamWire {

namespace {

// Big-endian: 0x0102 at offset 2 sets byte 2 to 0x01 and byte 3 to 0x02; the caller keeps at + 1
// inside d.
void putBe16(std::string& d, int at, quint16 v)
{
    d[at] = static_cast<char>(v >> 8);
    d[at + 1] = static_cast<char>(v & 0xff);
}

quint16 getBe16(const std::string& d, int at)
{
    return static_cast<quint16>((static_cast<quint8>(d[at]) << 8) | static_cast<quint8>(d[at + 1]));
}

// Little-endian over the given number of bytes: action 2 with bytes 4 writes 02 00 00 00.
void putLe(std::string& d, int at, quint64 v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        d[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

// Inverse of putLe. Each byte is widened as unsigned first, so a byte of 0x80 or more adds no sign
// bits; 10 27 reads as 10000.
quint64 getLe(const std::string& d, int at, int bytes)
{
    quint64 v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<quint64>(static_cast<quint8>(d[at + i])) << (8 * i);
    return v;
}

// Copies at most width - 1 Latin-1 bytes and relies on d being zero-filled for the terminator and
// the padding. A 40-character text in a 32-byte field keeps its first 31 characters.
void putText(std::string& d, int at, int width, const QString& text)
{
    const QByteArray b = text.toLatin1().left(width - 1); // the zero always fits
    std::memcpy(&d[at], b.constData(), static_cast<size_t>(b.size()));
}

void putAddressAt(std::string& d, int at, const QString& dotted)
{
    putAddress(reinterpret_cast<unsigned char*>(&d[at]), dotted);
}

void putMacAt(std::string& d, int at, const QString& mac)
{
    unsigned char bytes[6] = {};
    string2ethaddr(mac, bytes);
    std::memcpy(&d[at], bytes, 6);
}

// The first 24 bytes that the discovery and force-IP acks share.
void putAddressing(std::string& p, const Addressing& a)
{
    putMacAt(p, 0, a.mac);
    putAddressAt(p, 8, a.requester);
    putAddressAt(p, 12, a.ip);
    putAddressAt(p, 16, a.mask);
    putAddressAt(p, 20, a.gateway);
}

} // namespace

bool isValidId(const QString& id)
{
    if (id.isEmpty() || id.size() >= kIdFieldSize)
        return false;
    return std::all_of(id.cbegin(), id.cend(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() <= 0x7e; });
}

QString quotedId(const QString& id)
{
    QString q(QLatin1Char('"'));
    for (const QChar c : id) {
        // Example: a"b becomes "a\"b" and a character 0x07 becomes \x07. A character above 0xff
        // gets as many hex digits as it needs.
        if (c == '"' || c == '\\')
            q += QLatin1Char('\\') + c;
        else if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            q += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            q += c;
    }
    return q + QLatin1Char('"');
}

QString readId(const char* field)
{
    // Reads at most 32 bytes, so a field with no zero is never read past its end; n of 32 means no
    // terminator and gives an empty id.
    const size_t n = strnlen(field, kIdFieldSize);
    if (n >= static_cast<size_t>(kIdFieldSize))
        return QString();
    const QString id = QString::fromLatin1(field, static_cast<int>(n));
    return isValidId(id) ? id : QString();
}

QString addressText(const unsigned char* field)
{
    unsigned int n;
    std::memcpy(&n, field, 4); // already in network order
    return nint2string(n);
}

void putAddress(unsigned char* field, const QString& dotted)
{
    in_addr a{};
    if (!UdpAddress::parse(dotted, &a))
        a.s_addr = 0;
    std::memcpy(field, &a.s_addr, 4);
}

// Command header: key, flags 0x11, then code, length and request id 1, all big-endian;
// discoverCommand gives 42 11 00 02 00 00 00 01.
std::string commandHeader(quint16 code, quint16 length)
{
    std::string h(kHeaderSize, '\0');
    h[0] = static_cast<char>(kCommandKey);
    h[1] = 0x11;
    putBe16(h, 2, code);
    putBe16(h, 4, length);
    putBe16(h, 6, 1);
    return h;
}

// Bytes 0 and 1 stay zero as the status; the rest matches the command header.
std::string ackHeader(quint16 code, quint16 length)
{
    std::string h(kHeaderSize, '\0');
    putBe16(h, 2, code);
    putBe16(h, 4, length);
    putBe16(h, 6, 1);
    return h;
}

bool readHeader(const std::string& datagram, quint16* code, quint16* length)
{
    // Only the size is checked: the key, flags and id bytes are not looked at.
    if (datagram.size() < static_cast<size_t>(kHeaderSize))
        return false;
    *code = getBe16(datagram, 2);
    *length = getBe16(datagram, 4);
    return true;
}

bool payloadOf(const std::string& datagram, int expected, std::string* payload)
{
    quint16 code = 0, length = 0;
    // The length field must equal expected exactly and the datagram must hold that many bytes
    // after the header; substr drops any trailing bytes.
    if (!readHeader(datagram, &code, &length) || length != expected
        || datagram.size() < static_cast<size_t>(kHeaderSize + expected))
        return false;
    *payload = datagram.substr(kHeaderSize, static_cast<size_t>(expected));
    return true;
}

std::string discoverCommand()
{
    return commandHeader(kDiscoverCmd, 0);
}

std::string forceIpCommand(const QString& ip, const QString& mask, const QString& gateway, const QString& devId)
{
    // Bytes 0..11 (MAC and requester) stay zero in a command; the id starts at 24 and the rest of
    // the 56 bytes is padding.
    std::string p(kForceIpPayloadSize, '\0');
    putAddressAt(p, 12, ip);
    putAddressAt(p, 16, mask);
    putAddressAt(p, 20, gateway);
    putText(p, 24, kIdFieldSize, devId);
    return commandHeader(kForceIpCmd, kForceIpPayloadSize) + p;
}

std::string vendorCommand(quint32 action, qint64 timeMs)
{
    // The action fills bytes 0..3, bytes 4..7 stay zero and the time takes 8..15; a negative time
    // is written as its two's-complement bits.
    std::string p(kVendorPayloadSize, '\0');
    putLe(p, 0, action, 4);
    putLe(p, 8, static_cast<quint64>(timeMs), 8);
    return commandHeader(kVendorCmd, kVendorPayloadSize) + p;
}

std::string discoverAck(const Addressing& a)
{
    // Offsets follow gvcp_discover_ack_payload: texts at 24, 56, 88 and 120, the id at 168, and
    // the last 16 reserved bytes stay zero.
    std::string p(kDiscoverPayloadSize, '\0');
    putAddressing(p, a);
    putText(p, 24, 32, QString::fromLatin1(kProtocolText));
    putText(p, 56, 32, QString::fromLatin1(kModelText));
    putText(p, 88, 32, QString::fromLatin1(kVersionText));
    putText(p, 120, 48, QString::fromLatin1(kManufacturerText));
    putText(p, 168, kIdFieldSize, a.deviceId);
    return ackHeader(kDiscoverAck, kDiscoverPayloadSize) + p;
}

std::string forceIpAck(const Addressing& a)
{
    std::string p(kForceIpPayloadSize, '\0');
    putAddressing(p, a);
    putText(p, 24, kIdFieldSize, a.deviceId);
    return ackHeader(kForceIpAck, kForceIpPayloadSize) + p;
}

std::string vendorAck(quint32 action, qint64 timeMs)
{
    std::string p(kVendorPayloadSize, '\0');
    putLe(p, 0, action, 4);
    putLe(p, 8, static_cast<quint64>(timeMs), 8);
    return ackHeader(kVendorAck, kVendorPayloadSize) + p;
}

bool readDiscoverPayload(const std::string& payload, gvcp_discover_ack_payload* out)
{
    if (payload.size() != static_cast<size_t>(kDiscoverPayloadSize))
        return false;
    // Fields are copied one by one from their wire offsets, and the reserved ones are zeroed
    // instead of taken from the datagram.
    gvcp_discover_ack_payload r;
    const unsigned char* b = reinterpret_cast<const unsigned char*>(payload.data());
    std::memcpy(r.mac, b, 6);
    std::memset(r.reserved0, 0, sizeof r.reserved0);
    std::memcpy(r.requester, b + 8, 4);
    std::memcpy(r.ip, b + 12, 4);
    std::memcpy(r.mask, b + 16, 4);
    std::memcpy(r.gateway, b + 20, 4);
    std::memcpy(r.protocol, b + 24, 32);
    std::memcpy(r.model, b + 56, 32);
    std::memcpy(r.version, b + 88, 32);
    std::memcpy(r.manufacturer, b + 120, 48);
    std::memcpy(r.deviceId, b + 168, 32);
    std::memset(r.reserved, 0, sizeof r.reserved);
    if (readId(r.deviceId).isEmpty())
        return false;
    // The texts are read as C strings later: make sure each ends inside its field.
    r.protocol[31] = r.model[31] = r.version[31] = r.manufacturer[47] = '\0';
    *out = r;
    return true;
}

bool readForceIpPayload(const std::string& payload, Addressing* out)
{
    if (payload.size() != static_cast<size_t>(kForceIpPayloadSize))
        return false;
    const unsigned char* b = reinterpret_cast<const unsigned char*>(payload.data());
    Addressing a;
    // The id is checked before anything else is converted. The MAC at 0 and the requester at 8 are
    // read even though a command leaves them zero.
    a.deviceId = readId(payload.data() + 24);
    if (a.deviceId.isEmpty())
        return false;
    a.mac = ethaddr2string(const_cast<unsigned char*>(b));
    a.requester = addressText(b + 8);
    a.ip = addressText(b + 12);
    a.mask = addressText(b + 16);
    a.gateway = addressText(b + 20);
    *out = a;
    return true;
}

bool readVendorPayload(const std::string& payload, quint32* action, qint64* timeMs)
{
    // Only a minimum size is required, unlike the exact size the other readers need.
    if (payload.size() < static_cast<size_t>(kVendorPayloadSize))
        return false;
    *action = static_cast<quint32>(getLe(payload, 0, 4));
    *timeMs = static_cast<qint64>(getLe(payload, 8, 8));
    return true;
}

} // namespace AcamWire
