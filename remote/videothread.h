#pragma once
// Copies the main window into the video slots' shared segments, at most one
// frame every 80 ms, while the monitoring link is ready and the server asks
// for video. The window is grabbed on the GUI thread (a timer of this object)
// only while a copy is wanted; the colour conversion and the copy run on this
// thread. Waits on the slot's semaphore are bounded: a video program that
// holds it or died holding it costs skipped frames, never a stuck panel.
#include "videoshareinfo.h"

#include <QImage>
#include <QMap>
#include <QMutex>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>

class VideoThread : public QThread {
    Q_OBJECT
public:
    // wanted tells whether frames should be copied now (read from this
    // thread); grab gives the window's picture (called on the GUI thread).
    VideoThread(QMap<int, VideoShareInfo> shares, std::function<bool()> wanted, std::function<QImage()> grab,
                QObject* parent = nullptr);
    ~VideoThread() override;

    // Stops the timer and the thread, waiting at most waitMs. False when the
    // thread did not end in time.
    bool idestory(int waitMs = 2000);
    // Converts one picture to I420 and copies it into the camera's segment.
    // The picture must cover the slot (larger ones are cut to it); others are
    // skipped. False when nothing was copied.
    bool UpdateMemory(int cameraId, const QImage& image);

    // Frames written, and frames skipped because the semaphore stayed taken.
    quint64 copies() const { return m_copies.load(); }
    quint64 semaphoreTimeouts() const { return m_timeouts.load(); }
    // Passes of the copy loop completed: a pass that ends after a change of
    // `wanted` began before it, the one after it saw the change.
    quint64 passes() const { return m_passes.load(); }

public slots:
    void updateData_main2cache();

protected:
    void run() override;

private:
    std::atomic<bool> m_running{true};
    QTimer m_cacheTimer;
    const QMap<int, VideoShareInfo> m_slots;
    std::function<bool()> m_wanted;
    std::function<QImage()> m_grab;
    QMap<int, QImage> m_cache;
    QMutex m_cacheLock;
    std::atomic<quint64> m_copies{0};
    std::atomic<quint64> m_timeouts{0};
    std::atomic<quint64> m_passes{0};
};
