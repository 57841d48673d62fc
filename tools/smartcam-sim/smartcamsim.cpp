/*
 * Runs the fake camera's two TCP servers inside a thread of its own: each public switch either
 * flips an atomic or runs its work there through inThread, which blocks the caller until done.
 * Requests from either reactor reach onRequest in that thread by queued signal, are recorded under
 * m_lock, then answered at once or after a timer, per the slow setting. Parameter and command
 * answers read and update m_params and the result codes; picture answers render the scene, convert
 * or spoil it per the bad kind, and post it back.
 */
#include "smartcamsim.h"

#include "nv21.h"
#include "taskformdata.h"
#include "tcpservreactor.h"

#include <QJsonArray>
#include <QSemaphore>
#include <QTimer>
#include <chrono>
#include <functional>

namespace {

// What a mono camera answers to a colour format.
constexpr int kRefusedFormat = -3;

// A monotonic clock, so arrival times kept for requestedAtUs don't jump when the wall clock is
// set.
qint64 steadyUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QJsonObject entry(double value, double min, double max)
{
    return QJsonObject{{"value", value}, {"max", max}, {"min", min}};
}

} // namespace

bool SmartCamSim::parseBad(const QString& text, Bad* bad)
{
    static const QMap<QString, Bad> names{{"none", Bad::None},         {"size", Bad::Size},
                                          {"channels", Bad::Channels}, {"lying", Bad::Lying},
                                          {"noimage", Bad::NoImage},   {"noresult", Bad::NoResult}};
    if (!names.contains(text))
        return false;
    *bad = names.value(text);
    return true;
}

SmartCamSim::SmartCamSim(const Options& options) : m_options(options)
{
    // Registration lets sigRequest carry CTask_FormData across the queued connections made in
    // openPorts.
    qRegisterMetaType<CTask_FormData>("CTask_FormData");
    m_scene.configure(options.source.toStdString(), options.width, options.height);
    sim::Schedule defect;
    // A schedule that fails to parse is dropped without error, leaving the scene without one.
    if (!options.defect.isEmpty() && defect.parse(options.defect.toStdString()))
        m_scene.setDefectSchedule(defect);
    const unsigned format = options.colour && !options.mono ? SmartCamPixels::kFormatNv21 : SmartCamPixels::kFormatMono8;
    const double reportedWidth = options.claimedWidth > 0 ? options.claimedWidth : options.width;
    const double reportedHeight = options.claimedHeight > 0 ? options.claimedHeight : options.height;
    // The max grows to the reported size when that passes 4096, so a claimed 8000 still lies
    // within min..max.
    m_params = QJsonObject{{"width", entry(reportedWidth, 64, qMax(4096.0, reportedWidth))},
                           {"height", entry(reportedHeight, 64, qMax(4096.0, reportedHeight))},
                           {"exposure", entry(20, 1, 100000)},
                           {"gain", entry(1, 1, 64)},
                           {"gamma", entry(100, 0, 250)},
                           {"sharp", entry(50, 0, 100)},
                           {"contrast", entry(100, 0, 200)},
                           {"ispOutFormat", entry(format, 0, 4294967295.0)},
                           {"aiqWorkingMode", entry(0, 0, 1)}};
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    m_thread.start();
}

SmartCamSim::~SmartCamSim()
{
    // The reactors are ended in the thread that made them; the context is then deleted there too,
    // before the thread stops.
    inThread([this] { closePorts(); });
    QMetaObject::invokeMethod(m_context, [this] { delete m_context; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void SmartCamSim::inThread(const std::function<void()>& f)
{
    // A blocking queued call from m_thread itself would wait forever on its own event loop, so
    // calls already there run directly.
    if (QThread::currentThread() == &m_thread)
        f();
    else
        QMetaObject::invokeMethod(m_context, f, Qt::BlockingQueuedConnection);
}

bool SmartCamSim::start()
{
    bool ok = false;
    inThread([this, &ok] { ok = openPorts(); });
    return ok;
}

bool SmartCamSim::openPorts()
{
    // Closing first makes reopening a restart: old reactors and their connections go before new
    // ones bind.
    closePorts();
    m_control.reset(new QAMC::TcpServReactor);
    m_image.reset(new QAMC::TcpServReactor);
    // Queued to m_context so onRequest runs in the camera thread, whichever thread the reactor
    // signals from.
    for (auto* server : {m_control.get(), m_image.get()})
        connect(server, &QAMC::TcpReactor::sigRequest, m_context, [this](CTask_FormData r) { onRequest(r); },
                Qt::QueuedConnection);
    // Both ports must bind; if the image port fails after the control port bound, both are closed
    // and start reports false.
    if (m_control->reAction(m_options.address, m_options.controlPort)
        && m_image->reAction(m_options.address, m_options.imagePort))
        return true;
    closePorts();
    return false;
}

void SmartCamSim::closePorts()
{
    m_control.reset();
    m_image.reset();
}

bool SmartCamSim::listening() const
{
    return !m_dropped.load();
}

void SmartCamSim::setDropped(bool dropped)
{
    // Only a real change opens or closes ports; repeating drop or up does nothing.
    if (m_dropped.exchange(dropped) == dropped)
        return;
    inThread([this, dropped] {
        if (dropped)
            closePorts();
        else
            openPorts();
    });
}

void SmartCamSim::restartProgram()
{
    m_restarts.fetch_add(1);
    m_stalled.store(false);
    if (m_dropped.load())
        return; // a camera off the network stays off
    inThread([this] { openPorts(); });
}

void SmartCamSim::setStalled(bool stalled)
{
    m_stalled.store(stalled);
}

void SmartCamSim::setSlowMs(int ms)
{
    m_slowMs.store(qMax(0, ms));
}

void SmartCamSim::setBad(Bad bad)
{
    QMutexLocker lock(&m_lock);
    m_bad = bad;
}

void SmartCamSim::forceDefect(int mode)
{
    inThread([this, mode] { m_scene.forceDefect(mode); });
}

void SmartCamSim::setResultCode(const QString& name, int code)
{
    QMutexLocker lock(&m_lock);
    m_codes[name] = code;
}

QStringList SmartCamSim::paths() const
{
    QMutexLocker lock(&m_lock);
    return m_paths;
}

QList<QJsonObject> SmartCamSim::bodies(const QString& path) const
{
    QMutexLocker lock(&m_lock);
    QList<QJsonObject> list;
    for (const auto& b : m_bodies)
        if (b.first == path)
            list << b.second;
    return list;
}

cv::Mat SmartCamSim::lastPicture() const
{
    QMutexLocker lock(&m_lock);
    return m_lastPicture;
}

QJsonObject SmartCamSim::parameters() const
{
    QMutexLocker lock(&m_lock);
    return m_params;
}

qint64 SmartCamSim::requestedAtUs(int lowByte) const
{
    QMutexLocker lock(&m_lock);
    // Frames share 256 slots by low byte: frame 300 and frame 44 both use slot 44, the later
    // overwriting.
    return m_arrivedUs[lowByte & 255];
}

void SmartCamSim::onRequest(CTask_FormData request)
{
    // Taken before any slow delay, so the time kept is arrival, not answer.
    const qint64 arrived = steadyUs();
    {
        QMutexLocker lock(&m_lock);
        m_paths << request.url;
        // The picture requests are many and alike: only the others' bodies are kept.
        if (request.url != "/yurv2/camera/getpic")
            m_bodies << qMakePair(request.url, request.fields.value("body").toJsonObject());
    }
    // Stalled or dropped: the request is recorded but gets no answer.
    if (m_stalled.load() || m_dropped.load())
        return;
    const int slow = m_slowMs.load();
    // The request is copied into the timer, which fires on m_context in the camera thread slow ms
    // later.
    if (slow > 0)
        QTimer::singleShot(slow, m_context, [this, request, arrived] { answer(request, arrived); });
    else
        answer(request, arrived);
}

void SmartCamSim::answer(const CTask_FormData& request, qint64 arrivedUs)
{
    // Checked again because a delayed answer may fire after a stall or drop was set.
    if (m_stalled.load() || m_dropped.load())
        return;
    QAMC::TcpServReactor* server = request.url == "/yurv2/camera/getpic" ? m_image.get() : m_control.get();
    if (!server)
        return;
    CTask_FormData a;
    a.taskId = request.taskId;
    a.sessionKey = request.sessionKey;
    const QJsonObject body = request.fields.value("body").toJsonObject();
    QMutexLocker lock(&m_lock);
    const bool withResult = m_bad != Bad::NoResult;
    if (request.url == "/yurv2/camera/getparams") {
        if (withResult)
            a.fields["result"] = m_params;
    } else if (request.url == "/yurv2/camera/setparams" || request.url == "/yurv2/camera/commands") {
        QJsonObject result;
        for (auto it = body.constBegin(); it != body.constEnd(); ++it) {
            // A mono camera refuses only a request for NV21; other format values fall through and
            // are stored.
            if (m_options.mono && it.key() == "ispOutFormat"
                && unsigned(it.value().toDouble()) == SmartCamPixels::kFormatNv21) {
                result[it.key()] = kRefusedFormat; // and the format stays
                continue;
            }
            result[it.key()] = m_codes.value(it.key(), 0);
            if (it.key() == "play")
                m_playing.store(it.value().toInt() != 0);
            // Only names already in m_params are stored; booleans become 1 or 0, anything else its
            // numeric value, so play is answered but not kept.
            if (m_params.contains(it.key())) {
                QJsonObject e = m_params.value(it.key()).toObject();
                e["value"] = it.value().isBool() ? double(it.value().toBool()) : it.value().toDouble();
                m_params[it.key()] = e;
            }
        }
        if (withResult)
            a.fields["result"] = result;
    } else if (request.url == "/yurv2/camera/getpic") {
        // Unlocked first because pictureAnswer locks m_lock itself and QMutex is not recursive.
        lock.unlock();
        a = pictureAnswer(request, arrivedUs);
    } else {
        return; // no such request: no answer
    }
    // Posted on the image reactor for pictures and the control reactor for everything else,
    // carrying the request's taskId and sessionKey.
    server->post_async(a);
}

CTask_FormData SmartCamSim::pictureAnswer(const CTask_FormData& request, qint64 arrivedUs)
{
    QMutexLocker lock(&m_lock);
    const Bad bad = m_bad;
    // The format comes from the current parameter value, so a setparams of ispOutFormat switches
    // the next picture between grey and NV21.
    const bool nv21 = unsigned(m_params.value("ispOutFormat").toObject().value("value").toDouble())
                      == SmartCamPixels::kFormatNv21;
    lock.unlock();
    const int w = m_options.width, h = m_options.height;
    const long n = m_frame++;
    cv::Mat picture;
    if (nv21 || bad == Bad::Channels) {
        cv::Mat bgr(h, w, CV_8UC3);
        m_scene.render(n, m_clock.seconds(), 3, bgr.data);
        // Channels sends the three-channel picture unconverted, even when NV21 was set.
        picture = bad == Bad::Channels ? bgr : SmartCamPixels::bgrToNv21(bgr);
    } else {
        picture = cv::Mat(h, w, CV_8UC1);
        m_scene.render(n, m_clock.seconds(), 1, picture.data);
    }
    // Two replicated columns on the right: 640x480 becomes 642x480.
    if (bad == Bad::Size)
        cv::copyMakeBorder(picture, picture, 0, 0, 0, 2, cv::BORDER_REPLICATE);

    CTask_FormData a;
    a.taskId = request.taskId;
    a.sessionKey = request.sessionKey;
    // Width and height come from the picture sent, so NV21 at 640x480 reports 640x720 and Size
    // reports two columns more.
    a.fields["head"] = QJsonObject{{"mediaType", nv21 ? 1 : 0},
                                   {"width", picture.cols},
                                   {"height", picture.rows},
                                   {"frame", double(n)}};
    if (bad == Bad::Lying) {
        // The description claims the camera's picture; the bytes it names
        // are those of a 2x2 picture.
        a.fields["pic-matinfo"] = QJsonObject{{"channels", 1},
                                              {"data_type", "data_type"},
                                              {"datakey", "tiny"},
                                              {"size_height", h},
                                              {"size_width", w}};
        a.images["tiny"] = cv::Mat(2, 2, CV_8UC1, cv::Scalar(7));
    } else if (bad != Bad::NoImage) {
        a.images["pic"] = picture;
    }
    lock.relock();
    m_lastPicture = picture;
    m_arrivedUs[n & 255] = arrivedUs;
    lock.unlock();
    if (bad != Bad::NoImage && bad != Bad::Lying)
        m_served.fetch_add(1);
    return a;
}
