#pragma once
// The picture loop of one smart camera: its own connection to the image port,
// at most 20 picture requests a second, each picture handed to the camera's
// image callback; the connection is made again by itself after a failure.
#include "logratelimiter.h"

#include <QMutex>
#include <QSharedPointer>
#include <QThread>
#include <atomic>

class ZorCamera;
class TcpManager_Client;

class ImageThread : public QThread {
    Q_OBJECT
public:
    static constexpr int kPictureTimeoutMs = 500;
    static constexpr int kFps = 20;

    explicit ImageThread(ZorCamera* camera);
    // Ends the loop and waits until the thread has really ended: a running
    // QThread must never be destroyed. One pass checks `running` at least once,
    // so this wait is bounded (a request, a reconnection and a teardown).
    ~ImageThread() override;

    // Sets `running` and makes sure the loop runs: when the loop has already
    // decided to end, the ending thread is waited for and started again.
    void begin();
    // Clears `running`; the loop leaves at its next check.
    void end();

    std::atomic<bool> running{false};
    ZorCamera* camera;
    QSharedPointer<TcpManager_Client> client;

    // Shared by every picture loop of the process.
    static std::atomic<int> reconnect;
    static std::atomic<int> nullimg;

protected:
    void run() override;

private:
    void pass(qint64& gate, int& n, qint64& reference, QList<qint64>& durations, QList<qint64>& recvTimes);
    void logStatistics(int n, qint64& reference, QList<qint64>& durations, QList<qint64>& recvTimes);

    QMutex m_lifeLock;
    bool m_inLoop = false; // under m_lifeLock
    QString m_address;
    LogRateLimiter m_failLog{1};
    int m_failsSinceLogged = 0;
};
