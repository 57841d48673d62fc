/*
 * Checks typed network settings before anything is written to a card. Every address test goes
 * through one parser that turns a dotted quad into a 32-bit number, so the checks for unicast,
 * mask and subnet all compare plain integers. cardProblem combines the separate checks into one
 * verdict per card and returns the first problem it finds, or an empty string. The other checks
 * stand alone and can be called in any order.
 */
#include "netsettingcheck.h"

#include <QRegularExpression>
#include <QStringList>

namespace NetSettingCheck {

namespace {

// The address as a 32-bit number; false when it is not a dotted quad.
bool toNumber(const QString& text, quint32& value)
{
    // Each octet may have up to three digits, so "999" gets past the pattern and is refused by the
    // range test below.
    static const QRegularExpression quad(QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
    const QRegularExpressionMatch m = quad.match(text);
    if (!m.hasMatch())
        return false;
    value = 0;
    for (int i = 1; i <= 4; ++i) {
        const int octet = m.captured(i).toInt();
        if (octet > 255)
            return false;
        value = (value << 8) | quint32(octet);
    }
    return true;
}

// Other_Control covers the C0 and C1 control characters, such as tab, newline and escape.
bool hasControl(const QString& text)
{
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

} // namespace

bool isDottedQuad(const QString& text)
{
    quint32 v;
    return toNumber(text, v);
}

bool isUnset(const QString& text)
{
    return text.isEmpty() || text == QLatin1String("0.0.0.0");
}

bool isUnicast(const QString& text)
{
    quint32 v;
    if (!toNumber(text, v))
        return false;
    const quint32 first = v >> 24;
    return first != 0 && first != 127 && first < 224;
}

bool isMask(const QString& text)
{
    quint32 v;
    if (!toNumber(text, v) || v == 0)
        return false;
    // Contiguous: the inverted mask plus one is a power of two.
    const quint32 hostBits = ~v;
    return (hostBits & (hostBits + 1)) == 0;
}

bool isInterfaceName(const QString& name)
{
    // The pattern allows one leading character and then up to 14 more, so names are 1 to 15
    // characters long.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_.][A-Za-z0-9_.-]{0,14}$"));
    return re.match(name).hasMatch() && name != QLatin1String(".") && name != QLatin1String("..");
}

bool isNetworkName(const QString& name)
{
    // The limit counts UTF-8 bytes, not characters. Eleven three-byte characters make 33 bytes and
    // are refused.
    const int bytes = name.toUtf8().size();
    return bytes >= 1 && bytes <= 32 && !hasControl(name);
}

bool isWifiPassword(const QString& text)
{
    if (text.isEmpty())
        return true;
    // The hex test comes before the length test because a 64-digit key is longer than the 63
    // characters a passphrase may have.
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    if (hex.match(text).hasMatch())
        return true;
    if (text.size() < 8 || text.size() > 63)
        return false;
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

bool isDeviceName(const QString& name)
{
    return name.size() <= 64 && !hasControl(name) && !name.contains('/') && !name.contains('\\');
}

bool isPort(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^\\d{1,5}$"));
    if (!digits.match(text).hasMatch())
        return false;
    // The pattern already limits the text to five digits. This range test refuses "0" and the
    // values 65536 to 99999.
    const int port = text.toInt();
    return port >= 1 && port <= 65535;
}

bool isPingTarget(const QString& text)
{
    if (isDottedQuad(text))
        return isUnicast(text) || text.startsWith(QLatin1String("127."));
    if (text.isEmpty() || text.size() > 253)
        return false;
    // Digits and dots only, but not a valid address: refused rather than
    // guessed at as a name.
    static const QRegularExpression numeric(QStringLiteral("^[0-9.]+$"));
    if (numeric.match(text).hasMatch())
        return false;
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    // A leading or trailing dot, or a double dot, gives an empty label, which fails the pattern. A
    // leading '-' also fails, so no target can look like an option.
    for (const QString& part : text.split('.')) {
        if (!label.match(part).hasMatch())
            return false;
    }
    return true;
}

QString cardProblem(const stu_netinfo& card)
{
    if (!isInterfaceName(card.name))
        return QStringLiteral("interface name \"%1\" is not valid").arg(card.name);
    if (card.iswifi) {
        if (!card.hotname.isEmpty() && !isNetworkName(card.hotname))
            return QStringLiteral("%1: the wireless network name is not valid").arg(card.name);
        if (!isWifiPassword(card.passwd))
            return QStringLiteral("%1: the wireless password must be 8 to 63 characters").arg(card.name);
    }
    // A DHCP card returns here, after only its name and wireless fields have been checked.
    if (card.isdhcp)
        return QString();
    quint32 address, mask;
    // toNumber cannot fail once isUnicast has passed. It is called only to get the numeric value.
    if (!isUnicast(card.address) || !toNumber(card.address, address))
        return QStringLiteral("%1: address %2 is not a unicast address").arg(card.name, card.address);
    if (!isMask(card.netmask) || !toNumber(card.netmask, mask))
        return QStringLiteral("%1: mask %2 is not a valid mask").arg(card.name, card.netmask);
    // With more than two addresses in the subnet, its first and last one
    // (network and broadcast) are not a card's.
    const quint32 host = address & ~mask;
    if (~mask > 1 && (host == 0 || host == ~mask))
        return QStringLiteral("%1: address %2 is the network or broadcast address of its subnet")
            .arg(card.name, card.address);
    if (!isUnset(card.gateway)) {
        quint32 gateway;
        // The gateway must share the card's network bits and must not be the card's own address.
        if (!isUnicast(card.gateway) || !toNumber(card.gateway, gateway) || (gateway & mask) != (address & mask)
            || gateway == address)
            return QStringLiteral("%1: gateway %2 is not in the card's subnet").arg(card.name, card.gateway);
    }
    if (!isUnset(card.dns) && !isUnicast(card.dns))
        return QStringLiteral("%1: DNS server %2 is not a unicast address").arg(card.name, card.dns);
    return QString();
}

} // namespace NetSettingCheck
