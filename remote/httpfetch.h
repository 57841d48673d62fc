#pragma once
// One HTTP GET that waits in a local event loop (the GUI keeps painting),
// handing the body to a sink as it arrives.
#include <QByteArray>
#include <QObject>
#include <QUrl>
#include <functional>

namespace HttpFetch {

enum class Outcome {
    Finished,     // the whole reply arrived without a network error
    NetworkError, // an answer other than 200, or the transfer broke off
    TimedOut,     // not finished within the wait
    Refused,      // the sink refused the body
    Cancelled,    // cancelled before it finished
};

// Cancels the get() calls given it: the one waiting ends at once, later ones
// do not start.
class Cancel : public QObject {
    Q_OBJECT
public:
    void cancel();
    bool isCancelled() const { return m_cancelled; }
signals:
    void cancelled();

private:
    bool m_cancelled = false;
};

struct Reply {
    Outcome outcome = Outcome::NetworkError;
    qint64 announced = -1; // Content-Length, -1 when the server gave none
    qint64 received = 0;   // body bytes handed to the sink
};

// GET `url`: Qt aborts a transfer that moves no data for `transferTimeoutMs`;
// the wait ends after `waitMs` at most. `sink` gets each piece of the body in
// order (after the headers, with the announced length known) and returns
// false to stop the transfer. A `cancel` that fires ends the wait at once.
Reply get(const QUrl& url, int transferTimeoutMs, int waitMs,
          const std::function<bool(const QByteArray& piece, qint64 announced)>& sink, const Cancel* cancel = nullptr);

} // namespace HttpFetch
