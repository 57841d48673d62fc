/*
 * Derives the device identity text from the processor serial, an ext4 file-system UUID or the
 * clock, in that order of preference. The parsers take raw bytes, and the blkid output comes
 * through a callable, so compose decides only on the inputs it is given. getuuid feeds it the real
 * sources once and caches the result.
 */
#include "deviceidentity.h"

#include "process.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace {

QByteArray upToZero(const QByteArray& bytes)
{
    // Cuts at the first zero byte; without one the whole array is kept.
    const int z = bytes.indexOf('\0');
    return z < 0 ? bytes : bytes.left(z);
}

} // namespace

namespace DeviceIdentity {

QString serialFromCpuinfo(const QByteArray& cpuinfo)
{
    static const QRegularExpression re(QStringLiteral("^Serial\\s+:\\s+(\\S+)"));
    QString result;
    const QStringList lines = QString::fromUtf8(upToZero(cpuinfo)).split('\n');
    // Every line is tried and each match overwrites result, so the last Serial line wins.
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = re.match(line);
        if (m.hasMatch())
            result = m.captured(1);
    }
    return result;
}

QString ext4UuidFromBlkid(const QByteArray& blkidOutput)
{
    static const QRegularExpression re(QStringLiteral("^.*\\s+UUID=\"(\\S+)\".*"));
    QString result;
    const QStringList lines = QString::fromLatin1(upToZero(blkidOutput)).split('\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        // A line with a second TYPE= (SEC_TYPE=...) splits into three parts and is not taken.
        const QStringList parts = line.split(QStringLiteral("TYPE="), Qt::SkipEmptyParts);
        if (parts.size() != 2 || !parts[1].contains(QStringLiteral("ext4")))
            continue;
        const QRegularExpressionMatch m = re.match(line);
        if (m.hasMatch())
            result = m.captured(1);
    }
    return result;
}

QString compose(bool cpuinfoExists, const QByteArray& cpuinfo, const std::function<QByteArray()>& blkid,
                qint64 nowMs)
{
    QString result = QString::number(nowMs);
    if (!cpuinfoExists)
        return result;
    const QString serial = serialFromCpuinfo(cpuinfo);
    if (!serial.isEmpty()) {
        result = serial;
    } else {
        // blkid runs only when no serial was found, and an empty callable counts as no UUID.
        const QString uuid = blkid ? ext4UuidFromBlkid(blkid()) : QString();
        if (!uuid.isEmpty())
            result = uuid;
    }
    // Semicolons are stripped and only the text after the last '-' is kept. A UUID 1a2b-3c4d gives
    // 3c4d, a serial without '-' stays whole, and a clock of 12345 gives 12345.
    result.remove(';');
    return result.split('-').last();
}

QByteArray runBlkid()
{
    const PanelProcess::Result r = PanelProcess::run(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral("blkid")}, 1000);
    return r.output + r.errors;
}

} // namespace DeviceIdentity

void udp_genarateSystemID(QString& out)
{
    // Unlike getuuid, runs blkid on every call and never falls back to the clock.
    out = DeviceIdentity::ext4UuidFromBlkid(DeviceIdentity::runBlkid());
}

QString getuuid()
{
    // Computed once: a clock-based identity must not differ between the UDP
    // objects of one process (a reply would carry another id than the one
    // the peer addressed).
    static const QString identity = [] {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        QFile f(QStringLiteral("/proc/cpuinfo"));
        if (!f.exists())
            return DeviceIdentity::compose(false, {}, {}, now);
        QByteArray text;
        // A file that exists but cannot be opened yields empty text. That text has no serial, so
        // blkid is tried next.
        if (f.open(QIODevice::ReadOnly))
            text = f.readAll();
        return DeviceIdentity::compose(true, text, [] { return DeviceIdentity::runBlkid(); }, now);
    }();
    return identity;
}
