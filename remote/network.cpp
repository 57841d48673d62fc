#include "network.h"

#include "enginesinks.h"
#include "main.h"
#include "monitorreactor.h"
#include "process.h"
#include "videothread.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QProcess>
#include <QScreen>
#include <QThread>

QAM_NETMN* QAM_NETMN::__instance = nullptr;

namespace {

// The tick counter of the process; never reset.
std::atomic<quint64> times_hb{0};

const char* tf(bool b)
{
    return b ? "true" : "false";
}

} // namespace

QAM_NETMN::QAM_NETMN() : TcpManager(QAMT_CLIENT)
{
    // Published first: anything that looks for the client while this
    // constructor runs finds this one rather than making a second.
    const bool theClient = !__instance;
    if (theClient)
        __instance = this;
    // One job at a time, in the order given.
    m_relayThread.setMaxThreadCount(1);
    __TimersndHB = new QTimer(this);
    connect(__TimersndHB, &QTimer::timeout, __TimersndHB, [this] { tick(); });
    __HandlerMap.insert(QStringLiteral("/inline/bymain/heartbeat"), [this](const QString& json) { handle_HeartBeat(json); });
    const QVariant net = getConfigField(QStringLiteral("device_worknetfunc"));
    if (net.type() == QVariant::Bool)
        __WorkNetFunc = net.toBool();
    const QVariant video = getConfigField(QStringLiteral("device_workvideo"));
    if (video.type() == QVariant::Bool)
        __WorkVideo = video.toBool();
    publishLinkState();
    // The inspection engine queues each judged region's result into the
    // process's client while the link is ready.
    if (theClient) {
        engineSinks().allowSend = [this] { return isAllowSnd(); };
        engineSinks().queueRegionResult = [this](const param_roi& r) { __DetectOnceQueue.append(r); };
    }
    if (__WorkNetFunc)
        getNTP_Timing_sync();
}

QAM_NETMN::~QAM_NETMN()
{
    __TimersndHB->stop();
    // The link's thread uses the reactor and this client: it ends first.
    m_nextJob.reset();
    m_relayThread.waitForDone();
    // The relay this client started does not outlive it.
    m_relay.stop();
    startVideo(false);
    // The reactor's worker drains this client's queue: it ends before the queue.
    reactor.reset();
    if (__instance == this) {
        __instance = nullptr;
        engineSinks().allowSend = nullptr;
        engineSinks().queueRegionResult = nullptr;
    }
}

QAM_NETMN* QAM_NETMN::getInstance()
{
    static QMutex lock;
    QMutexLocker guard(&lock);
    if (!__instance)
        new QAM_NETMN; // publishes itself
    return __instance;
}

QAMC::TcpReactor* QAM_NETMN::newReactor()
{
    return new MonitorReactor(&m_queue);
}

QVariant QAM_NETMN::getConfigField(const QString& key)
{
    return NetConfig::field(key);
}

void QAM_NETMN::setWorkTask(bool netFunc, bool video)
{
    __WorkNetFunc = netFunc;
    __WorkVideo = video;
    publishLinkState();
}

bool QAM_NETMN::getSoftCnted()
{
    auto* cli = qobject_cast<QAMC::TcpCliReactor*>(reactor.data());
    if (!cli || !cli->hasSession())
        return false;
    return TcpTsk_Info::nowMs() - cli->getActFinallyTime() <= relaySilenceMs;
}

int QAM_NETMN::isAllowSnd()
{
    if (QThread::currentThread() == thread())
        publishLinkState();
    return m_linkState.load();
}

void QAM_NETMN::publishLinkState()
{
    int s = 1;
    if (!__WorkNetFunc)
        s = -1;
    else if (!getSoftCnted())
        s = -2;
    else if (!__CntServer)
        s = -3;
    else if (!__Register)
        s = -4;
    m_linkState.store(s);
}

void QAM_NETMN::stopPrograms()
{
    // The relay this panel started is ended by its process id, on and off
    // the panel; ending programs by name is a command on the host.
    m_relay.stop();
    PanelProcess::run(QStringLiteral("killall"), {QStringLiteral("-9"), QStringLiteral("pynet_monitor")}, 3000);
    PanelProcess::run(QStringLiteral("killall"), {QStringLiteral("-9"), QStringLiteral("hls_avmn")}, 3000);
}

// The relay is the system's own program in its working folder, started the
// same way on and off the panel. It gets the configuration file's path as
// its one argument, passed as an argument (no shell line built from a path),
// with its output discarded.
void QAM_NETMN::startRelay()
{
    const QString config = QCoreApplication::applicationDirPath() + "/" + "cnt_net/config.json";
    const QString program = QStringLiteral("./cnt_net/pynet_monitor");
    if (!PanelProcess::onPanel() && !QFileInfo(program).isExecutable()) {
        qInfo().noquote() << "qambug: the relay program" << program << "is not in the working folder: not started";
        return;
    }
    if (m_relay.start(program, {config}))
        qInfo().noquote() << "qambug: the relay program" << program << "started, process" << m_relay.pid();
    else
        qWarning().noquote() << "monitoring: the relay" << program << "did not start";
}

void QAM_NETMN::InitStart()
{
    qInfo().noquote() << "qambug:" << "QAM_NETMN::InitStart start" << tf(__WorkNetFunc) << tf(__WorkVideo);
    m_lastInitStartTick = times_hb.load();
    if (!__WorkNetFunc) {
        // No reconnect attempts from now on.
        __TimersndHB->stop();
        publishLinkState();
        RelayJob job;
        job.stopPrograms = true;
        job.then = [this](bool) {
            startVideo(false);
            destoryVideoShare();
            publishLinkState();
            qInfo().noquote() << "qambug:" << "QAM_NETMN::InitStart !__WorkNetFunc -> return";
        };
        runRelayJob(std::move(job));
        return;
    }
    RelayJob job;
    job.stopPrograms = true;
    job.startRelay = true;
    job.connect = true;
    job.then = [this](bool) {
        if (__WorkVideo) {
            QSize size(1920, 1080);
            if (QGuiApplication::primaryScreen())
                size = QGuiApplication::primaryScreen()->geometry().size();
            createVideoShare(0, size.width(), size.height());
            startVideo(true);
            sndVideoMeminfo();
        } else {
            // Video switched off while networking stays on: no copier keeps
            // grabbing the screen and no segment stays behind.
            startVideo(false);
            destoryVideoShare();
        }
        __TimersndHB->start(1000);
        publishLinkState();
        qInfo().noquote() << "qambug:" << "QAM_NETMN::InitStart finish";
    };
    runRelayJob(std::move(job));
}

void QAM_NETMN::runRelayJob(RelayJob job)
{
    if (m_jobBusy)
        m_nextJob = std::move(job);
    else
        startRelayJob(std::move(job));
}

void QAM_NETMN::startRelayJob(RelayJob job)
{
    m_jobBusy = true;
    m_jobThen = std::move(job.then);
    QAMC::TcpReactor* fresh = nullptr;
    if (job.connect) {
        // The old link ends here. The new reactor is made on this thread,
        // where its timers and connections belong, and connected on the
        // link's thread; nothing here replaces it until the job has ended.
        reactor.reset();
        reactor.reset(newReactor());
        reRecvMethod(Qt::AutoConnection, Qt::AutoConnection);
        fresh = reactor.data();
    }
    const QHostAddress address = relayAddress;
    const quint16 port = relayPort;
    const bool stop = job.stopPrograms;
    const bool start = job.startRelay;
    m_relayThread.start([this, fresh, address, port, stop, start] {
        // Both programs are gone before the relay starts again: otherwise
        // the first command could end the relay just started.
        if (stop)
            stopPrograms();
        if (start)
            startRelay();
        bool ok = false;
        if (fresh) {
            // Against a relay that does not accept, this waits up to the
            // reactor's connect limit.
            ok = fresh->reAction(address, port);
            qInfo().noquote() << "qambug:" << "TcpManager::startReactor reAction:" << tf(ok);
        }
        QMetaObject::invokeMethod(this, [this, ok] { relayJobEnded(ok); }, Qt::QueuedConnection);
    });
}

void QAM_NETMN::relayJobEnded(bool connected)
{
    m_jobBusy = false;
    std::function<void(bool)> then = std::move(m_jobThen);
    m_jobThen = nullptr;
    if (m_nextJob) {
        // A later order came meanwhile: it replaces this job's follow-up.
        RelayJob next = std::move(*m_nextJob);
        m_nextJob.reset();
        startRelayJob(std::move(next));
        publishLinkState();
        return;
    }
    if (then)
        then(connected);
    publishLinkState();
}

quint64 QAM_NETMN::tickCount()
{
    return times_hb.load();
}

void QAM_NETMN::tick()
{
    const quint64 n = ++times_hb;
    if (n % 1200 == 0) {
        qInfo().noquote() << "restart time up by 15min";
        InitStart();
        return;
    }
    if (m_jobBusy) {
        // The relay work under way (a reconnect or a restart) carries on
        // from its outcome; one attempt at a time.
        publishLinkState();
        return;
    }
    if (!getSoftCnted()) {
        __CntServer = false;
        RelayJob job;
        job.connect = true;
        job.then = [this, n](bool ok) { reconnected(n, ok); };
        runRelayJob(std::move(job));
    } else if (n % 3 == 0) {
        sndHeartBeat();
    }
    publishLinkState();
}

void QAM_NETMN::reconnected(quint64 tickNumber, bool ok)
{
    // A relay that stays away would write this line every second for
    // weeks: failures are told at the first and then every 60th.
    m_failedReconnects = ok ? 0 : m_failedReconnects + 1;
    // Nor may a relay that takes every connection and never gives a
    // heartbeat answer (one that never ends its header, say, and is cut
    // off): reconnects without an answer between them are told likewise.
    if (ok)
        ++m_unansweredReconnects;
    if (ok && m_unansweredReconnects == 1)
        qInfo().noquote() << "qambug: __TimersndHB reconnect" << tf(ok) << tf(getSoftCnted());
    else if (ok && m_unansweredReconnects % 60 == 1)
        qInfo().noquote() << "qambug: __TimersndHB reconnect" << tf(ok) << tf(getSoftCnted())
                          << QString("(%1 in a row without a heartbeat answer)").arg(m_unansweredReconnects);
    else if (!ok && m_failedReconnects % 60 == 1)
        qInfo().noquote() << "qambug: __TimersndHB reconnect" << tf(ok) << tf(getSoftCnted())
                          << QString("(%1 failed in a row)").arg(m_failedReconnects);
    if (ok) {
        sndHeartBeat();
        sndVideoMeminfo();
    } else if (tickNumber - m_lastInitStartTick >= quint64(restartGraceTicks)) {
        InitStart();
    }
}

void QAM_NETMN::sndHeartBeat()
{
    const QPair<int, int> states = deviceStates ? deviceStates() : qMakePair(0, 0);
    QString state;
    switch (states.first) {
    case 2: state = QString::fromUtf8("检测完毕NG"); break;
    case 3: state = QString::fromUtf8("设置区域中"); break;
    case 1: state = QString::fromUtf8("检测完毕OK"); break;
    default:
        switch (states.second) {
        case 2: state = QString::fromUtf8("模板训练中"); break;
        case 1: state = QString::fromUtf8("运行中"); break;
        case 3: state = QString::fromUtf8("停止检测"); break;
        default: state = QStringLiteral("UNKNOW"); break;
        }
    }
    const QJsonObject body{{"deviceBaseinfo", QString::fromUtf8("cpu：10%，memory：10%，disk：10%")},
                           {"deviceState", state},
                           {"isPutVideo", bool(__WorkVideo)},
                           {"cameracount", numCamera}};
    post(QStringLiteral("/inline/bymain/heartbeat"), body, false);
}

void QAM_NETMN::handle_HeartBeat(QString bodyJson)
{
    const QJsonObject obj = QJsonDocument::fromJson(bodyJson.toUtf8()).object();
    m_unansweredReconnects = 0;
    __CntServer = false;
    __Register = false;
    __NeedOkImg = false;
    __NeedVideo = false;
    const QJsonValue result = obj.value("result");
    if (result.isObject()) {
        const QJsonObject r = result.toObject();
        auto take = [&r](const char* key, std::atomic<bool>& flag) {
            const QJsonValue v = r.value(QLatin1String(key));
            if (v.isBool())
                flag = v.toBool();
        };
        take("cntserver", __CntServer);
        take("register", __Register);
        take("needokimg", __NeedOkImg);
        take("needvideo", __NeedVideo);
    }
    publishLinkState();
    emit heartbeatAnswered();
}

void QAM_NETMN::SlotRecvResponse_async(CTask_FormData obj)
{
    if (!reactor)
        return;
    TcpTsk_Info info;
    if (!reactor->isAliveTcpTask_Async(obj.taskId, info))
        return;
    // Answered: the record is not needed any more.
    reactor->remove_TaskAsync_FromList(obj.taskId);
    const auto handler = __HandlerMap.constFind(info._tsk_url);
    if (handler == __HandlerMap.cend())
        return;
    const QVariant body = obj.fields.value(QStringLiteral("body"));
    const QJsonObject json = body.userType() == QMetaType::QJsonObject ? body.toJsonObject() : QJsonObject();
    (*handler)(QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Indented)));
}

void QAM_NETMN::SlotRecvRequest(CTask_FormData obj)
{
    // The relay's own requests are not for this system.
    Q_UNUSED(obj);
}

void QAM_NETMN::post(const QString& path, const QJsonObject& body, bool needsLink, bool picture)
{
    emit reportMade(path, body);
    if (needsLink && isAllowSnd() < 1)
        return;
    m_queue.push({path, body, picture});
}
