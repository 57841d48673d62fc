/*
 * Sends one ARP request for a target address from a packet socket bound to the named interface,
 * then waits up to waitMs in total for a reply from that address. The request names the caller's
 * MAC and IPv4 address as sender. whyNot gets a reason only when the probe cannot be sent.
 */
#include "arpprobe.h"

#include "udpaddress.h"

#include <QDeadlineTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ArpProbe {

namespace {

constexpr int kArpSize = 28;

void put16(unsigned char* p, quint16 v)
{
    p[0] = static_cast<unsigned char>(v >> 8);
    p[1] = static_cast<unsigned char>(v & 0xff);
}

} // namespace

bool answered(const QString& ifname, const QString& ownMac, const QString& ownIp, const QString& target, int waitMs,
              QString* whyNot)
{
    in_addr own{}, want{};
    if (!UdpAddress::parse(ownIp, &own) || !UdpAddress::parse(target, &want)) {
        if (whyNot)
            *whyNot = "not dotted addresses";
        return false;
    }
    const unsigned int index = if_nametoindex(ifname.toLatin1().constData());
    // An unknown interface name gives index 0 and skips the socket, so whyNot then shows the errno
    // left by if_nametoindex.
    const int s = index == 0 ? -1 : ::socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, htons(ETH_P_ARP));
    if (s < 0) {
        if (whyNot)
            *whyNot = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    sockaddr_ll to{};
    to.sll_family = AF_PACKET;
    to.sll_protocol = htons(ETH_P_ARP);
    to.sll_ifindex = static_cast<int>(index);
    to.sll_halen = 6;
    // Broadcast destination. With SOCK_DGRAM the kernel builds the Ethernet header from this
    // address.
    std::memset(to.sll_addr, 0xff, 6);
    ::bind(s, reinterpret_cast<sockaddr*>(&to), sizeof to);

    // 28-byte ARP body: sender MAC at 8, sender address at 14, target MAC at 18 left zero, target
    // address at 24.
    unsigned char req[kArpSize] = {};
    unsigned char mac[6] = {};
    string2ethaddr(ownMac, mac);
    put16(req, 1);      // Ethernet
    put16(req + 2, 0x0800);
    req[4] = 6;
    req[5] = 4;
    put16(req + 6, 1);  // request
    std::memcpy(req + 8, mac, 6);
    std::memcpy(req + 14, &own.s_addr, 4);
    std::memcpy(req + 24, &want.s_addr, 4);
    if (::sendto(s, req, sizeof req, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) != kArpSize) {
        if (whyNot)
            *whyNot = QString::fromLocal8Bit(std::strerror(errno));
        ::close(s);
        return false;
    }
    QDeadlineTimer deadline(waitMs);
    bool found = false;
    while (!found && !deadline.hasExpired()) {
        pollfd p{s, POLLIN, 0};
        // Each wait uses what remains of the single deadline, so unrelated ARP packets cannot
        // stretch the total past waitMs. A poll error or timeout ends the wait.
        if (::poll(&p, 1, static_cast<int>(deadline.remainingTime())) <= 0)
            break;
        unsigned char reply[64];
        const ssize_t n = ::recv(s, reply, sizeof reply, 0);
        // A reply (operation 2) whose sender protocol address is the target.
        found = n >= kArpSize && reply[6] == 0 && reply[7] == 2 && std::memcmp(reply + 14, &want.s_addr, 4) == 0;
    }
    ::close(s);
    return found;
}

} // namespace ArpProbe
