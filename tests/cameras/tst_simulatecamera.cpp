/*
 * Tests a simulated camera that lists two cameras and opens, starts and stays connected but never
 * gives a picture. findsTwo checks the listing and the IID on a default-built prototype.
 * neverDelivers creates a camera from that prototype and checks that it keeps its index, serial
 * and colour setting and reports 1920x1080. It also checks that no call writes to a buffer or
 * output the test passes in.
 */
#include "simulatecamera.h"

#include <QtTest>
#include <memory>
#include <vector>

// The simulated camera opens, starts and stays present, but never delivers.
class TstSimulateCamera : public QObject {
    Q_OBJECT

private slots:
    void findsTwo()
    {
        SimulateCamera prototype;
        const QList<cameraInfo> list = prototype.FindCameras();
        QCOMPARE(list.size(), 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(list[i].index, i);
            QCOMPARE(list[i].iid, QString("simulateCamera_IID"));
            QCOMPARE(list[i].serialNB[0], '\0');
            QCOMPARE(list[i].ip[0], '\0');
            QCOMPARE(list[i].reserved, 0);
        }
        QCOMPARE(prototype.findCamerasCount(false), 2);
        QCOMPARE(prototype.getIID(), QString("simulateCamera_IID"));
    }

    void neverDelivers()
    {
        SimulateCamera prototype;
        cameraInfo info;
        info.index = 1;
        qstrcpy(info.serialNB, "SIM1");
        std::unique_ptr<CameraInterface> cam(prototype.CreateNewCamera(info));
        // The downcast is valid only if CreateNewCamera returns a SimulateCamera; otherwise this
        // is undefined behaviour.
        auto* sim = static_cast<SimulateCamera*>(cam.get());
        QCOMPARE(sim->cameraIndex(), 1);
        QCOMPARE(sim->serialNumber(), QString("SIM1"));
        cam->setColor(true);
        QVERIFY(sim->colour());
        QVERIFY(cam->CameraOpen());
        QVERIFY(cam->CameraStart());
        int w = 0, h = 0;
        cam->getImageResolution(w, h);
        QCOMPARE(w, 1920);
        QCOMPARE(h, 1080);
        // Any byte getImage writes breaks equality with the 0xA5 canary copy; three calls show the
        // failure repeats.
        std::vector<unsigned char> dst(16, 0xA5), canary = dst;
        for (int i = 0; i < 3; ++i)
            QVERIFY(!cam->getImage(dst.data()));
        QVERIFY(dst == canary);
        // Starting at 42 shows CheckFPS succeeds without rewriting the value.
        int fps = 42;
        QVERIFY(cam->CheckFPS(fps));
        QCOMPARE(fps, 42);
        QVERIFY(cam->isCameraConnect());
        QVERIFY(cam->CameraRestart());
        QVERIFY(!cam->isHotCamera());
        // The preset 7 reveals whether GetParams wrote anything.
        QVariant out(7);
        cam->GetParams(QJsonObject {{"detect", 0}, {"funcNO", 0}}, out, INTERFACE_GET_TEMPERATURE);
        QCOMPARE(out.toInt(), 7);
        QVERIFY(cam->setOnceExposeTime(false).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstSimulateCamera)
#include "tst_simulatecamera.moc"
