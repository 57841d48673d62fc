#include "videothread.h"

#include "cntsemaphore.h"
#include "logratelimiter.h"

#include <QDebug>
#include <QElapsedTimer>
#include <opencv2/imgproc.hpp>

#include <cstring>

namespace {
// Copies of the whole process, for the "still running" line.
std::atomic<quint64> copyCounter{0};
LogRateLimiter skipLog(1);
constexpr qint64 kPassUs = 80000;
constexpr int kIdleMs = 50;
constexpr int kSemaphoreWaitMs = 100;
} // namespace

VideoThread::VideoThread(QMap<int, VideoShareInfo> shares, std::function<bool()> wanted, std::function<QImage()> grab,
                         QObject* parent)
    : QThread(parent), m_slots(std::move(shares)), m_wanted(std::move(wanted)), m_grab(std::move(grab))
{
    connect(&m_cacheTimer, &QTimer::timeout, this, &VideoThread::updateData_main2cache);
    m_cacheTimer.start(80);
    start();
}

VideoThread::~VideoThread()
{
    if (!idestory())
        wait();
}

// GUI thread, every 80 ms: the window's picture, only while it is wanted (a
// full-screen grab is not free on the thread that runs the detection cycle).
void VideoThread::updateData_main2cache()
{
    if (!m_wanted || !m_wanted() || !m_grab)
        return;
    for (auto it = m_slots.cbegin(); it != m_slots.cend(); ++it) {
        if (it.key() != 0)
            continue;
        const QImage img = m_grab();
        if (img.isNull())
            continue;
        QMutexLocker lock(&m_cacheLock);
        m_cache.insert(0, img);
    }
}

void VideoThread::run()
{
    while (m_running.load()) {
        QElapsedTimer pass;
        pass.start();
        if (m_wanted && m_wanted()) {
            QList<int> ids;
            {
                QMutexLocker lock(&m_cacheLock);
                ids = m_cache.keys();
            }
            for (int id : ids) {
                QImage img;
                {
                    QMutexLocker lock(&m_cacheLock);
                    img = m_cache.value(id);
                }
                if (img.isNull())
                    continue;
                if (UpdateMemory(id, img) && copyCounter.fetch_add(1) % 1000 == 0)
                    qInfo().noquote() << "qambug:" << "video UpdateMemory still running";
            }
            const qint64 us = pass.nsecsElapsed() / 1000;
            if (us < kPassUs)
                QThread::usleep(static_cast<unsigned long>(kPassUs - us));
        } else {
            QThread::msleep(kIdleMs);
        }
        ++m_passes;
    }
}

bool VideoThread::UpdateMemory(int cameraId, const QImage& image)
{
    const auto slot = m_slots.constFind(cameraId);
    if (slot == m_slots.cend() || image.isNull())
        return false;
    const VideoShareInfo& s = *slot;
    if (s.shmid == -1 || s.semid == -1 || !s.address || s.width < 2 || s.height < 2)
        return false;
    int held = 0;
    if (image.width() < s.width || image.height() < s.height) {
        // Early grabs, before the window is full screen, are smaller.
        if (skipLog.allow(&held))
            qInfo().noquote() << "video: picture" << image.size() << "smaller than the slot" << s.width << "x" << s.height
                              << "- skipped";
        return false;
    }
    const QImage bgra = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
                            ? image
                            : image.convertToFormat(QImage::Format_RGB32);
    // 32-bit pixels of a little-endian machine: B, G, R, A in memory. The
    // slot's sides are even (I420 halves them).
    const cv::Mat whole(bgra.height(), bgra.width(), CV_8UC4, const_cast<uchar*>(bgra.constBits()),
                        static_cast<size_t>(bgra.bytesPerLine()));
    cv::Mat i420;
    cv::cvtColor(whole(cv::Rect(0, 0, s.width, s.height)), i420, cv::COLOR_BGRA2YUV_I420);
    if (i420.total() * i420.elemSize() < static_cast<size_t>(s.size))
        return false;
    if (!s.semaphore || !s.semaphore->P_sem(kSemaphoreWaitMs)) {
        ++m_timeouts;
        if (skipLog.allow(&held))
            qWarning().noquote() << "video: the segment's semaphore stayed taken; frame skipped (" << m_timeouts.load()
                                 << "in all )";
        return false;
    }
    std::memcpy(s.address, i420.data, static_cast<size_t>(s.size));
    s.semaphore->V_sem();
    ++m_copies;
    return true;
}

bool VideoThread::idestory(int waitMs)
{
    if (QThread::currentThread() == m_cacheTimer.thread())
        m_cacheTimer.stop();
    if (!m_running.exchange(false) && isFinished())
        return true;
    // Each pass is bounded (a semaphore wait of 100 ms, a pause of 80 ms), so
    // the thread ends well within the limit.
    const bool ended = wait(static_cast<unsigned long>(waitMs));
    if (ended)
        qInfo().noquote() << "qambug:" << "VideoThread::idestory finish";
    else
        qWarning().noquote() << "video: the copier did not end within" << waitMs << "ms";
    return ended;
}
