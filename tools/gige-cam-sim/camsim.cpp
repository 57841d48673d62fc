#include "camsim.h"

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr uint16_t kGvcpPort = 3956;
constexpr int kEth = 14; // Ethernet header

// Network byte order: the bytes 0x0F 0x74 read as 0x0F74, which is 3956.
uint16_t be16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}
uint32_t be32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
// put16 and put32 write big-endian into an array that is already sized; the caller must make sure
// the bytes at the offset exist.
void put16(QByteArray& b, int at, uint16_t v)
{
    b[at] = char(v >> 8);
    b[at + 1] = char(v);
}
void put32(QByteArray& b, int at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char(v >> (24 - 8 * i));
}
void putBytes(QByteArray& b, int at, const void* src, int n)
{
    std::memcpy(b.data() + at, src, size_t(n));
}

// The Internet checksum over data, starting from sum.
uint16_t inetChecksum(const uint8_t* data, int n, uint32_t sum = 0)
{
    // Sums 16-bit big-endian words; an odd last byte counts as the high half of a word.
    for (int i = 0; i + 1 < n; i += 2)
        sum += be16(data + i);
    if (n & 1)
        sum += uint32_t(data[n - 1]) << 8;
    // Folds the carries back in: 0x1A2B3 becomes 0xA2B3 + 0x1 = 0xA2B4, whose complement 0x5D4B is
    // returned.
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

void report(const QString& line)
{
    std::printf("%s\n", line.toLocal8Bit().constData());
    // The flush lets a test reading the pipe see each line as soon as it is written.
    std::fflush(stdout);
}

} // namespace

QString ipText(uint32_t h)
{
    return QString("%1.%2.%3.%4").arg(h >> 24).arg((h >> 16) & 255).arg((h >> 8) & 255).arg(h & 255);
}

QString macText(const uint8_t* m)
{
    return QString::asprintf("%02x:%02x:%02x:%02x:%02x:%02x", m[0], m[1], m[2], m[3], m[4], m[5]);
}

bool CamSim::open()
{
    m_ifIndex = int(if_nametoindex(m_cfg.iface.toLocal8Bit().constData()));
    // if_nametoindex returns 0 for an unknown interface name.
    if (m_ifIndex == 0) {
        std::fprintf(stderr, "gige-cam-sim: no interface %s\n", qPrintable(m_cfg.iface));
        return false;
    }
    // ETH_P_ALL delivers every frame type on the link, including copies of the frames this socket
    // sends.
    m_fd = ::socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, htons(ETH_P_ALL));
    if (m_fd < 0) {
        std::fprintf(stderr, "gige-cam-sim: packet socket: %s\n", std::strerror(errno));
        return false;
    }
    sockaddr_ll a{};
    a.sll_family = AF_PACKET;
    a.sll_protocol = htons(ETH_P_ALL);
    a.sll_ifindex = m_ifIndex;
    // Binding to one interface index limits both receiving and sending to that link.
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        std::fprintf(stderr, "gige-cam-sim: bind %s: %s\n", qPrintable(m_cfg.iface), std::strerror(errno));
        return false;
    }
    report(QString("ready iface=%1 mac=%2 ip=%3").arg(m_cfg.iface, macText(m_cfg.mac), ipText(m_cfg.ip)));
    return true;
}

int CamSim::run(int lifetimeMs)
{
    m_clock.start();
    // Each turn first sends the delayed answers that are due, then waits at most 200 ms. If a
    // delayed answer is due in 50 ms, poll waits 50 ms, so answers go out close to their time and
    // the lifetime is checked at least every 200 ms.
    while (m_clock.elapsed() < lifetimeMs) {
        const int due = sendDue();
        pollfd p[2] = {{m_fd, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        const int r = ::poll(p, 2, due < 0 ? 200 : qMin(due, 200));
        if (r < 0 && errno != EINTR)
            return 1;
        // Any input data is read and thrown away; only end of file or a read error ends the run.
        if (p[1].revents & (POLLIN | POLLHUP)) {
            char buf[256];
            if (::read(STDIN_FILENO, buf, sizeof buf) <= 0)
                return 0; // whoever started us is gone
        }
        if (!(p[0].revents & POLLIN))
            continue;
        uint8_t frame[2048];
        sockaddr_ll from{};
        socklen_t fromLen = sizeof from;
        const ssize_t n = ::recvfrom(m_fd, frame, sizeof frame, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
        // Skipping outgoing frames keeps the camera from hearing and answering its own replies.
        if (n > 0 && from.sll_pkttype != PACKET_OUTGOING)
            onFrame(frame, int(n));
    }
    return 0;
}

int CamSim::sendDue()
{
    // The list stays in due order because each entry is appended with the same delay added to a
    // clock that only moves forward.
    while (!m_delayed.isEmpty() && m_delayed.first().dueMs <= m_clock.elapsed()) {
        const Delayed d = m_delayed.takeFirst();
        sendUdp(d.broadcast ? nullptr : d.mac, d.ip, d.port, d.payload);
    }
    return m_delayed.isEmpty() ? -1 : int(m_delayed.first().dueMs - m_clock.elapsed());
}

bool CamSim::holds(uint32_t ip) const
{
    // Address 0 means no address and is never claimed, even when it is listed in holds.
    return ip != 0 && (ip == m_cfg.ip || m_cfg.holds.contains(ip));
}

void CamSim::onFrame(const uint8_t* f, int n)
{
    // Frames too short for an Ethernet header are dropped; the EtherType sits at bytes 12 and 13.
    if (n < kEth)
        return;
    const uint16_t type = be16(f + 12);
    if (type == ETH_P_ARP)
        onArp(f, n);
    else if (type == ETH_P_IP)
        onUdp(f, n);
}

void CamSim::onArp(const uint8_t* f, int n)
{
    // An Ethernet/IPv4 ARP body is 28 bytes.
    if (n < kEth + 28)
        return;
    const uint8_t* a = f + kEth;
    // Only requests (opcode 1) are accepted, for Ethernet hardware with IPv4 protocol and address
    // sizes of 6 and 4.
    if (be16(a) != 1 || be16(a + 2) != ETH_P_IP || a[4] != 6 || a[5] != 4 || be16(a + 6) != 1)
        return;
    const uint8_t* senderMac = a + 8;
    const uint32_t senderIp = be32(a + 14);
    const uint32_t target = be32(a + 24);
    // Every request is reported, whether or not it is answered.
    const bool answer = holds(target);
    report(QString("arp who-has=%1 tell=%2 answered=%3").arg(ipText(target), ipText(senderIp)).arg(answer ? 1 : 0));
    if (!answer)
        return;
    // 60 bytes is the minimum Ethernet frame; the ARP reply fills 42 of them and the rest stays
    // zero padding.
    QByteArray r(60, 0);
    putBytes(r, 0, senderMac, 6);
    putBytes(r, 6, m_cfg.mac, 6);
    put16(r, 12, ETH_P_ARP);
    put16(r, 14, 1);
    put16(r, 16, ETH_P_IP);
    r[18] = 6;
    r[19] = 4;
    put16(r, 20, 2); // reply
    putBytes(r, 22, m_cfg.mac, 6);
    // The reply's sender address is the address that was asked for, which may be a held one rather
    // than m_cfg.ip.
    put32(r, 28, target);
    putBytes(r, 32, senderMac, 6);
    put32(r, 38, senderIp);
    sendFrame(r);
}

void CamSim::onUdp(const uint8_t* f, int n)
{
    if (n < kEth + 20)
        return;
    const uint8_t* ip = f + kEth;
    // The header length is the low nibble times four: 0x45 gives 20.
    const int ihl = (ip[0] & 15) * 4;
    const int total = be16(ip + 2);
    // Drops frames that are not IPv4, headers shorter than 20 bytes, non-UDP datagrams and
    // fragments (the MF flag or any offset bits). Also drops a total length longer than the bytes
    // received or too short to hold a UDP header.
    if ((ip[0] >> 4) != 4 || ihl < 20 || ip[9] != IPPROTO_UDP || (be16(ip + 6) & 0x3fff) != 0 || total > n - kEth
        || total < ihl + 8)
        return;
    const uint32_t src = be32(ip + 12);
    const uint32_t dst = be32(ip + 16);
    const bool toUs = dst == 0xffffffffu || (m_cfg.ip != 0 && (dst == m_cfg.ip || dst == (m_cfg.ip | ~m_cfg.mask)));
    const uint8_t* udp = ip + ihl;
    const int udpLen = be16(udp + 4);
    // Only the destination port is checked; the source port is where the answer goes.
    if (!toUs || be16(udp + 2) != kGvcpPort || udpLen < 8 || udpLen > total - ihl)
        return;
    // f + 6 is the source MAC in the Ethernet header.
    onGvcp(f + 6, src, be16(udp), udp + 8, udpLen - 8);
}

void CamSim::onGvcp(const uint8_t* srcMac, uint32_t srcIp, uint16_t srcPort, const uint8_t* g, int n)
{
    // Needs at least the 8-byte GVCP header, with a first byte of 0x42.
    if (n < 8 || g[0] != 0x42)
        return;
    const uint8_t flags = g[1];
    const uint16_t code = be16(g + 2);
    const uint16_t id = be16(g + 6);
    // Every report below starts with this head, which ends with the whole GVCP payload in hex.
    const QString head = QString("code=0x%1 id=%2 flags=0x%3 len=%4 from=%5:%6 bytes=%7")
                             .arg(code, 4, 16, QChar('0'))
                             .arg(id)
                             .arg(flags, 2, 16, QChar('0'))
                             .arg(n)
                             .arg(ipText(srcIp))
                             .arg(srcPort)
                             .arg(QString(QByteArray(reinterpret_cast<const char*>(g), n).toHex()));
    // A broadcast answer reaches a requester in any subnet.
    const uint8_t* replyMac = (flags & 0x10) ? nullptr : srcMac;
    // With flag 0x10 set, the answer goes to the all-ones address, and sendUdp's null MAC makes it
    // a link broadcast.
    const uint32_t replyIp = (flags & 0x10) ? 0xffffffffu : srcIp;

    if (code == 0x0002) {
        report("discovery " + head);
        // Discovery is answered only when bit 0x01 of flags is set; force-IP acks follow the same
        // rule further down.
        if (!(flags & 0x01))
            return;
        if (m_cfg.discoveryDelayMs <= 0) {
            sendUdp(replyMac, replyIp, srcPort, discoveryAck(id));
            return;
        }
        // The MAC is copied because srcMac points into the frame buffer of run(), which the next
        // receive reuses.
        Delayed d{m_clock.elapsed() + m_cfg.discoveryDelayMs, replyMac == nullptr, {}, replyIp, srcPort, discoveryAck(id)};
        if (replyMac)
            std::memcpy(d.mac, replyMac, 6);
        m_delayed.append(d);
        return;
    }
    // Any other command is reported and left unanswered.
    if (code != 0xF008 && code != 0x0004) {
        report("other " + head);
        return;
    }
    const bool vendor = code == 0xF008;
    // Where the fields sit in each kind of force-IP command.
    const int macAt = vendor ? 8 : 10, ipAt = vendor ? 14 : 28, maskAt = vendor ? 18 : 44, gwAt = vendor ? 22 : 60;
    // The minimum length is the end of the last field read: the standard gateway at 60 + 4 = 64,
    // and the vendor options at bytes 26 and 27, giving 28.
    const int needed = vendor ? 28 : 64;
    if (n < needed) {
        report("forceip-short " + head);
        return;
    }
    // Only a command carrying this camera's MAC acts; any other is just reported.
    const bool mine = std::memcmp(g + macAt, m_cfg.mac, 6) == 0;
    const uint32_t newIp = be32(g + ipAt), newMask = be32(g + maskAt), newGw = be32(g + gwAt);
    QString line = QString("forceip %1 mine=%2 mac=%3 ip=%4 mask=%5 gw=%6")
                       .arg(head)
                       .arg(mine ? 1 : 0)
                       .arg(macText(g + macAt), ipText(newIp), ipText(newMask), ipText(newGw));
    if (vendor)
        line += QString(" options=%1,%2").arg(g[26]).arg(g[27]);
    report(line);
    // Silent mode reports the command but neither moves the address nor acks.
    if (!mine || m_cfg.forceIpMode == CamSimConfig::Silent)
        return;
    uint16_t status = 0;
    uint16_t ackId = id;
    // Refuse keeps the address and acks with refuseStatus. WrongId keeps the address and acks with
    // an id one higher, so 0xFFFF wraps to 0. AckOk moves the address.
    if (m_cfg.forceIpMode == CamSimConfig::Refuse) {
        status = m_cfg.refuseStatus;
    } else if (m_cfg.forceIpMode == CamSimConfig::WrongId) {
        ackId = static_cast<uint16_t>(id + 1);
    } else {
        // The move happens before the ack is sent, so sendUdp already sends the ack from the new
        // address.
        m_cfg.ip = newIp;
        m_cfg.mask = newMask;
        m_cfg.gateway = newGw;
        report(QString("moved ip=%1 mask=%2 gw=%3").arg(ipText(newIp), ipText(newMask), ipText(newGw)));
    }
    if (flags & 0x01) {
        QByteArray ack(8, 0);
        put16(ack, 0, status);
        // A vendor command is answered with 0xF009 and a standard one with 0x0005.
        put16(ack, 2, vendor ? 0xF009 : 0x0005);
        put16(ack, 4, 0);
        put16(ack, 6, ackId);
        sendUdp(replyMac, replyIp, srcPort, ack);
    }
}

QByteArray CamSim::discoveryAck(uint16_t id) const
{
    // The ack is 256 bytes: an 8-byte header followed by 248 bytes, which is the length written at
    // byte 4.
    QByteArray a(256, 0);
    put16(a, 0, 0);
    put16(a, 2, 0x0003);
    put16(a, 4, 248);
    put16(a, 6, id);
    put16(a, 8, 1);  // protocol version 1.2
    put16(a, 10, 2);
    put32(a, 12, 0x80000000u); // a transmitter
    putBytes(a, 18, m_cfg.mac, 6);
    put32(a, 24, 0x7);  // persistent IP, DHCP and link-local supported
    put32(a, 28, 0x5);
    put32(a, 44, m_cfg.ip);
    put32(a, 60, m_cfg.mask);
    put32(a, 76, m_cfg.gateway);
    // Copies at most size − 1 bytes into the zero-filled array, so each field keeps a terminating
    // zero; a 40-character model keeps its first 31.
    auto text = [&a](int at, int size, const QByteArray& s) { putBytes(a, at, s.constData(), qMin(size - 1, s.size())); };
    text(80, 32, "Stand-in cameras");
    text(112, 32, m_cfg.model);
    text(144, 32, "1.0.0");
    // Maker text: prefix, then the state ('I' idle) at byte 184, the link
    // speed ('C' 1000M) at 185 and a free text from 188.
    text(176, 8, m_cfg.makerPrefix);
    // The prefix field holds at most 7 bytes, so these state bytes are never overwritten by it.
    a[184] = 'I';
    a[185] = 'C';
    text(188, 36, "simulated GigE camera");
    text(224, 16, m_cfg.serial);
    text(240, 16, "sim");
    return a;
}

void CamSim::sendUdp(const uint8_t* dstMac, uint32_t dstIp, uint16_t dstPort, const QByteArray& payload)
{
    const int udpLen = 8 + payload.size();
    // For a discovery ack the frame is 14 + 20 + 8 + 256 = 298 bytes.
    QByteArray f(kEth + 20 + udpLen, 0);
    if (dstMac)
        putBytes(f, 0, dstMac, 6);
    else
        std::memset(f.data(), 0xff, 6);
    putBytes(f, 6, m_cfg.mac, 6);
    put16(f, 12, ETH_P_IP);
    const int ip = kEth;
    // 0x45 means version 4 with a five-word, 20-byte header; the identification field stays zero.
    f[ip] = 0x45;
    put16(f, ip + 2, uint16_t(20 + udpLen));
    put16(f, ip + 6, 0x4000); // don't fragment
    f[ip + 8] = 64;
    f[ip + 9] = IPPROTO_UDP;
    put32(f, ip + 12, m_cfg.ip);
    put32(f, ip + 16, dstIp);
    // The header checksum is computed after every other header field is set and while its own
    // field is still zero.
    put16(f, ip + 10, inetChecksum(reinterpret_cast<const uint8_t*>(f.constData() + ip), 20));
    const int udp = ip + 20;
    put16(f, udp, kGvcpPort);
    put16(f, udp + 2, dstPort);
    put16(f, udp + 4, uint16_t(udpLen));
    putBytes(f, udp + 8, payload.constData(), payload.size());
    // Checksum over the pseudo header (addresses, protocol, length) and the datagram.
    const auto* b = reinterpret_cast<const uint8_t*>(f.constData());
    // The 32-bit addresses are added as 16-bit halves. The UDP length is counted here and again
    // inside the datagram, as the pseudo header requires.
    uint32_t pseudo = (m_cfg.ip >> 16) + (m_cfg.ip & 0xffff) + (dstIp >> 16) + (dstIp & 0xffff) + IPPROTO_UDP + udpLen;
    uint16_t sum = inetChecksum(b + udp, udpLen, pseudo);
    // In UDP a zero checksum means "none", so a computed 0 is sent as 0xFFFF.
    put16(f, udp + 6, sum == 0 ? 0xffff : sum);
    sendFrame(f);
}

void CamSim::sendFrame(const QByteArray& frame)
{
    sockaddr_ll to{};
    to.sll_family = AF_PACKET;
    to.sll_ifindex = m_ifIndex;
    to.sll_halen = 6;
    // The link-level destination is copied from the frame's own first six bytes.
    std::memcpy(to.sll_addr, frame.constData(), 6);
    if (::sendto(m_fd, frame.constData(), size_t(frame.size()), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0)
        std::fprintf(stderr, "gige-cam-sim: send: %s\n", std::strerror(errno));
}
