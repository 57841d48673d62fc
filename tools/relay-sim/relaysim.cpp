/*
 * Wraps a QAMC::TcpServReactor. Each request reaches onRequest on the reactor's worker thread,
 * where it is logged under m_lock and passed to onReceive. Unless silent, it then waits out the
 * delay on m_waitLock and posts an answer. Control calls share m_flags and m_received with the
 * worker through m_lock. stop() wakes any waiting worker before it destroys the server.
 */
#include "relaysim.h"

#include <QDateTime>
#include <QElapsedTimer>

RelaySim::RelaySim() = default;

RelaySim::~RelaySim()
{
    stop();
}

bool RelaySim::start(quint16 port, const QHostAddress& address)
{
    stop();
    m_server = std::make_unique<QAMC::TcpServReactor>();
    QObject::connect(m_server.get(), &QAMC::TcpReactor::sigRequest, m_server.get(),
                     [this](const CTask_FormData& req) { onRequest(req); }, Qt::DirectConnection);
    if (!m_server->reAction(address, port)) {
        // The failed reactor is discarded, so afterwards listening() is false and port() is 0.
        m_server.reset();
        return false;
    }
    return true;
}

void RelaySim::stop()
{
    // Requests still queued in the worker must not start a new wait (an
    // onReceive may set a delay again), or the worker would never end.
    m_stopping = true;
    // setDelayMs wakes every waiter, and with m_stopping set each one leaves its wait loop at
    // once.
    setDelayMs(0);
    m_server.reset();
    // Cleared only after the reset, so waits work again for the next start.
    m_stopping = false;
}

void RelaySim::setDelayMs(int ms)
{
    QMutexLocker lock(&m_waitLock);
    m_delayMs = ms;
    // Waiters recompute their remaining time, so lowering 5000 to 0 makes them answer immediately.
    m_delayChanged.wakeAll();
}

bool RelaySim::listening() const
{
    return m_server && m_server->isRunning();
}

quint16 RelaySim::port() const
{
    return m_server ? m_server->port() : 0;
}

void RelaySim::setFlags(const QJsonObject& result)
{
    QMutexLocker lock(&m_lock);
    m_flags = result;
}

QJsonObject RelaySim::flags() const
{
    QMutexLocker lock(&m_lock);
    return m_flags;
}

void RelaySim::dropConnections()
{
    if (m_server)
        m_server->remove_ClientSession(-1);
}

int RelaySim::connections()
{
    return m_server ? m_server->getAliveSession().size() : 0;
}

QList<RelaySim::Received> RelaySim::received(const QString& url) const
{
    QMutexLocker lock(&m_lock);
    // An empty url returns every request.
    if (url.isEmpty())
        return m_received;
    QList<Received> out;
    for (const Received& r : m_received)
        if (r.url == url)
            out << r;
    return out;
}

int RelaySim::count(const QString& url) const
{
    return received(url).size();
}

void RelaySim::clear()
{
    QMutexLocker lock(&m_lock);
    m_received.clear();
}

// On the reactor's worker thread.
void RelaySim::onRequest(const CTask_FormData& request)
{
    Received r;
    r.ms = QDateTime::currentMSecsSinceEpoch();
    r.url = request.url;
    const QVariant body = request.fields.value(QStringLiteral("body"));
    // The body is kept only when it is a JSON object, otherwise it stays empty.
    if (body.userType() == QMetaType::QJsonObject)
        r.body = body.toJsonObject();
    QJsonObject flagsNow;
    {
        QMutexLocker lock(&m_lock);
        m_received << r;
        // Flags are copied when the request arrives, so a change during the delay is not seen in
        // this answer.
        flagsNow = m_flags;
    }
    if (onReceive)
        onReceive(r);
    if (m_silent)
        return;
    {
        QMutexLocker lock(&m_waitLock);
        QElapsedTimer waited;
        waited.start();
        // The loop also absorbs early wakeups. Example: with delay 1000, a change to 500 after 300
        // ms means a further wait of 200.
        while (!m_stopping && m_delayMs.load() > waited.elapsed())
            m_delayChanged.wait(&m_waitLock, static_cast<unsigned long>(m_delayMs.load() - waited.elapsed()));
    }
    CTask_FormData answer;
    answer.taskId = request.taskId;
    answer.sessionKey = request.sessionKey;
    // Only the heartbeat answer carries a body, and that body is the flags.
    if (request.url == QLatin1String("/inline/bymain/heartbeat"))
        answer.fields[QStringLiteral("body")] = flagsNow;
    if (m_server)
        m_server->post_async(answer);
}
