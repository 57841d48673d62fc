// The monitoring client's one request for the server's time.
#include "network.h"

#include "process.h"
#include "servertime.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTimer>

namespace {
std::atomic<quint64> timeSyncCounter{0};
} // namespace

int QAM_NETMN::timeWaitMs = 1000;

// Asynchronous: the request goes out and the answer is dealt with when it
// comes (or aborted at 1000 ms); the caller, the main window's construction,
// never waits in a nested event loop.
void QAM_NETMN::getNTP_Timing_sync()
{
    const QVariant addr = getConfigField(QStringLiteral("serveraddr"));
    const QVariant port = getConfigField(QStringLiteral("serverport"));
    if (addr.type() != QVariant::String || port.type() != QVariant::String) {
        // Told as the answers are: after the caller has returned.
        QMetaObject::invokeMethod(this, [this] { emit serverTimeDone(false); }, Qt::QueuedConnection);
        return;
    }
    const QUrl url(QStringLiteral("http://%1:%2/monitor17/api/time").arg(addr.toString(), port.toString()));
    if (!m_timeNet) {
        m_timeNet = new QNetworkAccessManager(this);
        m_timeNet->setProxy(QNetworkProxy::NoProxy);
    }
    const quint64 n = ++timeSyncCounter;
    QNetworkReply* reply = m_timeNet->get(QNetworkRequest(url));
    qInfo().noquote() << "qambug:" << "*** QAM_NETMN::getNTP_Timing_sync before" << n;
    QTimer::singleShot(timeWaitMs, reply, [reply] {
        if (reply->isRunning())
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, n] {
        qInfo().noquote() << "qambug:" << "*** QAM_NETMN::getNTP_Timing_sync after" << n;
        const QByteArray data = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
        reply->deleteLater();
        emit serverTimeDone(!data.isEmpty() && setClockFromServer(data));
    });
}

bool QAM_NETMN::setClockFromServer(const QByteArray& data)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &err);
    if (err.error != QJsonParseError::NoError)
        return false;
    const QJsonValue time = doc.object().value("result").toObject().value("time");
    if (!time.isDouble())
        return false;
    const qint64 ms = qint64(time.toDouble());
    const ServerTime::Verdict v = ServerTime::judge(ms, QDateTime::currentMSecsSinceEpoch());
    if (v == ServerTime::Verdict::Close)
        return false;
    const QString utc = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODate);
    if (v != ServerTime::Verdict::Set) {
        qWarning().noquote() << "monitoring: the server's time" << utc << "is" << ServerTime::verdictText(v)
                             << "- the clock is left as it is";
        return false;
    }
    // Seconds since the epoch, read as UTC whatever the time zone.
    PanelProcess::run(QStringLiteral("date"), {QStringLiteral("-u"), QStringLiteral("-s"), "@" + QString::number(ms / 1000)},
                      5000);
    PanelProcess::run(QStringLiteral("hwclock"), {QStringLiteral("--systohc")}, 10000);
    qInfo().noquote() << "monitoring: clock set from the server to" << utc;
    return true;
}
