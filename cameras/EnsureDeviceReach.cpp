#include "EnsureDeviceReach.h"

#include "main.h"
#include "process.h"

#include <QByteArray>
#include <QDebug>
#include <QDeadlineTimer>
#include <QSet>
#include <QStringList>

#include <cstring>

int RepairAllCameraIP()
{
    // The cameras of the stored positions ("0" or nothing: none).
    QStringList expected;
    for (const auto& stored : gSerialNB) {
        const QString serial = QString::fromLatin1(stored, int(strnlen(stored, sizeof stored))).trimmed();
        if (!serial.isEmpty() && serial != "0")
            expected << serial;
    }
    expected.removeDuplicates();
    return RepairAllCameraIP(GigeRepairLimits(), expected);
}

int RepairAllCameraIP(const GigeRepairLimits& limits, const QStringList& expectedSerials)
{
    const QDeadlineTimer deadline(limits.budgetMs);
    if (!PanelProcess::onPanel()) {
        qInfo() << "off the panel: GigE camera address repair skipped";
        return -1;
    }
    CIpConfig config;
    if (!config.Init()) {
        qInfo() << "GigE repair: no usable network interface";
        return -1;
    }
    config.setDeadline(deadline);
    const int devices = config.RefreshDevList(expectedSerials);
    if (devices == 0)
        return 0;
    // A card with several addresses finds the same camera once per address:
    // a camera that one of them reaches stays where it is, and a camera is
    // moved at most once.
    auto macOf = [&config](int d) {
        return QByteArray(reinterpret_cast<const char*>(config.deviceAt(d).mac), sizeof config.deviceAt(d).mac);
    };
    QSet<QByteArray> settled;
    for (int d = 0; d < devices; ++d)
        if (config.IsDevIPValid(d))
            settled.insert(macOf(d));
    // Devices that answer discovery but never the move cost seconds each:
    // start-up waits for no more than the limits allow.
    int moved = 0, tried = 0;
    QStringList skipped;
    for (int d = 0; d < devices; ++d) {
        if (settled.contains(macOf(d)))
            continue;
        if (tried >= limits.maxMoves || deadline.hasExpired()) {
            skipped << config.describeDevice(d);
            continue;
        }
        ++tried;
        if (config.AutoSetIpAddr(d)) {
            settled.insert(macOf(d));
            ++moved;
        }
    }
    skipped.removeDuplicates();
    if (!skipped.isEmpty())
        qWarning().noquote() << QString("GigE repair: limited to %1 ms and %2 moves; %3 not tried: %4")
                                    .arg(limits.budgetMs)
                                    .arg(limits.maxMoves)
                                    .arg(skipped.size())
                                    .arg(skipped.join(", "));
    qInfo().noquote() << QString("GigE repair: %1 camera(s) found, %2 moved").arg(devices).arg(moved);
    return moved;
}
