#include "resstatisticsparam.h"
#include "statisticsfixture.h"
#include "statisticswidget.h"

#include <QApplication>

using namespace StatisticsFixture;

// The result counters: a verdict lands in the hour, camera and stage it names,
// is stored and read back, and the statistics day moves on at 08:00 with its
// archive, across clock changes and damaged files.
class TstResStatistics : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    ResStatisticsParam* stats = nullptr;

    void restart()
    {
        delete stats;
        stats = new ResStatisticsParam;
        gpResStatisticsParam = stats;
    }

private slots:
    void initTestCase()
    {
        useFakeClock();
        numCamera = 1;
        gDNum = 2;
    }

    void init()
    {
        QVERIFY(freshFolder(dir));
        fakeNow() = QDateTime(QDate(2024, 5, 2), QTime(10, 0));
        restart();
    }

    void cleanup()
    {
        ResStatisticsParam::writeBehind = false;
        delete stats;
        stats = nullptr;
        gpResStatisticsParam = nullptr;
    }

    void countsStoredAndReadBack()
    {
        QCOMPARE(stats->dayName, QString("2024-05-02"));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(stats->Add(10, true, 0, 1), 1);
        QCOMPARE(stats->Add(21, false, 0, 0), 1);

        QCOMPARE(row("ResStatistics.db", "C0_D1").first.value(10), QString("3"));
        QCOMPARE(row("ResStatistics.db", "C0_D1").first.size(), 24);
        QCOMPARE(row("ResStatistics.db", "C0_D0").second.value(21), QString("1"));
        // A camera not in use is never written.
        QCOMPARE(row("ResStatistics.db", "C1_D0").first, QVector<QString>(24, "0").toList());

        restart();
        stats->setFindCount();
        QCOMPARE(stats->getCount(DayShift, true, 0, 1), 3);
        QCOMPARE(stats->getCount(WholeDay, false, 8, 8), 1);
        QCOMPARE(stats->getCount(WholeDay, true, 8, 8), 3);
        QCOMPARE(stats->getCount(NightShift, false, 0, 8), 1);
        QCOMPARE(stats->getRes(NightShift, false, 0, 0)[1], 1);
        QCOMPARE(stats->getRes(DayShift, true, 8, 1)[2], 3);
    }

    void shifts_data()
    {
        QTest::addColumn<int>("shift");
        QTest::addColumn<QList<int>>("series");
        QTest::addColumn<int>("okSum");
        QList<int> day, night, all;
        for (int h = 8; h <= 19; ++h)
            day << h;
        for (int h : {20, 21, 22, 23, 0, 1, 2, 3, 4, 5, 6, 7})
            night << h;
        for (int h = 0; h < 24; ++h)
            all << h;
        QTest::newRow("day") << 0 << day << 162;
        QTest::newRow("night") << 1 << night << 114;
        QTest::newRow("whole") << 2 << all << 276;
        QTest::newRow("unknown") << 3 << QList<int>() << 0;
    }
    // Hour h holds h OK verdicts: each shift's series lists its hours in order.
    void shifts()
    {
        QFETCH(int, shift);
        QFETCH(QList<int>, series);
        QFETCH(int, okSum);
        for (int h = 0; h < 24; ++h)
            stats->liveCount.cameraCounts[0].detectCounts[0].okList[h] = h;
        stats->setFindCount();
        QCOMPARE(stats->getRes(ShiftType(shift), true, 0, 0), series);
        QCOMPARE(stats->getCount(ShiftType(shift), true, 0, 0), okSum);
        QCOMPARE(stats->getCount(ShiftType(shift), false, 0, 0), 0);
    }

    void parseHours_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("first4");
        QTest::addColumn<int>("sum");
        QTest::newRow("three") << "1 2 3 " << QList<int>{1, 2, 3, 0} << 6;
        QTest::newRow("empty") << "" << QList<int>{0, 0, 0, 0} << 0;
        QString thirty;
        for (int i = 0; i < 30; ++i)
            thirty += "1 ";
        QTest::newRow("thirty cut to 24") << thirty << QList<int>{1, 1, 1, 1} << 24;
        QTest::newRow("stops at garbage") << "4 x 5" << QList<int>{4, 0, 0, 0} << 4;
    }
    void parseHours()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, first4);
        QFETCH(int, sum);
        const QList<int> hours = ResStatisticsParam::parseHours(text);
        QCOMPARE(hours.size(), 24);
        QCOMPARE(hours.mid(0, 4), first4);
        QCOMPARE(std::accumulate(hours.begin(), hours.end(), 0), sum);
        QCOMPARE(ResStatisticsParam::formatHours(QList<int>{1, 2}), QString("1 2 "));
    }

    void indexesOutOfRangeAreRefused()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no record for hour 24"));
        QCOMPARE(stats->Add(24, true, 0, 0), 0);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no record for hour 1 camera 9"));
        QCOMPARE(stats->Add(1, true, 9, 0), 0);
        QCOMPARE(stats->getCount(WholeDay, true, -1, 0), 0);
        QVERIFY(stats->getRes(WholeDay, true, 0, 9).isEmpty());
    }

    // 07:59 counts in the night of the day that began yesterday at 08:00;
    // 08:00 archives that day and counts in hour 8 of the new one.
    void dayMovesOnAt8()
    {
        fakeNow() = QDateTime(QDate(2024, 5, 3), QTime(7, 59, 59));
        stats->Add(7, false, 0, 0);
        QVERIFY(QDir("ResStatistics").isEmpty());
        QCOMPARE(stats->dayName, QString("2024-05-02"));

        fakeNow() = QDateTime(QDate(2024, 5, 3), QTime(8, 0, 0));
        stats->Add(8, true, 0, 0);
        QCOMPARE(stats->dayName, QString("2024-05-03"));
        QCOMPARE(row("ResStatistics/2024-05-02.db", "C0_D0").second.value(7), QString("1"));
        QCOMPARE(row("ResStatistics/2024-05-02.db", "C0_D0").first.value(8), QString("0"));
        QCOMPARE(row("ResStatistics.db", "C0_D0").second.value(7), QString("0"));
        QCOMPARE(row("ResStatistics.db", "C0_D0").first.value(8), QString("1"));
        QCOMPARE(readFile("restime.txt"), QByteArray::number(epoch(QDate(2024, 5, 3), QTime(8, 0))));
        // The window's day list was rebuilt.
        QVERIFY(StatisticsWidget::instance);

        // A restart keeps the day and its counts.
        restart();
        QCOMPARE(stats->dayName, QString("2024-05-03"));
        stats->setFindCount();
        QCOMPARE(stats->getCount(WholeDay, true, 0, 0), 1);
        QCOMPARE(stats->getCount(WholeDay, false, 0, 0), 0);
    }

    void startBefore8WithoutTimeFile()
    {
        cleanup();
        QFile::remove("restime.txt");
        fakeNow() = QDateTime(QDate(2024, 5, 3), QTime(3, 0));
        restart();
        QCOMPARE(stats->dayName, QString("2024-05-02"));
        QCOMPARE(readFile("restime.txt"), QByteArray::number(epoch(QDate(2024, 5, 2), QTime(8, 0))));
        fakeNow() = QDateTime(QDate(2024, 5, 3), QTime(7, 30));
        stats->checkDate();
        stats->Add(7, true, 0, 0);
        QVERIFY(QDir("ResStatistics").isEmpty());
    }

    // After days off the old day is archived under its own name at once.
    void startAfterDaysOff()
    {
        stats->Add(10, false, 0, 1);
        cleanup();
        fakeNow() = QDateTime(QDate(2024, 5, 6), QTime(9, 15));
        restart();
        stats->checkDate();
        QCOMPARE(stats->dayName, QString("2024-05-06"));
        QCOMPARE(QDir("ResStatistics").entryList({"*.db"}), QStringList{"2024-05-02.db"});
        QCOMPARE(row("ResStatistics/2024-05-02.db", "C0_D1").second.value(10), QString("1"));
    }

    // A time sync that steps back a few seconds just after 08:00 keeps the day
    // (it used to end it under yesterday's name and overwrite the real archive).
    void smallSetBackKeepsTheDay()
    {
        fakeNow() = QDateTime(QDate(2024, 5, 3), QTime(8, 0, 1));
        stats->Add(8, true, 0, 0); // ends 2024-05-02
        fakeNow() = QDateTime(QDate(2024, 5, 3), QTime(7, 59, 58));
        stats->Add(7, true, 0, 0);
        fakeNow() = QDateTime(QDate(2024, 5, 3), QTime(8, 0, 5));
        stats->Add(8, true, 0, 0);
        QCOMPARE(stats->dayName, QString("2024-05-03"));
        QCOMPARE(QDir("ResStatistics").entryList({"*.db"}), QStringList{"2024-05-02.db"});
        QCOMPARE(row("ResStatistics.db", "C0_D0").first.value(8), QString("2"));
        QCOMPARE(row("ResStatistics.db", "C0_D0").first.value(7), QString("1"));
    }

    // A clock set back by hours ends the day; an archive of the same name is
    // never replaced.
    void largeSetBackNeverOverwritesAnArchive()
    {
        stats->Add(10, true, 0, 0);
        fakeNow() = QDateTime(QDate(2024, 5, 3), QTime(9, 0));
        stats->Add(9, true, 0, 1); // archives 2024-05-02 (one OK at 10 on stage 0)
        fakeNow() = QDateTime(QDate(2024, 5, 3), QTime(5, 0));
        stats->Add(5, false, 0, 1); // archives 2024-05-03, the day is 2024-05-02 again
        QCOMPARE(stats->dayName, QString("2024-05-02"));
        fakeNow() = QDateTime(QDate(2024, 5, 3), QTime(8, 0));
        stats->Add(8, false, 0, 0); // 2024-05-02 once more: beside the first archive
        QCOMPARE(QDir("ResStatistics").entryList({"*.db"}, QDir::Files, QDir::Name),
                 (QStringList{"2024-05-02.db", "2024-05-02_2.db", "2024-05-03.db"}));
        QCOMPARE(row("ResStatistics/2024-05-02.db", "C0_D0").first.value(10), QString("1"));
        QCOMPARE(row("ResStatistics/2024-05-02_2.db", "C0_D1").second.value(5), QString("1"));
        QCOMPARE(row("ResStatistics/2024-05-03.db", "C0_D1").first.value(9), QString("1"));
    }

    // A day-start file cut short, or one naming a start after it was
    // written, never files the day as 1970-01-01.
    void implausibleTimeFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("zero") << QByteArray("0");
        QTest::newRow("garbage") << QByteArray("17146");
        QTest::newRow("future") << QByteArray::number(QDateTime::currentSecsSinceEpoch() + 10 * 86400);
    }
    void implausibleTimeFile()
    {
        QFETCH(QByteArray, content);
        stats->Add(10, true, 0, 0);
        cleanup();
        writeFile("restime.txt", content);
        fakeNow() = QDateTime(QDate(2024, 5, 2), QTime(11, 0));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("holds no plausible day start"));
        restart();
        QCOMPARE(stats->dayName, QString("2024-05-02"));
        stats->Add(11, true, 0, 0);
        QVERIFY(QDir("ResStatistics").isEmpty());
        stats->setFindCount();
        QCOMPARE(stats->getCount(WholeDay, true, 0, 0), 2);
    }

    // The archive cannot be made: the ended day's counts stay in the live
    // file, the new day's wait with the writer (the operator is told), and
    // both are filed in their own day once the archive can be made. (The new
    // day's verdicts used to be counted in the ended day.)
    void failedArchiveKeepsTheCounts()
    {
        stats->Add(10, false, 0, 0);
        QVERIFY(QDir("ResStatistics").removeRecursively());
        writeFile("ResStatistics", "a file where the folder should be");
        fakeNow() = QDateTime(QDate(2024, 5, 3), QTime(9, 0));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not be archived"));
        stats->Add(9, true, 0, 0);
        QCOMPARE(stats->dayName, QString("2024-05-03"));
        QCOMPARE(row("ResStatistics.db", "C0_D0").second.value(10), QString("1"));
        QCOMPARE(row("ResStatistics.db", "C0_D0").first.value(9), QString("0"));
        QCOMPARE(stats->unsavedDescription(), QString("2024-05-03 C0_D0 09:00 1 OK 0 NG"));

        QVERIFY(QFile::remove("ResStatistics"));
        QVERIFY(QDir().mkpath("ResStatistics"));
        fakeNow() = fakeNow().addSecs(120);
        stats->Add(9, true, 0, 0);
        QCOMPARE(stats->dayName, QString("2024-05-03"));
        QCOMPARE(row("ResStatistics/2024-05-02.db", "C0_D0").second.value(10), QString("1"));
        QCOMPARE(row("ResStatistics/2024-05-02.db", "C0_D0").first.value(9), QString("0"));
        QCOMPARE(row("ResStatistics.db", "C0_D0").first.value(9), QString("2"));
        QCOMPARE(row("ResStatistics.db", "C0_D0").second.value(10), QString("0"));
    }

    // A damaged statistics file is set aside and a fresh copy taken; the
    // panel is not rebooted over it.
    void damagedFileIsSetAside()
    {
        cleanup();
        writeFile("ResStatistics.db", QByteArray(4096, 'x'));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("a fresh copy takes its place"));
        restart();
        QCOMPARE(readFile("ResStatistics.db.damaged"), QByteArray(4096, 'x'));
        stats->Add(10, true, 0, 0);
        QCOMPARE(row("ResStatistics.db", "C0_D0").first.value(10), QString("1"));
        QVERIFY(!readFile("commands.log").contains("reboot"));
    }

    // Without any usable file the counters go on in memory and say so.
    void noUsableFile()
    {
        cleanup();
        QVERIFY(QFile::remove("ResStatistics.db"));
        QVERIFY(QFile::remove("ResStatisticsNULL.db"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not restored"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("verdicts are not stored"));
        restart();
        QCOMPARE(stats->Add(10, true, 0, 0), 1);
        stats->setFindCount();
        QCOMPARE(stats->getCount(WholeDay, true, 0, 0), 1);
        QVERIFY(!readFile("commands.log").contains("reboot"));
    }

    // Written behind the verdicts, as the panel does: a file held by another
    // program keeps the counts with the writer. A day change meanwhile
    // starts the new day at once: the ended day's counts go into its
    // archive once the disk takes them, the new day's into the fresh file.
    // (The new day's first verdict used to be counted in the ended day.)
    void heldFileWrittenBehind()
    {
        ResStatisticsParam::writeBehind = true;
        {
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
            other.setDatabaseName("ResStatistics.db");
            QVERIFY(other.open());
            QVERIFY(QSqlQuery(other).exec("BEGIN EXCLUSIVE"));
            for (int i = 0; i < 3; ++i)
                QCOMPARE(stats->Add(10, true, 0, 1), 1);
            QVERIFY(stats->hasUnsaved());
            QCOMPARE(stats->unsavedCounts(), qint64(3));
            // The day has ended, but its counts are not on the disk yet.
            fakeNow() = QDateTime(QDate(2024, 5, 3), QTime(9, 0));
            QCOMPARE(stats->Add(9, false, 0, 1), 1);
            QCOMPARE(stats->dayName, QString("2024-05-03"));
            QCOMPARE(stats->unsavedCounts(), qint64(4));
            QCOMPARE(stats->unsavedDescription(),
                     QString("2024-05-02 C0_D1 10:00 3 OK 0 NG; 2024-05-03 C0_D1 09:00 0 OK 1 NG"));
            QVERIFY(QDir("ResStatistics").isEmpty());
            // The new day is not on the disk either: a restart now would
            // still find the ended day's start.
            QCOMPARE(readFile("restime.txt"), QByteArray::number(epoch(QDate(2024, 5, 2), QTime(8, 0))));
            QVERIFY(QSqlQuery(other).exec("ROLLBACK"));
            other.close();
        }
        QSqlDatabase::removeDatabase("other");
        QVERIFY(stats->flush(20000));
        QCOMPARE(stats->unsavedCounts(), qint64(0));
        QCOMPARE(stats->unsavedDescription(), QString());
        QCOMPARE(row("ResStatistics/2024-05-02.db", "C0_D1").first.value(10), QString("3"));
        QCOMPARE(row("ResStatistics/2024-05-02.db", "C0_D1").second.value(9), QString("0"));
        QCOMPARE(row("ResStatistics.db", "C0_D1").second.value(9), QString("1"));
        QCOMPARE(row("ResStatistics.db", "C0_D1").first.value(10), QString("0"));
        QCOMPARE(readFile("restime.txt"), QByteArray::number(epoch(QDate(2024, 5, 3), QTime(8, 0))));
        ResStatisticsParam::writeBehind = false;
        QCOMPARE(stats->Add(9, true, 0, 1), 1);
        QCOMPARE(row("ResStatistics.db", "C0_D1").first.value(9), QString("1"));
        QCOMPARE(QDir("ResStatistics").entryList({"*.db"}), QStringList{"2024-05-02.db"});
    }

    // After a power cut with counts still waiting, the start compares the
    // statistics with "count.txt" (saved with the inspection counters after
    // each mould stage): missing OK verdicts of one stage within the hour of
    // the last stored state are caught up; others are named in the log.
    void catchUpFromCountFile_data()
    {
        QTest::addColumn<bool>("lost");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QTime>("countWritten");
        QTest::addColumn<int>("okAt10");
        QTest::addColumn<int>("ngAt10");
        QTest::addColumn<QString>("said");
        QTest::newRow("nothing lost") << false << true << QTime(10, 30) << 5 << 0 << "every verdict counted in count.txt is stored";
        QTest::newRow("OK verdicts of the hour") << true << true << QTime(10, 30) << 5 << 0 << "3 OK verdict(s) of camera 0 counted in count.txt but not stored before the end of the last run are caught up in C0_D1 at 10:00 of 2024-05-02";
        QTest::newRow("NG verdicts") << true << false << QTime(10, 30) << 2 << 0 << "count.txt counts 3 more of camera 0 (3 NG) than the statistics stored";
        QTest::newRow("count.txt written in a later hour") << true << true << QTime(11, 5) << 2 << 0 << "count.txt counts 3 more of camera 0 (0 NG) than the statistics stored";
    }
    void catchUpFromCountFile()
    {
        QFETCH(bool, lost);
        QFETCH(bool, ok);
        QFETCH(QTime, countWritten);
        QFETCH(int, okAt10);
        QFETCH(int, ngAt10);
        QFETCH(QString, said);
        const auto countFile = [](int all, int fail, const QTime& at) {
            writeFile("count.txt", QString("%1 %2 0 0 0 0 0 0 0 0 0 0 0 0 0 0 ").arg(all).arg(fail).toLatin1());
            QFile f("count.txt");
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime(QDate(2024, 5, 2), at), QFileDevice::FileModificationTime));
        };
        // Two verdicts stored, as "count.txt" then held them.
        stats->Add(10, true, 0, 1);
        stats->Add(10, true, 0, 1);
        const int two[8] = {2}, none[8] = {};
        stats->linkCounters(two, none);
        countFile(2, 0, QTime(10, 0));

        ResStatisticsParam::writeBehind = true;
        {
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
            other.setDatabaseName("ResStatistics.db");
            QVERIFY(other.open());
            if (lost)
                QVERIFY(QSqlQuery(other).exec("BEGIN EXCLUSIVE"));
            for (int i = 0; i < 3; ++i)
                stats->Add(10, ok, 0, 1);
            const int all[8] = {5}, fail[8] = {ok ? 0 : 3};
            stats->linkCounters(all, fail);
            QVERIFY(stats->flush(lost ? 0 : 20000) != lost);
            countFile(5, ok ? 0 : 3, countWritten);
            // The end of the run as a power cut makes it: what waits is gone.
            delete stats;
            stats = nullptr;
            if (lost)
                QVERIFY(QSqlQuery(other).exec("ROLLBACK"));
            other.close();
        }
        QSqlDatabase::removeDatabase("other");
        ResStatisticsParam::writeBehind = false;
        fakeNow() = QDateTime(QDate(2024, 5, 2), QTime(11, 30));
        QTest::ignoreMessage(lost ? QtWarningMsg : QtInfoMsg, QRegularExpression(QRegularExpression::escape(said)));
        restart();
        stats->setFindCount();
        QCOMPARE(stats->getRes(WholeDay, true, 0, 1)[10], okAt10);
        QCOMPARE(stats->getRes(WholeDay, false, 0, 1)[10], ngAt10 + (ok ? 0 : lost ? 0 : 3));
        // What was caught up is stored at once.
        restart();
        stats->setFindCount();
        QCOMPARE(stats->getRes(WholeDay, true, 0, 1)[10], okAt10);
    }

    // Midnight is inside a statistics day: hours 0-7 count in its night.
    void midnightStaysInTheDay()
    {
        fakeNow() = QDateTime(QDate(2024, 5, 2), QTime(23, 59, 30));
        stats->Add(23, false, 0, 1);
        fakeNow() = QDateTime(QDate(2024, 5, 3), QTime(0, 0, 30));
        stats->Add(0, true, 0, 1);
        fakeNow() = QDateTime(QDate(2024, 5, 3), QTime(7, 59, 59));
        stats->Add(7, true, 0, 1);
        QCOMPARE(stats->dayName, QString("2024-05-02"));
        QVERIFY(QDir("ResStatistics").isEmpty());
        stats->setFindCount();
        QCOMPARE(stats->getRes(NightShift, false, 0, 1)[3], 1);
        QCOMPARE(stats->getRes(NightShift, true, 0, 1)[4], 1);
        QCOMPARE(stats->getCount(NightShift, true, 8, 8), 2);
        QCOMPARE(stats->getCount(DayShift, true, 8, 8), 0);
    }
};

QTEST_MAIN(TstResStatistics)
#include "tst_resstatistics.moc"
