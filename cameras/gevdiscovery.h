#pragma once
// GVCP discovery on one network interface: broadcasts the discovery command
// and collects the acknowledges of the devices that answer, in a receive
// thread of its own, into a list of at most 250 devices.
#include "broadcastsocket.h"
#include "gvcp.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CGevDiscovery : public CBroadcastSocket {
public:
    static constexpr int kMaxDevices = 250;
    static constexpr int kExpiryMs = 3000;

    // manufacturerFilter: the text the maker information must start with
    // (null accepts every device); localIp in host byte order. In periodic
    // mode the object sends a discovery command every second and expires
    // devices not seen for 3 s; otherwise it sends only on SendDiscovery.
    CGevDiscovery(const char* manufacturerFilter, unsigned int localIp, bool periodic);
    ~CGevDiscovery() override;

    // Broadcasts one discovery command; outside periodic mode the list is
    // emptied first. Returns 0.
    int SendDiscovery();
    // Fills the 8-byte discovery command with this object's next request id.
    int MakeDiscoveryCmd(gvcp_cmd_head_s* cmd);
    // 1 when at least one byte was sent, else 0.
    int BroadCastSend(unsigned char* data, int length);
    int BroadCastRecv(char* buffer, int size) { return recv(buffer, size); }
    // Receives one datagram (waiting up to 200 ms) into ack; 1 when it is a
    // whole discovery acknowledge (256 bytes, code 0x0003), else 0.
    int DiscoveryReceive(gvcp_discovery_ack_s* ack);
    // Files one acknowledge: dropped when it fails the filter or the list is
    // full; a device already listed with the same MAC and IP is only stamped.
    void DeviceListAdd(const gvcp_discovery_ack_s& ack);
    // Marks invalid every device not seen for more than 3 s (before nowMs,
    // milliseconds of the monotonic clock; -1: now).
    void DeviceListChk(long long nowMs = -1);
    // Copies the valid devices, in list order, to out (room for kMaxDevices);
    // returns their number.
    int GetDiscoveryList(gvcp_discovery_ack_s* out);

    // Asks the threads to end without waiting for them; the destructor joins
    // them. Lets many objects stop together instead of one after another.
    void requestStop() { m_stop = true; }

    static long long monotonicMs();

private:
    struct Entry {
        gvcp_discovery_ack_s ack;
        bool valid;
        long long lastSeenMs;
    };

    void RevThread();
    void SendThread();
    void ChkThread();
    // Sleeps in 100 ms steps; false when the stop flag was set meanwhile.
    bool sleepSteps(int steps);

    bool m_hasFilter;
    std::string m_filter;
    bool m_periodic;
    unsigned short m_reqId = 0;
    std::recursive_mutex m_mutex;
    std::vector<Entry> m_list; // at most kMaxDevices entries
    std::atomic<bool> m_stop{false};
    std::thread m_revThread;
    std::thread m_sendThread;
    std::thread m_chkThread;
};
