/*
 * Builds 64-byte force-IP datagrams in one of two field layouts and broadcasts them, optionally
 * resending and waiting for the matching acknowledge. Both public methods pass through forceIp. It
 * zero-fills the datagram, writes the header with a fresh process-wide request id, and copies the
 * addresses to the offsets the layout names. sendWithAck then sends up to kMaxSends times with
 * that same id, and each sending lets waitAck read answers until one with the expected code and id
 * arrives. m_lastSends keeps the count for lastSendCount.
 */
#include "gevforceip.h"

#include "gvcp.h"

#include <QDebug>
#include <QElapsedTimer>

#include <cstring>

CGevForceIp::CGevForceIp(unsigned int localIp) : CBroadcastSocket(localIp, kGvcpPort) {}

// Where a force-IP command carries its fields.
struct ForceIpLayout {
    unsigned short command, ack;
    int mac, ip, mask, gateway;
};

namespace {
// Vendor layout packs the addresses tightly: MAC 8 to 13, IP 14 to 17, mask 18 to 21, gateway 22
// to 25, so the two option bytes at kVendorOptions (26, 27) follow directly.
constexpr ForceIpLayout kVendorLayout{kGvcpVendorForceIpCmd, kGvcpVendorForceIpAck, 8, 14, 18, 22};
// Standard layout: MAC at 10, then each address 16 bytes after the last (28, 44, 60); the gateway
// ends at byte 63, the last of the 64.
constexpr ForceIpLayout kStandardLayout{kGvcpForceIpCmd, kGvcpForceIpAck, 10, 28, 44, 60};
constexpr int kVendorOptions = 26;
} // namespace

int CGevForceIp::GevSetForceIpCustom(const unsigned char* mac, const unsigned char* ip, const unsigned char* mask,
                                     const unsigned char* gateway, unsigned char option1, unsigned char option2,
                                     int needAck)
{
    // Only this path passes non-null options, so only the vendor datagram carries bytes 26 and 27.
    const unsigned char options[2] = {option1, option2};
    return forceIp(kVendorLayout, mac, ip, mask, gateway, options, needAck);
}

int CGevForceIp::GevSetForceIp(const unsigned char* mac, const unsigned char* ip, const unsigned char* mask,
                               const unsigned char* gateway, int needAck)
{
    return forceIp(kStandardLayout, mac, ip, mask, gateway, nullptr, needAck);
}

int CGevForceIp::forceIp(const ForceIpLayout& layout, const unsigned char* mac, const unsigned char* ip,
                         const unsigned char* mask, const unsigned char* gateway, const unsigned char* options,
                         int needAck)
{
    unsigned char cmd[kGvcpForceIpSize];
    // Zeroing leaves every byte no field writes (reserved gaps, and bytes 26 and 27 in the
    // standard layout) at 0.
    std::memset(cmd, 0, sizeof cmd);
    // Payload length is 64 - 8 = 56; broadcastAck is always 1, so flags carry 0x10, plus 0x01 with
    // needAck. The returned id is what the acknowledge must echo.
    const unsigned short id = MakeGvcpHead(cmd, layout.command, kGvcpForceIpSize - 8, 1, needAck);
    std::memcpy(cmd + layout.mac, mac, 6);
    std::memcpy(cmd + layout.ip, ip, 4);
    std::memcpy(cmd + layout.mask, mask, 4);
    std::memcpy(cmd + layout.gateway, gateway, 4);
    if (options)
        std::memcpy(cmd + kVendorOptions, options, 2);
    return sendWithAck(cmd, sizeof cmd, layout.ack, id, needAck);
}

int CGevForceIp::sendWithAck(const unsigned char* cmd, int length, unsigned short ackCode, unsigned short reqId,
                             int needAck)
{
    // Reset first, so a first sending that fails leaves lastSendCount at 0.
    m_lastSends = 0;
    // With needAck up to 4 sendings; without it exactly one.
    for (int sends = 0; sends < (needAck ? kMaxSends : 1); ++sends) {
        // A failed send ends the whole call with 0; it is not retried.
        if (send(cmd, length) <= 0)
            return 0;
        ++m_lastSends;
        if (!needAck)
            return 1;
        // r >= 0 means the device answered (1 accepted, 0 refused) and ends the loop. Only -1
        // leads to another sending with the same id, so a late answer to an earlier sending still
        // matches.
        const int r = waitAck(ackCode, reqId, kAckWaitMs);
        if (r >= 0)
            return r;
    }
    // Reached only with needAck after every sending went unanswered; the command code is taken
    // from bytes 2 and 3, e.g. "0004" for the standard command.
    qWarning().noquote() << QString("GigE force-IP 0x%1: no acknowledge after %2 sendings")
                                .arg(GvcpGet16(cmd, 2), 4, 16, QChar('0'))
                                .arg(m_lastSends);
    return 0;
}

int CGevForceIp::waitAck(unsigned short ackCode, unsigned short reqId, int waitMs)
{
    unsigned char buf[kGvcpRecvBufSize];
    QElapsedTimer clock; // monotonic
    clock.start();
    // left is recomputed from the monotonic clock after every datagram, so unrelated traffic
    // cannot stretch the wait: with 500 ms, a stray answer at 120 ms leaves 380 ms for the next
    // receive.
    for (qint64 left = waitMs; left > 0; left = waitMs - clock.elapsed()) {
        const int n = recv(buf, sizeof buf, static_cast<int>(left));
        // A negative receive result ends the wait as if nothing arrived.
        if (n < 0)
            return -1;
        gvcp_ack_head_s head;
        if (!ParseGvcpAckHead(buf, n, &head))
            continue;
        // Answers to other commands, or carrying another id, are skipped and the wait goes on.
        if (head.ackCode != ackCode || head.ackId != reqId)
            continue;
        if (head.status != 0)
            qWarning().noquote() << QString("GigE force-IP refused, status 0x%1").arg(head.status, 4, 16, QChar('0'));
        // A matching answer with a nonzero status is logged and ends the wait with 0, without
        // resending.
        return head.status == 0 ? 1 : 0;
    }
    return -1;
}
