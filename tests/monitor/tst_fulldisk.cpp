// Every small file the panel saves, on a working folder whose file system is
// really full: the save reports its failure, the old contents stay byte for
// byte, and once there is room again the next save works. Result pictures
// likewise keep their older pictures.
#include "fulldisk.h"
#include "hostfile.h"
#include "main.h"
#include "netconfig.h"
#include "operationrecord.h"
#include "paramfiles.h"
#include "recordingmonitor.h"
#include "resstatisticsparam.h"
#include "resultcounters.h"
#include "resultimagehandover.h"
#include "savefialimagethread.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace RIH = ResultImageHandover;

// Each test mounts a FullDisk over a fresh temporary folder and makes that folder the current
// directory. MOULDPANEL_ROOT points below it, so both relative saves and host files land on the
// small file system that fill and free make full and roomy again.
class TstFullDisk : public QObject {
    Q_OBJECT
    QTemporaryDir* tmp = nullptr;
    FullDisk* disk = nullptr;
    QString oldCwd;

    // One value per save under test. The data table carries it as an int, and smallFiles casts it
    // back.
    enum Save { Counters, Day, GroupIndex, NetworkConfig, Version, CardFile, StatisticsDay };

    static QByteArray read(const QString& path)
    {
        QFile f(path);
        // Yields a marker when the file cannot be opened, so a missing file fails the comparison
        // with the old bytes instead of matching empty contents.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static void put(const QString& path, const QByteArray& bytes)
    {
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), qint64(bytes.size()));
    }

    // The save under test; true when it reports success (a save without a
    // result counts as done when it logged no failure).
    static bool save(Save which)
    {
        switch (which) {
        case Counters:
            // These counts make the written file start with "13 4 ", the fresh bytes the Counters
            // row expects.
            gAllNum[0] = 13;
            gFailNum[0] = 4;
            return ResultCounters::write();
        case Day:
            return OperationRecord::writeStoredDate("2026-12-13");
        case GroupIndex:
            return ParamFiles::saveParaGroupIndex(3);
        case NetworkConfig:
            return NetConfig::merge(QJsonObject{{"devicename", "press 7"}});
        case Version:
            // Two cameras are set so that the version write shows "camcount": 2 in config.json.
            numCamera = 2;
            // Version and StatisticsDay return true regardless, so for them failure is judged only
            // by the expected log line and the unchanged file.
            writeVersionToJson();
            return true;
        case CardFile:
            return HostFile::replace("/netplan/01-card.yaml", "network: {version: 2}\n", 0600);
        case StatisticsDay: {
            ResStatisticsParam stats;
            stats.readTime();
            return true;
        }
        }
        // Reached only for a value outside the enum.
        return false;
    }

private slots:
    void initTestCase()
    {
        // Created once for the whole run, before any save.
        pMutexSaveFail = new QMutex;
    }
    void init()
    {
        // Remembered so cleanup can leave the temporary folder before the disk and then the folder
        // are deleted.
        oldCwd = QDir::currentPath();
        tmp = new QTemporaryDir;
        QVERIFY(tmp->isValid());
        disk = new FullDisk;
        QVERIFY(disk->mount(tmp->path(), 1024));
        QDir::setCurrent(tmp->path());
        // Host files such as "/netplan/01-card.yaml" are placed under this root, which is why the
        // card row's file is "root/netplan/01-card.yaml".
        qputenv("MOULDPANEL_ROOT", QFile::encodeName(tmp->filePath("root")));
    }
    void cleanup()
    {
        QDir::setCurrent(oldCwd);
        delete disk;
        disk = nullptr;
        delete tmp;
        tmp = nullptr;
    }

    void smallFiles_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("old");
        QTest::addColumn<QString>("logged"); // the failure's log line; empty: the caller's to log
        QTest::addColumn<QByteArray>("fresh"); // part of what the next save writes
        QTest::newRow("count.txt") << int(Counters) << "count.txt" << QByteArray("12 4 7 0 0 0 0 0 0 0 0 0 0 0 0 0 ")
                                   << "counters could not be saved to count.txt : No space left" << QByteArray("13 4 ");
        QTest::newRow("time.txt") << int(Day) << "time.txt" << QByteArray("2026-12-12")
                                  << "time.txt could not be written: No space left" << QByteArray("2026-12-13");
        QTest::newRow("sysadd.txt") << int(GroupIndex) << "sysadd.txt" << QByteArray("1\n")
                                    << "cannot write sysadd.txt No space left" << QByteArray("3\n");
        QTest::newRow("cnt_net/config.json") << int(NetworkConfig) << "cnt_net/config.json"
                                             << QByteArray("{\n    \"devicename\": \"press 6\",\n    \"serverport\": 10431\n}\n")
                                             << "" << QByteArray("\"press 7\"");
        QTest::newRow("config.json version") << int(Version) << "cnt_net/config.json"
                                             << QByteArray("{\n    \"devicename\": \"press 6\"\n}\n")
                                             << "cnt_net/config.json could not be written: No space left"
                                             << QByteArray("\"camcount\": 2");
        QTest::newRow("network card file") << int(CardFile) << "root/netplan/01-card.yaml"
                                           << QByteArray("network: {version: 2, ethernets: {}}\n")
                                           << "01-card.yaml : No space left" << QByteArray("network: {version: 2}\n");
        QTest::newRow("restime.txt") << int(StatisticsDay) << "restime.txt" << QByteArray("0")
                                     << "restime.txt could not be written (No space left" << QByteArray("");
    }
    void smallFiles()
    {
        QFETCH(int, which);
        QFETCH(QString, file);
        QFETCH(QByteArray, old);
        QFETCH(QString, logged);
        QFETCH(QByteArray, fresh);
        put(file, old);
        // Filled only after the old contents are in place, so the failing save has something to
        // keep.
        QVERIFY(disk->fill());

        if (!logged.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(logged)));
        const bool saved = save(Save(which));
        if (Save(which) != Version && Save(which) != StatisticsDay)
            QVERIFY(!saved);
        QCOMPARE(read(file), old);
        // Nothing half-written is left beside it.
        const QStringList left = QDir(QFileInfo(file).path()).entryList({"*.saving-*"}, QDir::Files | QDir::Hidden);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(' ')));

        disk->free();
        // The same save must now succeed, with no step in between beyond freeing room.
        QVERIFY(save(Save(which)));
        const QByteArray now = read(file);
        QVERIFY2(now != old && now.contains(fresh), now.constData());
        // restime.txt has no fresh bytes to search for, so its contents must instead parse as a
        // positive number.
        if (Save(which) == StatisticsDay)
            QVERIFY(now.toLongLong() > 0);
        if (Save(which) == CardFile)
            QCOMPARE(int(QFile::permissions(file) & (QFile::ReadOther | QFile::ReadGroup)), 0);
    }

    // A result picture that does not fit costs no older picture; once there
    // is room the folder is kept to its limit after the new one is in.
    void resultPictures()
    {
        RecordingMonitor monitor;
        numCamera = 1;
        gDNum = 1;
        // The NG limit of three equals the number of old pictures, so any new picture must cost
        // one old picture.
        gPicNumNG = 3;
        QVERIFY(RIH::allocate(0, 64, 48));
        QVERIFY(RIH::makeFolders(0));
        const QString folder = RIH::folderPath(0, 0, RIH::kSlotNG);
        // Dated a day back and a minute apart, old0 being the oldest. The successful save removes
        // old0 and keeps old1 and old2.
        const QDateTime base = QDateTime::currentDateTime().addDays(-1);
        for (int i = 0; i < 3; ++i) {
            put(QString("%1/old%2.jpg").arg(folder).arg(i), "jpeg");
            QFile f(QString("%1/old%2.jpg").arg(folder).arg(i));
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(base.addSecs(60 * i), QFileDevice::FileModificationTime));
        }
        QImage img(64, 48, QImage::Format_RGB32);
        img.fill(qRgb(200, 0, 0));
        auto queue = [&] {
            QVERIFY(RIH::put(0, 0, RIH::kSlotNG, img));
            RIH::setPending(0, 0, true, false);
        };
        SaveFialImageThread writer;
        writer.setPaced(false);

        QVERIFY(disk->fill());
        queue();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("result image could not be written.*No space left"));
        // scanOnce returns how many pictures it wrote: none while the disk is full.
        QCOMPARE(writer.scanOnce(), 0);
        const QStringList old{"old0.jpg", "old1.jpg", "old2.jpg"};
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), old);
        // A failed write reports no picture to the monitor.
        QVERIFY(monitor.pictureList().isEmpty());

        disk->free();
        queue();
        QCOMPARE(writer.scanOnce(), 1);
        const QStringList now = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        // Three files again after the new picture: one old picture was dropped once the new one
        // was in.
        QCOMPARE(now.size(), 3);
        QVERIFY(now.contains("old1.jpg") && now.contains("old2.jpg"));
        QCOMPARE(monitor.pictureList().size(), 1);
        QVERIFY(!QImage(monitor.pictureList().first().path).isNull());
        // Frees the buffers allocated for camera 0 at the start of the test.
        RIH::releaseAll();
    }
};

FULLDISK_TEST_MAIN(TstFullDisk, QApplication)
#include "tst_fulldisk.moc"
