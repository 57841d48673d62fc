#include "gvcp.h"

#include <atomic>

namespace {
// Request ids of the force-IP commands, shared by every sender of the process.
std::atomic<unsigned short> gGvcpReqId{0};
} // namespace

unsigned short MakeGvcpHead(unsigned char* buffer, unsigned short command, unsigned short length, int broadcastAck,
                            int needAck)
{
    // Id 0 is not a valid request id; the counter skips it when it wraps.
    unsigned short id = 0;
    while (id == 0)
        id = static_cast<unsigned short>(gGvcpReqId.fetch_add(1) + 1);
    unsigned char flags = 0;
    if (broadcastAck)
        flags |= kGvcpFlagBroadcastAck;
    if (needAck)
        flags |= kGvcpFlagAckRequested;
    buffer[0] = kGvcpMagic;
    buffer[1] = flags;
    GvcpPut16(buffer, 2, command);
    GvcpPut16(buffer, 4, length);
    GvcpPut16(buffer, 6, id);
    return id;
}

bool ParseGvcpAckHead(const unsigned char* data, int length, gvcp_ack_head_s* head)
{
    if (!data || length < static_cast<int>(sizeof(gvcp_ack_head_s)))
        return false;
    head->status = GvcpGet16(data, 0);
    head->ackCode = GvcpGet16(data, 2);
    head->length = GvcpGet16(data, 4);
    head->ackId = GvcpGet16(data, 6);
    return true;
}
