#include "smartcamdevices.h"

#include "acamwire.h"
#include "process.h"

#include <QDebug>
#include <QHostAddress>

namespace SmartCamDevices {

bool discoveryAllowed()
{
    return PanelProcess::onPanel() || qgetenv("MOULDPANEL_SMARTCAM_DISCOVERY") == "1";
}

QList<QPair<QString, QString>> configured()
{
    QList<QPair<QString, QString>> list;
    const QString text = QString::fromLocal8Bit(qgetenv("MOULDPANEL_SMARTCAM_CAMERAS"));
    for (const QString& item : text.split(';', Qt::SkipEmptyParts)) {
        const QStringList parts = item.trimmed().split('@');
        const QHostAddress address(parts.value(1).trimmed());
        const QString id = parts.value(0).trimmed();
        if (parts.size() != 2 || !AcamWire::isSafeId(id) || address.protocol() != QAbstractSocket::IPv4Protocol) {
            qWarning().noquote() << "MOULDPANEL_SMARTCAM_CAMERAS: entry" << item << "is not ID@ADDRESS; left out";
            continue;
        }
        list << qMakePair(id, address.toString());
    }
    return list;
}

} // namespace SmartCamDevices
