#include "EnsureDeviceReach.h"

#include "process.h"

#include <QByteArray>
#include <QDebug>
#include <QSet>

int RepairAllCameraIP()
{
    if (!PanelProcess::onPanel()) {
        qInfo() << "off the panel: GigE camera address repair skipped";
        return -1;
    }
    CIpConfig config;
    if (!config.Init()) {
        qInfo() << "GigE repair: no usable network interface";
        return -1;
    }
    const int devices = config.RefreshDevList();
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
    int moved = 0;
    for (int d = 0; d < devices; ++d) {
        if (settled.contains(macOf(d)))
            continue;
        if (config.AutoSetIpAddr(d)) {
            settled.insert(macOf(d));
            ++moved;
        }
    }
    qInfo().noquote() << QString("GigE repair: %1 camera(s) found, %2 moved").arg(devices).arg(moved);
    return moved;
}
