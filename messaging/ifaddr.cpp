/*
 * Fills caller-supplied text buffers with an interface's MAC, IPv4 address, netmask and default
 * gateway. The first three come from ioctls on one datagram socket and the gateway from the route
 * table file. defaultGatewayOf parses the table on its own, so it can be given any table text.
 */
#include "ifaddr.h"

#include "udpaddress.h"

#include <QDebug>
#include <QFile>
#include <QList>

#include <cstdio>
#include <cstring>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kBufferSize = 32;

// Each out buffer must hold at least 32 bytes: longer text is cut to 31 characters and the zero is
// always written.
void writeText(char* out, const QString& text)
{
    const QByteArray b = text.toLatin1().left(kBufferSize - 1);
    std::memcpy(out, b.constData(), static_cast<size_t>(b.size()));
    out[b.size()] = '\0';
}

QString addressOf(const ifreq& req)
{
    sockaddr_in sin;
    std::memcpy(&sin, &req.ifr_addr, sizeof sin);
    return nint2string(sin.sin_addr.s_addr);
}

} // namespace

namespace IfAddr {

QString defaultGatewayOf(const QByteArray& routeTable, const QString& ifname)
{
    const QList<QByteArray> lines = routeTable.split('\n');
    // Starts at 1 to skip the column header, and each line is capped at 255 bytes before scanning.
    for (int i = 1; i < lines.size(); ++i) {
        char name[64] = {};
        unsigned long dest = 0, gw = 0;
        const QByteArray line = lines[i].left(255);
        if (std::sscanf(line.constData(), "%63s\t%lX\t%lX", name, &dest, &gw) != 3)
            continue;
        // Only this interface's default route: another interface's gateway is
        // no gateway for this one.
        if (dest != 0 || QString::fromLatin1(name) != ifname)
            continue;
        if (gw == 0xFFFFFFFFul)
            break;
        return nint2string(static_cast<unsigned int>(gw));
    }
    return QStringLiteral("0.0.0.0");
}

} // namespace IfAddr

// Returns 0 on success, -1 for the socket, -2 hardware address, -4 address, -5 netmask, -6 route
// file. After a failure, buffers written before it keep their values.
int GetIfAddr(char* name, char* ip, char* mask, char* gateway, char* mac)
{
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        qWarning("socket error");
        return -1;
    }
    ifreq req;
    std::memset(&req, 0, sizeof req);
    std::strncpy(req.ifr_name, name, IFNAMSIZ - 1);
    if (::ioctl(s, SIOCGIFHWADDR, &req) < 0) {
        ::close(s);
        qWarning("ioctl SIOCGIFHWADDR error");
        return -2;
    }
    writeText(mac, ethaddr2string(reinterpret_cast<unsigned char*>(req.ifr_hwaddr.sa_data)));
    // The same request is reused for each ioctl, so the family is set to IPv4 before the address
    // queries.
    req.ifr_addr.sa_family = AF_INET;
    if (::ioctl(s, SIOCGIFADDR, &req) < 0) {
        ::close(s);
        return -4;
    }
    writeText(ip, addressOf(req));
    if (::ioctl(s, SIOCGIFNETMASK, &req) < 0) {
        ::close(s);
        return -5;
    }
    writeText(mask, addressOf(req));
    ::close(s);

    QFile routes(QStringLiteral("/proc/net/route"));
    if (!routes.open(QIODevice::ReadOnly))
        return -6;
    // req.ifr_name still holds the copied name, capped at IFNAMSIZ - 1 bytes, so the gateway is
    // looked up under the name the kernel was asked about.
    writeText(gateway, IfAddr::defaultGatewayOf(routes.readAll(), QString::fromLatin1(req.ifr_name)));
    return 0;
}
