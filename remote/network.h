#pragma once
#include <QJsonObject>
#include <QObject>
#include <QString>

// The monitoring client: reports to the remote monitoring service through the
// local relay program.
//
// Every report is sent only while the monitoring link allows sending
// (isAllowSnd() == 1); otherwise the call does nothing. No report returns a
// result to its caller. The report calls are virtual so that a test can put a
// recording client in __instance.
class QAM_NETMN : public QObject {
    Q_OBJECT
public:
    QAM_NETMN();
    ~QAM_NETMN() override;
    static QAM_NETMN* __instance;
    // The client, created on first use.
    static QAM_NETMN* getInstance();
    void InitStart();
    // 1 ready; -1 networking disabled; -2 relay not connected; -3 server not
    // connected; -4 device not registered.
    virtual int isAllowSnd() const { return -1; }

    // One operation record: "recordtime", "recordpassword", "remarks"
    // (posted to "/inline/bymain/recordoperate").
    virtual void sndRecordOperate(QJsonObject record);
    // A written result picture: info holds "camera", "detect" (both from 0)
    // and "result" (0 NG, 1 OK); path is the picture file
    // (posted to "/inline/bymain/alarmpicture"). Called from the result-image
    // thread.
    virtual void sndAlarmPicture(QJsonObject info, const QString& path);
};
