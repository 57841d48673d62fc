#pragma once
#include "paramroi.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

// The monitoring client: reports to the remote monitoring service through the
// local relay program.
class QAM_NETMN : public QObject {
    Q_OBJECT
public:
    QAM_NETMN();
    static QAM_NETMN* __instance;
    // The client, made on first use.
    static QAM_NETMN* getInstance();
    void InitStart();
    // 1 ready; -1 networking disabled; -2 relay not connected; -3 server not
    // connected; -4 device not registered.
    int isAllowSnd() const { return -1; }

    // Reports of the main window (each goes out only when sending is allowed;
    // none reports a failure to its caller).
    void sndRecordOperate(QJsonObject record);
    void sndDetectOnceInfo(bool ok);
    void sndAlarmStartTiming(int stage);
    // Reports the end of an alarm when the alarm state is 2 (lifted).
    void sndAlarmFinishTiming();
    void addClearMethod(int camera, int code);
    void sndAlarmPicture(QJsonObject info, const QString& path);
    void syncTempList(QJsonObject obj);

    // 0 no alarm, 1 alarm reported, 2 alarm lifted and its end still to report.
    int __AlarmState = 0;

    // Region results of the cycle under way, queued by the inspection engine
    // while the link is ready; sent and emptied by sndDetectOnceInfo.
    QList<param_roi> __DetectOnceQueue;

signals:
    // Every report as it is made, whether or not it can be sent now: the
    // service path and the body.
    void reportMade(const QString& path, const QJsonObject& body);
};
