/*
 * Tests that the panel's full-screen window is copied as I420 frames into a System V shared-memory
 * slot, and that a separate reader process attached by the same keys sees those frames. For each
 * test, init builds a fresh LinkFixture and a 1920x1080 MoJuWizardBase, publishes the window as
 * gpWin, and only then makes the QAM_NETMN object with networking and video on; cleanup tears
 * these down in the reverse order. The tests watch the copier's loop through its copies, passes
 * and semaphoreTimeouts counters. They drive the slot's semaphore from outside with VIDEO_READER
 * in read, hold and hang modes.
 */
#include "cntsemaphore.h"
#include "linkfixture.h"
#include "main.h"
#include "mojuwizardbase.h"
#include "privatenamespaces.h"
#include "videothread.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QProcess>
#include <QScreen>
#include <opencv2/imgproc.hpp>

#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>

using namespace linkfixture;

// The screen handed to the video program through shared memory, as a reader
// attached by the same keys sees it.
class TstVideoHandoff : public QObject {
    Q_OBJECT
    std::unique_ptr<LinkFixture> fx;
    std::unique_ptr<MoJuWizardBase> window;
    QAM_NETMN* c = nullptr;

    void paint(const QColor& colour)
    {
        QPalette p = window->palette();
        p.setColor(QPalette::Window, colour);
        window->setPalette(p);
        window->update();
    }
    // The I420 bytes of one pixel of the colour, as the panel converts it.
    static QByteArray yuvOf(const QColor& colour)
    {
        cv::Mat bgra(2, 2, CV_8UC4, cv::Scalar(colour.blue(), colour.green(), colour.red(), 255));
        cv::Mat i420;
        cv::cvtColor(bgra, i420, cv::COLOR_BGRA2YUV_I420);
        // A 2x2 image converts to six bytes: four Y samples, then one U at index 4 and one V at
        // index 5. The colour is uniform, so the first Y stands for all four.
        return QByteArray(reinterpret_cast<const char*>(i420.data), 3).mid(0, 1) + char(i420.data[4]) + char(i420.data[5]);
    }
    // A frame as the reader process copies it.
    QByteArray readFrame()
    {
        QProcess reader;
        reader.start(VIDEO_READER, {QAM_NETMN::videoKeyPath, "0", "read", "frame.yuv"});
        if (!reader.waitForFinished(10000) || reader.exitCode() != 0)
            return QByteArray();
        QFile f("frame.yuv");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Whether every Y, U and V byte of the frame is the colour's.
    static bool frameIs(const QByteArray& frame, int w, int h, const QByteArray& yuv)
    {
        // An I420 frame is a full-size Y plane followed by two quarter-size chroma planes. For
        // 1920x1080 that is 2073600 + 518400 + 518400 = 3110400 bytes, the same size
        // offerAndObjects expects of the segment.
        if (frame.size() != w * h * 3 / 2)
            return false;
        const int ySize = w * h, cSize = w * h / 4;
        // Each plane must consist only of the expected byte, so a single stray pixel anywhere
        // fails the match.
        return frame.left(ySize).count(yuv[0]) == ySize && frame.mid(ySize, cSize).count(yuv[1]) == cSize
               && frame.mid(ySize + cSize, cSize).count(yuv[2]) == cSize;
    }
    VideoThread* copier() { return c->__VideoThread.data(); }

private slots:
    void initTestCase()
    {
        // Every expected size below assumes this screen, so a differently sized display fails here
        // instead of in a confusing later comparison.
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), QSize(1920, 1080));
    }
    void init()
    {
        qunsetenv("MOULDPANEL_ON_PANEL");
        fx = std::make_unique<LinkFixture>();
        window = std::make_unique<MoJuWizardBase>();
        window->setAutoFillBackground(true);
        paint(QColor(200, 40, 40));
        // Xvfb has no window manager to make a full-screen window screen-sized.
        window->setGeometry(QGuiApplication::primaryScreen()->geometry());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTRY_COMPARE(window->size(), QSize(1920, 1080));
        // gpWin is set before the object is made and cleared in cleanup before the window it
        // points at is destroyed.
        gpWin = window.get();
        c = fx->make(R"({"device_worknetfunc": true, "device_workvideo": true})");
        QVERIFY(fx->ready(allFlags(true, true, false, true)));
    }
    void cleanup()
    {
        // The fixture, and with it c, goes first, so nothing uses the window after it is gone.
        fx.reset();
        c = nullptr;
        gpWin = nullptr;
        window.reset();
    }

    void offerAndObjects()
    {
        QCOMPARE(c->__VideoShareMap.size(), 1);
        const VideoShareInfo s = c->__VideoShareMap.value(0);
        const QJsonObject expected{{"memoryinfo", QJsonArray{QJsonObject{{"shmid", s.shmid}, {"semid", s.semid}, {"cameraid", 0},
                                                                          {"size", 3110400}, {"width", 1920}, {"height", 1080},
                                                                          {"fps", 20}}}}};
        // The offer is sent asynchronously, so its arrival is awaited rather than checked at once.
        QTRY_COMPARE(fx->relay.count("/inline/bymain/offervideomem"), 1);
        QCOMPARE(fx->relay.received("/inline/bymain/offervideomem").first().body, expected);
        shmid_ds shm{};
        QCOMPARE(shmctl(s.shmid, IPC_STAT, &shm), 0);
        QCOMPARE(int(shm.shm_segsz), 3110400);
        QCOMPARE(int(shm.shm_perm.mode & 0777), 0660);
        semid_ds sem{};
        // On Linux the caller must declare semun itself for semctl.
        union semun { int val; semid_ds* buf; } arg{};
        arg.buf = &sem;
        QCOMPARE(semctl(s.semid, 0, IPC_STAT, arg), 0);
        QCOMPARE(int(sem.sem_perm.mode & 0777), 0660);
        // A value of 1 means the semaphore is free and at most one holder can take it.
        QCOMPARE(semctl(s.semid, 0, GETVAL), 1);
    }

    void readerSeesTheWindow()
    {
        const QColor colours[] = {QColor(200, 40, 40), QColor(20, 180, 90)};
        for (const QColor& colour : colours) {
            paint(colour);
            const QByteArray yuv = yuvOf(colour);
            // The copier refreshes on its own schedule, so the frame is re-read until it shows the
            // new colour or 10 s pass.
            QTRY_VERIFY_WITH_TIMEOUT(frameIs(readFrame(), 1920, 1080, yuv), 10000);
        }
        // A restart leaves exactly one holder possible: the value is 1 again.
        c->InitStart();
        QVERIFY(settled(c));
        QTRY_VERIFY(copier() && copier()->copies() > 0);
        QCOMPARE(semctl(c->__VideoShareMap.value(0).semid, 0, GETVAL), 1);
    }

    void refreshedAtMostEvery80ms()
    {
        QTRY_VERIFY(copier()->copies() > 0);
        const quint64 before = copier()->copies();
        QElapsedTimer t;
        t.start();
        QTest::qWait(1000);
        const quint64 copies = copier()->copies() - before;
        // At most one copy per 80 ms, plus one for a pass that began at the start. About 1000 ms
        // therefore allows at most 13 copies.
        QVERIFY2(copies <= quint64(t.elapsed() / 80 + 1), qPrintable(QString("%1 copies in %2 ms").arg(copies).arg(t.elapsed())));
    }

    void notWantedLeavesTheSegmentAlone()
    {
        // The heartbeat answer now carries the last flag false, which should stop the copier from
        // writing the slot.
        fx->relay.setFlags(allFlags(true, true, false, false));
        QVERIFY(fx->answeredHeartbeat());
        const VideoShareInfo s = c->__VideoShareMap.value(0);
        // The pass under way may still copy; the next one has seen the flag.
        const quint64 passes = copier()->passes();
        QTRY_VERIFY(copier()->passes() >= passes + 1);
        const quint64 copies = copier()->copies();
        // If the copier copied again, this pattern would be overwritten. Its survival after six
        // more passes, together with an unchanged copy count, shows the segment is left alone.
        std::memset(s.address, 0x55, 1000);
        QTRY_VERIFY(copier()->passes() >= passes + 6);
        QCOMPARE(copier()->copies(), copies);
        QCOMPARE(QByteArray(static_cast<const char*>(s.address), 1000), QByteArray(1000, 0x55));
    }

    void aReaderHoldingTheSemaphoreBlocksNothing()
    {
        QTRY_VERIFY(copier()->copies() > 0);
        QProcess reader;
        // The reader holds the semaphore for 10 s, far longer than the wait here, so the copier's
        // timed waits time out.
        reader.start(VIDEO_READER, {QAM_NETMN::videoKeyPath, "0", "hold", "10000"});
        QVERIFY(reader.waitForReadyRead(5000));
        QCOMPARE(reader.readAll(), QByteArray("held\n"));
        QTRY_VERIFY(copier()->semaphoreTimeouts() > 0);
        // A full restart with the reader still holding: it ends while the reader holds on.
        c->InitStart();
        QVERIFY(settled(c));
        QCOMPARE(reader.state(), QProcess::Running);
        QVERIFY(copier());
        // The reader is killed so it does not outlive the test still holding the semaphore.
        reader.kill();
        reader.waitForFinished(5000);
    }

    void aReaderThatDiesHoldingItGivesItBack()
    {
        QProcess reader;
        reader.start(VIDEO_READER, {QAM_NETMN::videoKeyPath, "0", "hang"});
        QVERIFY(reader.waitForReadyRead(5000));
        QTRY_VERIFY(copier()->semaphoreTimeouts() > 0);
        // The reader took the semaphore with SEM_UNDO, so the kernel gives it back when the
        // process dies, and copying must resume.
        reader.kill();
        QVERIFY(reader.waitForFinished(5000));
        const quint64 copies = copier()->copies();
        QTRY_VERIFY(copier()->copies() > copies);
        QVERIFY(frameIs(readFrame(), 1920, 1080, yuvOf(QColor(200, 40, 40))));
    }

    void networkingOffRemovesTheObjects()
    {
        const VideoShareInfo s = c->__VideoShareMap.value(0);
        // The log is cleared so it holds only the commands from this restart.
        QFile::remove("commands.log");
        c->setWorkTask(false, false);
        c->InitStart();
        QVERIFY(settled(c));
        QVERIFY(!copier());
        const QString log = commandLog();
        // The segment must be removed first and the semaphore right after it, as two consecutive
        // lines.
        QVERIFY2(log.contains(QString("ipcrm -m %1\nipcrm -s %2\n").arg(s.shmid).arg(s.semid)), qPrintable(log));
    }

    void videoOffWithNetworkingOnStopsTheCopier()
    {
        QVERIFY(copier());
        c->setWorkTask(true, false);
        c->InitStart();
        QVERIFY(settled(c));
        QVERIFY(!copier());
        QVERIFY(c->__VideoShareMap.isEmpty());
    }

    void oddAndSmallPicturesAreSkipped()
    {
        // Sizes that don't fit the slot never over-read or throw.
        QMap<int, VideoShareInfo> slotsCopy = c->__VideoShareMap;
        // The map is copied first, because stopping video may empty it; afterwards only t writes
        // the slot.
        c->startVideo(false);
        VideoThread t(slotsCopy, [] { return false; }, [] { return QImage(); });
        QVERIFY(!t.UpdateMemory(0, QImage(800, 600, QImage::Format_RGB32)));
        QVERIFY(!t.UpdateMemory(0, QImage()));
        QVERIFY(!t.UpdateMemory(5, QImage(1920, 1080, QImage::Format_RGB32)));
        QImage bigger(1921, 1081, QImage::Format_ARGB32_Premultiplied);
        bigger.fill(QColor(20, 180, 90));
        // A picture larger than the slot is accepted, and the slot then holds its colour at the
        // slot's own 1920x1080 size.
        QVERIFY(t.UpdateMemory(0, bigger));
        QVERIFY(frameIs(readFrame(), 1920, 1080, yuvOf(QColor(20, 180, 90))));
        QVERIFY(t.idestory());
    }
};

PRIVATE_NS_TEST_MAIN(TstVideoHandoff, QApplication)
#include "tst_videohandoff.moc"
