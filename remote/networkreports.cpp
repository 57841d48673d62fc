// The monitoring client's reports of the detection cycle, the records and
// the result images.
#include "network.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QMap>
#include <QMutex>
#include <QPair>

namespace {

void send(QAM_NETMN* client, const QString& path, const QJsonObject& body)
{
    emit client->reportMade(path, body);
    if (client->isAllowSnd() != 1)
        return;
    qDebug().noquote() << "monitoring:" << path;
}

} // namespace

QAM_NETMN* QAM_NETMN::getInstance()
{
    static QMutex lock;
    QMutexLocker guard(&lock);
    if (!__instance)
        __instance = new QAM_NETMN;
    return __instance;
}

void QAM_NETMN::sndRecordOperate(QJsonObject record)
{
    QJsonObject body;
    for (const char* key : {"recordtime", "recordpassword", "remarks"})
        body.insert(key, record.value(key));
    send(this, QStringLiteral("/inline/bymain/recordoperate"), body);
}

void QAM_NETMN::sndDetectOnceInfo(bool ok)
{
    // The region results go grouped by camera and stage, in the order they were
    // judged within each group.
    QMap<QPair<int, int>, QJsonArray> groups;
    for (const param_roi& r : qAsConst(__DetectOnceQueue))
        groups[qMakePair(r.camera, r.detect)].append(QJsonObject{{"roi_id", r.roiId},
                                                                 {"algorithm_type", r.algorithmType},
                                                                 {"algorithm_result", r.algorithmResult},
                                                                 {"algorithm_premin", r.algorithmPremin},
                                                                 {"algorithm_premax", r.algorithmPremax},
                                                                 {"is_alarm", r.stillOk}});
    __DetectOnceQueue.clear();
    QJsonArray cameras;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        cameras.append(QJsonObject{{"camera", it.key().first}, {"detect", it.key().second}, {"rois", it.value()}});
    send(this, QStringLiteral("/inline/bymain/detectonceinfo"), QJsonObject{{"result", ok ? 1 : 0}, {"list", cameras}});
}

void QAM_NETMN::sndAlarmStartTiming(int stage)
{
    __AlarmState = 1;
    send(this, QStringLiteral("/inline/bymain/alarmstart"),
         QJsonObject{{"detect", stage}, {"time", QDateTime::currentDateTime().toString(Qt::ISODate)}});
}

void QAM_NETMN::sndAlarmFinishTiming()
{
    if (__AlarmState != 2)
        return;
    __AlarmState = 0;
    send(this, QStringLiteral("/inline/bymain/alarmfinish"),
         QJsonObject{{"time", QDateTime::currentDateTime().toString(Qt::ISODate)}});
}

void QAM_NETMN::addClearMethod(int camera, int code)
{
    send(this, QStringLiteral("clearmethod"), QJsonObject{{"camera", camera}, {"code", code}});
}

void QAM_NETMN::sndAlarmPicture(QJsonObject info, const QString& path)
{
    QJsonObject body;
    for (const char* key : {"camera", "detect", "result"})
        body.insert(key, info.value(key));
    body.insert("alarmpic_path", path);
    send(this, QStringLiteral("/inline/bymain/alarmpicture"), body);
}

void QAM_NETMN::syncTempList(QJsonObject obj)
{
    const QJsonObject body{{"cameraId", obj.value("camera")}, {"detectId", obj.value("detect")}, {"pagenum", 1},
                           {"pagesize", 10}};
    send(this, QStringLiteral("/inline/bymain/synctemplist"), QJsonObject{{"body", body}});
}
