// The monitoring client's reports of the detection cycle, the records, the
// alarms and the result pictures.
#include "network.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QMap>

namespace {

// The key of the argument, or JSON null when it lacks it.
QJsonValue copied(const QJsonObject& from, const char* key)
{
    const QJsonValue v = from.value(QLatin1String(key));
    return v.isUndefined() ? QJsonValue(QJsonValue::Null) : v;
}

QString clearMethodText(int type)
{
    switch (type) {
    case 4: return QString::fromUtf8("不检测此模解除");
    case 5: return QString::fromUtf8("添加为模板解除");
    case 6: return QString::fromUtf8("重新检测切换到模腔检测");
    case 7: return QString::fromUtf8("进行重检检测");
    case 8: return QString::fromUtf8("重检检测OK");
    default: return QStringLiteral("unknow");
    }
}

} // namespace

void QAM_NETMN::sndRecordOperate(QJsonObject record)
{
    QJsonObject body;
    for (const char* key : {"recordtime", "recordpassword", "remarks"})
        body.insert(QLatin1String(key), copied(record, key));
    post(QStringLiteral("/inline/bymain/recordoperate"), body, true);
}

void QAM_NETMN::syncTempList(QJsonObject obj)
{
    const QJsonObject body{{"cameraId", copied(obj, "camera")},
                           {"detectId", copied(obj, "detect")},
                           {"pagenum", 1},
                           {"pagesize", 10}};
    post(QStringLiteral("/inline/bymain/synctemplist"), body, true);
}

void QAM_NETMN::sndDetectOnceInfo(bool ok)
{
    const QList<param_roi> queued = __DetectOnceQueue;
    __DetectOnceQueue.clear();
    // Grouped by the key text "camera;stage", groups in the key text's order,
    // each group's regions in the order they were judged.
    QMap<QString, QJsonArray> groups;
    QMap<QString, QPair<int, int>> ids;
    for (const param_roi& r : queued) {
        const QString key = QString::number(r.camera) + ";" + QString::number(r.detect);
        ids.insert(key, qMakePair(r.camera, r.detect));
        // "is_alarm" is the stored flag as it is: 1 while the stage is still OK.
        groups[key].append(QJsonObject{{"roi_id", r.roiId},
                                       {"algorithm_type", r.algorithmType},
                                       {"algorithm_result", r.algorithmResult},
                                       {"algorithm_premin", r.algorithmPremin},
                                       {"algorithm_premax", r.algorithmPremax},
                                       {"is_alarm", r.stillOk}});
    }
    QJsonArray detail;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        detail.append(QJsonObject{{"camera", ids.value(it.key()).first},
                                  {"detect", ids.value(it.key()).second},
                                  {"roi_detail", it.value()}});
    post(QStringLiteral("/inline/bymain/detectonceinfo"), QJsonObject{{"result", ok}, {"detect_detail", detail}}, true);
}

QString QAM_NETMN::alarmUuid() const
{
    QMutexLocker lock(&m_uuidLock);
    return m_alarmUuid;
}

void QAM_NETMN::updataAlarmInfo()
{
    QString uuid;
    QFile f(QStringLiteral("/proc/sys/kernel/random/uuid"));
    if (f.open(QIODevice::ReadOnly)) {
        QByteArray text = f.readAll();
        f.close();
        const int nul = text.indexOf('\0');
        if (nul >= 0)
            text.truncate(nul);
        uuid = QString::fromLatin1(text).remove('\n');
    } else {
        uuid = QString::number(QDateTime::currentMSecsSinceEpoch());
    }
    {
        QMutexLocker lock(&m_uuidLock);
        m_alarmUuid = uuid;
    }
    __ClearMethod.clear();
    __AlarmState = 1;
}

// Every alarm gets its own identifier, whether or not its start can be
// reported now; a start that could not be reported goes out late, just
// before its finish, so the service never gets a finish for an alarm it
// already closed.
void QAM_NETMN::sndAlarmStartTiming(int stage)
{
    updataAlarmInfo();
    m_alarmStage = stage;
    m_alarmStartPosted = false;
    postAlarmStart();
}

void QAM_NETMN::postAlarmStart()
{
    m_alarmStartPosted = isAllowSnd() >= 1;
    post(QStringLiteral("/inline/bymain/alarm_starttiming"), QJsonObject{{"alarm_detect", m_alarmStage}, {"uuid", alarmUuid()}},
         true);
}

// The way each camera was cleared is local state: it is kept whatever the
// link does, and only its sending waits for the link.
void QAM_NETMN::addClearMethod(int camera, int type)
{
    __ClearMethod += QString::fromUtf8(" 相机%1:").arg(camera + 1) + clearMethodText(type);
}

void QAM_NETMN::sndAlarmFinishTiming()
{
    if (__AlarmState != 2 || isAllowSnd() < 1)
        return;
    if (!m_alarmStartPosted && !alarmUuid().isEmpty())
        postAlarmStart();
    __AlarmState = 0;
    post(QStringLiteral("/inline/bymain/alarm_finishtiming"), QJsonObject{{"clear_method", __ClearMethod}, {"uuid", alarmUuid()}},
         true);
}

// On the result-image thread: reads only the published link state, the
// flag and a locked copy of the identifier.
void QAM_NETMN::sndAlarmPicture(QJsonObject info, const QString& path)
{
    QJsonObject body;
    for (const char* key : {"camera", "detect", "result"})
        body.insert(QLatin1String(key), copied(info, key));
    body.insert("alarmpic_path", path);
    body.insert("uuid", alarmUuid());
    // OK pictures only when the service asked for them.
    if (!__NeedOkImg && info.value("result").toInt() != 0) {
        emit reportMade(QStringLiteral("/inline/bymain/alarmpicture"), body);
        return;
    }
    post(QStringLiteral("/inline/bymain/alarmpicture"), body, true, true);
}
