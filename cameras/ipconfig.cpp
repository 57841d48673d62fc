/*
 * Finds the usable IPv4 interfaces, runs a GigE discovery on each, and repairs devices whose
 * address cannot be reached from the interface they answered on. DeviceEnumeInit must run first:
 * it fills m_interfaces and m_discovery in the same order, so the iface index that collectDevices
 * stores indexes both. RefreshDevList rebuilds the device table. The per-device calls take an
 * index into that table, which holds only until the next refresh. Interface addresses are stored
 * in network order and turned to host order for every comparison.
 */
#include "ipconfig.h"

#include "arpping.h"
#include "gevdiscovery.h"
#include "gevforceip.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QHostAddress>

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

QString dotted(unsigned int hostOrder)
{
    return QHostAddress(hostOrder).toString();
}

unsigned int hostIp(const unsigned char* bytes)
{
    unsigned int n;
    // The four bytes arrive in network order; memcpy reads them whatever their alignment.
    // {192,168,5,64} becomes 0xC0A80540.
    std::memcpy(&n, bytes, 4);
    return ntohl(n);
}

QString macText(const unsigned char* mac)
{
    return QString::asprintf("%02X-%02X-%02X-%02X-%02X-%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
}

// The network's own and its broadcast address are no host addresses, except
// on /31 and /32 links which have no such addresses.
bool isNetworkOrBroadcast(unsigned int ip, unsigned int mask)
{
    const unsigned int host = ip & ~mask;
    // With a /24 mask ~mask is 0xFF, so host parts 0 and 255 match. A /31 gives 1 and a /32 gives
    // 0, so neither ever matches.
    return ~mask > 1 && (host == 0 || host == ~mask);
}

void queryMac(const char* name, unsigned char* mac)
{
    // Zeroed first, so a failed socket or ioctl leaves six zero bytes.
    std::memset(mac, 0, 6);
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    ifreq req{};
    // req is zero-initialised and at most IFNAMSIZ-1 bytes are copied, so the name stays
    // terminated.
    std::strncpy(req.ifr_name, name, IFNAMSIZ - 1);
    if (::ioctl(fd, SIOCGIFHWADDR, &req) == 0)
        std::memcpy(mac, req.ifr_hwaddr.sa_data, 6);
    ::close(fd);
}

} // namespace

int GetIpFromString(const char* text, unsigned char* bytes)
{
    int b[4];
    if (!text || std::sscanf(text, "%d.%d.%d.%d", &b[0], &b[1], &b[2], &b[3]) != 4)
        return 0;
    for (int v : b)
        if (v < 0 || v > 255)
            return 0;
    // bytes is written only after all four numbers pass, so a rejected text leaves it unchanged.
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(b[i]);
    return 1;
}

bool IsDeviceReachable(unsigned int ifIp, unsigned int ifMask, unsigned int devIp, unsigned int devMask)
{
    return devIp != ifIp && (ifIp & ifMask) == (devIp & devMask) && !isNetworkOrBroadcast(devIp, ifMask);
}

unsigned int DrawCandidateIp(unsigned int ifIp, unsigned int ifMask, QRandomGenerator& random,
                             const std::set<unsigned int>& excluded)
{
    for (int draw = 0; draw < 100; ++draw) {
        unsigned int bytes = 0;
        for (int i = 0; i < 4; ++i)
            bytes = (bytes << 8) | (10 + random.bounded(245u));
        const unsigned int candidate = (ifIp & ifMask) | (bytes & ~ifMask);
        if (candidate == 0 || candidate == ifIp || isNetworkOrBroadcast(candidate, ifMask) || excluded.count(candidate))
            continue;
        return candidate;
    }
    // Zero means no candidate was found; AutoSetIpAddr stops drawing on it.
    return 0;
}

CIpConfig::CIpConfig() = default;

CIpConfig::~CIpConfig()
{
    dropDiscovery();
}

void CIpConfig::dropDiscovery()
{
    // Every receive thread waits up to 200 ms for a datagram: stop them all
    // at once, then join each.
    for (auto& d : m_discovery)
        d->requestStop();
    m_discovery.clear();
}

bool CIpConfig::Init()
{
    // False also when the interface list could not be read.
    return DeviceEnumeInit() > 0;
}

int CIpConfig::DeviceEnumeInit()
{
    // Calling again first drops the previous discoveries and interfaces.
    dropDiscovery();
    m_interfaces.clear();
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        qWarning() << "GigE repair: cannot read the interface list";
        return 0;
    }
    // At most kMaxInterfaces (32) interfaces are taken; the rest of the list is ignored.
    for (ifaddrs* a = list; a && static_cast<int>(m_interfaces.size()) < kMaxInterfaces; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || !a->ifa_name)
            continue;
        Interface i;
        i.name = a->ifa_name;
        i.ip = reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr;
        // An entry without a netmask gets mask 0.
        i.mask = a->ifa_netmask ? reinterpret_cast<const sockaddr_in*>(a->ifa_netmask)->sin_addr.s_addr : 0;
        const unsigned int h = ntohl(i.ip);
        const unsigned int first = h >> 24;
        if (first == 0 || first == 255 || h == INADDR_LOOPBACK || h == INADDR_ALLHOSTS_GROUP)
            continue;
        queryMac(a->ifa_name, i.mac);
        m_interfaces.push_back(i);
    }
    freeifaddrs(list);
    for (const Interface& i : m_interfaces)
        m_discovery.push_back(std::make_unique<CGevDiscovery>(kManufacturerFilter, ntohl(i.ip), false));
    return interfaceCount();
}

int CIpConfig::RefreshDevList(const QStringList& expectedSerials)
{
    for (auto& d : m_discovery)
        d->SendDiscovery();
    QElapsedTimer waited;
    waited.start();
    // Within the repair's time too.
    const QDeadlineTimer window = qMin(QDeadlineTimer(kDiscoveryWindowMs), m_deadline);
    // Each look rebuilds the table from the answers so far. The loop leaves early only when
    // serials were expected and all of them answered.
    for (;;) {
        collectDevices();
        if (!expectedSerials.isEmpty() && missingSerials(expectedSerials).isEmpty()) {
            qInfo().noquote() << QString("GigE discovery: every expected camera answered within %1 ms")
                                     .arg(waited.elapsed());
            break;
        }
        if (window.hasExpired())
            break;
        // Sleeps at most kDiscoveryLookMs and never past the window: with 7 ms left it sleeps 7,
        // with 500 left it sleeps 20.
        std::this_thread::sleep_for(
            std::chrono::milliseconds(qBound<qint64>(1, window.remainingTime(), kDiscoveryLookMs)));
    }
    // Logged after either kind of exit, so a timeout with cameras still missing names them.
    const QStringList missing = missingSerials(expectedSerials);
    if (!missing.isEmpty())
        qInfo().noquote() << QString("GigE discovery: no answer within %1 ms from %2")
                                 .arg(waited.elapsed())
                                 .arg(missing.join(", "));
    return deviceCount();
}

void CIpConfig::collectDevices()
{
    // The table is rebuilt rather than appended to, so a look repeated within the window adds no
    // duplicates.
    m_devices.clear();
    std::vector<gvcp_discovery_ack_s> found(CGevDiscovery::kMaxDevices);
    for (int i = 0; i < static_cast<int>(m_discovery.size()); ++i) {
        const int n = m_discovery[static_cast<size_t>(i)]->GetDiscoveryList(found.data());
        for (int k = 0; k < n; ++k)
            m_devices.push_back(Device{found[static_cast<size_t>(k)], i});
    }
}

QStringList CIpConfig::missingSerials(const QStringList& expected) const
{
    QStringList missing = expected;
    for (const Device& d : m_devices) {
        const char* s = d.ack.serialNumber;
        // The serial is read only up to its field size and then trimmed. removeAll drops every
        // copy of that serial from the expected list. The match is exact and case-sensitive.
        missing.removeAll(QString::fromLatin1(s, int(strnlen(s, sizeof d.ack.serialNumber))).trimmed());
    }
    return missing;
}

int CIpConfig::GetDeviceList(MV_GE_DISCOVERY_ACK_* out) const
{
    // out needs room for deviceCount() entries.
    int n = 0;
    for (const Device& d : m_devices)
        out[n++] = d.ack;
    return n;
}

bool CIpConfig::IsDevIPValid(int device) const
{
    if (device < 0 || device >= deviceCount())
        return false;
    const Device& d = m_devices[static_cast<size_t>(device)];
    const Interface& i = m_interfaces[static_cast<size_t>(d.iface)];
    return IsDeviceReachable(ntohl(i.ip), ntohl(i.mask), hostIp(d.ack.ip), hostIp(d.ack.mask));
}

bool CIpConfig::AutoSetIpAddr(int device)
{
    if (device < 0 || device >= deviceCount())
        return false;
    const Device& d = m_devices[static_cast<size_t>(device)];
    const Interface& i = m_interfaces[static_cast<size_t>(d.iface)];
    // Built before the move, so every log line names the device's old address.
    const QString who = describeDevice(device);
    // Never probe twice, nor hand out an address another device already has.
    std::set<unsigned int> excluded = m_given;
    for (const Device& other : m_devices)
        excluded.insert(hostIp(other.ack.ip));

    // Each try checks the deadline, draws, then probes. A negative probe stops the move, zero
    // means the address is taken and the next draw follows, and a positive probe leads to the
    // move.
    for (int attempt = 0; attempt < kMaxTries; ++attempt) {
        if (m_deadline.hasExpired()) {
            qWarning().noquote() << who << "not moved: the repair's time is up";
            return false;
        }
        const unsigned int candidate = DrawCandidateIp(ntohl(i.ip), ntohl(i.mask), *QRandomGenerator::global(), excluded);
        if (candidate == 0)
            break;
        // Excluded before probing, so a later draw never repeats an address that was in use.
        excluded.insert(candidate);
        const int probe = arpping(htonl(candidate), i.ip, i.mac, i.name.c_str());
        if (probe < 0) {
            // Without a probe nobody can tell whether the address is taken on
            // the shop network: better leave the camera where it is.
            qWarning().noquote() << who << "not moved: the address" << dotted(candidate) << "could not be probed";
            return false;
        }
        if (probe == 0) {
            qInfo().noquote() << who << ": address" << dotted(candidate) << "is in use";
            continue;
        }
        // Back to network order, because forceIp sends the bytes as they lie in memory; the
        // interface mask is already in that order.
        const unsigned int ip = htonl(candidate);
        const unsigned int gateway = 0;
        if (!forceIp(device, reinterpret_cast<const unsigned char*>(&ip), reinterpret_cast<const unsigned char*>(&i.mask),
                     reinterpret_cast<const unsigned char*>(&gateway))) {
            qWarning().noquote() << who << "did not acknowledge its move to" << dotted(candidate);
            return false;
        }
        // Stored in host order, the order that excluded compares in.
        m_given.insert(candidate);
        qInfo().noquote() << who << "moved to" << dotted(candidate);
        return true;
    }
    qWarning().noquote() << who << "not moved: no free address found in" << kMaxTries << "tries";
    return false;
}

QString CIpConfig::describeDevice(int device) const
{
    if (device < 0 || device >= deviceCount())
        return QString("GigE device %1").arg(device);
    const Device& d = m_devices[static_cast<size_t>(device)];
    return QString("GigE camera %1 at %2 on %3")
        .arg(macText(d.ack.mac), dotted(hostIp(d.ack.ip)),
             QString::fromStdString(m_interfaces[static_cast<size_t>(d.iface)].name));
}

bool CIpConfig::forceIp(int device, const unsigned char* ip, const unsigned char* mask, const unsigned char* gateway)
{
    // The index is checked by the callers, not here.
    const Device& d = m_devices[static_cast<size_t>(device)];
    // The old command object is destroyed before the new one is built, so the two never exist at
    // once.
    m_forceIp.reset(); // one command socket pair at a time
    m_forceIp = std::make_unique<CGevForceIp>(ntohl(m_interfaces[static_cast<size_t>(d.iface)].ip));
    // Only a return of exactly 1 counts as acknowledged.
    return m_forceIp->GevSetForceIpCustom(d.ack.mac, ip, mask, gateway, 0, 1, 1) == 1;
}

bool CIpConfig::SetIpAddr(int device, const char* ip, const char* mask, const char* gateway)
{
    if (device < 0 || device >= deviceCount())
        return false;
    unsigned char ipb[4], maskb[4], gwb[4];
    // All three texts must parse, or nothing is sent.
    if (!GetIpFromString(ip, ipb) || !GetIpFromString(mask, maskb) || !GetIpFromString(gateway, gwb))
        return false;
    return forceIp(device, ipb, maskb, gwb);
}

bool CIpConfig::GetDevInfo(int device, MV_GE_DEV_INF_* info)
{
    if (device < 0 || device >= deviceCount() || !info)
        return false;
    MV_GE_DISCOVERY_ACK_& a = m_devices[static_cast<size_t>(device)].ack;
    // The terminators go into the stored acknowledge itself, so the QByteArray constructions below
    // stop within each field.
    a.modelName[sizeof a.modelName - 1] = 0;
    a.deviceVersion[sizeof a.deviceVersion - 1] = 0;
    a.manufacturerInfo[sizeof a.manufacturerInfo - 1] = 0;
    a.serialNumber[sizeof a.serialNumber - 1] = 0;
    auto put = [](char* field, const QByteArray& text) {
        std::memset(field, 0, 64);
        // Each 64-byte field gets at most 63 characters and is zero-filled behind them.
        std::strncpy(field, text.constData(), 63);
    };
    put(info->ipAddress, dotted(hostIp(a.ip)).toLatin1());
    put(info->subnetMask, dotted(hostIp(a.mask)).toLatin1());
    put(info->defaultGateway, dotted(hostIp(a.gateway)).toLatin1());
    put(info->macAddress, macText(a.mac).toLatin1());
    // The maker's text starts 12 bytes into manufacturerInfo.
    put(info->manufacturerText, QByteArray(a.manufacturerInfo + 12));
    put(info->modelName, QByteArray(a.modelName));
    put(info->serialNumber, QByteArray(a.serialNumber));
    const char speed = a.manufacturerInfo[9];
    // Byte 9 'C' gives "1000M" and 'B' gives "100M"; any other value gives "10M".
    put(info->linkSpeed, speed == 'C' ? "1000M" : speed == 'B' ? "100M" : "10M");
    // Byte 8 'I' gives "IDLE"; any other value gives "BUSY".
    put(info->state, a.manufacturerInfo[8] == 'I' ? "IDLE" : "BUSY");
    return true;
}
