/*
 * Keeps the list of network cards that the card files describe and that exist on the machine, and
 * tracks their receive speeds. initnetcard runs the card script when needed, reads the wired and
 * wireless files, and keeps only the cards whose names appear in /proc/net/dev. json2stu and
 * stu2json convert between the stored JSON and the card record, and writeCardFiles validates
 * records and writes them back. A timer drives sampleStep, which refreshes link states into
 * speedMap on every tick and receive counters on every fifth tick. Slow commands (the card script
 * and the wireless scan) run through runBehindBusyBox and leave their results in members that are
 * read after it returns.
 */
#include "networkmanager.h"

#include "ccomp_diawait.h"
#include "hostfile.h"
#include "netsettingcheck.h"
#include "process.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonValue>
#include <QNetworkInterface>
#include <QRegExp>
#include <QRegularExpression>
#include <QTimer>

const char* const NetworkManager::kCardScript = "./cnt_net/zorkd41_upnetcard.py";
const char* const NetworkManager::kNoCardText = "无法找到网卡信息 请联系开发人员!!";
const char* const NetworkManager::kNicsChangedText = "Warning: Number of nics Changed";

namespace {

const char* const kWiredFile = "/etc/netplan/netplan_prejson.txt";
const char* const kWirelessFile = "/etc/netplan/wifi_prejson.txt";
const char* const kReportFile = "/etc/network/pyreport.txt";
const char* const kProcNetDev = "/proc/net/dev";

// A file that cannot be opened gives an empty array, so callers see it the same as an empty file.
QByteArray readWhole(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// The text of `bytes` up to its first zero byte.
QString textUpToNul(const QByteArray& bytes)
{
    // Everything from the first zero byte on is dropped; for example, "ab\0cd" gives "ab".
    const int nul = bytes.indexOf('\0');
    return QString::fromUtf8(nul >= 0 ? bytes.left(nul) : bytes);
}

// A missing key, or a value of another JSON type, leaves the field unchanged, so the record's
// defaults stand for absent keys.
void takeString(const QJsonObject& o, const char* key, QString& field)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isString())
        field = v.toString();
}

void takeBool(const QJsonObject& o, const char* key, bool& field)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isBool())
        field = v.toBool();
}

} // namespace

// The first call also loads the cards with force false, which runs the card script behind the busy
// box if the wired file is missing.
NetworkManager* NetworkManager::getInstance()
{
    static NetworkManager* instance = nullptr;
    if (!instance) {
        instance = new NetworkManager;
        instance->initnetcard(false);
    }
    return instance;
}

NetworkManager::NetworkManager() = default;

QString NetworkManager::wiredCardFile()
{
    return PanelProcess::platformPath(QLatin1String(kWiredFile));
}

QString NetworkManager::wirelessCardFile()
{
    return PanelProcess::platformPath(QLatin1String(kWirelessFile));
}

QStringList NetworkManager::interfaceList()
{
    const QString text = QString::fromUtf8(readWhole(PanelProcess::platformPath(QLatin1String(kProcNetDev))));
    QStringList names;
    // The pattern takes the name before a colon that has whitespace on both sides, as in the data
    // lines of /proc/net/dev; each search resumes after the previous match, and "lo" is skipped.
    QRegExp re(QStringLiteral("\\s+(\\S+):\\s+"));
    int pos = 0;
    while ((pos = re.indexIn(text, pos)) != -1) {
        if (re.cap(1) != QLatin1String("lo"))
            names << re.cap(1);
        pos += re.matchedLength();
    }
    return names;
}

void NetworkManager::runBehindBusyBox(void (NetworkManager::*job)(), NetworkManager* self)
{
    // A pointer-to-member job returns nothing, so each job must leave its result in a member of
    // self for the caller to read after exec returns.
    CComp_DiaWait box([self, job] { (self->*job)(); });
    box.exec();
}

bool NetworkManager::initnetcard(bool force)
{
    // errorInfo is cleared so that afterwards it holds only what this call found.
    errorInfo.clear();
    if (force || !QFileInfo::exists(wiredCardFile())) {
        runBehindBusyBox(&NetworkManager::run_upnetcard, this);
        // If the script did not produce the wired file, no cards can be read.
        if (!QFileInfo::exists(wiredCardFile())) {
            errorInfo = QString::fromUtf8(kNoCardText);
            return false;
        }
    }
    const QByteArray wiredText = readWhole(wiredCardFile());
    // present is consumed as cards are matched, so a name that is described twice, or in both
    // files, is kept once. Trace: present {eth0, wlan0}; the wired list has eth0 and eth1, so eth0
    // is kept, eth1 sets the changed-cards text, and present becomes {wlan0}; the wireless list
    // then keeps wlan0.
    QStringList present = interfaceList();
    const QJsonObject wired = QJsonDocument::fromJson(wiredText).object();
    cardArray = QJsonArray();
    const QJsonValue wiredCards = wired.value(QLatin1String("netcard_info"));
    if (wiredCards.isArray()) {
        for (const QJsonValue& card : wiredCards.toArray()) {
            const QString name = card.toObject().value(QLatin1String("name")).toString();
            if (present.contains(name)) {
                cardArray.append(card);
                present.removeOne(name);
            } else {
                // The text is set, but loading continues with the cards that were found, and the
                // call can still return true.
                errorInfo = QString::fromUtf8(kNicsChangedText);
            }
        }
    }
    // When no wired card is present, the report file is removed and the wireless file is not read
    // at all.
    if (cardArray.isEmpty()) {
        HostFile::remove(QLatin1String(kReportFile));
        errorInfo = QString::fromUtf8(kNoCardText);
        return false;
    }
    QJsonParseError error;
    const QJsonDocument wireless = QJsonDocument::fromJson(readWhole(wirelessCardFile()), &error);
    const QJsonValue wirelessCards = wireless.object().value(QLatin1String("netcard_info"));
    // A missing or unparsable wireless file leaves only the wired cards and sets no error.
    // Wireless cards that are not present are dropped silently.
    if (error.error == QJsonParseError::NoError && wirelessCards.isArray()) {
        for (const QJsonValue& card : wirelessCards.toArray()) {
            const QJsonObject object = card.toObject();
            const QString name = object.value(QLatin1String("name")).toString();
            if (present.contains(name)) {
                cardArray.append(object);
                present.removeOne(name);
            }
        }
    }
    return true;
}

void NetworkManager::run_upnetcard()
{
    // Its exit status says nothing the card files don't.
    PanelProcess::run(QStringLiteral("python3"), {QString::fromLatin1(kCardScript)});
}

QMap<QString, stu_netinfo> NetworkManager::readNetInfo()
{
    QMap<QString, stu_netinfo> cards;
    // The map is ordered by name, not by the order of the files.
    for (const QJsonValue& card : cardArray) {
        const stu_netinfo info = json2stu(card.toObject());
        cards.insert(info.name, info);
    }
    return cards;
}

// Missing or mistyped keys keep the stu_netinfo defaults. describe_netplan is appended in
// parentheses; for example, describe "LAN" with describe_netplan "eno1" gives "LAN(eno1)". The
// wireless fields are read only when iswifi is true.
stu_netinfo NetworkManager::json2stu(QJsonObject object)
{
    stu_netinfo info;
    takeString(object, "mac", info.mac);
    takeString(object, "name", info.name);
    takeString(object, "address", info.address);
    takeString(object, "netmask", info.netmask);
    takeString(object, "gateway", info.gateway);
    takeString(object, "dns", info.dns);
    takeBool(object, "isdhcp", info.isdhcp);
    takeString(object, "describe", info.describe);
    takeString(object, "status", info.status);
    takeBool(object, "iswifi", info.iswifi);
    takeBool(object, "ispriority", info.ispriority);
    const QJsonValue netplan = object.value(QLatin1String("describe_netplan"));
    if (netplan.isString())
        info.describe += QLatin1Char('(') + netplan.toString() + QLatin1Char(')');
    if (info.iswifi) {
        takeBool(object, "use", info.use);
        takeString(object, "hotname", info.hotname);
        takeString(object, "passwd", info.passwd);
    }
    return info;
}

QJsonObject NetworkManager::stu2json(const stu_netinfo& info)
{
    QJsonObject o;
    o.insert(QStringLiteral("name"), info.name);
    o.insert(QStringLiteral("dns"), info.dns);
    o.insert(QStringLiteral("gateway"), info.gateway);
    o.insert(QStringLiteral("netmask"), info.netmask);
    o.insert(QStringLiteral("address"), info.address);
    o.insert(QStringLiteral("mac"), info.mac);
    o.insert(QStringLiteral("isdhcp"), info.isdhcp);
    o.insert(QStringLiteral("describe"), info.describe);
    o.insert(QStringLiteral("status"), info.status);
    o.insert(QStringLiteral("iswifi"), info.iswifi);
    // Only the card named priorityCardName can be saved as preferred, so at most one card in the
    // files carries true.
    o.insert(QStringLiteral("ispriority"), info.ispriority && info.name == getInstance()->priorityCardName);
    if (info.iswifi) {
        o.insert(QStringLiteral("use"), info.use);
        o.insert(QStringLiteral("hotname"), info.hotname);
        o.insert(QStringLiteral("passwd"), info.passwd);
    }
    return o;
}

bool NetworkManager::writeCardFiles(const QList<stu_netinfo>& cards, QString* problem)
{
    // Every card is checked before any file is touched, so one bad card leaves both files as they
    // were.
    for (const stu_netinfo& card : cards) {
        const QString why = NetSettingCheck::cardProblem(card);
        if (!why.isEmpty()) {
            qWarning().noquote() << "network cards not written:" << why;
            if (problem)
                *problem = why;
            return false;
        }
    }
    QJsonArray wired, wireless;
    for (const stu_netinfo& card : cards)
        (card.iswifi ? wireless : wired).append(stu2json(card));
    auto text = [](const QJsonArray& list) {
        return QJsonDocument(QJsonObject{{QStringLiteral("netcard_info"), list}}).toJson(QJsonDocument::Indented);
    };
    // Both replacements are attempted even when the first fails; the result is true only when both
    // succeed.
    const bool wiredOk = HostFile::replace(QLatin1String(kWiredFile), text(wired), 0644, problem);
    // The wireless file holds the network passwords.
    const bool wirelessOk = HostFile::replace(QLatin1String(kWirelessFile), text(wireless), 0600, problem);
    return wiredOk && wirelessOk;
}

QMap<QString, QString> NetworkManager::NetInfoChk()
{
    QMap<QString, QString> prefixes;
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        if (iface.name() == QLatin1String("lo") || iface.addressEntries().isEmpty())
            continue;
        QStringList parts = iface.addressEntries().first().ip().toString().split('.', Qt::SkipEmptyParts);
        if (parts.size() != 4)
            continue;
        parts.removeLast();
        const QString prefix = parts.join('.');
        prefixes[prefix] = prefixes.value(prefix) + iface.name() + QLatin1Char(';');
    }
    return prefixes;
}

void NetworkManager::NDSpeed_Touch(bool on, int interval)
{
    // The tick resets so that the first tick of a new sampling reads the counters. The old timer
    // is released with deleteLater rather than deleted at once.
    speedTick = 0;
    if (speedTimer) {
        speedTimer->stop();
        speedTimer->deleteLater();
        speedTimer = nullptr;
    }
    // Counters read in an earlier sampling are stale by now.
    m_primed.clear();
    if (!on)
        return;
    speedTimer = new QTimer(this);
    connect(speedTimer, &QTimer::timeout, this, &NetworkManager::sampleStep, Qt::DirectConnection);
    speedTimer->start(interval);
}

void NetworkManager::sampleStep()
{
    applyInterfaceFlags(interfaceFlags());
    // Flags are read on every tick and counters only on ticks 0, 5, 10 and so on. With a 500 ms
    // interval, that is every 2.5 s, which matches the default seconds of applyReceiveCounters.
    const int n = speedTick++;
    if (n % 5 != 0)
        return;
    QFile f(PanelProcess::platformPath(QLatin1String(kProcNetDev)));
    if (!f.open(QIODevice::ReadOnly))
        return;
    applyReceiveCounters(QString::fromUtf8(f.readAll()));
}

QMap<QString, bool> NetworkManager::interfaceFlags()
{
    // Bits of the kernel's interface flags (IFF_UP, IFF_BROADCAST).
    constexpr uint kUp = 0x1, kBroadcast = 0x2;
    QMap<QString, bool> running;
    const QDir net(PanelProcess::platformPath(QStringLiteral("/sys/class/net")));
    for (const QString& name : net.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        // The flags file is parsed as hexadecimal; an interface whose flags cannot be read or
        // parsed is skipped.
        const uint flags = QString::fromLatin1(readWhole(net.filePath(name + QStringLiteral("/flags"))).trimmed()).toUInt(&ok, 16);
        if (!ok || (flags & (kUp | kBroadcast)) != (kUp | kBroadcast))
            continue;
        // The kernel reports a link as running while its state is up or unknown.
        const QByteArray state = readWhole(net.filePath(name + QStringLiteral("/operstate"))).trimmed();
        running.insert(name, state == "up" || state == "unknown");
    }
    return running;
}

void NetworkManager::applyInterfaceFlags(const QMap<QString, bool>& running)
{
    for (auto it = running.begin(); it != running.end(); ++it) {
        // value() yields a default entry for a name not yet seen, which adds the interface. A
        // running link keeps the isActive set by the last counter sample.
        stu_speedinfo entry = speedMap.value(it.key());
        if (!it.value())
            entry.isActive = false;
        speedMap.insert(it.key(), entry);
    }
}

void NetworkManager::applyReceiveCounters(const QString& procNetDev, float seconds)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\S+):\\s+(\\d+)\\s+./*"));
    for (const QString& line : procNetDev.split('\n')) {
        const QRegularExpressionMatch m = re.match(line);
        if (!m.hasMatch())
            continue;
        const QString name = m.captured(1);
        // Only interfaces already added by applyInterfaceFlags get a speed; other lines are
        // ignored.
        if (name == QLatin1String("lo") || !speedMap.contains(name))
            continue;
        stu_speedinfo& entry = speedMap[name];
        const quint64 counter = m.captured(2).toULongLong();
        entry.curRxBytes = counter;
        // The first reading since the sampling started only primes the
        // counter: the previous one may be from long ago (or from boot). A
        // counter that went back was reset (driver reload, wrap).
        const bool primed = m_primed.contains(name) && counter >= entry.lastRxBytes;
        // Worked example: last reading 1,000,000, new reading 3,560,000, so the difference is
        // 2,560,000; divided by 2.5 that is 1,024,000 bytes per second, shown as "1000.00kb/s".
        const quint64 difference = primed ? counter - entry.lastRxBytes : 0;
        entry.lastRxBytes = counter;
        m_primed.insert(name);
        const float speed = float(difference) / seconds;
        entry.isActive = speed != 0;
        entry.speedText = speedText(speed);
    }
}

QString NetworkManager::speedText(float bytesPerSecond)
{
    // Truncation to int picks the unit; for example, 1,572,864 gives 1.5 in the first test, so the
    // text is "1.50mb/s".
    if (int(bytesPerSecond / 1048576) > 0)
        return QString::number(bytesPerSecond / 1048576, 'f', 2) + QStringLiteral("mb/s");
    if (int(bytesPerSecond / 1024) > 0)
        return QString::number(bytesPerSecond / 1024, 'f', 2) + QStringLiteral("kb/s");
    return QString::number(bytesPerSecond, 'f', 2) + QStringLiteral("b/s");
}

QList<QString> NetworkManager::getHotPoints(const QString& interfaceName)
{
    // The list is cleared and wifiCardName is set before validation, because run_wireless reads
    // the card name from that member.
    hotPoints.clear();
    wifiCardName = interfaceName;
    if (interfaceName.isEmpty())
        return hotPoints;
    if (!NetSettingCheck::isInterfaceName(interfaceName)) {
        qWarning().noquote() << "wireless scan: not an interface name:" << interfaceName;
        return hotPoints;
    }
    runBehindBusyBox(&NetworkManager::run_wireless, this);
    return hotPoints;
}

void NetworkManager::run_wireless()
{
    // The card's name is one argument of its own, never part of a shell line.
    const PanelProcess::Result r = PanelProcess::run(QStringLiteral("iwlist"), {wifiCardName, QStringLiteral("scan")}, 30000);
    // The scan may take up to 30 s, and its output is cut at the first zero byte before parsing.
    hotPoints = parseScan(textUpToNul(r.output));
}

QList<QString> NetworkManager::parseScan(const QString& scanOutput)
{
    // A line with an empty name, ESSID:"", is skipped, and a name reported by several access
    // points is listed once.
    static const QRegularExpression re(QStringLiteral("\\s+ESSID:\"(.*)\""));
    QList<QString> names;
    for (const QString& line : scanOutput.split('\n')) {
        const QRegularExpressionMatch m = re.match(line);
        if (m.hasMatch() && !m.captured(1).isEmpty() && !names.contains(m.captured(1)))
            names << m.captured(1);
    }
    return names;
}

bool NetworkManager::isWifi(const QString& interfaceName)
{
    if (interfaceName.isEmpty() || !NetSettingCheck::isInterfaceName(interfaceName))
        return false;
    // The name must be listed in /proc/net/dev and must have a wireless directory under
    // /sys/class/net.
    return interfaceList().contains(interfaceName)
        && QFileInfo(PanelProcess::platformPath(QStringLiteral("/sys/class/net/%1/wireless").arg(interfaceName))).isDir();
}

bool NetworkManager::chkIPformat(const QString& text)
{
    // Any text that QHostAddress can parse is accepted, so IPv6 addresses pass as well as IPv4.
    return !text.isEmpty() && !QHostAddress(text).isNull();
}

bool NetworkManager::getProcessAlive(const QString& programName)
{
    if (programName.isEmpty())
        return false;
    // The kernel keeps the first 15 bytes of a program's name.
    const QByteArray wanted = programName.toLocal8Bit().left(15);
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        pid.toInt(&number);
        if (!number)
            continue;
        // The comm file ends in a newline, which trimmed removes. Because only the first 15 bytes
        // are compared, a 20-character program name matches by its first 15 bytes.
        if (readWhole(proc.filePath(pid + QStringLiteral("/comm"))).trimmed() == wanted)
            return true;
    }
    return false;
}
