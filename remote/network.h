#pragma once
// The monitoring client: the panel's side of the link to the plant's
// monitoring service, through the relay program "./cnt_net/pynet_monitor" that
// listens on 127.0.0.1:10431. It starts the relay (a program of the system's
// own, on and off the panel) and stops it by its process id, keeps the link
// alive with a one-second tick and a heartbeat every third tick, follows the
// four flags of each heartbeat reply, reports what happens on the panel, takes
// the clock from the server once, and hands the screen to the video program.
//
// Threads: the client lives on the GUI thread; its tick, the heartbeat and the
// replies run there. Reports may be made on any thread: they are put in a
// bounded queue that the reactor's worker thread drains into the connection,
// so neither a slow nor a dead relay ever holds up the caller. Other threads
// read the link state that the GUI thread publishes, never the reactor.
// What waits for the relay or for programs (ending and starting them,
// connecting) runs on the link's own thread; the GUI thread gets the outcome
// by a queued call and carries on from there.
#include "netconfig.h"
#include "paramroi.h"
#include "relayprocess.h"
#include "reportqueue.h"
#include "tcpmanager.h"
#include "videoshareinfo.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QSharedPointer>
#include <QString>
#include <QThreadPool>
#include <QTimer>
#include <QVariant>

#include <atomic>
#include <functional>
#include <optional>

class VideoThread;
class QNetworkAccessManager;

class QAM_NETMN : public TcpManager {
    Q_OBJECT
public:
    QAM_NETMN();
    ~QAM_NETMN() override;
    static QAM_NETMN* __instance;
    // The client, made on first use.
    static QAM_NETMN* getInstance();

    // Applies the two enable switches: starts or restarts the relay, the link
    // and the video share, or stops them.
    void InitStart();
    void setWorkTask(bool netFunc, bool video);
    // 1 ready; -1 networking disabled; -2 relay not connected; -3 server not
    // connected; -4 device not registered. On the GUI thread it is worked out
    // afresh and published; other threads read the published value.
    int isAllowSnd();
    // A reactor with a live session and traffic within the last 8000 ms (GUI thread).
    bool getSoftCnted();
    // One key of "cnt_net/config.json" (invalid when absent or unreadable).
    static QVariant getConfigField(const QString& key);
    void sndHeartBeat();
    void handle_HeartBeat(QString bodyJson);

    // Reports (each goes out only while the link is ready; none waits for the
    // network or reports a failure to its caller).
    void sndRecordOperate(QJsonObject record);
    void syncTempList(QJsonObject obj);
    void sndDetectOnceInfo(bool ok);
    void sndAlarmStartTiming(int stage);
    void updataAlarmInfo();
    // Notes how a camera's alarm was cleared, for the alarm-finish report.
    void addClearMethod(int camera, int type);
    // Reports the end of an alarm when the alarm state is 2 (lifted).
    void sndAlarmFinishTiming();
    // Any thread (the result-image thread).
    void sndAlarmPicture(QJsonObject info, const QString& path);
    QString alarmUuid() const;

    // Takes the clock from the monitoring server (asynchronously: the answer
    // is handled when it comes, within 1000 ms, and the caller never waits).
    void getNTP_Timing_sync();

    // The video hand-off.
    void createVideoShare(int cam, int width, int height);
    void destoryVideoShare();
    void startVideo(bool on);
    void sndVideoMeminfo();

    // 0 no alarm, 1 alarm reported, 2 alarm lifted and its end still to report.
    int __AlarmState = 0;
    // Region results of the cycle under way, queued by the inspection engine
    // while the link is ready; sent and emptied by sndDetectOnceInfo.
    QList<param_roi> __DetectOnceQueue;
    QString __ClearMethod;
    QMap<QString, std::function<void(const QString&)>> __HandlerMap;
    std::atomic<bool> __WorkNetFunc{false};
    std::atomic<bool> __WorkVideo{false};
    std::atomic<bool> __CntServer{false};
    std::atomic<bool> __Register{false};
    std::atomic<bool> __NeedOkImg{false};
    std::atomic<bool> __NeedVideo{false};
    QTimer* __TimersndHB = nullptr;
    QMap<int, VideoShareInfo> __VideoShareMap;
    QSharedPointer<VideoThread> __VideoThread;

    // The screen state and run state of the main window for the heartbeat;
    // the main window plugs it in. Unset: both 0 ("UNKNOW").
    std::function<QPair<int, int>()> deviceStates;

    // The folder whose ftok keys name the video segment and semaphore.
    static QString videoKeyPath;
    // How long the one request for the server's time may take (ms); the
    // request goes out from the constructor, hence process-wide.
    static int timeWaitMs;
    // Where the relay listens.
    QHostAddress relayAddress = QHostAddress(QHostAddress::LocalHost);
    quint16 relayPort = 10431;
    // Ticks after an InitStart before a failed reconnect may run InitStart
    // again: a relay that needs a few seconds to listen is not killed while it
    // starts.
    int restartGraceTicks = 10;
    // The outgoing messages.
    ReportQueue& queue() { return m_queue; }
    // Relay silence after which the link counts as lost.
    int relaySilenceMs = 8000;
    // The tick, for tests that do not wait for the timer.
    void tick();
    static quint64 tickCount();
    // Work on the relay (ending the programs, starting the relay, connecting)
    // is under way on the link's own thread, or its outcome has not reached
    // this (GUI) thread yet.
    bool relayWorkUnderWay() const { return m_jobBusy; }

signals:
    // Every report as it is made, whether or not it can be sent now: the
    // service path and the body. On the reporting thread.
    void reportMade(const QString& path, const QJsonObject& body);
    // A heartbeat reply was digested (the four flags are its values now).
    void heartbeatAnswered();
    // The server time request ended: the clock was set (true) or not.
    void serverTimeDone(bool set);

public slots:
    void SlotRecvResponse_async(CTask_FormData obj) override;
    void SlotRecvRequest(CTask_FormData obj) override;

protected:
    QAMC::TcpReactor* newReactor() override;

private:
    // Puts a report in the queue when sending is allowed (or always).
    void post(const QString& path, const QJsonObject& body, bool needsLink, bool picture = false);
    void publishLinkState();
    void postAlarmStart();
    // Sets the clock from the server's answer when it is plausible.
    bool setClockFromServer(const QByteArray& data);
    void startRelay();
    void stopPrograms();

    // What the link's thread does, in this order, and what follows on the GUI
    // thread with the connect's outcome (false when there was none).
    struct RelayJob {
        bool stopPrograms = false;
        bool startRelay = false;
        bool connect = false;
        std::function<void(bool connected)> then;
    };
    // Runs the job now, or after the one under way, whose follow-up it then
    // replaces (the later order wins).
    void runRelayJob(RelayJob job);
    void startRelayJob(RelayJob job);
    void relayJobEnded(bool connected);
    // The follow-up of a tick's reconnect.
    void reconnected(quint64 tickNumber, bool ok);

    ReportQueue m_queue;
    std::atomic<int> m_linkState{-1};
    mutable QMutex m_uuidLock;
    QString m_alarmUuid;  // guarded by m_uuidLock
    // The alarm's start was posted: only then does its finish go out.
    bool m_alarmStartPosted = false;
    int m_alarmStage = 0;
    quint64 m_lastInitStartTick = 0;
    quint64 m_failedReconnects = 0;
    quint64 m_unansweredReconnects = 0;
    QNetworkAccessManager* m_timeNet = nullptr;
    // The link's thread: commands that wait for programs and the connect's
    // wait for the relay run here, one job at a time, never on the GUI thread.
    QThreadPool m_relayThread;
    // The relay this client started (used on the link's thread only).
    RelayProcess m_relay;
    bool m_jobBusy = false;
    std::function<void(bool)> m_jobThen;
    std::optional<RelayJob> m_nextJob;
};
