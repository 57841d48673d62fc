/*
 * Decides whether smart cameras may be searched for, and reads the fixed camera list from the
 * environment.
 */
#include "smartcamdevices.h"

#include "acamwire.h"
#include "process.h"

#include <QDebug>
#include <QHostAddress>

namespace SmartCamDevices {

bool discoveryAllowed()
{
    // Off the panel, only the exact value 1 turns discovery on.
    return PanelProcess::onPanel() || qgetenv("MOULDPANEL_SMARTCAM_DISCOVERY") == "1";
}

QList<QPair<QString, QString>> configured()
{
    QList<QPair<QString, QString>> list;
    const QString text = QString::fromLocal8Bit(qgetenv("MOULDPANEL_SMARTCAM_CAMERAS"));
    for (const QString& item : text.split(';', Qt::SkipEmptyParts)) {
        // The address follows the last '@': an id may hold one.
        const int at = item.lastIndexOf('@');
        const QHostAddress address(item.mid(at + 1).trimmed());
        const QString id = item.left(at).trimmed();
        if (at < 0 || !AcamWire::isValidId(id) || address.protocol() != QAbstractSocket::IPv4Protocol) {
            qWarning().noquote() << "MOULDPANEL_SMARTCAM_CAMERAS: entry" << item << "is not ID@ADDRESS; left out";
            continue;
        }
        list << qMakePair(id, address.toString());
    }
    return list;
}

} // namespace SmartCamDevices
