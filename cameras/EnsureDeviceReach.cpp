#include "EnsureDeviceReach.h"

#include "process.h"

#include <QDebug>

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
    int moved = 0;
    for (int d = 0; d < devices; ++d)
        if (!config.IsDevIPValid(d) && config.AutoSetIpAddr(d))
            ++moved;
    qInfo().noquote() << QString("GigE repair: %1 camera(s) found, %2 moved").arg(devices).arg(moved);
    return moved;
}
