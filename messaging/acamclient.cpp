/*
 * Runs the panel's side of the camera discovery exchange. Each operation broadcasts one command,
 * either from every panel interface or from the one interface in a camera's subnet, then waits a
 * fixed time in a nested event loop. findCamera empties deviceMap and the set of re-addressed ids
 * before it broadcasts, so ActForceIP works on the cameras found by the latest discovery. A
 * force-IP acknowledgement rewrites a camera's entry and marks its id. BusyGuard keeps operations
 * from nesting through those waits.
 */
#include "acamclient.h"

#include "arpprobe.h"
#include "udpaddress.h"

#include <QDateTime>
#include <QDebug>
#include <QEventLoop>
#include <QTimer>

#include <cstring>

namespace {

const char* const kDashes = "-----------------------------------------------------";

// Waits of the operations; the probe of one candidate address.
constexpr int kFindWaitMs = 200;
constexpr int kForceIpWaitMs = 1000;
constexpr int kVendorWaitMs = 200;
constexpr int kArpWaitMs = 100;

// Marks m_busy for the scope of an operation. Only a guard that found the flag false clears it
// again, so a nested attempt that returns early leaves the outer operation's flag set. Callers
// check entered() and return before any work when it is false.
class BusyGuard {
public:
    explicit BusyGuard(bool& busy) : m_busy(busy), m_entered(!busy) { m_busy = true; }
    ~BusyGuard()
    {
        if (m_entered)
            m_busy = false;
    }
    bool entered() const { return m_entered; }

private:
    bool& m_busy;
    bool m_entered;
};

struct WorkItem {
    NetBase itf;
    QString id;
    QString target;
    QString mask;
    QString newIp;
};

} // namespace

// Listens for acknowledgements and sends the time at once, so construction itself blocks for the
// vendor wait in a nested event loop.
UDP_ACam_Client::UDP_ACam_Client(QObject* parent) : UDP_Core(parent)
{
    addListen("255.255.255.255", AcamWire::kAckPort);
    ActUpdateTime();
}

UDP_ACam_Client::~UDP_ACam_Client()
{
    stopListen();
}

std::string UDP_ACam_Client::gvcp_cmd_discover()
{
    return AcamWire::discoverCommand();
}

std::string UDP_ACam_Client::gvcp_cmd_forceip(const QString& ip, const QString& mask, const QString& gateway,
                                              const QString& devId)
{
    return AcamWire::forceIpCommand(ip, mask, gateway, devId);
}

std::string UDP_ACam_Client::gvcp_cmd_uptime()
{
    return AcamWire::vendorCommand(AcamWire::kActionSetClock, QDateTime::currentMSecsSinceEpoch());
}

std::string UDP_ACam_Client::gvcp_cmd_rebootdaemon()
{
    return AcamWire::vendorCommand(AcamWire::kActionRestartDaemon, 0);
}


// Runs a local event loop until a single-shot timer quits it: the caller blocks for ms
// milliseconds while events keep being dispatched.
void UDP_ACam_Client::wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A probe that could not run is only logged, and its answer is returned as given.
bool UDP_ACam_Client::addressInUse(const NetBase& itf, const QString& ip)
{
    QString why;
    const bool used = ArpProbe::answered(itf.name, itf.mac, itf.ip, ip, kArpWaitMs, &why);
    if (!why.isEmpty())
        qWarning().noquote() << "AppCli: cannot probe" << ip << "on" << itf.name << ":" << why;
    return used;
}

// While another operation is under way, returns the map untouched. Otherwise it empties the map
// and broadcasts discovery once per interface, from a copy of netMap. It then returns whatever the
// map holds when the wait ends.
QMap<QString, gvcp_discover_ack_payload> UDP_ACam_Client::findCamera()
{
    BusyGuard guard(m_busy);
    if (!guard.entered())
        return deviceMap;
    deviceMap.clear();
    m_readdressed.clear();
    const QMap<QString, NetBase> table = netMap;
    for (const NetBase& rec : table) {
        qDebug().noquote() << "AppCli-Send(gvcp_cmd_discover) by:" << rec.ip;
        sendOnce(rec.ip, "255.255.255.255", AcamWire::kCommandPort, gvcp_cmd_discover());
    }
    wait(kFindWaitMs);
    return deviceMap;
}

void UDP_ACam_Client::ActForceIP()
{
    BusyGuard guard(m_busy);
    if (!guard.entered())
        return;
    // Plan: per camera, the address it should have in the subnet of the
    // interface that found it.
    QList<WorkItem> plan;
    // A camera already in the subnet of the interface it answered through aims at its own address
    // and mask. Any other camera aims at that interface's address and mask, so a free neighbour
    // must be found for it. Cameras whose requester matches no interface, or whose subnet cannot
    // be computed, are skipped.
    for (auto it = deviceMap.cbegin(); it != deviceMap.cend(); ++it) {
        const QString a = AcamWire::addressText(it->ip);
        const QString m = AcamWire::addressText(it->mask);
        const QString r = AcamWire::addressText(it->requester);
        const NetBase itf = foundNetBaseByIP(r);
        if (itf.ip.isEmpty())
            continue;
        const QString camNet = getSubNet(a, m);
        const QString itfNet = getSubNet(r, itf.mask);
        if (camNet.isEmpty() || itfNet.isEmpty())
            continue;
        plan.append(camNet == itfNet ? WorkItem{itf, it.key(), a, m, {}} : WorkItem{itf, it.key(), r, itf.mask, {}});
    }
    // Choose.
    QStringList taken;
    // Interface addresses start out taken, and every kept or chosen address is added, so no two
    // cameras are handed the same one.
    for (const NetBase& rec : netMap)
        taken << rec.ip;
    QList<WorkItem> sends;
    for (WorkItem& w : plan) {
        // A target nobody holds yet is reserved and nothing is sent: the camera keeps the address
        // it has.
        if (!taken.contains(w.target)) {
            taken << w.target;
            continue;
        }
        const QStringList parts = w.target.split('.');
        if (parts.size() != 4)
            continue;
        const int last = parts[3].toInt();
        // Tries up to 250 last octets, starting after the target's own and wrapping within 1 to
        // 253. A last octet of 10 gives 11, 12 and on; one of 253 gives 1 first. A search that
        // finds nothing leaves the camera unchanged.
        for (int i = 0; i < 250; ++i) {
            QString candidate = w.target;
            setIPLast(candidate, (last + i) % 253 + 1);
            if (taken.contains(candidate))
                continue;
            // Another host on the segment may hold it: never take its address.
            if (addressInUse(w.itf, candidate)) {
                taken << candidate;
                continue;
            }
            w.newIp = candidate;
            taken << candidate;
            sends << w;
            break;
        }
    }
    if (sends.isEmpty())
        return;
    for (const WorkItem& w : sends) {
        qDebug().noquote() << "AppCli-Send(gvcp_cmd_forceip) by:" << w.itf.ip;
        // The camera's gateway is its own new address, as the cameras have
        // always been given.
        sendOnce(w.itf.ip, "255.255.255.255", AcamWire::kCommandPort, gvcp_cmd_forceip(w.newIp, w.mask, w.newIp, w.id));
    }
    // The wait lets force-IP acknowledgements update deviceMap before the operation returns.
    wait(kForceIpWaitMs);
}

void UDP_ACam_Client::ActUpdateTime()
{
    BusyGuard guard(m_busy);
    if (!guard.entered())
        return;
    const QMap<QString, NetBase> table = netMap;
    for (const NetBase& rec : table) {
        qDebug().noquote() << "AppCli-Send(gvcp_cmd_uptime) by:" << rec.ip;
        sendOnce(rec.ip, "255.255.255.255", AcamWire::kCommandPort, gvcp_cmd_uptime());
    }
    wait(kVendorWaitMs);
}

void UDP_ACam_Client::ActRebootDaemon(const QString& devId)
{
    BusyGuard guard(m_busy);
    if (!guard.entered())
        return;
    // Only a camera from the latest discovery can be named. Its id only picks the local interface
    // in its subnet, and nothing is sent when no interface shares that subnet.
    if (!deviceMap.contains(devId)) {
        qInfo().noquote() << "Reboot ZorCamera error!";
        return;
    }
    const QString local = getSameUseNet(AcamWire::addressText(deviceMap.value(devId).ip));
    if (local.isEmpty())
        return;
    qDebug().noquote() << "AppCli-Send(gvcp_cmd_rebootdaemon) by:" << local;
    // The command names no camera: every camera that the broadcast reaches
    // in this subnet restarts its program.
    sendOnce(local, "255.255.255.255", AcamWire::kCommandPort, gvcp_cmd_rebootdaemon());
    wait(kVendorWaitMs);
}

// Datagrams with an unreadable header are dropped unlogged; other codes are ignored but still log
// the separator.
void UDP_ACam_Client::AnalysisRecvMessage(sockaddr_in saclient, std::string recvbuf)
{
    Q_UNUSED(saclient)
    quint16 code = 0, length = 0;
    if (!AcamWire::readHeader(recvbuf, &code, &length))
        return;
    if (code == AcamWire::kDiscoverAck)
        takeDiscoveryAck(recvbuf);
    else if (code == AcamWire::kForceIpAck)
        takeForceIpAck(recvbuf);
    if (mayLogReceived())
        qInfo().noquote() << kDashes;
}

// Refuses a payload of the wrong size or one that fails parsing, and a non-unicast camera address.
// It also refuses a new id once kMaxDevices cameras are known; a known id is replaced even at the
// limit.
void UDP_ACam_Client::takeDiscoveryAck(const std::string& datagram)
{
    std::string payload;
    gvcp_discover_ack_payload rec;
    if (!AcamWire::payloadOf(datagram, AcamWire::kDiscoverPayloadSize, &payload)
        || !AcamWire::readDiscoverPayload(payload, &rec)) {
        if (mayLogReceived())
            qWarning().noquote() << "AppCli-Recv(GVCP_DISCOVERY_ACK): damaged acknowledgement refused";
        return;
    }
    const QString id = AcamWire::readId(rec.deviceId);
    const QString ip = AcamWire::addressText(rec.ip);
    quint32 host = 0;
    if (!UdpAddress::toHostOrder(ip, &host) || !UdpAddress::isUnicast(host)) {
        if (mayLogReceived())
            qWarning().noquote() << "AppCli-Recv(GVCP_DISCOVERY_ACK): refused, camera" << AcamWire::quotedId(id) << "address" << ip;
        return;
    }
    if (!deviceMap.contains(id) && deviceMap.size() >= kMaxDevices) {
        if (mayLogReceived())
            qWarning().noquote() << "AppCli-Recv(GVCP_DISCOVERY_ACK): refused, more than" << kMaxDevices << "cameras:" << AcamWire::quotedId(id);
        return;
    }
    if (m_readdressed.contains(id))
        return; // its force-IP ack is newer than this answer
    deviceMap.insert(id, rec);
    qInfo().noquote() << "AppCli-Recv(GVCP_DISCOVERY_ACK):" << AcamWire::quotedId(QString::fromLatin1(rec.model)) << AcamWire::quotedId(id) << ip
                      << AcamWire::addressText(rec.mask) << "->" << AcamWire::addressText(rec.requester);
}

void UDP_ACam_Client::takeForceIpAck(const std::string& datagram)
{
    std::string payload;
    AcamWire::Addressing ack;
    if (!AcamWire::payloadOf(datagram, AcamWire::kForceIpPayloadSize, &payload)
        || !AcamWire::readForceIpPayload(payload, &ack)) {
        if (mayLogReceived())
            qWarning().noquote() << "AppCli-Recv(GVCP_FORCEIP_ACK): damaged acknowledgement refused";
        return;
    }
    // An acknowledgement for an id outside the latest discovery is dropped silently.
    auto it = deviceMap.find(ack.deviceId);
    if (it == deviceMap.end())
        return;
    quint32 host = 0;
    // The new address must be unicast and share the requester's subnet under the new mask, else
    // the entry keeps its discovered addressing.
    const QString net = getSubNet(ack.ip, ack.mask);
    if (!UdpAddress::toHostOrder(ack.ip, &host) || !UdpAddress::isUnicast(host) || net.isEmpty()
        || net != getSubNet(ack.requester, ack.mask)) {
        if (mayLogReceived())
            qWarning().noquote() << "AppCli-Recv(GVCP_FORCEIP_ACK): refused, camera" << AcamWire::quotedId(ack.deviceId) << "address"
                                 << ack.ip << "outside the subnet of" << ack.requester;
        return;
    }
    // Only the addressing fields are rewritten; the id, model and other discovery data stay. The
    // mark makes discovery answers ignored for this id until the next findCamera.
    AcamWire::putAddress(it->requester, ack.requester);
    AcamWire::putAddress(it->ip, ack.ip);
    AcamWire::putAddress(it->mask, ack.mask);
    AcamWire::putAddress(it->gateway, ack.gateway);
    m_readdressed.insert(ack.deviceId);
    qInfo().noquote() << "AppCli-Recv(GVCP_FORCEIP_ACK) found:" << AcamWire::quotedId(ack.deviceId) << ack.ip << ack.mask << "->"
                      << ack.requester;
}
