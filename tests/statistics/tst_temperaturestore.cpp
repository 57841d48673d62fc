#include "statisticsfixture.h"
#include "temperaturechartdata.h"

#include <QApplication>
#include <QListWidgetItem>
#include <QSqlRecord>
#include <cmath>

using namespace StatisticsFixture;

// The temperature store: rows of "TemperatureData.db" per stage and cycle,
// live series per camera and key, the chosen day, and the midnight archive.
class TstTemperatureStore : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    TemperatureChartData* store = nullptr;

    void restart()
    {
        delete store;
        store = new TemperatureChartData;
        TemperatureChartData::instance = store;
    }
    void choose(const QString& day)
    {
        QListWidgetItem item(day);
        store->UpdateRecord(&item);
    }
    // The cells of every row of a camera's table, NULL as "-".
    static QStringList rows(const QString& file, int camera)
    {
        QStringList out;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "storeRead");
            db.setDatabaseName(file);
            if (db.open()) {
                QSqlQuery q(db);
                q.exec(QString("select * from camera%1").arg(camera + 1));
                while (q.next()) {
                    QStringList cells;
                    for (int i = 0; i < q.record().count(); ++i)
                        cells << (q.value(i).isNull() ? QString("-") : q.value(i).toString());
                    out << cells.join(' ');
                }
            }
        }
        QSqlDatabase::removeDatabase("storeRead");
        return out;
    }
    // A row as the reader sees it: insertTime, then 4 x (time, 10 regions).
    static QString row(qint64 t, int stage, QMap<int, QString> regions)
    {
        QStringList cells{QString::number(t)};
        for (int j = 0; j < 4; ++j) {
            cells << (j == stage ? QString::number(t) : QString("-"));
            for (int r = 0; r < 10; ++r)
                cells << (j == stage && regions.contains(r) ? regions[r] : QString("-"));
        }
        return cells.join(' ');
    }

private slots:
    void initTestCase()
    {
        useFakeClock();
    }

    void init()
    {
        numCamera = 2;
        gDNum = 2;
        QVERIFY(freshFolder(dir));
        QVERIFY(QFile::copy("TemperatureDataNULL.db", "TemperatureData.db"));
        fakeNow() = QDateTime(QDate(2024, 5, 2), QTime(10, 0));
        restart();
    }

    void cleanup()
    {
        TemperatureChartData::writeBehind = false;
        delete store;
        store = nullptr;
        TemperatureChartData::instance = nullptr;
    }

    void rowAndReadBack()
    {
        const qint64 t = 1714636800123;
        store->insertDataBase(0, 1, {2, 5}, {long(t), long(t + 7)}, {36.25, 41.5});
        QCOMPARE(rows("TemperatureData.db", 0), QStringList{row(t, 1, {{2, "36.25"}, {5, "41.5"}})});
        QVERIFY(rows("TemperatureData.db", 1).isEmpty());

        restart();
        QCOMPARE(store->currentDate, QString("2024-05-02"));
        QVERIFY(store->getData(0, "D1_T2").isEmpty()); // nothing chosen yet: an empty day
        choose("2024-05-02");
        QVERIFY(store->isToday);
        QCOMPARE(store->getData(0, "D1_T2"), QList<QPointF>{QPointF(t, 36.25)});
        QCOMPARE(store->getData(0, "D1_T5"), QList<QPointF>{QPointF(t, 41.5)});
        QVERIFY(store->getData(0, "D0_T2").isEmpty());
        QCOMPARE(store->liveData.size(), 2);
        QCOMPARE(store->liveData[0].size(), 20); // every key of stages 0-1, regions 0-9
        QVERIFY(store->liveData[1].isEmpty());
        QVERIFY(store->getData(7, "D0_T0").isEmpty());
    }

    // A damaged file is set aside, logged and replaced by its template, and
    // the store carries on in the fresh one.
    void damagedFileIsReplaced_data()
    {
        QTest::addColumn<QByteArray>("damage"); // "half": the first half of a sound file
        QTest::newRow("not a database") << QByteArray("these are not the bytes of a database");
        QTest::newRow("cut in half") << QByteArray("half");
        QTest::newRow("zeros") << QByteArray(8192, '\0');
    }
    void damagedFileIsReplaced()
    {
        QFETCH(QByteArray, damage);
        store->insertDataBase(0, 0, {1}, {1000}, {30});
        delete store;
        store = nullptr;
        TemperatureChartData::instance = nullptr;
        if (damage == "half") {
            QFile sound("TemperatureData.db");
            QVERIFY(sound.open(QIODevice::ReadOnly));
            damage = sound.read(sound.size() / 2);
        }
        {
            QFile f("TemperatureData.db");
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(damage);
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("TemperatureData.db .*set aside as TemperatureData.db.damaged"));
        restart();
        QFile aside("TemperatureData.db.damaged");
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), damage);
        QVERIFY(rows("TemperatureData.db", 0).isEmpty());
        store->insertDataBase(0, 1, {2}, {2000}, {36.25});
        QCOMPARE(rows("TemperatureData.db", 0), QStringList{row(2000, 1, {{2, "36.25"}})});
    }

    // A sound file is left as it is.
    void soundFileIsKept()
    {
        store->insertDataBase(0, 0, {1}, {1000}, {30});
        restart();
        QCOMPARE(rows("TemperatureData.db", 0).size(), 1);
        QVERIFY(!QFileInfo::exists("TemperatureData.db.damaged"));
    }

    // A region above 9 has no column: the row keeps the regions that have one.
    void regionWithoutColumn()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("stores no column for D0T12=50"));
        store->insertDataBase(1, 0, {1, 12}, {1000, 1001}, {20.5, 50});
        QCOMPARE(rows("TemperatureData.db", 1), QStringList{row(1000, 0, {{1, "20.5"}})});
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("stores no column for D0T3=nan"));
        store->insertDataBase(1, 0, {3, 4}, {2000, 2000}, {std::nan(""), 21});
        QCOMPARE(rows("TemperatureData.db", 1).size(), 2);
    }

    // Midnight: the day's file goes into the archive, the next rows go to the
    // fresh file, the archived day can be chosen and the live day is today.
    void midnightArchive()
    {
        store->insertData(0, "D0_T1", QPointF(1000, 30));
        store->insertDataBase(0, 0, {1}, {1000}, {30});
        choose("2024-05-02");
        fakeNow() = QDateTime(QDate(2024, 5, 3), QTime(0, 1));
        store->moveDataBase("2024-05-02");
        QCOMPARE(rows("TemperatureData/2024-05-02.db", 0).size(), 1);
        QVERIFY(rows("TemperatureData.db", 0).isEmpty());
        QCOMPARE(store->currentDate, QString("2024-05-03"));

        // Rows after midnight are stored (the file is not left read-only).
        store->insertDataBase(0, 0, {1}, {2000}, {31});
        QCOMPARE(rows("TemperatureData.db", 0), QStringList{row(2000, 0, {{1, "31"}})});

        choose("2024-05-02");
        QVERIFY(!store->isToday);
        QCOMPARE(store->getData(0, "D0_T1"), QList<QPointF>{QPointF(1000, 30)});
        choose("2024-05-03");
        QVERIFY(store->isToday);
        store->insertDataBase(0, 0, {1}, {3000}, {32});
        QCOMPARE(rows("TemperatureData.db", 0).size(), 2);

        // The same day archived again sits beside the first archive.
        store->moveDataBase("2024-05-02");
        QCOMPARE(rows("TemperatureData/2024-05-02.db", 0).size(), 1);
        QCOMPARE(rows("TemperatureData/2024-05-02_2.db", 0).size(), 2);
    }

    // The move fails: the day's rows stay where they are and are not replaced.
    void failedMoveKeepsTheRows()
    {
        store->insertDataBase(0, 0, {1}, {1000}, {30});
        QVERIFY(QDir("TemperatureData").removeRecursively());
        writeFile("TemperatureData", "a file where the folder should be");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not be archived"));
        store->moveDataBase("2024-05-02");
        QCOMPARE(rows("TemperatureData.db", 0).size(), 1);
    }

    void liveSeriesAreBounded()
    {
        for (int i = 0; i < TemperatureChartData::kMaxPoints + 5; ++i)
            store->insertData(0, "D0_T0", QPointF(i, 1));
        QCOMPARE(store->liveData[0]["D0_T0"].size(), TemperatureChartData::kMaxPoints);
        QCOMPARE(store->liveData[0]["D0_T0"].first().x(), 5.0);

        // At midnight the live series keep the last day only.
        const qint64 now = epoch(QDate(2024, 5, 3), QTime(0, 0, 30)) * 1000;
        store->liveData[1]["D1_T1"] = {QPointF(now - 90000000, 1), QPointF(now - 3600000, 2), QPointF(now, 3)};
        fakeNow() = QDateTime::fromMSecsSinceEpoch(now);
        store->moveDataBase("2024-05-02");
        QCOMPARE(store->liveData[1]["D1_T1"], (QList<QPointF>{QPointF(now - 3600000, 2), QPointF(now, 3)}));
        QVERIFY(store->liveData[0]["D0_T0"].isEmpty());
    }

    void missingArchiveKeepsTheShownDay()
    {
        store->insertDataBase(0, 0, {1}, {1000}, {30});
        store->moveDataBase("2024-05-01");
        choose("2024-05-01");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("of 2024-04-30 is not there"));
        choose("2024-04-30");
        QCOMPARE(store->getData(0, "D0_T1").size(), 1);
        QVERIFY(!QFile::exists("TemperatureData/2024-04-30.db"));
    }

    // The rows go through a writer, as the statistics do, so that the
    // verdict never waits for the disk (it used to write each row itself):
    // a file held by another program keeps them waiting, in order; the
    // chosen day shows what its file holds plus what waits for it; the day's
    // archive takes them once the disk does, and the next day's rows go into
    // the fresh file.
    void rowsWaitForAHeldFile()
    {
        TemperatureChartData::writeBehind = true;
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
        {
            other.setDatabaseName("TemperatureData.db");
            QVERIFY(other.open());
            QVERIFY(QSqlQuery(other).exec("BEGIN EXCLUSIVE"));
            store->insertDataBase(0, 0, {1}, {1000}, {30});
            store->insertDataBase(0, 0, {1, 2}, {2000, 2000}, {31, 41});
            QCOMPARE(store->waitingRows(), 2);
            fakeNow() = QDateTime(QDate(2024, 5, 3), QTime(0, 1));
            store->moveDataBase("2024-05-02");
            store->insertDataBase(0, 0, {1}, {3000}, {32});
            QCOMPARE(store->waitingRows(), 3);
            choose("2024-05-02");
            QVERIFY(!store->isToday);
            QCOMPARE(store->getData(0, "D0_T1"), (QList<QPointF>{QPointF(1000, 30), QPointF(2000, 31)}));
            QCOMPARE(store->getData(0, "D0_T2"), QList<QPointF>{QPointF(2000, 41)});
            QVERIFY(QSqlQuery(other).exec("ROLLBACK"));
            other.close();
        }
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase("other");
        QVERIFY(store->flush(20000));
        QCOMPARE(store->waitingRows(), 0);
        QCOMPARE(rows("TemperatureData/2024-05-02.db", 0),
                 (QStringList{row(1000, 0, {{1, "30"}}), row(2000, 0, {{1, "31"}, {2, "41"}})}));
        QCOMPARE(rows("TemperatureData.db", 0), QStringList{row(3000, 0, {{1, "32"}})});
        // Read back from the archive alone now: each point once.
        choose("2024-05-02");
        QCOMPARE(store->getData(0, "D0_T1"), (QList<QPointF>{QPointF(1000, 30), QPointF(2000, 31)}));
    }
};

QTEST_MAIN(TstTemperatureStore)
#include "tst_temperaturestore.moc"
