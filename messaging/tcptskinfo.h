#pragma once
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

// The timing record of one task of the TCP transport: when the request was made,
// when its answer began and finished arriving, in how many reads, with which
// announced length, and when the answer was matched to its waiting request.
// A QObject so that the reactor can invoke its updates by name; it is copied by
// value between threads, hence the hand-written copy operations.
class TcpTsk_Info : public QObject {
    Q_OBJECT
public:
    TcpTsk_Info();
    explicit TcpTsk_Info(const QString& taskId);
    TcpTsk_Info(const TcpTsk_Info& other);
    TcpTsk_Info& operator=(const TcpTsk_Info& other);
    ~TcpTsk_Info() override = default;

    // The eight members under their own names.
    QVariantMap getReportParam() const;

    // Milliseconds since the Unix epoch, at millisecond resolution.
    static qint64 nowMs();

    QString _tsk_url;
    qint64 _tsk_create_timing = -1;
    qint64 _tsk_firstrecv_timing = -1;
    qint64 _tsk_finishrecv_timing = -1;
    qint64 _tsk_finishact_timing = -1;
    qint64 _tsk_recv_times = -1;
    QString _tsk_uuid;
    int _tsk_recvpacklength = -1;

public slots:
    void tskup_firstrecv_timing();
    void tskup_recv_times();
    void tskup_finishrecv_timing();
    // Takes the first element only when it holds exactly an int.
    void tskup_chg_recvpacklength(QVariantList args);
    void tskup_finishact_timing();
};
