/*
 * get() runs one request in a local QEventLoop that ends when the reply finishes, when the waitMs
 * timer fires or when the Cancel signals. The take lambda hands each readable piece to the sink
 * while the status is 200. The order of the checks after the loop decides the Outcome.
 */
#include "httpfetch.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace HttpFetch {

void Cancel::cancel()
{
    // A repeated call emits nothing, so cancelled fires at most once.
    if (m_cancelled)
        return;
    m_cancelled = true;
    emit cancelled();
}

Reply get(const QUrl& url, int transferTimeoutMs, int waitMs,
          const std::function<bool(const QByteArray& piece, qint64 announced)>& sink, const Cancel* cancel)
{
    Reply result;
    if (cancel && cancel->isCancelled()) {
        result.outcome = Outcome::Cancelled;
        return result;
    }
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setTransferTimeout(transferTimeoutMs);
    // A package or listing is never taken from a cache or another host.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // Redirects are not followed: a 3xx reply is not 200, so it ends as NetworkError.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = manager.get(request);
    bool refused = false;
    // Before the headers arrive the status attribute is invalid, which reads as 0, so this is
    // false.
    auto answered = [&] { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200; };
    auto take = [&] {
        if (refused)
            return;
        // Only the body of a plain success is content; an error page or a
        // redirection is read and dropped.
        if (!answered()) {
            reply->readAll();
            return;
        }
        // Read once, on the first piece of a 200 body; it stays -1 when the header is absent or is
        // not a number.
        if (result.announced < 0) {
            bool ok = false;
            const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
            if (ok)
                result.announced = length;
        }
        const QByteArray piece = reply->readAll();
        if (piece.isEmpty())
            return;
        result.received += piece.size();
        if (!sink(piece, result.announced)) {
            refused = true;
            // Aborting finishes the reply and quits the loop. refused is checked before the error,
            // so an abort caused by the sink ends as Refused and not as NetworkError.
            reply->abort();
        }
    };
    QEventLoop loop;
    QTimer wait;
    wait.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, take);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&wait, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (cancel)
        QObject::connect(cancel, &Cancel::cancelled, &loop, &QEventLoop::quit);
    wait.start(waitMs);
    loop.exec();
    // Cancellation counts only while the reply is unfinished; a reply that finished before the
    // check is judged by its own result.
    if (cancel && cancel->isCancelled() && !reply->isFinished()) {
        reply->abort();
        result.outcome = Outcome::Cancelled;
    } else if (!reply->isFinished()) {
        reply->abort();
        result.outcome = Outcome::TimedOut;
    } else if (refused) {
        result.outcome = Outcome::Refused;
    } else if (reply->error() != QNetworkReply::NoError || !answered()) {
        result.outcome = Outcome::NetworkError;
    } else {
        // Bytes that came with the end may not have raised readyRead, so they are taken here, and
        // the sink can still refuse them.
        take(); // what arrived with the end
        result.outcome = refused ? Outcome::Refused : Outcome::Finished;
    }
    delete reply;
    return result;
}

} // namespace HttpFetch
