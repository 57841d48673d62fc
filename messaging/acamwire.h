#pragma once
// Wire format of the smart-camera discovery protocol: GVCP-style 8-byte
// headers (big-endian) with the system's own payloads. Every field is packed
// and unpacked explicitly; host structures are never copied onto the wire.
//
// Headers: a command is key 0x42, flags 0x11, code, payload length, request
// id 1; an acknowledgement is status 0, code, payload length, ack id 1.
// Addresses in payloads are 4 bytes, first octet first. The vendor action
// (u32) and time (i64, ms since the epoch, UTC) are little-endian. Texts are
// ASCII, zero-terminated and zero-padded.
#include <QByteArray>
#include <QString>

#include <string>

// The 216-byte discovery answer of a smart camera, as it lies on the wire.
// Byte arrays only, so there is no padding and no byte order of the host.
struct gvcp_discover_ack_payload {
    unsigned char mac[6];
    unsigned char reserved0[2];
    unsigned char requester[4]; // source address of the discovery command
    unsigned char ip[4];
    unsigned char mask[4];
    unsigned char gateway[4];
    char protocol[32];          // "GEV"
    char model[32];
    char version[32];
    char manufacturer[48];
    char deviceId[32];          // at most 31 characters and a zero
    unsigned char reserved[16];
};
static_assert(sizeof(gvcp_discover_ack_payload) == 216, "discovery payload is 216 bytes");

namespace AcamWire {

constexpr quint16 kDiscoverCmd = 0x0002;
constexpr quint16 kDiscoverAck = 0x0003;
constexpr quint16 kForceIpCmd = 0x0004;
constexpr quint16 kForceIpAck = 0x0005;
constexpr quint16 kVendorCmd = 0x0082;
constexpr quint16 kVendorAck = 0x0083;

constexpr int kHeaderSize = 8;
constexpr int kDiscoverPayloadSize = 216;
constexpr int kForceIpPayloadSize = 56;
constexpr int kVendorPayloadSize = 16;
constexpr int kIdFieldSize = 32;

constexpr int kCommandPort = 3956;
constexpr int kAckPort = 10400;
constexpr quint8 kCommandKey = 0x42;

constexpr quint32 kActionSetClock = 1;
constexpr quint32 kActionRestartDaemon = 2;

const char* const kProtocolText = "GEV";
const char* const kModelText = "QAM-XB210-40KM";
const char* const kVersionText = "V2.8.6 180210 143913";
const char* const kManufacturerText = "QAM MONITOR";

// The addressing of one device interface, as the payloads carry it.
struct Addressing {
    QString mac; // "%02x:..." text
    QString requester;
    QString ip;
    QString mask;
    QString gateway;
    QString deviceId;
};

// A device id as the protocol carries it: 1..31 printable ASCII characters
// (blank to '~'). Dots, blanks, quotes and the like are a camera's own
// business: whoever puts an id into a log line, a file name or a command
// quotes or escapes it there (quotedId for a log line).
bool isValidId(const QString& id);
// The id of a 32-byte field: empty (invalid) when the field has no zero
// within its 32 bytes or the text is not a valid id.
QString readId(const char* field);
// A camera's text for a log line: between double quotes, with '"' and '\'
// escaped and anything but printable ASCII as \xHH, so that no id can pass
// for another word or line of the log.
QString quotedId(const QString& id);

std::string commandHeader(quint16 code, quint16 length);
std::string ackHeader(quint16 code, quint16 length);
// Code and payload length of a datagram; false when it is shorter than a header.
bool readHeader(const std::string& datagram, quint16* code, quint16* length);

// The payload of a datagram when its length field equals expected and the
// datagram holds all of it; empty otherwise (a hostile or damaged datagram).
bool payloadOf(const std::string& datagram, int expected, std::string* payload);

std::string discoverCommand();
std::string forceIpCommand(const QString& ip, const QString& mask, const QString& gateway, const QString& devId);
// The 16-byte vendor payload names no device: every responder that the
// broadcast reaches acts on it.
std::string vendorCommand(quint32 action, qint64 timeMs);
std::string discoverAck(const Addressing& a);
std::string forceIpAck(const Addressing& a);
std::string vendorAck(quint32 action, qint64 timeMs);

// Payload readers; false for a payload of the wrong size or an invalid id.
bool readDiscoverPayload(const std::string& payload, gvcp_discover_ack_payload* out);
bool readForceIpPayload(const std::string& payload, Addressing* out); // command or ack layout
// A vendor payload: its first 16 bytes (a longer one is read as far as the
// record goes); false when it is shorter.
bool readVendorPayload(const std::string& payload, quint32* action, qint64* timeMs);

// Dotted text of a 4-byte address field.
QString addressText(const unsigned char* field);
// Writes a dotted text into a 4-byte field (zero when it is not an address).
void putAddress(unsigned char* field, const QString& dotted);

} // namespace AcamWire
