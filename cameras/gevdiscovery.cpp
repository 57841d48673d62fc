/*
 * Discovers GigE Vision devices by broadcasting GVCP discovery commands and collecting their
 * acknowledgements into a bounded list guarded by a recursive mutex. A receive thread always runs
 * and adds each whole acknowledgement. In periodic mode, a sender thread broadcasts a discovery
 * and a checker thread expires stale entries, each once a second. In one-shot mode, each
 * SendDiscovery empties the list first. GetDiscoveryList copies out the entries still valid.
 */
#include "gevdiscovery.h"

#include <chrono>
#include <cstring>

CGevDiscovery::CGevDiscovery(const char* manufacturerFilter, unsigned int localIp, bool periodic)
    : CBroadcastSocket(localIp, kGvcpPort), m_hasFilter(manufacturerFilter != nullptr),
      m_filter(manufacturerFilter ? manufacturerFilter : ""), m_periodic(periodic)
{
    m_list.reserve(kMaxDevices);
    // The base constructor has already run Init, so the threads start with the socket pair either
    // in place or absent.
    m_revThread = std::thread(&CGevDiscovery::RevThread, this);
    if (m_periodic) {
        m_sendThread = std::thread(&CGevDiscovery::SendThread, this);
        m_chkThread = std::thread(&CGevDiscovery::ChkThread, this);
    }
}

CGevDiscovery::~CGevDiscovery()
{
    // Threads notice m_stop within one 100 ms sleep step, or once a pending recv ends its wait, so
    // the joins return promptly.
    m_stop = true;
    for (std::thread* t : {&m_revThread, &m_sendThread, &m_chkThread})
        if (t->joinable())
            t->join();
}

long long CGevDiscovery::monotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int CGevDiscovery::SendDiscovery()
{
    if (!m_periodic) {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_list.clear();
    }
    gvcp_cmd_head_s cmd;
    MakeDiscoveryCmd(&cmd);
    BroadCastSend(reinterpret_cast<unsigned char*>(&cmd), sizeof cmd);
    return 0;
}

int CGevDiscovery::MakeDiscoveryCmd(gvcp_cmd_head_s* cmd)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex); // the sender thread shares the counter
    ++m_reqId;
    if (m_reqId == 0) // 0 is not a valid request id
        m_reqId = 1;
    // Header layout: byte 0 magic, byte 1 flags, bytes 2-3 command, bytes 4-5 payload length
    // (none), bytes 6-7 request id.
    auto* b = reinterpret_cast<unsigned char*>(cmd);
    b[0] = kGvcpMagic;
    b[1] = kGvcpFlagBroadcastAck | kGvcpFlagAckRequested;
    GvcpPut16(b, 2, kGvcpDiscoveryCmd);
    GvcpPut16(b, 4, 0);
    GvcpPut16(b, 6, m_reqId);
    return 0;
}

int CGevDiscovery::BroadCastSend(unsigned char* data, int length)
{
    return send(data, length) > 0 ? 1 : 0;
}

int CGevDiscovery::DiscoveryReceive(gvcp_discovery_ack_s* ack)
{
    std::memset(ack, 0, sizeof *ack);
    const int n = BroadCastRecv(reinterpret_cast<char*>(ack), sizeof *ack);
    // A short datagram would leave the device fields unfilled: only a whole
    // acknowledge counts.
    if (n < static_cast<int>(sizeof *ack))
        return 0;
    gvcp_ack_head_s head;
    if (!ParseGvcpAckHead(reinterpret_cast<const unsigned char*>(ack), n, &head))
        return 0;
    return head.ackCode == kGvcpDiscoveryAck ? 1 : 0;
}

void CGevDiscovery::DeviceListAdd(const gvcp_discovery_ack_s& ack)
{
    // Only the filter's length, capped at the field size, is compared, so the filter matches as a
    // prefix of the manufacturer text.
    if (m_hasFilter && std::strncmp(ack.manufacturerInfo, m_filter.c_str(),
                                    std::min(m_filter.size(), sizeof ack.manufacturerInfo)) != 0)
        return;
    const long long now = monotonicMs();
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // A device counts as the same only when both its MAC and IP match, and seeing it again
    // refreshes lastSeenMs. Expired entries are skipped here but still count toward kMaxDevices.
    for (Entry& e : m_list) {
        if (e.valid && std::memcmp(e.ack.mac, ack.mac, sizeof ack.mac) == 0
            && std::memcmp(e.ack.ip, ack.ip, sizeof ack.ip) == 0) {
            e.lastSeenMs = now;
            return;
        }
    }
    if (static_cast<int>(m_list.size()) >= kMaxDevices)
        return;
    m_list.push_back(Entry{ack, true, now});
}

void CGevDiscovery::DeviceListChk(long long nowMs)
{
    // A negative time stands for now, for callers such as ChkThread that pass none.
    if (nowMs < 0)
        nowMs = monotonicMs();
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (Entry& e : m_list)
        if (e.valid && nowMs - e.lastSeenMs > kExpiryMs)
            e.valid = false;
}

// out must have room for kMaxDevices entries, the most the list can hold.
int CGevDiscovery::GetDiscoveryList(gvcp_discovery_ack_s* out)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    int n = 0;
    for (const Entry& e : m_list)
        if (e.valid)
            out[n++] = e.ack;
    return n;
}

void CGevDiscovery::RevThread()
{
    gvcp_discovery_ack_s ack;
    while (!m_stop) {
        // Without sockets, the loop sleeps one step and checks again instead of spinning.
        if (!hasSockets()) {
            sleepSteps(1);
            continue;
        }
        if (DiscoveryReceive(&ack) == 1)
            DeviceListAdd(ack);
    }
}

bool CGevDiscovery::sleepSteps(int steps)
{
    for (int i = 0; i < steps; ++i) {
        if (m_stop)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return !m_stop;
}

void CGevDiscovery::SendThread()
{
    while (sleepSteps(10))
        SendDiscovery();
}

void CGevDiscovery::ChkThread()
{
    while (sleepSteps(10))
        DeviceListChk();
}
