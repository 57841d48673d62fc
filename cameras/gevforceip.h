#pragma once
// Force-IP commands: move a GigE device, named by its MAC address, to a new
// address by broadcast from one network interface.
#include "broadcastsocket.h"

struct ForceIpLayout;

class CGevForceIp : public CBroadcastSocket {
public:
    // A command is sent at most this many times (same request id) ...
    static constexpr int kMaxSends = 4;
    // ... and each sending waits this long for its acknowledge, so that a
    // silent device gives up after about 2 s in all.
    static constexpr int kAckWaitMs = 500;

    // localIp in host byte order.
    explicit CGevForceIp(unsigned int localIp);

    // The vendor force-IP command 0xF008 (acknowledge 0xF009). mac points to
    // 6 bytes; ip, mask and gateway to 4 bytes each in network order. With
    // needAck the result is 1 only when the device acknowledged with status 0;
    // without it, 1 when the command was sent. Else 0.
    int GevSetForceIpCustom(const unsigned char* mac, const unsigned char* ip, const unsigned char* mask,
                            const unsigned char* gateway, unsigned char option1, unsigned char option2, int needAck);
    // The same with the standard FORCEIP command 0x0004 (acknowledge 0x0005).
    int GevSetForceIp(const unsigned char* mac, const unsigned char* ip, const unsigned char* mask,
                      const unsigned char* gateway, int needAck);

    // How many times the last command was sent (for the log and the tests).
    int lastSendCount() const { return m_lastSends; }

private:
    int forceIp(const ForceIpLayout& layout, const unsigned char* mac, const unsigned char* ip,
                const unsigned char* mask, const unsigned char* gateway, const unsigned char* options, int needAck);
    int sendWithAck(const unsigned char* cmd, int length, unsigned short ackCode, unsigned short reqId, int needAck);
    // Reads answers until one matches code and id or waitMs has passed:
    // 1 matched with status 0, 0 matched with another status, -1 none.
    int waitAck(unsigned short ackCode, unsigned short reqId, int waitMs);

    int m_lastSends = 0;
};
