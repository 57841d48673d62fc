#include "handlemanager.h"
#include "imagethread.h"
#include "logcapture.h"
#include "smallcamera.h"
#include "zorcamera.h"
#include "zorcamerasdk.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QtTest>
#include <cstring>

namespace {

// What the image callback saw; written in the picture thread.
struct Frames {
    QMutex lock;
    QList<qint64> times;
    cv::Mat last;
    int count()
    {
        QMutexLocker l(&lock);
        return times.size();
    }
    static void callback(cv::Mat picture, void* user)
    {
        auto* f = static_cast<Frames*>(user);
        QMutexLocker l(&f->lock);
        f->times << QDateTime::currentMSecsSinceEpoch();
        f->last = picture;
    }
};

} // namespace

// The smart camera object with its picture thread, and the handle API over
// it, against fake cameras on loopback addresses of their own.
class TstZorCamera : public QObject {
    Q_OBJECT
    LogCapture log;

    static int logged(const QString& text) { return LogCapture::count(text); }

    // The camera listening, opened through the API.
    static bool open(SmartCamSim& cam, int& handle)
    {
        const QByteArray ip = cam.options().address.toString().toLatin1();
        tZorCameraDevInfo r = deviceRecord(cam.options().id.toLatin1().constData(), ip.constData());
        return cam.start() && ZorCameraInit(&r, -1, -1, handle) == 0;
    }
    // Pictures flowing into frames.
    static bool stream(int handle, Frames& frames)
    {
        ZorCameraRegisterImageCallBack(handle, &Frames::callback, &frames);
        ZorCameraPlay(handle);
        return QTest::qWaitFor([&] { return frames.count() >= 3; }, 10000);
    }

private slots:
    void init() { log.start(); }
    void cleanup() { log.stop(); }

    void handles()
    {
        SmartCamSim cam(smallCameraAt("127.0.0.11"));
        QVERIFY(cam.start());
        tZorCameraDevInfo r = deviceRecord("ZCAM-H", "127.0.0.11");
        int h1 = 0, h2 = 0, h3 = 0;
        QCOMPARE(ZorCameraInit(&r, -1, -1, h1), 0);
        QVERIFY(h1 >= 1);
        QCOMPARE(ZorCameraInit(&r, -1, -1, h2), 0);
        QCOMPARE(h2, h1 + 1);
        QCOMPARE(ZorCameraUnInit(h1), 0);
        QCOMPARE(ZorCameraInit(&r, -1, -1, h3), 0);
        QCOMPARE(h3, h2 + 1);
        QCOMPARE(ZorCameraPlay(h1), -6);
        QCOMPARE(ZorCameraUnInit(h1), 0);
        QCOMPARE(ZorCameraPlay(7777), -6);
        QCOMPARE(ZorCameraImageProcess(7777, nullptr, nullptr, nullptr), 0);
        // The snapshot came with the connection.
        QCOMPARE(HandleManager::get()->getCamera(h2)->snapshot, cam.parameters());

        tZorCameraDevInfo empty = deviceRecord("ZCAM-E", "");
        tZorCameraDevInfo nobody = deviceRecord("ZCAM-N", "127.0.0.12");
        int h = 99;
        QCOMPARE(ZorCameraInit(&empty, -1, -1, h), -5);
        QCOMPARE(ZorCameraInit(&nobody, -1, -1, h), -5);
        QCOMPARE(h, 99);
        ZorCameraUnInit(h2);
        ZorCameraUnInit(h3);
    }

    void settersPassTheCameraCode()
    {
        SmartCamSim cam(smallCameraAt("127.0.0.13"));
        int h = 0;
        QVERIFY(open(cam, h));
        QCOMPARE(ZorCameraSetGamma(h, 120), 0);
        cam.setResultCode("gamma", 5);
        QCOMPARE(ZorCameraSetGamma(h, 121), 5);
        QCOMPARE(ZorCameraSetExposureTime(h, 12.5), 0);
        QCOMPARE(ZorCameraSetAnalogGain(h, 2), 0);
        QCOMPARE(ZorCameraSetSharpness(h, 40), 0);
        QCOMPARE(ZorCameraSetContrast(h, 90), 0);
        QCOMPARE(ZorCameraSetIspOutFormat(h, 0x020C0066), 0);
        const QJsonObject p = cam.parameters();
        QCOMPARE(p.value("gamma").toObject().value("value").toInt(), 121);
        QCOMPARE(p.value("exposure").toObject().value("value").toDouble(), 12.5);
        QCOMPARE(p.value("ispOutFormat").toObject().value("value").toDouble(), double(0x020C0066));
        QMap<QString, QVariant> out;
        QCOMPARE(ZorCameraGetParams(h, {"width", "height"}, out, false), 0);
        QCOMPARE(out, (QMap<QString, QVariant>{{"height", 48.0}, {"width", 64.0}}));
        QVariant one;
        QCOMPARE(ZorCameraGetParam(h, "gamma", one, true), 0);
        QCOMPARE(one.toMap().value("value"), QVariant(121.0));
        QCOMPARE(ZorCameraSetHDR(h, 1), 0);
        QCOMPARE(cam.bodies("/yurv2/camera/commands").last(), (QJsonObject{{"aiqWorkingMode", true}}));
        QCOMPARE(ZorCameraCommonCall(h, "led", nullptr, 3u), 0);
        QCOMPARE(cam.bodies("/yurv2/camera/commands").last(), (QJsonObject{{"led", 3}}));
        // A camera that stops answering: the request's failure, not a success.
        cam.setStalled(true);
        QCOMPARE(ZorCameraSetGamma(h, 122), -12);
        ZorCameraUnInit(h);
    }

    // Pictures at no more than 20 a second, byte for byte as served; a frame
    // that finds no callback is dropped.
    void streaming()
    {
        SmartCamSim cam(smallCameraAt("127.0.0.14"));
        int h = 0;
        QVERIFY(open(cam, h));
        QCOMPARE(ZorCameraPlay(h), 0); // no callback yet: frames are dropped
        QVERIFY(cam.playing());
        QTRY_VERIFY(cam.picturesServed() >= 2);
        Frames frames;
        QCOMPARE(ZorCameraRegisterImageCallBack(h, &Frames::callback, &frames), 0);
        QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= 20, 10000);
        {
            QMutexLocker l(&frames.lock);
            const QList<qint64>& t = frames.times;
            // The 50 ms gate: never more than 20 requests a second. The
            // callbacks come a request's time after their requests, which
            // varies on a loaded machine: three frames of slack for that.
            const double span = double(t.last() - t.first());
            QVERIFY2((t.size() - 4) * 50.0 <= span, qPrintable(QString("%1 frames in %2 ms").arg(t.size()).arg(span)));
            QCOMPARE(frames.last.type(), CV_8UC1);
            QCOMPARE(frames.last.cols, 64);
        }
        QCOMPARE(ZorCameraStop(h), 0);
        QVERIFY(!cam.playing());
        QTRY_VERIFY(!HandleManager::get()->getCamera(h)->imageThread->isRunning());
        {
            QMutexLocker l(&frames.lock);
            QCOMPARE(cv::norm(frames.last, cam.lastPicture(), cv::NORM_INF), 0.0);
        }
        // Play again: the stream resumes.
        const int before = frames.count();
        QCOMPARE(ZorCameraPlay(h), 0);
        QTRY_VERIFY(frames.count() > before + 2);
        ZorCameraUnInit(h);
    }

    // The camera stops answering pictures: each failure counted, logged at a
    // bounded rate, the connection made again; once it answers again the
    // pictures resume by themselves.
    void silentCameraRecovers()
    {
        SmartCamSim cam(smallCameraAt("127.0.0.15"));
        int h = 0;
        QVERIFY(open(cam, h));
        Frames frames;
        QVERIFY(stream(h, frames));
        const int nullBefore = ImageThread::nullimg.load();
        const int reconnectBefore = ImageThread::reconnect.load();
        cam.setStalled(true);
        QTRY_VERIFY_WITH_TIMEOUT(ImageThread::nullimg.load() >= nullBefore + 3, 10000);
        QVERIFY(ImageThread::reconnect.load() >= reconnectBefore + 2);
        QVERIFY(logged("****mat empty****") >= 1);
        cam.setDropped(true); // now the port refuses
        QTRY_VERIFY_WITH_TIMEOUT(logged("image reconnect fail") >= 1, 10000);
        // A refused port is tried up to 20 times a second; the log says so
        // about once a second.
        QElapsedTimer t;
        t.start();
        const int attempts = ImageThread::reconnect.load();
        QTRY_VERIFY_WITH_TIMEOUT(ImageThread::reconnect.load() >= attempts + 30, 10000);
        QVERIFY2(logged("image reconnect fail") <= 2 + t.elapsed() / 1000, qPrintable(QString::number(t.elapsed())));
        const int stalledAt = frames.count();
        cam.setStalled(false);
        cam.setDropped(false);
        QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= stalledAt + 3, 10000);
        QTRY_VERIFY(logged("pictures again after") >= 1);
        ZorCameraUnInit(h);
    }

    // A thread that never connected stops with stop (-2); the control
    // channel down refuses HDR without sending anything.
    void stopWithoutConnection()
    {
        SmartCamSim cam(smallCameraAt("127.0.0.16"));
        QVERIFY(cam.start());
        cam.setDropped(true);
        tZorCameraDevInfo r = deviceRecord("ZCAM-D", "127.0.0.16");
        ZorCamera camera(&r);
        QVERIFY(!camera.controlConnected);
        QCOMPARE(camera.setHDR(true), -2);
        QCOMPARE(camera.commonCall("x", nullptr, 1), -2);
        QVERIFY(camera.requestSetParams({{"gamma", 1}}).isEmpty());
        camera.start(); // no control: the command fails, the thread starts anyway
        QVERIFY(camera.imageThread->isRunning());
        QTRY_VERIFY(ImageThread::reconnect.load() > 0);
        QCOMPARE(camera.stop(), -2);
        QTRY_VERIFY(!camera.imageThread->isRunning());
        QVERIFY(cam.paths().isEmpty());
        cv::Mat m;
        QJsonObject head;
        QCOMPARE(camera.requestImage(m, head, 100), -1);
    }

    // Giving a streaming camera up: no callback after UnInit has returned.
    void uninitEndsTheCallbacks()
    {
        SmartCamSim cam(smallCameraAt("127.0.0.17"));
        int h = 0;
        QVERIFY(open(cam, h));
        Frames frames;
        QVERIFY(stream(h, frames));
        QCOMPARE(ZorCameraUnInit(h), 0);
        const int after = frames.count();
        QTest::qWait(300);
        QCOMPARE(frames.count(), after);
        QCOMPARE(ZorCameraStop(h), -6);
    }

    // A request waits in a nested event loop; the camera given up from a
    // timer inside that wait is deleted only when the request has returned.
    void uninitInsideANestedWait()
    {
        SmartCamSim cam(smallCameraAt("127.0.0.18"));
        int h = 0;
        QVERIFY(open(cam, h));
        QPointer<ZorCamera> camera = HandleManager::get()->getCamera(h);
        Frames frames;
        ZorCameraRegisterImageCallBack(h, &Frames::callback, &frames);
        ZorCameraPlay(h);
        cam.setSlowMs(400);
        QTimer::singleShot(100, [h] { ZorCameraUnInit(h); });
        QCOMPARE(ZorCameraSetGamma(h, 7), 0); // answered after the handle was given up
        QVERIFY(!HandleManager::get()->getCamera(h));
        QTRY_VERIFY(camera.isNull());
    }

    void enumerateTheNamedCameras()
    {
        QStringList names;
        for (int i = 13; i >= 1; --i)
            names << QString("ZC-%1@127.0.1.%2").arg(i, 2, 10, QChar('0')).arg(i);
        names << "bad id!@127.0.0.1" << "ZC-X@nowhere";
        qputenv("MOULDPANEL_SMARTCAM_CAMERAS", names.join(';').toLatin1());
        QCOMPARE(ZorCameraSdkInit(0), 0);
        QVERIFY(!ACam_Client); // off the panel nothing is broadcast
        tZorCameraDevInfo list[13];
        std::memset(list, 0x5A, sizeof list);
        int count = 12;
        QCOMPARE(ZorCameraEnumerateDevice(list, count), 0);
        QCOMPARE(count, 12);
        QCOMPARE(QByteArray(list[0].devId), QByteArray("ZC-01"));
        QCOMPARE(QByteArray(list[0].ip), QByteArray("127.0.1.1"));
        QCOMPARE(QByteArray(list[11].devId), QByteArray("ZC-12"));
        QCOMPARE(int(static_cast<unsigned char>(list[12].devId[0])), 0x5A); // never written past the capacity
        QVERIFY(logged("ZC-13") >= 1);
        count = 2;
        QCOMPARE(ZorCameraEnumerateDevice(list, count), 0);
        QCOMPARE(count, 2);
        qunsetenv("MOULDPANEL_SMARTCAM_CAMERAS");
        count = 12;
        QCOMPARE(ZorCameraEnumerateDevice(list, count), 0);
        QCOMPARE(count, 0);
    }

    void mat2QImage_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("format");
        QTest::newRow("bgr") << CV_8UC3 << int(QImage::Format_RGB888);
        QTest::newRow("bgra") << CV_8UC4 << int(QImage::Format_ARGB32);
        QTest::newRow("grey") << CV_8UC1 << int(QImage::Format_Grayscale8);
        QTest::newRow("16-bit") << CV_16UC1 << int(QImage::Format_Invalid);
    }
    void mat2QImage()
    {
        QFETCH(int, type);
        QFETCH(int, format);
        cv::Mat m(4, 6, type, cv::Scalar(1, 2, 3, 4));
        const QImage img = Mat2QImage(m);
        QCOMPARE(int(img.format()), format);
        if (type == CV_8UC3)
            QCOMPARE(img.pixel(0, 0), qRgb(3, 2, 1));
        if (format == QImage::Format_Invalid)
            QVERIFY(img.isNull() && logged("ERROR: Mat could not be converted to QImage.") == 1);
    }
};

QTEST_MAIN(TstZorCamera)
#include "tst_zorcamera.moc"
