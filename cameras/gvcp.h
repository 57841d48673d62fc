#pragma once
// GigE Vision control protocol (GVCP): the datagrams the camera address repair
// exchanges with GigE cameras on UDP port 3956. Header fields are big-endian;
// addresses inside messages are in network byte order.
#include <cstddef>
#include <cstdint>

constexpr unsigned short kGvcpPort = 3956;
constexpr unsigned char kGvcpMagic = 0x42;
constexpr unsigned char kGvcpFlagAckRequested = 0x01;
constexpr unsigned char kGvcpFlagBroadcastAck = 0x10;

constexpr unsigned short kGvcpDiscoveryCmd = 0x0002;
constexpr unsigned short kGvcpDiscoveryAck = 0x0003;
constexpr unsigned short kGvcpForceIpCmd = 0x0004;
constexpr unsigned short kGvcpForceIpAck = 0x0005;
constexpr unsigned short kGvcpVendorForceIpCmd = 0xF008;
constexpr unsigned short kGvcpVendorForceIpAck = 0xF009;

// Every force-IP datagram is 64 bytes: the header and a 56-byte payload.
constexpr int kGvcpForceIpSize = 64;
// Answers to force-IP commands are read into a buffer of this size.
constexpr int kGvcpRecvBufSize = 576;

// Command header (8 bytes), multi-byte fields big-endian.
struct gvcp_cmd_head_s {
    uint8_t magic;    // 0x42
    uint8_t flags;    // kGvcpFlagAckRequested | kGvcpFlagBroadcastAck
    uint16_t command;
    uint16_t length;  // payload bytes after the header
    uint16_t reqId;
};
static_assert(sizeof(gvcp_cmd_head_s) == 8, "GVCP command header is 8 bytes");

// Acknowledge header (the first 8 bytes of every answer), big-endian.
struct gvcp_ack_head_s {
    uint16_t status;  // 0 = success
    uint16_t ackCode;
    uint16_t length;
    uint16_t ackId;   // the request id of the command answered
};
static_assert(sizeof(gvcp_ack_head_s) == 8, "GVCP acknowledge header is 8 bytes");

// The whole 256-byte discovery acknowledge: header and the 248-byte payload.
struct gvcp_discovery_ack_s {
    gvcp_ack_head_s head;          // 0
    uint8_t specVersion[4];        // 8
    uint8_t deviceMode[4];         // 12
    uint8_t reserved1[2];          // 16
    uint8_t mac[6];                // 18
    uint8_t ipConfigOptions[4];    // 24
    uint8_t ipConfigCurrent[4];    // 28
    uint8_t reserved2[12];         // 32
    uint8_t ip[4];                 // 44
    uint8_t reserved3[12];         // 48
    uint8_t mask[4];               // 60
    uint8_t reserved4[12];         // 64
    uint8_t gateway[4];            // 76
    char manufacturerName[32];     // 80
    char modelName[32];            // 112
    char deviceVersion[32];        // 144
    // Starts with the maker's filter text ("F622"); byte 184 of the datagram is
    // 'I' for an idle device, byte 185 the link speed ('C' 1000M, 'B' 100M),
    // and a text follows from byte 188.
    char manufacturerInfo[48];     // 176
    char serialNumber[16];         // 224
    char userDefinedName[16];      // 240
};
static_assert(sizeof(gvcp_discovery_ack_s) == 256, "discovery acknowledge is 256 bytes");
static_assert(offsetof(gvcp_discovery_ack_s, mac) == 18, "MAC at byte 18");
static_assert(offsetof(gvcp_discovery_ack_s, ip) == 44, "IP at byte 44");
static_assert(offsetof(gvcp_discovery_ack_s, mask) == 60, "mask at byte 60");
static_assert(offsetof(gvcp_discovery_ack_s, gateway) == 76, "gateway at byte 76");
static_assert(offsetof(gvcp_discovery_ack_s, modelName) == 112, "model at byte 112");
static_assert(offsetof(gvcp_discovery_ack_s, manufacturerInfo) == 176, "maker info at byte 176");
static_assert(offsetof(gvcp_discovery_ack_s, serialNumber) == 224, "serial at byte 224");

// The address repair keeps discovery acknowledges under this name.
using MV_GE_DISCOVERY_ACK_ = gvcp_discovery_ack_s;

// Writes the 8-byte command header into buffer: 0x42; flags 0x10 when
// broadcastAck, plus 0x01 when needAck; command, length and the next request
// id of the process-wide counter (starting at 1), each big-endian. Returns the id.
unsigned short MakeGvcpHead(unsigned char* buffer, unsigned short command, unsigned short length, int broadcastAck,
                            int needAck);

// Reads the acknowledge header of a received datagram into head, in host byte
// order; false when the datagram is too short to hold one.
bool ParseGvcpAckHead(const unsigned char* data, int length, gvcp_ack_head_s* head);

// Big-endian 16-bit field at data[offset].
inline unsigned short GvcpGet16(const unsigned char* data, int offset)
{
    return static_cast<unsigned short>((data[offset] << 8) | data[offset + 1]);
}
inline void GvcpPut16(unsigned char* data, int offset, unsigned short value)
{
    data[offset] = static_cast<unsigned char>(value >> 8);
    data[offset + 1] = static_cast<unsigned char>(value);
}
