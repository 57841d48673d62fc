#include "cameratest.h"
#include "gigerepair.h"
#include "mindcamera.h"
#include "mvsdksim.h"
#include "simscene.h"
#include "wizardpara.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using CameraTest::nextFrame;
using CameraTest::nextTaken;

// The GigE camera driver on the SDK stand-in: enumeration, opening, frames in
// the system's byte order, settings on the camera's ranges, and a camera that
// goes away and comes back.
class TstMindCamera : public QObject {
    Q_OBJECT

    std::unique_ptr<MindCamera> prototype;

    void configure(const char* cameras)
    {
        qputenv("MOULDPANEL_MVSIM_CAMERAS", cameras);
        MvSim_Configure();
    }
    std::unique_ptr<CameraInterface> create(const char* serial)
    {
        const QList<cameraInfo> list = prototype->FindCameras();
        for (const cameraInfo& info : list)
            if (qstrcmp(info.serialNB, serial) == 0)
                return std::unique_ptr<CameraInterface>(prototype->CreateNewCamera(info));
        return nullptr;
    }
    static QByteArray log() { return CameraTest::callLog(MvSim_CallLog); }
    static double value(const char* serial, const char* name)
    {
        double v = -1;
        MvSim_GetValue(serial, name, &v);
        return v;
    }

private slots:
    void init()
    {
        qunsetenv("MOULDPANEL_ON_PANEL");
        qunsetenv("MOULDPANEL_NO_GIGE_REPAIR");
        prototype = std::make_unique<MindCamera>();
    }
    void cleanup()
    {
        prototype.reset();
        SetGigeRepairFunction(nullptr);
    }

    void enumeratesAtMostTwelve()
    {
        QByteArray many;
        for (int i = 0; i < 13; ++i)
            many += "S" + QByteArray::number(100 + i) + ";";
        configure(many.constData());
        const QList<cameraInfo> list = prototype->FindCameras();
        QCOMPARE(list.size(), 12);
        QCOMPARE(list.at(11).index, 11);
        QCOMPARE(QByteArray(list.at(11).serialNB), QByteArray("S111"));
        QCOMPARE(list.at(0).iid, QString("mindCamera_IID"));
        QCOMPARE(list.at(0).reserved, 0);
        QCOMPARE(QByteArray(list.at(0).ip), QByteArray());
        QCOMPARE(prototype->findCamerasCount(false), 12);
        QVERIFY(!prototype->CameraOpen()); // a prototype has no device
    }

    // Off the panel, or when switched off, the address repair never runs.
    void repairSeam_data()
    {
        QTest::addColumn<QByteArray>("onPanel");
        QTest::addColumn<QByteArray>("noRepair");
        QTest::addColumn<int>("runs");
        QTest::newRow("off the panel") << QByteArray() << QByteArray() << 0;
        QTest::newRow("panel, switched off") << QByteArray("1") << QByteArray("1") << 0;
        QTest::newRow("panel") << QByteArray("1") << QByteArray() << 1;
    }
    void repairSeam()
    {
        QFETCH(QByteArray, onPanel);
        QFETCH(QByteArray, noRepair);
        QFETCH(int, runs);
        static int calls;
        calls = 0;
        SetGigeRepairFunction([]() { return ++calls, 0; });
        if (!onPanel.isEmpty())
            qputenv("MOULDPANEL_ON_PANEL", onPanel);
        if (!noRepair.isEmpty())
            qputenv("MOULDPANEL_NO_GIGE_REPAIR", noRepair);
        configure("R1");
        QCOMPARE(prototype->FindCameras().size(), 1);
        QCOMPARE(calls, runs);
    }

    void opensAtFullSensor()
    {
        configure("W1,size=1280x960");
        auto cam = create("W1");
        QVERIFY(cam);
        cam->setColor(false);
        QVERIFY(cam->CameraOpen());
        int w = 0, h = 0;
        cam->getImageResolution(w, h);
        QCOMPARE(w, 1280);
        QCOMPARE(h, 960);
        MvResolution res;
        QCOMPARE(MvSim_LastResolution("W1", &res), 0);
        const auto* bytes = reinterpret_cast<const unsigned char*>(&res);
        QCOMPARE(int(bytes[0]), 255);
        auto intAt = [&](int off) { int v; std::memcpy(&v, bytes + off, 4); return v; };
        QCOMPARE(intAt(52), 0);
        QCOMPARE(intAt(56), 0);
        QCOMPARE(intAt(60), 1280);
        QCOMPARE(intAt(64), 960);
        QCOMPARE(intAt(68), 1280);
        QCOMPARE(intAt(72), 960);
        const QByteArray calls = log();
        QVERIFY(calls.contains("CameraSetMediaType W1 1\nCameraSetIspOutFormat W1 0x01080001\nCameraSetAeState W1 0\n"));
        QVERIFY(calls.contains("CameraCommonCall W1 set_online_detect_interval(500)"));
        cam->CameraClose();
        QCOMPARE(value("W1", "open"), 0.0);
    }

    // The pattern's pixel (x, y) of frame n leaves the SDK as bytes (x, y, n)
    // or grey x + y + n; colour frames reach the view as (n, y, x), three
    // bytes a pixel and nothing after them, also where the camera's
    // processing cannot put red first and the driver turns them round.
    // Frames are copied out (getImage) or taken by trading buffers with the
    // caller (takeImage); either way each is whole and handed out once.
    void framesInSystemByteOrder_data()
    {
        QTest::addColumn<QByteArray>("sensor");
        QTest::addColumn<bool>("colour");
        QTest::addColumn<bool>("trade");
        for (const bool trade : {false, true}) {
            const char* how = trade ? ", traded" : ", copied";
            QTest::addRow("colour sensor, colour%s", how) << QByteArray("colour") << true << trade;
            QTest::addRow("colour sensor, colour, blue first only%s", how) << QByteArray("colour,isp=bgr") << true
                                                                        << trade;
            QTest::addRow("colour sensor, grey%s", how) << QByteArray("colour") << false << trade;
            QTest::addRow("grey sensor, grey%s", how) << QByteArray("mono") << false << trade;
            QTest::addRow("grey sensor, colour%s", how) << QByteArray("mono") << true << trade;
        }
    }
    void framesInSystemByteOrder()
    {
        QFETCH(QByteArray, sensor);
        QFETCH(bool, colour);
        QFETCH(bool, trade);
        configure("P1,size=320x240,source=pattern,sensor=" + sensor);
        auto cam = create("P1");
        cam->setColor(colour);
        QVERIFY(cam->CameraOpen());
        QVERIFY(cam->CameraStart());
        const int bpp = colour ? 3 : 1;
        const bool colourIn = colour && sensor.startsWith("colour");
        // Several frames in a row: each whole and newer than the one before
        // (the driver reuses its buffers from frame to frame; traded, it
        // writes into the buffers the caller gave back).
        int last = -1;
        std::vector<unsigned char> frame(320 * 240 * bpp, 0xEE);
        for (int k = 0; k < 4; ++k) {
            const unsigned char* given = frame.data();
            std::fill(frame.begin(), frame.end(), 0xEE);
            QVERIFY(trade ? nextTaken(cam.get(), frame) : nextFrame(cam.get(), frame));
            QCOMPARE(frame.size(), size_t(320 * 240 * bpp));
            QCOMPARE(frame.data() != given, trade);
            const int n = frame[0]; // pixel (0, 0) holds the frame number either way
            QVERIFY2(n != last, qPrintable(QString("frame %1 handed out twice").arg(n)));
            last = n;
            int bad = 0;
            for (int y = 0; y < 240; ++y) {
                for (int x = 0; x < 320; ++x) {
                    const unsigned char* p = frame.data() + (y * 320 + x) * bpp;
                    const int g = (x + y + n) & 255;
                    if (colourIn)
                        bad += p[0] != n || p[1] != (y & 255) || p[2] != (x & 255);
                    else if (colour)
                        bad += p[0] != g || p[1] != g || p[2] != g;
                    else
                        bad += p[0] != g;
                }
            }
            QCOMPARE(bad, 0);
        }
        // Stopped, with the last frame taken: nothing more is handed out, and
        // the caller's buffer stays as it was.
        cam->CameraStop();
        cam->CameraClose();
        cam->takeImage(frame);
        const std::vector<unsigned char> kept = frame;
        const unsigned char* keptAt = frame.data();
        QVERIFY(!cam->takeImage(frame));
        QVERIFY(!cam->getImage(frame.data()));
        QVERIFY(frame == kept);
        QCOMPARE(frame.data(), keptAt);
    }

    // A still mould without noise is served from the stand-in's prepared
    // scene: frame after frame it still reaches the caller whole, red first,
    // whichever order the camera's processing can give.
    void stillMouldFramesWhole_data()
    {
        QTest::addColumn<QByteArray>("camera");
        QTest::addRow("red first in the camera") << QByteArray("M1,size=160x120");
        QTest::addRow("blue first only") << QByteArray("M1,size=160x120,isp=bgr");
    }
    void stillMouldFramesWhole()
    {
        QFETCH(QByteArray, camera);
        configure(camera.constData());
        sim::ImageSource scene;
        scene.configure("mould", 160, 120);
        scene.forceDefect(0);
        std::vector<unsigned char> expected(160 * 120 * 3);
        scene.render(0, 0, 3, expected.data());
        for (size_t i = 0; i < expected.size(); i += 3)
            std::swap(expected[i], expected[i + 2]);
        auto cam = create("M1");
        cam->setColor(true);
        QVERIFY(cam->CameraOpen());
        QVERIFY(cam->CameraStart());
        std::vector<unsigned char> frame(expected.size());
        for (int k = 0; k < 4; ++k) {
            std::fill(frame.begin(), frame.end(), 0xEE);
            QVERIFY(nextTaken(cam.get(), frame));
            QVERIFY2(frame == expected, qPrintable(QString("frame %1").arg(k)));
        }
        cam->CameraStop();
        cam->CameraClose();
    }

    // A buffer of another size than a frame gets nothing, smaller or larger
    // (a frame copied into part of a larger buffer would pass for a whole
    // picture), and the frame waits for a buffer that fits.
    void handOverIntoOtherSizes()
    {
        configure("S1,size=64x48,source=pattern,sensor=colour");
        auto cam = create("S1");
        cam->setColor(true);
        QVERIFY(cam->CameraOpen());
        QVERIFY(cam->CameraStart());
        // A frame comes and nobody takes it.
        CameraTest::FrameTally count(cam.get());
        QTRY_VERIFY_WITH_TIMEOUT(count() > 0, 5000);
        cam->CameraStop();
        cam->CameraClose();

        for (const size_t size : {size_t(64 * 48 * 3 - 1), size_t(64 * 48 * 3 + 64), size_t(64 * 48 * 4), size_t(64 * 48)}) {
            std::vector<unsigned char> other(size, 0x11);
            const unsigned char* at = other.data();
            QVERIFY(!cam->takeImage(other));
            QCOMPARE(other.data(), at);
            QVERIFY(std::all_of(other.begin(), other.end(), [](unsigned char b) { return b == 0x11; }));
        }

        std::vector<unsigned char> fits(64 * 48 * 3, 0x22);
        QVERIFY(cam->takeImage(fits));
        const int n = fits[0];
        QCOMPARE(int(fits[3 * (47 * 64 + 63) + 2]), 63); // last pixel: x in byte 2
        QCOMPARE(int(fits[3 * (47 * 64 + 63)]), n);
        QVERIFY(!cam->takeImage(fits));
    }

    // A frame the library fails to process is dropped: the buffer it was to
    // be processed into holds an older frame (or none), which must not pass
    // for a new picture of the mould. Every frame handed out is newer than
    // the one before, and frames come again after the failures.
    void failedProcessingIsDropped_data()
    {
        QTest::addColumn<bool>("trade");
        QTest::newRow("copied") << false;
        QTest::newRow("traded") << true;
    }
    void failedProcessingIsDropped()
    {
        QFETCH(bool, trade);
        configure("P1,size=64x48,source=pattern,sensor=mono");
        auto cam = create("P1");
        QVERIFY(cam->CameraOpen());
        QVERIFY(cam->CameraStart());
        std::vector<unsigned char> frame(64 * 48);
        const auto next = [&] { return trade ? nextTaken(cam.get(), frame) : nextFrame(cam.get(), frame); };
        // Two frames first, so that both of the driver's buffers have held one.
        QVERIFY(next());
        QVERIFY(next());
        int last = frame[0]; // pixel (0, 0) holds the frame number
        QCOMPARE(MvSim_FailProcessing("P1", 3), 0);
        for (int k = 0; k < 4; ++k) {
            QVERIFY(next());
            const int n = frame[0];
            const int ahead = (n - last) & 255;
            QVERIFY2(ahead > 0 && ahead < 128, qPrintable(QString("frame %1 after frame %2").arg(n).arg(last)));
            last = n;
        }
        cam->CameraStop();
        cam->CameraClose();
    }

    // A frame of another shape than the camera was opened at is dropped, also
    // one with as many pixels: its rows would be read at the wrong length.
    void otherShapeIsDropped_data()
    {
        QTest::addColumn<int>("frameWidth");
        QTest::addColumn<int>("frameHeight");
        QTest::addColumn<bool>("handedOut");
        QTest::newRow("as opened") << 64 << 48 << true;
        QTest::newRow("turned") << 48 << 64 << false;
        QTest::newRow("as many pixels, wider") << 128 << 24 << false;
        QTest::newRow("a row more") << 64 << 49 << false;
    }
    void otherShapeIsDropped()
    {
        QFETCH(int, frameWidth);
        QFETCH(int, frameHeight);
        QFETCH(bool, handedOut);
        configure("F1,size=64x48,source=pattern,sensor=mono");
        auto cam = create("F1");
        cam->setColor(false);
        QVERIFY(cam->CameraOpen());
        QCOMPARE(MvSim_SetFrameSize("F1", frameWidth, frameHeight), 0);
        QVERIFY(cam->CameraStart());
        // The driver asks for a frame only once it has dealt with the one
        // before: at the third, two have been through it.
        QTRY_VERIFY_WITH_TIMEOUT(value("F1", "frames") >= 3, 5000);
        std::vector<unsigned char> frame(64 * 48, 0xEE);
        if (handedOut) {
            QVERIFY(nextFrame(cam.get(), frame));
        } else {
            QVERIFY(!cam->getImage(frame.data()));
            QVERIFY(std::all_of(frame.begin(), frame.end(), [](unsigned char b) { return b == 0xEE; }));
        }
        cam->CameraStop();
        cam->CameraClose();
    }

    // Frames flow at most at the grab loop's pace (one pass sleeps 50 ms).
    void deliversAtGrabRate()
    {
        configure("F1,size=64x48,fps=60");
        auto cam = create("F1");
        QVERIFY(cam->CameraOpen());
        QVERIFY(cam->CameraStart());
        CameraTest::FrameTally count(cam.get());
        QTRY_VERIFY_WITH_TIMEOUT(count() > 0, 5000);
        QElapsedTimer t;
        t.start();
        count.frames = 0;
        QTRY_VERIFY_WITH_TIMEOUT(count() >= 10, 10000);
        const int frames = count.frames;
        QVERIFY2(frames <= t.elapsed() / 50 + 2, qPrintable(QString("%1 frames in %2 ms").arg(frames).arg(t.elapsed())));
        std::vector<unsigned char> buf(64 * 48), canary(64 * 48, 0x5A);
        cam->CameraStop();
        cam->CameraClose();
        cam->getImage(buf.data()); // the last frame, if one was waiting
        buf = canary;
        QVERIFY(!cam->getImage(buf.data()));
        QVERIFY(buf == canary);
        int fps = -1;
        cam->CheckFPS(fps);
        QVERIFY(!cam->CheckFPS(fps));
        QCOMPARE(fps, 0);
    }

    void settingsOnCameraRanges()
    {
        configure("G1,gain=16:256,sharpness=0:50,contrast=0:400,gamma=10:260");
        auto cam = create("G1");
        cam->setColor(true);
        QVERIFY(cam->CameraOpen());
        cam->SetAdjustPlus(64);
        QCOMPARE(value("G1", "gain"), 256.0);
        cam->SetAdjustPlus(0);
        QCOMPARE(value("G1", "gain"), 16.0);
        cam->SetSharp(100);
        QCOMPARE(value("G1", "sharpness"), 50.0); // not stuck at the minimum
        cam->SetContrast(100);
        QCOMPARE(value("G1", "contrast"), 200.0);
        cam->SetGamma(250);
        QCOMPARE(value("G1", "gamma"), 260.0);
        cam->SetExposeTime(12);
        QCOMPARE(value("G1", "exposure"), 12000.0);
        cam->SetWDR(1);
        QCOMPARE(value("G1", "wdr"), 1.0);
        cam->CameraSetSpeed(1);
        QCOMPARE(value("G1", "speed"), 2.0); // colour frames: one up
        cam->CameraChangeTrig(true);
        QCOMPARE(value("G1", "trigger"), 2.0);
        cam->CameraChangeTrig(false);
        QCOMPARE(value("G1", "trigger"), 0.0);
        QCOMPARE(cam->setOnceExposeTime(true), QJsonObject());
        QCOMPARE(value("G1", "aeState"), 1.0);
        const QJsonObject ae = cam->setOnceExposeTime(false);
        QCOMPARE(ae.value("ExposureTime").toDouble(), 12000.0);
        QVERIFY(ae.value("Gain").isDouble());
        QVERIFY(log().contains("CameraSetAeExposureRange G1 0.0 100000.0"));
        cam->CameraClose();
        QCOMPARE(cam->setOnceExposeTime(false), QJsonObject()); // nothing to report
    }

    void scale_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("scale");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("back");
        QTest::newRow("one to one") << 37 << 0 << 100 << 100 << 37 << 37;
        QTest::newRow("narrow range") << 100 << 0 << 50 << 100 << 50 << 100;
        QTest::newRow("narrow, odd step") << 37 << 0 << 50 << 100 << 18 << 36;
        QTest::newRow("wide range") << 125 << 10 << 260 << 250 << 135 << 125;
        QTest::newRow("offset range") << 64 << 16 << 256 << 64 << 256 << 64;
        QTest::newRow("empty range") << 50 << 7 << 7 << 100 << 7 << 0;
        QTest::newRow("reversed range") << 50 << 9 << 3 << 100 << 9 << 0;
    }
    void scale()
    {
        QFETCH(int, step);
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(int, scale);
        QFETCH(int, value);
        QFETCH(int, back);
        QCOMPARE(MindCamera::stepToValue(step, min, max, scale), value);
        QCOMPARE(MindCamera::valueToStep(value, min, max, scale), back);
    }

    // Factory settings read back without dividing by a range narrower than the
    // scale, and nothing written for a camera that is not open.
    void restoreDefaults()
    {
        configure("D1,gain=16:16,sharpness=0:50,contrast=20:20,gamma=0:500");
        auto cam = create("D1");
        QVERIFY(cam->CameraOpen());
        cam->SetExposeTime(30);
        cam->CameraChangeTrig(true); // the cycle's trigger outlives the factory set
        WizardPara p;
        p.cameraSpeed = 1;
        for (int f : {3, 11, 19, 27, 35})
            p.setField(f, -1);
        cam->RestoreDefaultSettings(&p, 3);
        QCOMPARE(p.exposeTime[3], 12);   // what automatic exposure settled on: 12000 us
        QCOMPARE(p.adjustPlus[3], 0);   // empty gain range
        QCOMPARE(p.sharp[3], 50);  // 25 of 0..50
        QCOMPARE(p.contrast[3], 0);   // empty contrast range
        QCOMPARE(p.gamma[3], 125); // 250 of 0..500
        QCOMPARE(value("D1", "speed"), 1.0);
        QCOMPARE(value("D1", "trigger"), 2.0);
        QCOMPARE(value("D1", "playing"), 1.0);
        cam->CameraStop();
        cam->CameraClose();
        p.exposeTime[3] = 77;
        cam->RestoreDefaultSettings(&p, 3);
        QCOMPARE(p.exposeTime[3], 77);
        cam->RestoreDefaultSettings(&p, 8); // no camera number 8: nothing written
    }

    void connectionMessages()
    {
        configure("M1,size=64x48");
        auto cam = create("M1");
        QVERIFY(cam->CameraOpen());
        QVERIFY(cam->CameraStart());
        QVERIFY(cam->isCameraConnect());
        QCOMPARE(MvSim_FireConnection("M1", MV_CONNECTION_LOST), 0);
        QTRY_VERIFY(!cam->isCameraConnect());
        QCOMPARE(MvSim_FireConnection("M1", MV_CONNECTION_BACK), 0);
        QTRY_VERIFY(cam->isCameraConnect());
        cam->CameraStop();
        cam->CameraClose();
    }

    // Pulled mid-run: reported lost, searched again while away, and back
    // once it is listed with the same serial number and delivers.
    void pulledAndReturned()
    {
        configure("L1,size=64x48,source=pattern;L2,size=64x48");
        auto cam = create("L1");
        QVERIFY(cam->CameraOpen());
        QVERIFY(cam->CameraStart());
        std::vector<unsigned char> frame(64 * 48);
        QVERIFY(nextFrame(cam.get(), frame));
        MvSim_SetPresent("L1", 0);
        QTRY_VERIFY(!cam->isCameraConnect());
        cam->CameraLost();
        QCOMPARE(value("L1", "open"), 0.0);
        QVERIFY(!cam->CameraRestart());
        QVERIFY(!cam->CameraRestart());
        MvSim_SetPresent("L1", 1);
        QTRY_VERIFY_WITH_TIMEOUT(cam->CameraRestart(), 10000);
        QVERIFY(cam->isCameraConnect());
        QVERIFY(nextFrame(cam.get(), frame));
        cam->CameraStop();
        cam->CameraClose();
    }

    // The SDK frees a frame buffer with the handle it belongs to: a close
    // while the buffer is out takes it back, the reopened camera serves
    // again, and passing the old buffer afterwards is refused and counted.
    void closedHandleTakesItsBuffer()
    {
        configure("B1,size=32x24");
        MvDeviceRecord list[2] {};
        int count = 2;
        QCOMPARE(CameraEnumerateDevice(list, &count), MV_STATUS_OK);
        QCOMPARE(count, 1);
        CameraHandle h = 0;
        QCOMPARE(CameraInit(&list[0], -1, -1, &h), MV_STATUS_OK);
        QCOMPARE(CameraPlay(h), MV_STATUS_OK);
        MvFrameHead head {};
        unsigned char* raw = nullptr;
        QCOMPARE(CameraGetImageBuffer(h, &head, &raw, 1000), MV_STATUS_OK);
        QCOMPARE(value("B1", "bufferOut"), 1.0);
        QCOMPARE(CameraUnInit(h), MV_STATUS_OK);
        QCOMPARE(value("B1", "bufferOut"), 0.0);
        QVERIFY(log().contains("CameraUnInit B1 frame buffer still out: taken back"));
        std::vector<unsigned char> out(32 * 24 * 3);
        QCOMPARE(CameraImageProcess(h, raw, out.data(), &head), MV_STATUS_INVALID_HANDLE);
        QCOMPARE(CameraReleaseImageBuffer(0, raw), MV_STATUS_INVALID_HANDLE);
        QCOMPARE(value("B1", "staleBufferUses"), 2.0);

        CameraHandle again = 0;
        QCOMPARE(CameraInit(&list[0], -1, -1, &again), MV_STATUS_OK);
        QCOMPARE(CameraPlay(again), MV_STATUS_OK);
        unsigned char* fresh = nullptr;
        QCOMPARE(CameraGetImageBuffer(again, &head, &fresh, 1000), MV_STATUS_OK);
        QCOMPARE(CameraImageProcess(again, fresh, out.data(), &head), MV_STATUS_OK);
        QCOMPARE(CameraReleaseImageBuffer(again, fresh), MV_STATUS_OK);
        QCOMPARE(CameraReleaseImageBuffer(again, fresh), MV_STATUS_INVALID_ARGUMENT); // not out twice
        QCOMPARE(CameraUnInit(again), MV_STATUS_OK);
        QCOMPARE(value("B1", "staleBufferUses"), 2.0);
    }

    // Closed (or lost) again and again while the grab thread holds a frame:
    // it lets the frame go before the handle closes, and every reopening
    // delivers. Four cameras at once, 25 closes each.
    void closeInTheMiddleOfFrames()
    {
        const char* const serials[] = {"C1", "C2", "C3", "C4"};
        configure("C1,size=64x48,process=20;C2,size=64x48,process=20,sensor=mono;"
                  "C3,size=64x48,process=20;C4,size=64x48,process=20");
        std::vector<std::unique_ptr<CameraInterface>> cams;
        for (const char* serial : serials) {
            cams.push_back(create(serial));
            QVERIFY(cams.back());
        }
        constexpr int kCloses = 25;
        // Waits for a condition without an event loop; false after 5 s.
        const auto waitFor = [](const std::function<bool()>& ready) {
            QElapsedTimer t;
            t.start();
            while (!ready()) {
                if (t.elapsed() > 5000)
                    return false;
                QThread::usleep(200);
            }
            return true;
        };
        QStringList failures[4];
        std::vector<std::thread> runners;
        for (int k = 0; k < 4; ++k) {
            runners.emplace_back([&, k] {
                CameraInterface* cam = cams[size_t(k)].get();
                const char* serial = serials[k];
                std::vector<unsigned char> frame(64 * 48);
                for (int i = 0; i < kCloses; ++i) {
                    if (!cam->CameraOpen() || !cam->CameraStart()) {
                        failures[k] << QString("%1 did not open after %2 closes").arg(serial).arg(i);
                        return;
                    }
                    if (!waitFor([&] { return cam->getImage(frame.data()); })) {
                        failures[k] << QString("%1 delivered nothing after %2 closes").arg(serial).arg(i);
                        return;
                    }
                    // Close while the next frame is in the grab thread's hands.
                    if (!waitFor([&] { return value(serial, "bufferOut") == 1.0; })) {
                        failures[k] << QString("%1 sent no second frame after %2 closes").arg(serial).arg(i);
                        return;
                    }
                    if (i % 2)
                        cam->CameraLost();
                    else
                        cam->CameraClose();
                    if (value(serial, "open") != 0.0 || value(serial, "bufferOut") != 0.0)
                        failures[k] << QString("%1 still open or holding a buffer after close %2").arg(serial).arg(i);
                }
            });
        }
        for (std::thread& t : runners)
            t.join();
        for (const QStringList& f : failures)
            QVERIFY2(f.isEmpty(), qPrintable(f.join("; ")));
        for (const char* serial : serials)
            QCOMPARE(value(serial, "staleBufferUses"), 0.0);
        QVERIFY(!log().contains("taken back")); // never closed under a held frame
    }

    // A camera that lost its cable comes back from its own defaults: the
    // restart sets what the view had set, with the same calls as at opening,
    // and the trigger the driver believes in is the camera's.
    void settingsBackAfterCableDrop_data()
    {
        QTest::addColumn<bool>("external");
        QTest::newRow("external trigger") << true;
        QTest::newRow("free run") << false;
    }
    void settingsBackAfterCableDrop()
    {
        QFETCH(bool, external);
        configure("S1,size=64x48,gain=16:256,sharpness=0:100,contrast=0:200,gamma=0:250");
        auto cam = create("S1");
        cam->setColor(true);
        QVERIFY(cam->CameraOpen());
        // What the view sets at opening, then the cycle's trigger and speed.
        cam->CameraChangeTrig(false);
        cam->SetAdjustPlus(32);
        cam->SetExposeTime(25);
        cam->SetContrast(40);
        cam->SetSharp(70);
        cam->SetGamma(90);
        cam->SetWDR(1);
        cam->SetWB();
        cam->CameraSetSpeed(1);
        cam->CameraChangeTrig(external);
        QVERIFY(cam->CameraStart());
        std::vector<unsigned char> frame(64 * 48 * 3);
        QVERIFY(nextFrame(cam.get(), frame));
        const char* const names[] = {"gain", "exposure", "contrast", "sharpness", "gamma", "wdr", "speed", "trigger", "aeState"};
        QMap<QString, double> before;
        for (const char* n : names)
            before[n] = value("S1", n);
        QCOMPARE(before["trigger"], external ? 2.0 : 0.0);
        QCOMPARE(before["exposure"], 25000.0);

        MvSim_SetPresent("S1", 0);
        QTRY_VERIFY(!cam->isCameraConnect());
        cam->CameraLost();
        MvSim_ClearCallLog();
        MvSim_SetPresent("S1", 1);
        QTRY_VERIFY_WITH_TIMEOUT(cam->CameraRestart(), 10000);
        for (const char* n : names)
            QVERIFY2(value("S1", n) == before[n], qPrintable(QString("%1: %2, before the drop %3").arg(n).arg(value("S1", n)).arg(before[n])));
        const QByteArray calls = log();
        for (const char* call : {"CameraSetTriggerMode S1", "CameraSetAnalogGain S1 136", "CameraSetExposureTime S1 25000.0",
                                 "CameraSetContrast S1 40", "CameraSetSharpness S1 70", "CameraSetGamma S1 90",
                                 "CameraCommonCall S1 set_awdr_enable(true)", "CameraSetOnceWB S1", "CameraSetFrameSpeed S1 2"})
            QVERIFY2(calls.contains(call), call);
        // Set before the stream starts again.
        QVERIFY(calls.indexOf("CameraSetExposureTime S1") < calls.indexOf("CameraPlay S1"));
        QVERIFY(nextFrame(cam.get(), frame));
        cam->CameraStop();
        cam->CameraClose();
    }

    // A frame that waits in the driver while nobody copies it (the panel busy
    // elsewhere) keeps the time the camera took it, so that its age shows how
    // old the picture of the mould is when it is judged.
    // The grab thread tells of its frames.
    void tellsOfNewFrames()
    {
        configure("N1,size=64x48");
        auto cam = create("N1");
        QVERIFY(cam->CameraOpen());
        QVERIFY(cam->CameraStart());
        CameraTest::frameNotices(cam.get(), 64 * 48);
        cam->CameraStop();
        cam->CameraClose();
    }

    void frameKeepsItsCaptureTime_data()
    {
        QTest::addColumn<bool>("trade");
        QTest::newRow("copied") << false;
        QTest::newRow("traded") << true;
    }
    void frameKeepsItsCaptureTime()
    {
        QFETCH(bool, trade);
        configure("C1,size=64x48");
        auto cam = create("C1");
        QVERIFY(cam->CameraOpen());
        QVERIFY(cam->CameraStart());
        std::vector<unsigned char> frame(64 * 48);
        QVERIFY(nextFrame(cam.get(), frame));
        QVERIFY(cam->frameTakenMs() >= 0);
        QVERIFY(cam->frameTakenMs() <= CameraInterface::frameClockMs());
        // A newer frame waits, not copied; then the camera falls silent.
        int fps = 0, stored = 0;
        cam->CheckFPS(fps);
        QTRY_VERIFY_WITH_TIMEOUT((cam->CheckFPS(fps), stored += fps) > 0, 5000);
        MvSim_SetStalled("C1", 1);
        // Once a fifth of a second has passed without a new frame, the one
        // waiting was taken before that fifth began.
        qint64 quietFrom = 0;
        QDeadlineTimer deadline(10000);
        for (;;) {
            cam->CheckFPS(fps);
            quietFrom = CameraInterface::frameClockMs();
            QTest::qWait(200);
            if (!cam->CheckFPS(fps))
                break;
            QVERIFY(!deadline.hasExpired());
        }
        QVERIFY(trade ? cam->takeImage(frame) : cam->getImage(frame.data()));
        QVERIFY2(cam->frameTakenMs() >= 0 && cam->frameTakenMs() <= quietFrom,
                 qPrintable(QString("taken %1, quiet from %2").arg(cam->frameTakenMs()).arg(quietFrom)));
        cam->CameraStop();
        cam->CameraClose();
    }

    // Connected but silent: reported lost like a pulled camera, and back
    // once it sends again.
    void stalledIsLost()
    {
        configure("T1,size=64x48");
        auto cam = create("T1");
        QVERIFY(cam->CameraOpen());
        QVERIFY(cam->CameraStart());
        std::vector<unsigned char> frame(64 * 48);
        QVERIFY(nextFrame(cam.get(), frame));
        MvSim_SetStalled("T1", 1);
        QTRY_VERIFY_WITH_TIMEOUT(!cam->isCameraConnect(), MindCamera::kStallMs + 5000);
        cam->CameraLost();
        QVERIFY(!cam->CameraRestart()); // reopened, but no frame yet
        MvSim_SetStalled("T1", 0);
        QTRY_VERIFY_WITH_TIMEOUT(cam->CameraRestart(), 10000);
        QVERIFY(cam->isCameraConnect());
        cam->CameraStop();
        cam->CameraClose();
    }
};

QTEST_MAIN(TstMindCamera)
#include "tst_mindcamera.moc"
