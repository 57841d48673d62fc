#pragma once
// Fixture pieces shared by the camera driver tests: waiting for a frame,
// adding up what CheckFPS reports, and reading a camera stand-in's call log.
#include "camerainterface.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QtTest>
#include <vector>

namespace CameraTest {

// Waits for a new frame into buf; false when none came within 5 s.
inline bool nextFrame(CameraInterface* cam, std::vector<unsigned char>& buf)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5000) {
        if (cam->getImage(buf.data()))
            return true;
        QTest::qWait(5);
    }
    return false;
}

// The same through takeImage, which may trade buffers with buf.
inline bool nextTaken(CameraInterface* cam, std::vector<unsigned char>& buf)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5000) {
        if (cam->takeImage(buf))
            return true;
        QTest::qWait(5);
    }
    return false;
}

// The frames a camera delivered, added up over calls of CheckFPS: it resets
// its count on every call, and QTRY evaluates its condition more than once.
class FrameTally {
public:
    explicit FrameTally(CameraInterface* camera) : cam(camera) {}
    // Asks CheckFPS once more; the frames counted so far.
    int operator()()
    {
        int fps = 0;
        cam->CheckFPS(fps);
        return frames += fps;
    }
    int frames = 0;

private:
    CameraInterface* cam;
};

// A running camera tells of a new frame from its own thread, once: while
// that frame waits untaken no second notice comes, however many frames the
// camera delivers meanwhile, and the first frame after a take brings the
// next notice.
inline void frameNotices(CameraInterface* cam, int frameBytes)
{
    std::vector<unsigned char> frame(static_cast<size_t>(frameBytes));
    // The camera's thread tells of a frame after it has let go of it, so a
    // frame the caller took before may still be told of later. Once two more
    // frames have come, that notice and the next one are out: from then on
    // a frame waits untold.
    FrameTally count(cam);
    count();
    QTRY_VERIFY_WITH_TIMEOUT(count() >= 2, 10000);
    int notices = 0;
    QObject receiver;
    QObject::connect(cam, &CameraInterface::frameArrived, &receiver, [&] { ++notices; }, Qt::QueuedConnection);
    count.frames = 0;
    // Nothing is taken: a frame waits from the first on.
    QTRY_VERIFY_WITH_TIMEOUT(count() >= 4, 10000);
    QCoreApplication::processEvents();
    const int before = notices;
    QVERIFY2(before <= 1, qPrintable(QString("%1 notices for one frame waiting").arg(before)));
    QVERIFY(cam->getImage(frame.data()));
    QTRY_COMPARE_WITH_TIMEOUT(notices, before + 1, 5000);
    count.frames = 0;
    QTRY_VERIFY_WITH_TIMEOUT(count() >= 4, 10000);
    QCoreApplication::processEvents();
    QCOMPARE(notices, before + 1);
}

// A stand-in's call log (MvSim_CallLog, HkSim_CallLog), up to 1 MiB.
inline QByteArray callLog(int (*read)(char* buf, int size))
{
    QByteArray buf(1 << 20, '\0');
    read(buf.data(), buf.size());
    return QByteArray(buf.constData());
}

} // namespace CameraTest
