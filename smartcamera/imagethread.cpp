/*
 * Runs one camera's picture loop on its own thread: each pass, held to kFps by the gate, makes
 * sure a connection to the image port exists, asks for one picture and hands it to
 * camera->deliver. A failed connection, a lost session or an answer without a picture drops the
 * client, so a later pass connects anew. begin and the end of run agree through m_lifeLock and
 * m_inLoop, so a begin that races the loop's exit either keeps the loop going or starts a fresh
 * thread.
 */
#include "imagethread.h"

#include "allowpassbyfps.h"
#include "tcpclireactor.h"
#include "tcpmanagerclient.h"
#include "zorcamera.h"

#include <QDateTime>
#include <QDebug>
#include <QHostAddress>

std::atomic<int> ImageThread::reconnect{0};
std::atomic<int> ImageThread::nullimg{0};

ImageThread::ImageThread(ZorCamera* cam) : QThread(nullptr), camera(cam) {}

ImageThread::~ImageThread()
{
    end();
    wait();
}

void ImageThread::begin()
{
    {
        QMutexLocker lock(&m_lifeLock);
        running.store(true);
        if (m_inLoop)
            return; // the loop sees `running` at its next check
        m_inLoop = true;
    }
    // A thread that has decided to end finishes its teardown first.
    wait();
    start();
}

void ImageThread::end()
{
    running.store(false);
}

void ImageThread::run()
{
    m_address = camera->address();
    qint64 gate = 0;
    int n = 0;
    qint64 reference = QDateTime::currentMSecsSinceEpoch();
    QList<qint64> durations, recvTimes;
    for (;;) {
        while (running.load())
            pass(gate, n, reference, durations, recvTimes);
        QMutexLocker lock(&m_lifeLock);
        // running is read again under the lock that begin holds while setting it, so a begin
        // between the loop's last check and here is never lost.
        if (running.load())
            continue; // started again while leaving
        m_inLoop = false;
        break;
    }
    // The connection is dropped as the thread ends; the next run's first pass builds a new one.
    client.reset();
}

void ImageThread::pass(qint64& gate, int& n, qint64& reference, QList<qint64>& durations, QList<qint64>& recvTimes)
{
    QThread::msleep(1);
    if (!AllowPass_byfps(kFps, gate))
        return;
    int held = 0;
    if (!client) {
        client.reset(new TcpManager_Client);
        const bool ok = client->startReactor(QHostAddress(m_address), TcpManager_Client::kImagePort);
        camera->imageConnected.store(ok);
        // Counts every attempt, good or failed, in the count shared by all loops.
        ++reconnect;
        if (!ok) {
            client.reset();
            // A camera that is gone would otherwise write this 20 times a second.
            ++m_failsSinceLogged;
            if (m_failLog.allow(&held))
                qInfo().noquote() << "(" + m_address + ")" << "image reconnect fail"
                                  << (held ? QString("(%1 more since)").arg(held) : QString());
            return;
        }
    } else {
        auto* reactor = dynamic_cast<QAMC::TcpCliReactor*>(client->reactor.data());
        // A client whose session has gone is dropped without a request; reconnection waits for the
        // next pass the gate lets through.
        if (!reactor || !reactor->hasSession()) {
            client.reset();
            return;
        }
    }

    // n counts delivered pictures, so the line comes out when n is 99, 199 and so on, before that
    // pass's request.
    if ((n + 1) % 100 == 0)
        logStatistics(n, reference, durations, recvTimes);

    CTask_FormData reply;
    const int r = client->act_getPicture_sync(reply, kPictureTimeoutMs);
    if (r == 0 && !reply.images.isEmpty()) {
        const QVariantMap t = reply.tskInfo.getReportParam();
        durations << t.value("_tsk_finishact_timing").toLongLong() - t.value("_tsk_create_timing").toLongLong();
        recvTimes << t.value("_tsk_recv_times").toLongLong();
        if (m_failsSinceLogged > 0) {
            qInfo().noquote() << "(" + m_address + ")" << "pictures again after" << m_failsSinceLogged << "failed requests";
            m_failsSinceLogged = 0;
        }
        camera->deliver(reply.images.first());
        ++n;
        return;
    }
    ++nullimg;
    ++m_failsSinceLogged;
    if (m_failLog.allow(&held))
        qInfo().noquote() << "(" + m_address + ")" << "****mat empty****"
                          << (held ? QString("(%1 more since)").arg(held) : QString());
    client.reset();
}

void ImageThread::logStatistics(int n, qint64& reference, QList<qint64>& durations, QList<qint64>& recvTimes)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Floating point, and at least 1 ms: the line repeats on the pass right
    // after a request without picture, possibly in the same millisecond.
    const double elapsed = qMax<double>(1.0, double(now - reference));
    qint64 sumDurations = 0, sumRecv = 0;
    for (qint64 d : qAsConst(durations))
        sumDurations += d;
    for (qint64 c : qAsConst(recvTimes))
        sumRecv += c;
    qInfo().noquote() << n + 1 << "(" + m_address + ")"
                      << "fps:" << QString::number(1000.0 / (elapsed / 100.0), 'f', 2)
                      << "(avg_ms:" << QString::number(sumDurations / 100.0, 'f', 3)
                      << "avg_times:" << sumRecv / 100 << ")"
                      << "recnt:" << reconnect.load() << "nullimg:" << nullimg.load();
    durations.clear();
    recvTimes.clear();
    reference = now;
}
