/*
 * Converts IPv4 and hardware addresses between text and numbers. The loose helpers split on '.' or
 * ':' and work part by part. The UdpAddress ones rely on inet_pton and host-order integers for
 * strict tests.
 */
#include "udpaddress.h"

#include <QStringList>

#include <arpa/inet.h>

namespace {

bool fourNumbers(const QString& text, quint32 parts[4])
{
    const QStringList p = text.split('.');
    if (p.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        parts[i] = p[i].toUInt(&ok);
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

QString getSubNet(const QString& ip, const QString& mask)
{
    quint32 a[4], m[4];
    if (!fourNumbers(ip, a) || !fourNumbers(mask, m))
        return QString();
    return QStringLiteral("%1.%2.%3.%4").arg(a[0] & m[0]).arg(a[1] & m[1]).arg(a[2] & m[2]).arg(a[3] & m[3]);
}

bool setIPLast(QString& ip, int last)
{
    QStringList p = ip.split('.');
    if (p.size() != 4)
        return false;
    p[3] = QString::number(last);
    ip = p.join('.');
    return true;
}

QString nint2string(unsigned int addr)
{
    in_addr a;
    a.s_addr = addr;
    char buf[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a, buf, sizeof buf);
    return QString::fromLatin1(buf);
}

unsigned int string2nint(const QString& ip)
{
    return inet_addr(ip.toUtf8().constData());
}

QString ethaddr2string(unsigned char* mac)
{
    return QString::asprintf("%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
}

int string2ethaddr(const QString& text, unsigned char* mac)
{
    const QStringList p = text.split(':');
    if (p.size() != 6)
        return 0;
    for (int i = 0; i < 6; ++i)
        mac[i] = static_cast<unsigned char>(p[i].toUInt(nullptr, 16) & 0xff);
    return 0;
}

namespace UdpAddress {

bool parse(const std::string& text, in_addr* out)
{
    return inet_pton(AF_INET, text.c_str(), out) == 1;
}

bool parse(const QString& text, in_addr* out)
{
    return parse(text.toStdString(), out);
}

bool toHostOrder(const QString& text, quint32* out)
{
    in_addr a;
    if (!parse(text, &a))
        return false;
    *out = ntohl(a.s_addr);
    return true;
}

bool isContiguousMask(quint32 m)
{
    // The negation of m plus one isolates the lowest zero-to-one step. For 0xFFFFFF00 the inverse
    // is 0xFF, adding one gives 0x100, and ANDing gives 0, so the mask passes. For 0xFF00FF00 the
    // result is 0x00FF0000, so it fails.
    return m != 0 && ((~m + 1) & ~m) == 0;
}

bool isUnicast(quint32 a)
{
    const quint32 first = a >> 24;
    return a != 0 && first != 0 && first != 127 && first < 224;
}

} // namespace UdpAddress
