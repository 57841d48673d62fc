/*
 * Answers the panel's camera commands on the command port. A discovery request gets one
 * acknowledgement per local interface. A force-IP request naming this device re-addresses the
 * interface in the requester's subnet and acknowledges with the addressing read back. A vendor
 * command sets the clock or signals a daemon restart. Every datagram needs a readable header and
 * the command key in its first byte before it is dispatched.
 */
#include "acamserver.h"

#include "ifaddr.h"
#include "process.h"
#include "udpaddress.h"

#include <QDateTime>
#include <QDebug>

namespace {

// Separator logged after each force-IP request whose payload could be read, whatever its outcome.
const char* const kDashes = "---------------------------------";

} // namespace

UDP_ACam_Server::UDP_ACam_Server(QObject* parent) : UDP_Core(parent)
{
    addListen("255.255.255.255", AcamWire::kCommandPort);
}

UDP_ACam_Server::~UDP_ACam_Server()
{
    stopListen(); // no datagram may reach this object while it is taken down
}

QString UDP_ACam_Server::deviceId() const
{
    return systemId.left(31); // the id field holds 31 characters and the zero
}

// The requester's address is echoed back, so the panel can tell which of its interfaces was
// answered.
std::string UDP_ACam_Server::gvcp_ack_discover(const QString& devId, const QString& requester, const QString& ip,
                                               const QString& mask, const QString& gateway, const QString& mac)
{
    return AcamWire::discoverAck({mac, requester, ip, mask, gateway, devId});
}

std::string UDP_ACam_Server::gvcp_ack_forceip(const QString& devId, const QString& requester, const QString& ip,
                                              const QString& mask, const QString& gateway, const QString& mac)
{
    return AcamWire::forceIpAck({mac, requester, ip, mask, gateway, devId});
}

std::string UDP_ACam_Server::gvcp_ack_updatetime()
{
    return AcamWire::vendorAck(AcamWire::kActionSetClock, QDateTime::currentMSecsSinceEpoch());
}

// Carries the current time, not a time taken from the command.
std::string UDP_ACam_Server::gvcp_ack_rebootdaemon()
{
    return AcamWire::vendorAck(AcamWire::kActionRestartDaemon, QDateTime::currentMSecsSinceEpoch());
}

// Gives the build date at midnight UTC, the lowest time a set-clock command may carry, computed
// once per process. __DATE__ pads a one-digit day with a space, so simplified() is needed for
// split to give exactly month, day and year. The month is looked up in the list: "Mar" sits at
// index 2, giving month 3.
qint64 UDP_ACam_Server::clockFloorMs()
{
    // __DATE__ is "Mmm dd yyyy" in the C locale whatever the build machine's.
    static const qint64 floor = [] {
        const QString d = QString::fromLatin1(__DATE__).simplified();
        static const QStringList months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        const QStringList p = d.split(' ');
        const QDate date(p.value(2).toInt(), months.indexOf(p.value(0)) + 1, p.value(1).toInt());
        return QDateTime(date, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    }();
    return floor;
}

// Returns an empty string when the new addressing is usable, otherwise the reason it is refused.
QString UDP_ACam_Server::addressingFault(const QString& ip, const QString& mask, const QString& gateway,
                                         const QString& requester)
{
    quint32 a = 0, m = 0, g = 0, r = 0;
    if (!UdpAddress::toHostOrder(ip, &a) || !UdpAddress::toHostOrder(mask, &m)
        || !UdpAddress::toHostOrder(gateway, &g) || !UdpAddress::toHostOrder(requester, &r))
        return QStringLiteral("not dotted addresses");
    // The mask must be contiguous ones and leave at least two host bits, so /31 and /32 masks are
    // refused.
    if (!UdpAddress::isContiguousMask(m) || m > 0xFFFFFFFCu)
        return QStringLiteral("mask is not a subnet mask");
    // A host must be unicast, share the address's network part, and have a host part neither all
    // zeros nor all ones; under a /24 mask, host parts 0 and 255 fail.
    const auto hostOfSubnet = [m, a](quint32 x) {
        return UdpAddress::isUnicast(x) && (x & m) == (a & m) && (x & ~m) != 0 && (x & ~m) != ~m;
    };
    if (!hostOfSubnet(a))
        return QStringLiteral("address is not a host address");
    if (g != 0 && !hostOfSubnet(g))
        return QStringLiteral("gateway is outside the new subnet");
    if ((r & m) != (a & m))
        return QStringLiteral("requester is outside the new subnet");
    return QString();
}

void UDP_ACam_Server::runCommand(const QString& line)
{
    PanelProcess::shell(line);
}


void UDP_ACam_Server::AnalysisRecvMessage(sockaddr_in saclient, std::string recvbuf)
{
    quint16 code = 0, length = 0;
    if (!AcamWire::readHeader(recvbuf, &code, &length) || static_cast<quint8>(recvbuf[0]) != AcamWire::kCommandKey)
        return;
    // The datagram's source address serves as the requester: it picks the interface to change and
    // must lie in the new subnet.
    const QString requester = nint2string(saclient.sin_addr.s_addr);
    switch (code) {
    case AcamWire::kDiscoverCmd:
        answerDiscovery(requester);
        break;
    case AcamWire::kForceIpCmd:
        applyForceIp(recvbuf, requester);
        break;
    case AcamWire::kVendorCmd:
        applyVendor(recvbuf);
        break;
    default:
        break;
    }
}

void UDP_ACam_Server::answerDiscovery(const QString& requester)
{
    const QMap<QString, NetBase> table = netMap;
    // Each interface answers from its own address with its own mask, gateway and MAC.
    for (const NetBase& rec : table) {
        sendOnce(rec.ip, "255.255.255.255", AcamWire::kAckPort, gvcp_ack_discover(deviceId(), requester, rec.ip, rec.mask, rec.gateway, rec.mac));
        qInfo().noquote() << "ArmServ-Send(gvcp_ack_discover) callback from:" << deviceId() << rec.ip << "to" << requester;
    }
}

void UDP_ACam_Server::applyForceIp(const std::string& datagram, const QString& requester)
{
    std::string payload;
    AcamWire::Addressing cmd;
    if (!AcamWire::payloadOf(datagram, AcamWire::kForceIpPayloadSize, &payload)
        || !AcamWire::readForceIpPayload(payload, &cmd)) {
        if (mayLogReceived())
            qWarning().noquote() << "ArmServ-Recv(gvcp_forceip_req): damaged command from" << requester << "refused";
        return;
    }
    qInfo().noquote() << "ArmServ-Recv(gvcp_forceip_req):" << cmd.deviceId << cmd.ip << cmd.mask << cmd.gateway;
    // Commands for another device id, or arriving while no interface is known, are only logged.
    if (cmd.deviceId == deviceId() && !netMap.isEmpty()) {
        const QString fault = addressingFault(cmd.ip, cmd.mask, cmd.gateway, requester);
        if (!fault.isEmpty()) {
            qWarning().noquote() << "ArmServ-Recv(gvcp_forceip_req): refused," << fault;
        } else {
            // The interface the command came in on: the one whose subnet holds
            // the requester; the first one when none does.
            NetBase rec = netMap.first();
            const QString local = getSameUseNet(requester);
            if (!local.isEmpty())
                rec = foundNetBaseByIP(local);
            // Old addresses and routes are flushed first, so the new address replaces them instead
            // of sitting beside them.
            runCommand(QStringLiteral("ip addr flush dev %1").arg(rec.name));
            runCommand(QStringLiteral("ip route flush dev %1").arg(rec.name));
            runCommand(QStringLiteral("ifconfig %1 %2 netmask %3").arg(rec.name, cmd.ip, cmd.mask));
            if (cmd.gateway != QLatin1String("0.0.0.0"))
                runCommand(QStringLiteral("ip route replace default via %1 dev %2").arg(cmd.gateway, rec.name));
            // Reads the interface back into zeroed 32-byte buffers; the name is cut to 15
            // characters so it stays zero-terminated. On failure errorText records the code and
            // the acknowledgement carries the addressing held before the change.
            char name[32] = {}, ip[32] = {}, mask[32] = {}, gw[32] = {}, mac[32] = {};
            const QByteArray n = rec.name.toLatin1().left(15);
            std::copy(n.begin(), n.end(), name);
            const int r = GetIfAddr(name, ip, mask, gw, mac);
            if (r < 0) {
                errorText = QStringLiteral("error CasterManager::GetIfAddr ") + QString::number(r);
            } else {
                rec = NetBase{rec.name, QString::fromLatin1(ip), QString::fromLatin1(mask), QString::fromLatin1(gw),
                              QString::fromLatin1(mac)};
                // The record read back is stored under the interface's MAC, so later replies go
                // out from the new address.
                netMap.insert(rec.mac, rec);
            }
            sendOnce(rec.ip, "255.255.255.255", AcamWire::kAckPort, gvcp_ack_forceip(deviceId(), requester, rec.ip, rec.mask, rec.gateway, rec.mac));
            qInfo().noquote() << "ArmServ-Send(gvcp_forceip_req) response new info:" << deviceId() << rec.ip;
        }
    }
    qInfo().noquote() << kDashes;
}

void UDP_ACam_Server::applyVendor(const std::string& datagram)
{
    // The caller has already checked the header; its length field gives the payload size to
    // extract.
    quint16 code = 0, length = 0;
    AcamWire::readHeader(datagram, &code, &length);
    std::string payload;
    quint32 action = 0;
    qint64 timeMs = 0;
    // The command names no device: every responder it reaches acts on it.
    if (!AcamWire::payloadOf(datagram, length, &payload) || !AcamWire::readVendorPayload(payload, &action, &timeMs))
        return;
    if (action == AcamWire::kActionSetClock) {
        // Times before the build date are refused. The clock is set in whole seconds, dropping the
        // milliseconds.
        if (timeMs < clockFloorMs()) {
            if (mayLogReceived())
                qWarning().noquote() << "set-clock command refused: time" << timeMs << "is before" << clockFloorMs();
            return;
        }
        // In UTC and without touching the time zone: the panel sends UTC.
        runCommand(QStringLiteral("date -u -s @%1 && hwclock --systohc").arg(timeMs / 1000));
        emit sig_updatetime();
        if (!netMap.isEmpty())
            sendOnce(netMap.first().ip, "255.255.255.255", AcamWire::kAckPort, gvcp_ack_updatetime());
    } else if (action == AcamWire::kActionRestartDaemon) {
        // A restart is only signalled. Both actions answer from the first interface alone, and any
        // other action gets no answer.
        emit sig_rebootdaemon();
        if (!netMap.isEmpty())
            sendOnce(netMap.first().ip, "255.255.255.255", AcamWire::kAckPort, gvcp_ack_rebootdaemon());
    }
}
