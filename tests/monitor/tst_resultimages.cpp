// Result images: the hand-over between the camera views and the writer
// thread, the folders, names and retention, and the reports.
#include "main.h"
#include "recordingmonitor.h"
#include "resultimagehandover.h"
#include "savefialimagethread.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace RIH = ResultImageHandover;

class TstResultImages : public QObject {
    Q_OBJECT

    QTemporaryDir* dir = nullptr;
    QString oldCwd;
    RecordingMonitor* monitor = nullptr;

    static QImage picture(QRgb colour, int w = 64, int h = 48)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(colour);
        return img;
    }

    static QStringList jpgs(const QString& folder)
    {
        return QDir(folder).entryList(QStringList{"*.jpg"}, QDir::Files, QDir::Name);
    }

    // Files dated one minute apart, oldest first.
    static void makeOldFiles(const QString& folder, int n)
    {
        QDir().mkpath(folder);
        const QDateTime base = QDateTime::currentDateTime().addDays(-1);
        for (int i = 0; i < n; ++i) {
            QFile f(QString("%1/old%2.jpg").arg(folder).arg(i));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
            f.flush();
            QVERIFY(f.setFileTime(base.addSecs(60 * i), QFileDevice::FileModificationTime));
        }
    }

    void queue(int camera, int stage, int slot, const QImage& img)
    {
        QVERIFY(RIH::put(camera, stage, slot, img));
        RIH::setPending(camera, stage, slot == RIH::kSlotNG, slot == RIH::kSlotOK);
    }

    // One unpaced pass of a writer.
    static int scan()
    {
        SaveFialImageThread writer;
        writer.setPaced(false);
        return writer.scanOnce();
    }

private slots:
    void initTestCase()
    {
        pMutexSaveFail = new QMutex;
    }

    void init()
    {
        oldCwd = QDir::currentPath();
        dir = new QTemporaryDir;
        QVERIFY(dir->isValid());
        QDir::setCurrent(dir->path());
        monitor = new RecordingMonitor;
        numCamera = 2;
        gDNum = 2;
        gPicNumNG = 5;
        gPicNumOK = 5;
        for (int c = 0; c < 2; ++c) {
            QVERIFY(RIH::allocate(c, 64, 48));
            QVERIFY(RIH::makeFolders(c));
            gAllNum[c] = gFailNum[c] = 0;
        }
    }

    void cleanup()
    {
        delete monitor;
        QDir::setCurrent(oldCwd);
        delete dir;
    }

    void folderNames()
    {
        QCOMPARE(RIH::folderPath(0, 0, RIH::kSlotNG), QDir("./alarmimage/camera1/detect1/NG").absolutePath());
        QCOMPARE(RIH::folderPath(1, 7, RIH::kSlotOK), QDir("./alarmimage/camera2/detect8/OK").absolutePath());
        QVERIFY(QDir("./alarmimage/camera2/detect8/OK").exists());
    }

    // Room for one new picture: limit - 1 newest stay.
    void prune_data()
    {
        QTest::addColumn<int>("existing");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("3 of 5") << 5 << 3 << QStringList{"old3.jpg", "old4.jpg"};
        QTest::newRow("1 replaces all") << 4 << 1 << QStringList{};
        QTest::newRow("room enough") << 2 << 5 << QStringList{"old0.jpg", "old1.jpg"};
        QTest::newRow("exactly full") << 3 << 3 << QStringList{"old1.jpg", "old2.jpg"};
        QTest::newRow("limit 0 deletes nothing") << 3 << 0 << QStringList{"old0.jpg", "old1.jpg", "old2.jpg"};
        QTest::newRow("negative limit") << 2 << -1 << QStringList{"old0.jpg", "old1.jpg"};
    }
    void prune()
    {
        QFETCH(int, existing);
        QFETCH(int, limit);
        QFETCH(QStringList, kept);
        const QString folder = dir->filePath("p");
        makeOldFiles(folder, existing);
        // Other files are not pictures of the folder.
        QFile other(folder + "/notes.txt");
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        SaveFialImageThread::prune(folder, limit);
        QCOMPARE(jpgs(folder), kept);
        QVERIFY(QFile::exists(folder + "/notes.txt"));
    }

    void namesNeverReplaceAPicture()
    {
        const QString folder = dir->path();
        const QDateTime t(QDate(2024, 3, 5), QTime(7, 8, 9));
        QCOMPARE(SaveFialImageThread::imagePath(folder, 0, t), folder + "/2024-03-05_07.08.09.jpg");
        QCOMPARE(SaveFialImageThread::imagePath(folder, 4, t), folder + "/4_2024-03-05_07.08.09.jpg");
        QFile f(folder + "/4_2024-03-05_07.08.09.jpg");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QCOMPARE(SaveFialImageThread::imagePath(folder, 4, t), folder + "/4_2024-03-05_07.08.09_2.jpg");
    }

    // A queued picture is the writer's: the slot takes the next verdict at
    // once and neither picture replaces the other.
    void queuedPictureIsNeverReplaced()
    {
        queue(0, 1, RIH::kSlotNG, picture(qRgb(200, 0, 0)));
        queue(0, 1, RIH::kSlotNG, picture(qRgb(0, 0, 200)));
        QCOMPARE(RIH::queuedPictures(0, 1), 2);
        QVERIFY(RIH::isPending(0, 1, RIH::kSlotNG));
        QVERIFY(!RIH::isPending(0, 1, RIH::kSlotOK));
        // Composing the next verdict leaves the queued ones as they are.
        QVERIFY(RIH::put(0, 1, RIH::kSlotNG, picture(qRgb(0, 200, 0))));

        QCOMPARE(scan(), 2);
        QVERIFY(!RIH::isPending(0, 1, RIH::kSlotNG));
        const QString ng = RIH::folderPath(0, 1, RIH::kSlotNG);
        const QStringList files = jpgs(ng);
        QCOMPARE(files.size(), 2);
        int red = 0, blue = 0;
        for (const QString& f : files) {
            const QRgb c = QImage(ng + "/" + f).pixel(10, 10);
            red += qRed(c) > 150 && qBlue(c) < 60;
            blue += qBlue(c) > 150 && qRed(c) < 60;
        }
        QCOMPARE(red, 1);
        QCOMPARE(blue, 1);
        QCOMPARE(monitor->pictureList().size(), 2);
    }

    // Verdicts queued faster than the writer takes them ('N' NG, 'O' OK,
    // 'P' re-detection pair; picture i is grey level 10 * i): when more than
    // the queue's depth wait, the oldest lone OK pictures give way; NG
    // pictures and pairs always stay.
    void fullQueueDropsOldestOKFirst_data()
    {
        QTest::addColumn<QString>("verdicts");
        QTest::addColumn<int>("dropped");
        QTest::addColumn<QList<int>>("okWritten"); // grey levels / 10, oldest first
        QTest::addColumn<int>("ngFiles");
        QTest::newRow("within depth") << "OOOO" << 0 << QList<int>{0, 1, 2, 3} << 0;
        QTest::newRow("oldest OK give way") << "OOOOOO" << 2 << QList<int>{2, 3, 4, 5} << 0;
        QTest::newRow("NG stays, OK around it go") << "ONOOOO" << 2 << QList<int>{3, 4, 5} << 1;
        QTest::newRow("only NG: none dropped") << "NNNNNNN" << 0 << QList<int>{} << 7;
        QTest::newRow("NG behind a full queue") << "OOOON" << 1 << QList<int>{1, 2, 3} << 1;
        QTest::newRow("pair stays") << "POOO" << 1 << QList<int>{2, 3} << 2;
    }
    void fullQueueDropsOldestOKFirst()
    {
        QFETCH(QString, verdicts);
        QFETCH(int, dropped);
        QFETCH(QList<int>, okWritten);
        QFETCH(int, ngFiles);
        gPicNumNG = gPicNumOK = 20;
        const int droppedBefore = RIH::droppedPictures();
        if (dropped > 0)
            for (int i = 0; i < dropped; ++i)
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression("OK picture\\(s\\) dropped, the writer is behind"));
        for (int i = 0; i < verdicts.size(); ++i) {
            const QImage img = picture(qRgb(10 * i, 10 * i, 10 * i));
            const QChar v = verdicts[i];
            if (v != 'O')
                QVERIFY(RIH::put(1, 0, RIH::kSlotNG, img));
            if (v != 'N')
                QVERIFY(RIH::put(1, 0, RIH::kSlotOK, img));
            RIH::setPending(1, 0, v != 'O', v != 'N');
        }
        QCOMPARE(RIH::droppedPictures() - droppedBefore, dropped);
        QCOMPARE(scan(), ngFiles + okWritten.size());
        QCOMPARE(jpgs(RIH::folderPath(1, 0, RIH::kSlotNG)).size(), ngFiles);
        // The OK pictures written, in the order they were written.
        const QFileInfoList ok = QDir(RIH::folderPath(1, 0, RIH::kSlotOK))
                                     .entryInfoList(QStringList{"*.jpg"}, QDir::Files, QDir::Name);
        QList<int> levels;
        for (const auto& pic : monitor->pictureList()) {
            if (!pic.path.startsWith(RIH::folderPath(1, 0, RIH::kSlotOK)))
                continue;
            levels << (qGray(QImage(pic.path).pixel(5, 5)) + 5) / 10;
        }
        QCOMPARE(ok.size(), okWritten.size());
        QCOMPARE(levels, okWritten);
        QCOMPARE(RIH::queuedPictures(1, 0), 0);
    }

    // A paced writer pauses after each picture only while no queue is full:
    // the writer takes the stages in turn, and while it pauses over one
    // stage's pictures a full queue of another drops its oldest OK pictures.
    // Camera 2's stage 1 is queued with these verdicts ('O' OK, 'N' NG).
    void writerPausesOnlyWithoutBacklog_data()
    {
        QTest::addColumn<QString>("verdicts");
        QTest::addColumn<bool>("paces");
        QTest::newRow("nothing waits") << "" << true;
        QTest::newRow("a queue below its depth") << "OOO" << true;
        QTest::newRow("a queue of lone OK pictures full") << "OOOOOO" << false;
        QTest::newRow("NG pictures beyond the depth") << "NNNNN" << false;
    }
    void writerPausesOnlyWithoutBacklog()
    {
        QFETCH(QString, verdicts);
        QFETCH(bool, paces);
        for (int i = 0; i < verdicts.size() - RIH::kQueueDepth; ++i)
            if (verdicts[i] == 'O')
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression("OK picture\\(s\\) dropped, the writer is behind"));
        for (const QChar v : verdicts) {
            const int slot = v == 'N' ? RIH::kSlotNG : RIH::kSlotOK;
            QVERIFY(RIH::put(1, 0, slot, picture(qRgb(40, 40, 40))));
            RIH::setPending(1, 0, v == 'N', v == 'O');
        }
        SaveFialImageThread writer;
        QCOMPARE(writer.pacesNow(), paces);
        writer.setPaced(false);
        QVERIFY(!writer.pacesNow());
        scan();
        writer.setPaced(true);
        QVERIFY(writer.pacesNow());
    }

    // The window's end frees the buffers; a new window allocates afresh.
    void releaseAndAllocateAgain()
    {
        queue(0, 0, RIH::kSlotNG, picture(qRgb(200, 0, 0)));
        RIH::releaseAll();
        QVERIFY(!RIH::isPending(0, 0, RIH::kSlotNG));
        QVERIFY(RIH::imageSize(0).isEmpty());
        QVERIFY(!RIH::put(0, 0, RIH::kSlotNG, picture(qRgb(1, 2, 3))));
        QVERIFY(RIH::allocate(0, 64, 48));
        QVERIFY(RIH::put(0, 0, RIH::kSlotNG, picture(qRgb(1, 2, 3))));
        QCOMPARE(RIH::get(0, 0, RIH::kSlotNG).pixel(0, 0), qRgb(1, 2, 3));
    }

    // A slot holds memory only with a picture: stages that never compose a
    // result picture cost nothing, and read as cleared. Queuing shares the
    // picture; a caption drawn on the slot afterwards leaves the queued one
    // as it was.
    void slotMemoryTakenByTheFirstPicture()
    {
        for (int s = 0; s < kMaxStages; ++s)
            for (int k = 0; k < 2; ++k)
                QVERIFY(!RIH::holds(1, s, k));
        QCOMPARE(RIH::get(1, 2, RIH::kSlotOK).size(), QSize(64, 48));
        QCOMPARE(RIH::get(1, 2, RIH::kSlotOK).pixel(3, 3), qRgb(0, 0, 0));
        QVERIFY(RIH::put(1, 2, RIH::kSlotOK, picture(qRgb(9, 8, 7))));
        QVERIFY(RIH::holds(1, 2, RIH::kSlotOK));
        QVERIFY(!RIH::holds(1, 2, RIH::kSlotNG));
        QCOMPARE(RIH::get(1, 2, RIH::kSlotOK).pixel(3, 3), qRgb(9, 8, 7));
        // Allocating again empties the slots.
        QVERIFY(RIH::allocate(1, 64, 48));
        QVERIFY(!RIH::holds(1, 2, RIH::kSlotOK));
        QCOMPARE(RIH::get(1, 2, RIH::kSlotOK).pixel(3, 3), qRgb(0, 0, 0));
        // Another size refuses pictures of the old one.
        QVERIFY(RIH::allocate(1, 32, 24));
        QVERIFY(!RIH::put(1, 2, RIH::kSlotOK, picture(qRgb(9, 8, 7))));
        QVERIFY(RIH::allocate(1, 64, 48));

        QVERIFY(RIH::put(1, 2, RIH::kSlotNG, picture(qRgb(9, 8, 7))));
        RIH::setPending(1, 2, true, false);
        int region = -1;
        QImage slot = RIH::take(1, 2, RIH::kSlotNG, &region);
        QVERIFY(!RIH::holds(1, 2, RIH::kSlotNG));
        slot.fill(qRgb(200, 0, 0));
        QVERIFY(RIH::put(1, 2, RIH::kSlotNG, slot, region));
        RIH::Pending queued;
        QVERIFY(RIH::takeNext(1, 2, queued));
        QCOMPARE(queued.image[RIH::kSlotNG].pixel(3, 3), qRgb(9, 8, 7));
        QCOMPARE(RIH::get(1, 2, RIH::kSlotNG).pixel(3, 3), qRgb(200, 0, 0));
    }

    // Once the writer has taken a verdict, a slot still holding that very
    // picture lets it go: its memory goes once written instead of waiting,
    // a frame's size per slot, for the slot's next verdict. A picture drawn
    // on or put in the slot since the queuing stays.
    void slotLetsGoOfATakenPicture_data()
    {
        QTest::addColumn<bool>("ng");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("since");  // "", "caption" or "next verdict"
        QTest::newRow("lone NG") << true << false << "";
        QTest::newRow("lone OK") << false << true << "";
        QTest::newRow("re-detection pair") << true << true << "";
        QTest::newRow("caption drawn since") << true << false << "caption";
        QTest::newRow("next verdict since") << true << false << "next verdict";
    }
    void slotLetsGoOfATakenPicture()
    {
        QFETCH(bool, ng);
        QFETCH(bool, ok);
        QFETCH(QString, since);
        if (ng)
            QVERIFY(RIH::put(0, 1, RIH::kSlotNG, picture(qRgb(200, 0, 0))));
        if (ok)
            QVERIFY(RIH::put(0, 1, RIH::kSlotOK, picture(qRgb(0, 200, 0))));
        RIH::setPending(0, 1, ng, ok);
        QRgb kept = 0;
        if (since == "caption") {
            int region = 0;
            QImage slot = RIH::take(0, 1, RIH::kSlotNG, &region);
            slot.fill(qRgb(200, 0, 200));
            QVERIFY(RIH::put(0, 1, RIH::kSlotNG, slot, region));
            kept = qRgb(200, 0, 200);
        } else if (since == "next verdict") {
            QVERIFY(RIH::put(0, 1, RIH::kSlotNG, picture(qRgb(0, 0, 200))));
            kept = qRgb(0, 0, 200);
        }
        RIH::Pending taken;
        QVERIFY(RIH::takeNext(0, 1, taken));
        QCOMPARE(taken.has(RIH::kSlotNG), ng);
        QCOMPARE(taken.has(RIH::kSlotOK), ok);
        if (ng)
            QCOMPARE(taken.image[RIH::kSlotNG].pixel(3, 3), qRgb(200, 0, 0));
        if (ok)
            QCOMPARE(taken.image[RIH::kSlotOK].pixel(3, 3), qRgb(0, 200, 0));
        QCOMPARE(RIH::holds(0, 1, RIH::kSlotNG), kept != 0);
        QCOMPARE(RIH::get(0, 1, RIH::kSlotNG).pixel(3, 3), kept ? kept : qRgb(0, 0, 0));
        QVERIFY(!RIH::holds(0, 1, RIH::kSlotOK));
        QCOMPARE(RIH::get(0, 1, RIH::kSlotOK).pixel(3, 3), qRgb(0, 0, 0));
        // The writer's picture is its own: nothing else holds its pixels.
        for (int k = 0; k < 2; ++k)
            QVERIFY(!taken.has(k) || taken.image[k].isDetached());
    }

    void wrongSizeIsRefused()
    {
        QVERIFY(!RIH::put(0, 0, RIH::kSlotNG, picture(qRgb(1, 2, 3), 63, 48)));
        QVERIFY(!RIH::put(3, 0, RIH::kSlotNG, picture(qRgb(1, 2, 3))));  // never allocated
        QVERIFY(!RIH::put(0, 8, RIH::kSlotNG, picture(qRgb(1, 2, 3))));
        QVERIFY(!RIH::allocate(0, 0, 10));
    }

    // Lone NG, lone OK and the re-detection pair: folders and reports.
    void filingAndReports_data()
    {
        QTest::addColumn<bool>("ng");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("ngFiles");
        QTest::addColumn<int>("okFiles");
        QTest::addColumn<QList<int>>("reported"); // "result" of each report
        QTest::newRow("lone NG") << true << false << 1 << 0 << QList<int>{0};
        QTest::newRow("lone OK") << false << true << 0 << 1 << QList<int>{1};
        QTest::newRow("re-detection pair") << true << true << 2 << 0 << QList<int>{1};
    }
    void filingAndReports()
    {
        QFETCH(bool, ng);
        QFETCH(bool, ok);
        QFETCH(int, ngFiles);
        QFETCH(int, okFiles);
        QFETCH(QList<int>, reported);
        // The cycle queues a verdict's pictures together.
        if (ng)
            QVERIFY(RIH::put(1, 1, RIH::kSlotNG, picture(qRgb(200, 0, 0))));
        if (ok)
            QVERIFY(RIH::put(1, 1, RIH::kSlotOK, picture(qRgb(0, 200, 0))));
        RIH::setPending(1, 1, ng, ok);
        QCOMPARE(scan(), ngFiles + okFiles);
        QCOMPARE(jpgs(RIH::folderPath(1, 1, RIH::kSlotNG)).size(), ngFiles);
        QCOMPARE(jpgs(RIH::folderPath(1, 1, RIH::kSlotOK)).size(), okFiles);
        const auto pics = monitor->pictureList();
        QCOMPARE(pics.size(), reported.size());
        for (int i = 0; i < pics.size(); ++i) {
            QCOMPARE(pics[i].info["camera"].toInt(), 1);
            QCOMPARE(pics[i].info["detect"].toInt(), 1);
            QCOMPARE(pics[i].info["result"].toInt(), reported[i]);
            QVERIFY2(QFile::exists(pics[i].path), qPrintable(pics[i].path));
        }
        // The writer never counts: counting follows the verdicts.
        QCOMPARE(gAllNum[1], 0);
        QCOMPARE(gFailNum[1], 0);
        // Nothing is left to write.
        QCOMPARE(scan(), 0);
    }

    // The region number travels with its picture and is cleared once written.
    void regionPrefix()
    {
        RIH::noteFailIndex(0, 0, 4);
        RIH::noteFailIndex(0, 0, 7);  // only the first NG region counts
        QVERIFY(RIH::put(0, 0, RIH::kSlotNG, picture(qRgb(200, 0, 0))));
        QVERIFY(RIH::put(0, 0, RIH::kSlotOK, picture(qRgb(0, 200, 0))));
        RIH::setPending(0, 0, true, true);  // a re-detection pair
        QCOMPARE(scan(), 2);
        const QStringList files = jpgs(RIH::folderPath(0, 0, RIH::kSlotNG));
        QCOMPARE(files.size(), 2);
        for (const QString& f : files)
            QVERIFY2(f.startsWith("4_"), qPrintable(f));
        QCOMPARE(RIH::failIndex(0, 0), 0);
        // A lone OK afterwards has no prefix.
        queue(0, 0, RIH::kSlotOK, picture(qRgb(0, 200, 0)));
        QCOMPARE(scan(), 1);
        const QStringList ok = jpgs(RIH::folderPath(0, 0, RIH::kSlotOK));
        QCOMPARE(ok.size(), 1);
        QVERIFY2(!ok.first().contains('_' + QString::number(4)) && ok.first().at(0) == '2', qPrintable(ok.first()));
    }

    void retentionWhenWriting()
    {
        gPicNumNG = 3;
        makeOldFiles(RIH::folderPath(0, 1, RIH::kSlotNG), 5);
        queue(0, 1, RIH::kSlotNG, picture(qRgb(200, 0, 0)));
        QCOMPARE(scan(), 1);
        const QStringList files = jpgs(RIH::folderPath(0, 1, RIH::kSlotNG));
        QCOMPARE(files.size(), 3);
        QVERIFY(files.contains("old3.jpg") && files.contains("old4.jpg"));
    }

    // A folder that keeps no pictures gets none, and loses none.
    void limitZeroKeepsNothingNew()
    {
        gPicNumOK = 0;
        makeOldFiles(RIH::folderPath(0, 0, RIH::kSlotOK), 2);
        queue(0, 0, RIH::kSlotOK, picture(qRgb(0, 200, 0)));
        QCOMPARE(scan(), 0);
        QCOMPARE(jpgs(RIH::folderPath(0, 0, RIH::kSlotOK)), (QStringList{"old0.jpg", "old1.jpg"}));
        QVERIFY(monitor->pictureList().isEmpty());
        QVERIFY(!RIH::isPending(0, 0, RIH::kSlotOK));
    }

    // A picture that could not be written is not reported as a file.
    void failedWriteIsNotReported()
    {
        const QString ng = RIH::folderPath(1, 0, RIH::kSlotNG);
        QVERIFY(QDir(ng).removeRecursively());
        QFile blocker(ng);  // a file where the folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        queue(1, 0, RIH::kSlotNG, picture(qRgb(200, 0, 0)));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("result image could not be written"));
        QCOMPARE(scan(), 0);
        QVERIFY(monitor->pictureList().isEmpty());
        QVERIFY(!RIH::isPending(1, 0, RIH::kSlotNG));
    }

    void stagesBeyondTheMachineModeAreLeft()
    {
        gDNum = 2;
        queue(0, 3, RIH::kSlotNG, picture(qRgb(200, 0, 0)));
        QCOMPARE(scan(), 0);
        gDNum = 4;
        QCOMPARE(scan(), 1);
    }

    // A lone NG and a later lone OK of the same stage, both still waiting,
    // are two verdicts: each goes to its own folder and is reported as itself.
    void loneVerdictsAreNotAPair()
    {
        queue(0, 1, RIH::kSlotNG, picture(qRgb(200, 0, 0)));
        queue(0, 1, RIH::kSlotOK, picture(qRgb(0, 200, 0)));
        QCOMPARE(scan(), 2);
        QCOMPARE(jpgs(RIH::folderPath(0, 1, RIH::kSlotNG)).size(), 1);
        QCOMPARE(jpgs(RIH::folderPath(0, 1, RIH::kSlotOK)).size(), 1);
        const auto pics = monitor->pictureList();
        QCOMPARE(pics.size(), 2);
        QCOMPARE(pics[0].info["result"].toInt(), 0);
        QCOMPARE(pics[1].info["result"].toInt(), 1);
    }

    // The running writer: a pair is written about a second apart, and only
    // its OK half is reported.
    void runningThreadPacesThePair()
    {
        SaveFialImageThread writer;
        writer.start();
        QVERIFY(RIH::put(0, 1, RIH::kSlotNG, picture(qRgb(200, 0, 0))));
        QVERIFY(RIH::put(0, 1, RIH::kSlotOK, picture(qRgb(0, 200, 0))));
        RIH::setPending(0, 1, true, true);
        QTRY_VERIFY_WITH_TIMEOUT(monitor->pictureList().size() == 1, 10000);
        const QString folder = RIH::folderPath(0, 1, RIH::kSlotNG);
        const QFileInfoList files = QDir(folder).entryInfoList(QStringList{"*.jpg"}, QDir::Files, QDir::Time);
        QCOMPARE(files.size(), 2);
        const qint64 gap = files[1].lastModified().msecsTo(files[0].lastModified());
        QVERIFY2(gap >= 900, qPrintable(QString::number(gap)));
        QCOMPARE(monitor->pictureList().first().info["result"].toInt(), 1);
        writer.stop();
        QVERIFY(writer.wait(5000));
    }
};

QTEST_GUILESS_MAIN(TstResultImages)
#include "tst_resultimages.moc"
