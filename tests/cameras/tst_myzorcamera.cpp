#include "cameratest.h"
#include "handlemanager.h"
#include "imagethread.h"
#include "logcapture.h"
#include "myzorcamera.h"
#include "smallcamera.h"
#include "wizardpara.h"
#include "zorcamera.h"

#include <QElapsedTimer>
#include <QtTest>
#include <memory>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace {

// The adapter made as the registry makes it: the family's prototype finds
// the cameras named in the environment, then makes the one with this id.
std::unique_ptr<CameraInterface> adapterFor(const QString& id)
{
    MyZorCamera prototype;
    for (const cameraInfo& info : prototype.FindCameras())
        if (QString::fromUtf8(info.serialNB) == id)
            return std::unique_ptr<CameraInterface>(prototype.CreateNewCamera(info));
    return nullptr;
}

void name(const QString& cameras)
{
    qputenv("MOULDPANEL_SMARTCAM_CAMERAS", cameras.toLatin1());
}

// The next new frame, within the time-out.
bool nextFrame(CameraInterface* cam, std::vector<unsigned char>& frame, int timeoutMs = 5000)
{
    return QTest::qWaitFor([&] { return cam->getImage(frame.data()); }, timeoutMs);
}

// Frames stop: the stream is stopped, its picture thread has ended, and the
// last frame is taken out.
bool drain(CameraInterface* cam, std::vector<unsigned char>& frame)
{
    cam->CameraStop();
    ZorCamera* z = HandleManager::get()->cameras.value(HandleManager::get()->cameras.lastKey(), nullptr);
    if (!z || !QTest::qWaitFor([z] { return !z->imageThread->isRunning(); }, 10000))
        return false;
    cam->getImage(frame.data());
    return true;
}

} // namespace

// The smart camera behind the camera interface, against fake cameras on
// loopback addresses of their own.
class TstMyZorCamera : public QObject {
    Q_OBJECT
    LogCapture log;

private slots:
    void init() { log.start(); }
    void cleanup()
    {
        log.stop();
        qunsetenv("MOULDPANEL_SMARTCAM_CAMERAS");
    }

    void prototype()
    {
        MyZorCamera p;
        int w = 0, h = 0;
        p.getImageResolution(w, h);
        QCOMPARE(w, 1920);
        QCOMPARE(h, 1080);
        QVERIFY(!p.CameraOpen());
        QCOMPARE(p.getIID(), QString("zorCamera_IID"));
        QVERIFY(p.setOnceExposeTime(true).isEmpty());
        QVERIFY(p.setOnceExposeTime(false).isEmpty());
        QVERIFY(!p.isHotCamera());
        name("");
        QVERIFY(p.FindCameras().isEmpty());
        name("ZB@127.0.0.22;ZA@127.0.0.21");
        const QList<cameraInfo> found = p.FindCameras();
        QCOMPARE(found.size(), 2);
        QCOMPARE(QByteArray(found[0].serialNB), QByteArray("ZA"));
        QCOMPARE(found[0].index, 0);
        QCOMPARE(found[1].index, 1);
        QCOMPARE(found[1].iid, QString("zorCamera_IID"));
        QCOMPARE(QByteArray(found[1].ip), QByteArray());
        QCOMPARE(p.findCamerasCount(true), 2);
    }

    void greyFrames()
    {
        SmartCamSim cam(smallCameraAt("127.0.0.21", "ZA"));
        QVERIFY(cam.start());
        name("ZA@127.0.0.21");
        auto a = adapterFor("ZA");
        QVERIFY(a);
        a->setColor(false);
        QVERIFY(a->CameraOpen());
        int w = 0, h = 0;
        a->getImageResolution(w, h);
        QCOMPARE(w, 64);
        QCOMPARE(h, 48);
        QCOMPARE(cam.parameters().value("ispOutFormat").toObject().value("value").toDouble(), double(0x01080001));
        QVERIFY(a->CameraStart());
        std::vector<unsigned char> frame(64 * 48, 0);
        QVERIFY(nextFrame(a.get(), frame));
        const cv::Mat served = cam.lastPicture();
        QCOMPARE(std::memcmp(frame.data(), served.data, frame.size()), 0);
        QVERIFY(a->frameTakenMs() >= 0 && a->frameTakenMs() <= CameraInterface::frameClockMs());
        CameraTest::frameNotices(a.get(), int(frame.size()));
        int fps = 0;
        a->CheckFPS(fps);
        QElapsedTimer second;
        second.start();
        QTest::qWait(1000);
        // CheckFPS counts the frames since its last call. On a starved
        // machine a second can pass without one, so the count goes on until
        // a frame came; the rate limit is judged over that whole time.
        int frames = 0;
        QVERIFY(QTest::qWaitFor([&] {
            if (a->CheckFPS(fps))
                frames += fps;
            return frames > 0;
        }, 10000));
        // At most 20 requests a second; a picture requested before the
        // interval may arrive in it, and one at each end: two more.
        QVERIFY2(frames <= second.elapsed() / 50 + 2,
                 qPrintable(QString("%1 in %2 ms").arg(frames).arg(second.elapsed())));
        QVERIFY(drain(a.get(), frame));
        std::vector<unsigned char> again(frame.size(), 0xEE);
        QVERIFY(!a->getImage(again.data()));
        QCOMPARE(again, std::vector<unsigned char>(frame.size(), 0xEE));
        // Frames delivered until the picture thread ended are still in the
        // count; after that read, nothing more may come.
        a->CheckFPS(fps);
        QTest::qWait(100);
        QVERIFY(!a->CheckFPS(fps));
        QCOMPARE(fps, 0);
    }

    void colourFrames()
    {
        SmartCamSim cam(smallCameraAt("127.0.0.24", "ZC"));
        QVERIFY(cam.start());
        name("ZC@127.0.0.24");
        auto a = adapterFor("ZC");
        a->setColor(true);
        QVERIFY(a->CameraOpen());
        QVERIFY(a->CameraStart());
        std::vector<unsigned char> frame(64 * 48 * 3, 0);
        QVERIFY(nextFrame(a.get(), frame));
        QVERIFY(drain(a.get(), frame));
        const cv::Mat served = cam.lastPicture();
        QCOMPARE(served.rows, 72);
        cv::Mat rgb;
        cv::cvtColor(served, rgb, cv::COLOR_YUV2RGB_NV21);
        QCOMPARE(rgb.total() * rgb.elemSize(), frame.size());
        QCOMPARE(std::memcmp(frame.data(), rgb.data, frame.size()), 0);
    }

    // Pictures of another size or type than the camera's are dropped with a
    // log line and never counted as frames.
    void wrongPicturesDropped_data()
    {
        QTest::addColumn<bool>("colour");
        QTest::addColumn<QString>("bad");
        QTest::newRow("grey, wider") << false << "size";
        QTest::newRow("grey, three channels") << false << "channels";
        QTest::newRow("grey, lying description") << false << "lying";
        QTest::newRow("colour, wider") << true << "size";
        QTest::newRow("colour, three channels") << true << "channels";
    }
    void wrongPicturesDropped()
    {
        QFETCH(bool, colour);
        QFETCH(QString, bad);
        SmartCamSim cam(smallCameraAt("127.0.0.25", "ZW"));
        QVERIFY(cam.start());
        name("ZW@127.0.0.25");
        auto a = adapterFor("ZW");
        a->setColor(colour);
        QVERIFY(a->CameraOpen());
        SmartCamSim::Bad kind;
        QVERIFY(SmartCamSim::parseBad(bad, &kind));
        cam.setBad(kind);
        auto* z = static_cast<MyZorCamera*>(a.get());
        QVERIFY(a->CameraStart());
        QTRY_VERIFY_WITH_TIMEOUT(z->droppedFrames() >= 3, 5000);
        std::vector<unsigned char> frame(64 * 48 * (colour ? 3 : 1), 0);
        QVERIFY(!a->getImage(frame.data()));
        int fps = 0;
        QVERIFY(!a->CheckFPS(fps));
        QVERIFY(LogCapture::count("dropped") >= 1);
        cam.setBad(SmartCamSim::Bad::None);
        QVERIFY(nextFrame(a.get(), frame));
    }

    // A camera without a size is not opened; nor is one that comes back from
    // a restart with another size than the view was made for.
    void sizeMustStay()
    {
        {
            SmartCamSim cam(smallCameraAt("127.0.0.26", "ZS"));
            QVERIFY(cam.start());
            cam.setBad(SmartCamSim::Bad::NoResult);
            name("ZS@127.0.0.26");
            auto a = adapterFor("ZS");
            QVERIFY(!a->CameraOpen());
            QVERIFY(HandleManager::get()->cameras.isEmpty());
        }
        SmartCamSim::Options o = smallCameraAt("127.0.0.27", "ZT");
        auto cam = std::make_unique<SmartCamSim>(o);
        QVERIFY(cam->start());
        name("ZT@127.0.0.27");
        auto a = adapterFor("ZT");
        QVERIFY(a->CameraOpen());
        a->CameraStart();
        a->CameraLost();
        cam.reset();
        o.width = 128;
        cam = std::make_unique<SmartCamSim>(o);
        QVERIFY(cam->start());
        QVERIFY(!a->CameraRestart());
        QVERIFY(LogCapture::count("instead of") >= 1);
        int w = 0, h = 0;
        a->getImageResolution(w, h);
        QCOMPARE(w, 64);
        QVERIFY(HandleManager::get()->cameras.isEmpty());
    }

    // The camera goes away: no frames in the next second, reported lost;
    // restarts fail (logged once) until it is back, here at another address
    // under the same id.
    void lostAndBack()
    {
        auto cam = std::make_unique<SmartCamSim>(smallCameraAt("127.0.0.28", "ZL"));
        QVERIFY(cam->start());
        name("ZL@127.0.0.28");
        auto a = adapterFor("ZL");
        QVERIFY(a->CameraOpen());
        QVERIFY(a->CameraStart());
        std::vector<unsigned char> frame(64 * 48, 0);
        QVERIFY(nextFrame(a.get(), frame));
        int fps = 0;
        a->CheckFPS(fps);
        ZorCamera* z = HandleManager::get()->cameras.value(HandleManager::get()->cameras.lastKey(), nullptr);
        QVERIFY(z);
        const int attempts = ImageThread::reconnect.load();
        cam->setDropped(true);
        // A picture on its way may still come; once a connection attempt
        // after the drop has failed, none is.
        QVERIFY(QTest::qWaitFor([&] { return ImageThread::reconnect.load() > attempts && !z->imageConnected.load(); },
                                10000));
        a->CheckFPS(fps);
        QTest::qWait(1100);
        QVERIFY(!a->CheckFPS(fps));
        QCOMPARE(fps, 0);
        // Asked to restart the camera program; without discovery (off the
        // panel) there is no way to send it, which is told.
        QVERIFY(!a->isCameraConnect());
        QCOMPARE(LogCapture::count("\"ZL\" restart not sent"), 1);
        a->CameraLost();
        QVERIFY(HandleManager::get()->cameras.isEmpty());
        QVERIFY(!a->CameraRestart());
        QVERIFY(!a->CameraRestart());
        QVERIFY(!a->CameraRestart());
        QCOMPARE(LogCapture::count("not back yet"), 1);
        cam.reset();
        SmartCamSim moved(smallCameraAt("127.0.0.29", "ZL"));
        QVERIFY(moved.start());
        name("ZX@127.0.0.30;ZL@127.0.0.29");
        QVERIFY(a->CameraRestart());
        QCOMPARE(HandleManager::get()->cameras.size(), 1);
        QVERIFY(nextFrame(a.get(), frame));
        QVERIFY(LogCapture::count("back after 3 attempts") == 1);
        a->CameraLost();
    }

    // A mono camera asked for colour refuses the format: named once in the
    // log with the format and its code, kept as the view's camera but
    // closed (it never delivers, so the view holds the machine), never asked
    // to restart and never reopened.
    void refusedFormatIsToldOnceAndNotRetried()
    {
        SmartCamSim::Options o = smallCameraAt("127.0.0.33", "ZM.1");
        o.mono = true;
        SmartCamSim cam(o);
        QVERIFY(cam.start());
        name("ZM.1@127.0.0.33");
        auto a = adapterFor("ZM.1");
        QVERIFY(a);
        a->setColor(true);
        QVERIFY(a->CameraOpen());
        QVERIFY(HandleManager::get()->cameras.isEmpty());
        QCOMPARE(LogCapture::count("smart camera \"ZM.1\" refuses the picture format NV21 (0x020c0066) with code -3"), 1);
        int w = 0, h = 0;
        a->getImageResolution(w, h);
        QCOMPARE(QSize(w, h), QSize(64, 48));
        const int requests = cam.paths().size();
        QVERIFY(a->CameraStart());
        std::vector<unsigned char> frame(64 * 48 * 3, 0);
        QVERIFY(!nextFrame(a.get(), frame, 1500));
        int fps = 0;
        QVERIFY(!a->CheckFPS(fps));
        QVERIFY(!a->isCameraConnect());
        QCOMPARE(LogCapture::count("restart"), 0);
        a->CameraLost();
        for (int i = 0; i < 3; ++i)
            QVERIFY(!a->CameraRestart());
        QCOMPARE(cam.paths().size(), requests);
        QCOMPARE(LogCapture::count("refuses the picture format"), 1);
        QVERIFY(static_cast<MyZorCamera*>(a.get())->formatRefused());
        // The same camera in grey opens.
        auto grey = adapterFor("ZM.1");
        grey->setColor(false);
        QVERIFY(grey->CameraOpen());
        grey->CameraClose();
    }

    // A restart waits in nested event loops; one started from a timer inside
    // that wait returns at once, and one handle is open afterwards.
    void restartIsNotReentered()
    {
        SmartCamSim cam(smallCameraAt("127.0.0.31", "ZR"));
        QVERIFY(cam.start());
        cam.setSlowMs(300);
        name("ZR@127.0.0.31");
        auto a = adapterFor("ZR");
        int inner = -1;
        QTimer::singleShot(100, [&] { inner = a->CameraRestart() ? 1 : 0; });
        QVERIFY(a->CameraRestart());
        QCOMPARE(inner, 0);
        QCOMPARE(HandleManager::get()->cameras.size(), 1);
        std::vector<unsigned char> frame(64 * 48, 0);
        QVERIFY(nextFrame(a.get(), frame));
        a->CameraClose();
        QVERIFY(HandleManager::get()->cameras.isEmpty());
    }

    void restoreDefaults()
    {
        SmartCamSim cam(smallCameraAt("127.0.0.32", "ZD"));
        QVERIFY(cam.start());
        name("ZD@127.0.0.32");
        auto a = adapterFor("ZD");
        QVERIFY(a->CameraOpen());
        a->SetGamma(7);
        WizardPara p;
        WizardPara before = p;
        a->RestoreDefaultSettings(&p, 2);
        for (int n = 0; n < 8; ++n) {
            if (n == 2)
                continue;
            QCOMPARE(p.exposeTime[n], before.exposeTime[n]);
            QCOMPARE(p.gamma[n], before.gamma[n]);
        }
        QCOMPARE(p.exposeTime[2], 20);
        QCOMPARE(p.adjustPlus[2], 1);
        QCOMPARE(p.sharp[2], 50);
        QCOMPARE(p.contrast[2], 100);
        QCOMPARE(p.gamma[2], 100);
        const QJsonObject params = cam.parameters();
        QCOMPARE(params.value("gamma").toObject().value("value").toInt(), 100);
        QCOMPARE(params.value("exposure").toObject().value("value").toInt(), 20);
        QCOMPARE(params.value("sharp").toObject().value("value").toInt(), 50);
        QVERIFY(cam.playing());
        a->CameraLost();
    }
};

QTEST_MAIN(TstMyZorCamera)
#include "tst_myzorcamera.moc"
