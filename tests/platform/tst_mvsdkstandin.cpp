#include "mvsdkapi.h"
#include "mvsdksim.h"

#include <QAtomicInt>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>
#include <vector>

// The GigE camera SDK stand-in on its own: what it lists, when it hands out
// frames and how it tells of a pulled cable.
class TstMvSdkStandin : public QObject {
    Q_OBJECT

    static QAtomicInt lastMessage;
    // Stores the latest connection message so cableMessages can poll it.
    static void onConnection(CameraHandle, unsigned int message, unsigned int, void*) { lastMessage = int(message); }

    CameraHandle open(const char* serial)
    {
        // Room for four devices; count goes in as the capacity and comes back as the number
        // listed.
        MvDeviceRecord list[4];
        int count = 4;
        if (CameraEnumerateDevice(list, &count) != MV_STATUS_OK)
            return 0;
        for (int i = 0; i < count; ++i) {
            if (std::strcmp(list[i].serial, serial) == 0) {
                CameraHandle h = 0;
                // Returns 0 both when the camera is missing and when CameraInit refuses it, so
                // callers check only h > 0.
                return CameraInit(&list[i], -1, -1, &h) == MV_STATUS_OK ? h : 0;
            }
        }
        return 0;
    }

private slots:
    void init()
    {
        // B2's drop=0+1000 makes it unplugged for the first 1000 seconds of its schedule, so only
        // A1 is listed.
        qputenv("MOULDPANEL_MVSIM_CAMERAS", "A1,size=64x48,source=solid:9:8:7,fps=50;B2,size=32x16,sensor=mono,drop=0+1000");
        MvSim_Configure();
    }

    void cleanup()
    {
        qunsetenv("MOULDPANEL_MVSIM_EPOCH_FILE");
    }

    void faultsCountFromTheEpochFile_data()
    {
        QTest::addColumn<bool>("written");
        QTest::addColumn<int>("agoMs"); // of the epoch in the file
        QTest::addColumn<int>("listed");
        // An agoMs of 0 writes the current time, so the clock reads about 0 and B2's drop window
        // 0+1000 is active, leaving one camera; -60000 puts the epoch a minute ahead, the clock
        // reads negative and the window has not begun.
        QTest::newRow("not written yet: no fault") << false << 0 << 2;
        QTest::newRow("written now: B2's drop begins") << true << 0 << 1;
        QTest::newRow("an epoch still ahead: no fault yet") << true << -60000 << 2;
    }
    // A test that places the faults on its own time line, however long the
    // panel took to come up: no scheduled fault is active before it writes
    // the epoch file, then the schedules count from the time in it.
    void faultsCountFromTheEpochFile()
    {
        QFETCH(bool, written);
        QFETCH(int, agoMs);
        QFETCH(int, listed);
        QTemporaryDir dir;
        const QString file = dir.filePath("epoch");
        qputenv("MOULDPANEL_MVSIM_EPOCH_FILE", QFile::encodeName(file));
        MvSim_Configure();
        MvDeviceRecord list[4];
        int count = 4;
        QCOMPARE(CameraEnumerateDevice(list, &count), MV_STATUS_OK);
        // The file does not exist yet, so no schedule is active and both cameras are listed.
        QCOMPARE(count, 2);
        if (written) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The file holds milliseconds since the Unix epoch, shifted back by agoMs.
            f.write(QByteArray::number(QDateTime::currentMSecsSinceEpoch() - agoMs));
            f.close();
        }
        count = 4;
        QCOMPARE(CameraEnumerateDevice(list, &count), MV_STATUS_OK);
        QCOMPARE(count, listed);
    }

    // The part left behind follows the same anchored schedule: the mould is
    // clear until the test writes the epoch, then shows the part.
    void defectCountsFromTheEpochFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("epoch");
        qputenv("MOULDPANEL_MVSIM_EPOCH_FILE", QFile::encodeName(file));
        // Replaces init()'s camera list, so D1 is the only camera.
        qputenv("MOULDPANEL_MVSIM_CAMERAS", "D1,size=64x48,sensor=mono,defect=0+1000");
        MvSim_Configure();
        const CameraHandle h = open("D1");
        QVERIFY(h > 0);
        QCOMPARE(CameraPlay(h), MV_STATUS_OK);
        // Returns an empty array when no frame arrives within two seconds, and the isEmpty checks
        // catch that.
        auto frame = [&] {
            MvFrameHead head;
            unsigned char* raw = nullptr;
            QByteArray bytes;
            if (CameraGetImageBuffer(h, &head, &raw, 2000) != MV_STATUS_OK)
                return bytes;
            // The bytes are copied before the buffer is handed back to the driver.
            bytes = QByteArray(reinterpret_cast<const char*>(raw), int(head.bytes));
            CameraReleaseImageBuffer(h, raw);
            return bytes;
        };
        const QByteArray before = frame();
        QVERIFY(!before.isEmpty());
        QCOMPARE(frame(), before); // the clear mould, frame after frame
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::number(QDateTime::currentMSecsSinceEpoch()));
        f.close();
        const QByteArray after = frame();
        QVERIFY(!after.isEmpty());
        // Once the epoch is written, the defect window 0+1000 is active and the frame shows the
        // part.
        QVERIFY(after != before);
        QCOMPARE(CameraUnInit(h), MV_STATUS_OK);
    }

    // A still mould without noise is served from the prepared scene: the
    // processed frame is still the raw one in the order asked for, frame
    // after frame and once the part left behind appears; with noise every
    // frame differs and is processed from its own raw bytes.
    void processedFramesFollowTheScene_data()
    {
        QTest::addColumn<int>("noise");
        QTest::addColumn<bool>("redFirst");
        QTest::newRow("prepared, red first") << 0 << true;
        QTest::newRow("prepared, blue first") << 0 << false;
        QTest::newRow("noise, red first") << 3 << true;
        QTest::newRow("noise, blue first") << 3 << false;
    }

    void processedFramesFollowTheScene()
    {
        QFETCH(int, noise);
        QFETCH(bool, redFirst);
        QTemporaryDir dir;
        const QString file = dir.filePath("epoch");
        qputenv("MOULDPANEL_MVSIM_EPOCH_FILE", QFile::encodeName(file));
        qputenv("MOULDPANEL_MVSIM_CAMERAS",
                QString("C1,size=96x64,fps=50,defect=0+1000,noise=%1").arg(noise).toLatin1());
        MvSim_Configure();
        const CameraHandle h = open("C1");
        QVERIFY(h > 0);
        QCOMPARE(CameraSetIspOutFormat(h, redFirst ? MV_ISP_RGB8 : MV_ISP_BGR8), MV_STATUS_OK);
        QCOMPARE(CameraPlay(h), MV_STATUS_OK);
        // Raw and processed bytes of the next frame.
        auto frame = [&](QByteArray& raw, QByteArray& processed) {
            MvFrameHead head;
            unsigned char* bytes = nullptr;
            if (CameraGetImageBuffer(h, &head, &bytes, 2000) != MV_STATUS_OK)
                return false;
            raw = QByteArray(reinterpret_cast<const char*>(bytes), int(head.bytes));
            // Zeroed to the frame's length, so a process call that writes nothing would not match.
            processed.fill('\0', int(head.bytes));
            const bool ok = CameraImageProcess(h, bytes, reinterpret_cast<unsigned char*>(processed.data()), &head)
                            == MV_STATUS_OK;
            CameraReleaseImageBuffer(h, bytes);
            return ok;
        };
        // The raw frames are blue first; for red first the outer bytes of each three-byte pixel
        // are swapped, and for blue first the loop does nothing.
        auto inOrder = [&](QByteArray raw) {
            char* p = raw.data();
            for (int i = 0; redFirst && i + 2 < raw.size(); i += 3)
                std::swap(p[i], p[i + 2]);
            return raw;
        };
        QByteArray raw1, out1, raw2, out2, raw3, out3;
        QVERIFY(frame(raw1, out1));
        QVERIFY(frame(raw2, out2));
        QCOMPARE(out1, inOrder(raw1));
        QCOMPARE(out2, inOrder(raw2));
        // Without noise two frames of the still mould are byte for byte equal; with noise=3 they
        // differ.
        QCOMPARE(raw2 == raw1, noise == 0);
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::number(QDateTime::currentMSecsSinceEpoch()));
        f.close();
        QVERIFY(frame(raw3, out3));
        // Writing the epoch starts the defect, so the raw frame changes whatever the noise.
        QVERIFY(raw3 != raw2);
        QCOMPARE(out3, inOrder(raw3));
        QCOMPARE(CameraUnInit(h), MV_STATUS_OK);
    }

    // The driver trades its buffers, so the processing mostly writes into a
    // buffer that held a frame of the same picture before; whatever it held,
    // it comes out holding the frame.
    void processedIntoAUsedBuffer_data()
    {
        QTest::addColumn<int>("spoiled"); // the byte of the earlier frame changed (-1: none)
        QTest::addColumn<bool>("zeroed"); // the buffer held nothing of a frame
        // One 96 by 64 frame of three bytes per pixel.
        const int bytes = 96 * 64 * 3;
        QTest::newRow("the same frame") << -1 << false;
        QTest::newRow("the first byte changed") << 0 << false;
        QTest::newRow("a byte in the middle changed") << bytes / 2 + 1 << false;
        QTest::newRow("the last byte changed") << bytes - 1 << false;
        QTest::newRow("nothing of a frame") << -1 << true;
    }
    void processedIntoAUsedBuffer()
    {
        QFETCH(int, spoiled);
        QFETCH(bool, zeroed);
        qputenv("MOULDPANEL_MVSIM_CAMERAS", "C1,size=96x64,fps=50");
        MvSim_Configure();
        const CameraHandle h = open("C1");
        QVERIFY(h > 0);
        QCOMPARE(CameraSetIspOutFormat(h, MV_ISP_BGR8), MV_STATUS_OK);
        QCOMPARE(CameraPlay(h), MV_STATUS_OK);
        std::vector<unsigned char> out(96 * 64 * 3);
        // The second frame is processed into the buffer that holds the first frame's output,
        // spoiled in one byte or zeroed as the row asks.
        for (int n = 0; n < 2; ++n) {
            MvFrameHead head;
            unsigned char* raw = nullptr;
            QCOMPARE(CameraGetImageBuffer(h, &head, &raw, 2000), MV_STATUS_OK);
            QCOMPARE(size_t(head.bytes), out.size());
            if (n == 1 && zeroed)
                std::fill(out.begin(), out.end(), uchar(0));
            if (n == 1 && spoiled >= 0)
                out[size_t(spoiled)] = uchar(out[size_t(spoiled)] ^ 0x5A);
            QCOMPARE(CameraImageProcess(h, raw, out.data(), &head), MV_STATUS_OK);
            // With blue-first output, the processed bytes equal the raw ones.
            QVERIFY(std::memcmp(out.data(), raw, out.size()) == 0);
            QCOMPARE(CameraReleaseImageBuffer(h, raw), MV_STATUS_OK);
        }
        QCOMPARE(CameraUnInit(h), MV_STATUS_OK);
    }

    void listsPresentCamerasUpToCapacity()
    {
        MvDeviceRecord list[2];
        int count = 2;
        QCOMPARE(CameraEnumerateDevice(list, &count), MV_STATUS_OK);
        QCOMPARE(count, 1); // B2 is unplugged by its schedule
        // The serial is read at its raw byte offset in the record.
        QCOMPARE(QByteArray(reinterpret_cast<char*>(&list[0]) + MV_DEVICE_SERIAL_OFFSET), QByteArray("A1"));
        // Both cameras are now present, but a capacity of one still limits the list to one.
        MvSim_SetPresent("B2", 1);
        count = 1;
        QCOMPARE(CameraEnumerateDevice(list, &count), MV_STATUS_OK);
        QCOMPARE(count, 1);
    }

    void framesOnlyWhilePlayingAndNotStalled()
    {
        const CameraHandle h = open("A1");
        QVERIFY(h > 0);
        MvFrameHead head;
        unsigned char* raw = nullptr;
        // Before CameraPlay no frame is delivered, and the call times out.
        QCOMPARE(CameraGetImageBuffer(h, &head, &raw, 20), MV_STATUS_TIMEOUT);
        QCOMPARE(CameraPlay(h), MV_STATUS_OK);
        QCOMPARE(CameraGetImageBuffer(h, &head, &raw, 1000), MV_STATUS_OK);
        QCOMPARE(head.width, 64);
        QCOMPARE(head.mediaType, MV_ISP_BGR8);
        // The first byte is the 9 of A1's solid:9:8:7 source.
        QCOMPARE(int(raw[0]), 9);
        std::vector<unsigned char> out(64 * 48 * 3);
        // The output format is changed after the frame was taken; the process call uses the new
        // mono format, and the last byte of the 64x48 grey picture is 9.
        QCOMPARE(CameraSetIspOutFormat(h, MV_ISP_MONO8), MV_STATUS_OK);
        QCOMPARE(CameraImageProcess(h, raw, out.data(), &head), MV_STATUS_OK);
        QCOMPARE(int(out[64 * 48 - 1]), 9);
        QCOMPARE(CameraReleaseImageBuffer(h, raw), MV_STATUS_OK);
        // A stalled camera times out even while playing.
        MvSim_SetStalled("A1", 1);
        QCOMPARE(CameraGetImageBuffer(h, &head, &raw, 50), MV_STATUS_TIMEOUT);
        QCOMPARE(CameraUnInit(h), MV_STATUS_OK);
        // After CameraUnInit the handle is rejected as invalid.
        QCOMPARE(CameraGetImageBuffer(h, &head, &raw, 10), MV_STATUS_INVALID_HANDLE);
    }

    void cableMessages()
    {
        const CameraHandle h = open("A1");
        QVERIFY(h > 0);
        CameraHandle again = 0;
        MvDeviceRecord rec {};
        std::strcpy(rec.serial, "A1");
        // A camera already opened cannot be opened a second time.
        QCOMPARE(CameraInit(&rec, -1, -1, &again), MV_STATUS_DEVICE_IN_USE);
        lastMessage = -1;
        QCOMPARE(CameraSetConnectionStatusCallback(h, &onConnection, nullptr), MV_STATUS_OK);
        // The messages are polled with QTRY_COMPARE until they arrive; while the cable is out, a
        // setting call fails with device lost.
        MvSim_SetPresent("A1", 0);
        QTRY_COMPARE(int(lastMessage), int(MV_CONNECTION_LOST));
        QCOMPARE(CameraSetAnalogGain(h, 20), MV_STATUS_DEVICE_LOST);
        MvSim_SetPresent("A1", 1);
        QTRY_COMPARE(int(lastMessage), int(MV_CONNECTION_BACK));
        QCOMPARE(CameraUnInit(h), MV_STATUS_OK);
    }

    void settingsClampToRange()
    {
        // Gain is limited to 10..20 and sharpness to 5..6.
        qputenv("MOULDPANEL_MVSIM_CAMERAS", "C3,gain=10:20,sharpness=5:6");
        MvSim_Configure();
        const CameraHandle h = open("C3");
        QVERIFY(h > 0);
        // 99 is clamped to 20 and -4 to 5, as the values read back show.
        CameraSetAnalogGain(h, 99);
        CameraSetSharpness(h, -4);
        double v = 0;
        QCOMPARE(MvSim_GetValue("C3", "gain", &v), 0);
        QCOMPARE(v, 20.0);
        QCOMPARE(MvSim_GetValue("C3", "sharpness", &v), 0);
        QCOMPARE(v, 5.0);
        char log[4096];
        MvSim_CallLog(log, sizeof log);
        // The call log records the value asked for, 99, not the clamped one.
        QVERIFY(QByteArray(log).contains("CameraSetAnalogGain C3 99\n"));
        CameraUnInit(h);
    }
};

QAtomicInt TstMvSdkStandin::lastMessage;

QTEST_GUILESS_MAIN(TstMvSdkStandin)
#include "tst_mvsdkstandin.moc"
