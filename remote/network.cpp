#include "network.h"

#include "enginesinks.h"
#include "process.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>

QAM_NETMN* QAM_NETMN::__instance = nullptr;

namespace {

// The network switches of "cnt_net/config.json"; only JSON booleans count.
bool configSwitch(const char* key)
{
    QFile f(QStringLiteral("./cnt_net/config.json"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QJsonValue v = QJsonDocument::fromJson(f.readAll()).object().value(QLatin1String(key));
    return v.isBool() && v.toBool();
}

} // namespace

QAM_NETMN::QAM_NETMN()
{
    // The inspection engine queues each judged region's result here while the
    // link is ready.
    engineSinks().allowSend = [this] { return isAllowSnd(); };
    engineSinks().queueRegionResult = [this](const param_roi& r) { __DetectOnceQueue.append(r); };
}

void QAM_NETMN::InitStart()
{
    // Whatever the switch says, no relay or video program of an earlier run is
    // left behind.
    PanelProcess::run(QStringLiteral("killall"), {QStringLiteral("pynet_monitor")}, 3000);
    PanelProcess::run(QStringLiteral("killall"), {QStringLiteral("hls_avmn")}, 3000);
    if (configSwitch("device_worknetfunc"))
        qWarning().noquote() << "monitoring is switched on in cnt_net/config.json, but this build has no "
                                "monitoring link: nothing is reported";
    else
        qInfo().noquote() << "monitoring switched off";
}
