/*
 * Probes whether an IPv4 address is in use on one Ethernet link. It broadcasts a single ARP
 * request on a raw packet socket bound to the interface, then reads ARP frames until the holder's
 * reply arrives or kArpProbeWaitMs runs out. Requests are laid out through ArpFrame, with put16
 * and get16 handling the big-endian fields. The result becomes 1 once the send succeeds, and drops
 * to 0 on a matching reply or a failed poll or receive. Setup failures return -1 before anything
 * is sent.
 */
#include "arpping.h"

#include <QDebug>
#include <QElapsedTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// An Ethernet frame carrying an ARP packet for IPv4, as on the wire.
struct ArpFrame {
    unsigned char dst[6];
    unsigned char src[6];
    unsigned char type[2];
    unsigned char htype[2];
    unsigned char ptype[2];
    unsigned char hlen;
    unsigned char plen;
    unsigned char op[2];
    unsigned char senderMac[6];
    unsigned char senderIp[4];
    unsigned char targetMac[6];
    unsigned char targetIp[4];
};
static_assert(sizeof(ArpFrame) == 42, "Ethernet + ARP for IPv4 is 42 bytes");
// Both the request and the receive buffer use this size; the bytes after ArpFrame stay zero in the
// request.
constexpr int kArpFrameSize = 60; // padded to the Ethernet minimum

// Big-endian: put16(p, 0x0806) stores 0x08 then 0x06, the order ARP and Ethernet fields take on
// the wire.
void put16(unsigned char* p, unsigned short v)
{
    p[0] = static_cast<unsigned char>(v >> 8);
    p[1] = static_cast<unsigned char>(v);
}
unsigned short get16(const unsigned char* p)
{
    return static_cast<unsigned short>((p[0] << 8) | p[1]);
}

} // namespace

int arpping(unsigned int target, unsigned int sourceIp, const unsigned char* sourceMac, const char* interfaceName)
{
    // if_nametoindex gives 0 for an unknown name, so a null name and an unknown one share the -1
    // path.
    const unsigned int ifIndex = interfaceName ? if_nametoindex(interfaceName) : 0;
    if (ifIndex == 0) {
        qWarning().noquote() << "ARP probe: no interface" << (interfaceName ? interfaceName : "(none)");
        return -1;
    }
    const int fd = ::socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, htons(ETH_P_ARP));
    if (fd < 0) {
        qWarning().noquote() << "ARP probe: no packet socket:" << strerror(errno);
        return -1;
    }
    sockaddr_ll local{};
    local.sll_family = AF_PACKET;
    local.sll_protocol = htons(ETH_P_ARP);
    local.sll_ifindex = static_cast<int>(ifIndex);
    const int on = 1;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0
        || ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        qWarning().noquote() << "ARP probe: cannot use" << interfaceName << ":" << strerror(errno);
        ::close(fd);
        return -1;
    }

    unsigned char frame[kArpFrameSize];
    // Zeroing leaves targetMac all zero, since a request carries no target hardware address.
    std::memset(frame, 0, sizeof frame);
    auto* req = reinterpret_cast<ArpFrame*>(frame);
    std::memset(req->dst, 0xff, 6);
    std::memcpy(req->src, sourceMac, 6);
    put16(req->type, ETH_P_ARP);
    put16(req->htype, 1); // Ethernet
    put16(req->ptype, ETH_P_IP);
    req->hlen = 6;
    req->plen = 4;
    put16(req->op, 1); // request
    std::memcpy(req->senderMac, sourceMac, 6);
    // Both addresses are copied as the integers lie in memory, so target and sourceIp must already
    // be in network byte order.
    std::memcpy(req->senderIp, &sourceIp, 4);
    std::memcpy(req->targetIp, &target, 4);

    sockaddr_ll to = local;
    to.sll_halen = 6;
    std::memset(to.sll_addr, 0xff, 6);
    int result = ::sendto(fd, frame, sizeof frame, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to)
            == static_cast<ssize_t>(sizeof frame)
        ? 1
        : 0;

    QElapsedTimer clock; // monotonic: a clock step must not stretch or cut the wait
    clock.start();
    // left is recomputed from the elapsed time after each pass, so frames that do not match
    // shorten the remaining wait instead of restarting it; a result of 0 ends the loop at the next
    // check.
    for (qint64 left = kArpProbeWaitMs; result == 1 && left > 0; left = kArpProbeWaitMs - clock.elapsed()) {
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(left));
        if (r < 0) {
            // An interrupted poll retries with the time still left; any other poll error counts as
            // a broken probe.
            if (errno != EINTR)
                result = 0;
            continue;
        }
        if (r == 0)
            break;
        unsigned char in[kArpFrameSize];
        const ssize_t n = ::recv(fd, in, sizeof in, 0);
        if (n < 0) {
            result = 0;
            break;
        }
        if (n < static_cast<ssize_t>(sizeof(ArpFrame)))
            continue;
        const auto* rep = reinterpret_cast<const ArpFrame*>(in);
        // Only an ARP reply (op 2) sent to our MAC whose sender IP is the probed address proves
        // the address taken; any other ARP frame leaves the result unchanged.
        if (get16(rep->type) == ETH_P_ARP && get16(rep->ptype) == ETH_P_IP && rep->hlen == 6 && rep->plen == 4
            && get16(rep->op) == 2 && std::memcmp(rep->targetMac, sourceMac, 6) == 0
            && std::memcmp(rep->senderIp, &target, 4) == 0)
            result = 0;
    }
    ::close(fd);
    return result;
}
