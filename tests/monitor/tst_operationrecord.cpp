// The operation record, its day change and the counters file, in a scratch
// working folder with the record template the generator lays out.
#include "main.h"
#include "messagetable.h"
#include "operationrecord.h"
#include "recordingmonitor.h"
#include "resultcounters.h"
#include "temperaturechartdata.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// Each test runs in its own temporary working folder. The folder holds copies of the record and
// temperature templates, and the "dbRecord" connection is open on RECORD.db. cleanup puts the
// folder, the connection and the chart data back, so no test sees another's files.
class TstOperationRecord : public QObject {
    Q_OBJECT

    QTemporaryDir* dir = nullptr;
    // The working folder from before init. cleanup restores it before the temporary folder is
    // deleted.
    QString oldCwd;
    // Collects what OperationRecord forwards. A new one is made for each test, so recordList holds
    // only that test's records.
    RecordingMonitor* monitor = nullptr;

    // Creates an SQLite file holding only an empty RECORD table with three text columns. The inner
    // scope ends the handle before removeDatabase, which would otherwise find the connection still
    // in use.
    static void makeTemplate(const QString& path)
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "tmpl");
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec("CREATE TABLE RECORD(recordtime TEXT, recordpassword TEXT, remarks TEXT)"));
            db.close();
        }
        QSqlDatabase::removeDatabase("tmpl");
    }

    // Rows of table RECORD of a file, as "time|level|text".
    static QStringList rows(const QString& path)
    {
        // A file that cannot be opened, or whose query fails, yields an empty list rather than a
        // test failure, so callers can check for absence with isEmpty.
        QStringList out;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "peek");
            db.setDatabaseName(path);
            if (db.open()) {
                QSqlQuery q("SELECT recordtime, recordpassword, remarks FROM RECORD", db);
                while (q.next())
                    out << q.value(0).toString() + "|" + q.value(1).toString() + "|" + q.value(2).toString();
                db.close();
            }
        }
        QSqlDatabase::removeDatabase("peek");
        return out;
    }

    // Replaces the whole file. The test fails here if the file cannot be opened for writing.
    static void writeFile(const QString& path, const QByteArray& content)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    static QByteArray readFile(const QString& path)
    {
        QFile f(path);
        // "<missing>" makes an absent file compare unequal to any expected content, an empty one
        // included.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // The main window's connection, as start-up makes it.
    static void openRecordConnection()
    {
        // The path is relative, so it points into the working folder that init sets. A failed open
        // is not checked here and is left for the tests to meet.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "dbRecord");
        db.setDatabaseName("RECORD.db");
        db.open();
    }

private slots:
    void initTestCase()
    {
        // Runs once, before any data function or test.
        fillMessageTable();
    }

    void init()
    {
        oldCwd = QDir::currentPath();
        dir = new QTemporaryDir;
        QVERIFY(dir->isValid());
        // The working folder changes before any file is made, so the templates and copies land in
        // the temporary folder.
        QDir::setCurrent(dir->path());
        // RECORDNULL.db stays behind as the template for the day change. RECORD.db starts as an
        // empty copy of it.
        makeTemplate("RECORDNULL.db");
        QVERIFY(QFile::copy("RECORDNULL.db", "RECORD.db"));
        makeTemplate("TemperatureDataNULL.db");
        QVERIFY(QFile::copy("TemperatureDataNULL.db", "TemperatureData.db"));
        monitor = new RecordingMonitor;
        // Each test starts in language 1, which gives the English alarm and level words expected
        // below.
        gLan = 1;
        // The connection is opened last, once RECORD.db exists, so it sees the copied table.
        openRecordConnection();
    }

    void cleanup()
    {
        // Write-behind is switched off first, before the connection is closed and the folder
        // deleted.
        OperationRecord::setWriteBehind(false);
        // database(name, false) fetches the connection without opening it. The connection is
        // closed and removed before its folder is deleted.
        QSqlDatabase::database("dbRecord", false).close();
        QSqlDatabase::removeDatabase("dbRecord");
        // The chart data instance is deleted and nulled, so the next test starts without it in its
        // new folder.
        delete TemperatureChartData::instance;
        TemperatureChartData::instance = nullptr;
        delete monitor;
        // The working folder is restored before the temporary folder is deleted, so the process is
        // not left working inside a removed folder.
        QDir::setCurrent(oldCwd);
        delete dir;
    }

    // What is stored is what is forwarded, quotes and all, and the report
    // comes first.
    // The alarm's record reads as a sentence of its language: a blank
    // between the cameras and before a Latin alarm word, none before a
    // Chinese or Japanese one.
    void alarmText_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QList<int>>("cameras");
        QTest::addColumn<QString>("text");
        // Camera indexes count from 0 while the text counts from 1, so {0, 2} reads "Camera 1
        // Camera 3".
        QTest::newRow("English, one camera") << 1 << QList<int>{0} << "Camera 1 Alarm";
        QTest::newRow("English, two cameras") << 1 << QList<int>{0, 2} << "Camera 1 Camera 3 Alarm";
        QTest::newRow("Simplified Chinese") << 0 << QList<int>{1} << QString::fromUtf8("相机2报警");
        QTest::newRow("Traditional Chinese, two cameras") << 2 << QList<int>{0, 1}
                                                          << QString::fromUtf8("相機1 相機2報警");
        QTest::newRow("Japanese") << 3 << QList<int>{0} << QString::fromUtf8("カメラ1アラーム");
    }
    void alarmText()
    {
        QFETCH(int, language);
        QFETCH(QList<int>, cameras);
        QFETCH(QString, text);
        // alarmText takes its words from gLan at the moment it is called.
        gLan = language;
        QCOMPARE(OperationRecord::alarmText(cameras), text);
    }

    void insertStoresAndForwards_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("word");
        QTest::newRow("administrator") << 2 << 1 << "Stop detection" << "Advanced";
        QTest::newRow("operator") << 1 << 1 << "Resample" << "Primary";
        QTest::newRow("not logged in") << 0 << 1 << "The system is ready, there is 2 cameras" << "Unlogged";
        // The text holds quotes and a statement separator. It must come back verbatim, and RECORD
        // must still be readable afterwards.
        QTest::newRow("quotes") << 0 << 1 << "It's \"camera 1\"; DROP TABLE RECORD; --" << "Unlogged";
        // The level word is taken from gaLanStr at index 154 * 4 rather than written as a literal.
        QTest::newRow("words follow the language") << 2 << 0 << QString::fromUtf8("参数 '1'") << gaLanStr[154 * 4];
    }
    void insertStoresAndForwards()
    {
        QFETCH(int, level);
        QFETCH(int, language);
        QFETCH(QString, text);
        QFETCH(QString, word);
        gLan = language;
        // The value stays -1 if onRecord is never called. The check below demands 0, so RECORD.db
        // must still be empty when the record is forwarded.
        int rowsWhenForwarded = -1;
        monitor->onRecord = [&](const QJsonObject&) { rowsWhenForwarded = rows("RECORD.db").size(); };
        // QTime(13, 4, 5) is stored as "13.04.05": two digits for each part, joined by dots.
        QVERIFY(OperationRecord::insert(level, text, QTime(13, 4, 5)));
        QCOMPARE(rows("RECORD.db"), QStringList{"13.04.05|" + word + "|" + text});
        const auto sent = monitor->recordList();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0]["recordtime"].toString(), QString("13.04.05"));
        QCOMPARE(sent[0]["recordpassword"].toString(), word);
        QCOMPARE(sent[0]["remarks"].toString(), text);
        QCOMPARE(rowsWhenForwarded, 0);
    }

    // A record database that cannot be used, or that another program holds
    // locked: the record is forwarded and kept, in order with the later
    // ones, and stored once the database can be used again.
    void unusableDatabaseKeepsTheRecord_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::newRow("not a database") << QByteArray("garbage");
        QTest::newRow("a folder") << QByteArray("folder");
        QTest::newRow("locked by another program") << QByteArray("locked");
    }
    void unusableDatabaseKeepsTheRecord()
    {
        QFETCH(QByteArray, kind);
        // The test's own connection is closed first, so the other connection can replace or lock
        // RECORD.db.
        QSqlDatabase::database("dbRecord", false).close();
        {
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
            if (kind == "locked") {
                other.setDatabaseName("RECORD.db");
                QVERIFY(other.open());
                // BEGIN EXCLUSIVE on a second connection keeps the file locked until the ROLLBACK
                // below.
                QVERIFY(QSqlQuery(other).exec("BEGIN EXCLUSIVE"));
            } else {
                QVERIFY(QFile::remove("RECORD.db"));
                if (kind == "folder")
                    QVERIFY(QDir().mkdir("RECORD.db"));
                else
                    writeFile("RECORD.db", QByteArray(4096, 'x'));
            }
            // One pattern covers the warning that each kind of failure gives.
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("operation record( not stored|: unusable|: cannot open)"));
            // insert returns false because nothing was stored. The record is still forwarded and
            // kept.
            QVERIFY(!OperationRecord::insert(AccessLevel::Operator, "kept", QTime(10, 0, 0)));
            QCOMPARE(OperationRecord::keptCount(), 1);
            QCOMPARE(monitor->recordList().size(), 1);
            if (kind == "locked") {
                QVERIFY(QSqlQuery(other).exec("ROLLBACK"));
                other.close();
            } else {
                // The broken file or folder is removed while the connection is closed. The next
                // insert must then make RECORD.db again, as in missingTableIsMade.
                QSqlDatabase::database("dbRecord", false).close();
                if (kind == "folder")
                    QVERIFY(QDir().rmdir("RECORD.db"));
                else
                    QVERIFY(QFile::remove("RECORD.db"));
            }
        }
        QSqlDatabase::removeDatabase("other");
        // This insert stores the kept record first and then its own, which empties the kept list.
        QVERIFY(OperationRecord::insert(AccessLevel::Operator, "later", QTime(10, 0, 1)));
        QCOMPARE(OperationRecord::keptCount(), 0);
        QCOMPARE(rows("RECORD.db"), (QStringList{"10.00.00|Primary|kept", "10.00.01|Primary|later"}));
    }

    // Written behind the caller, as the panel does: records made while
    // another program holds the file are kept, in order, and stored once it
    // lets go; the day change waits for them.
    void heldFileWrittenBehind()
    {
        // With write-behind on, insert returns true even while the file is held, and the records
        // wait in the kept list.
        OperationRecord::setWriteBehind(true);
        {
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
            other.setDatabaseName("RECORD.db");
            QVERIFY(other.open());
            QVERIFY(QSqlQuery(other).exec("BEGIN EXCLUSIVE"));
            for (int i = 0; i < 3; ++i)
                QVERIFY(OperationRecord::insert(AccessLevel::Operator, QString("held %1").arg(i), QTime(10, 0, i)));
            QCOMPARE(OperationRecord::keptCount(), 3);
            // keptTexts gives each waiting record as its time and text, in the order the records
            // were made.
            QCOMPARE(OperationRecord::keptTexts(),
                     (QStringList{"10.00.00 held 0", "10.00.01 held 1", "10.00.02 held 2"}));
            QString stored = "2024-05-06";
            // A day change while records are waiting is refused: checkDate returns false and
            // leaves the stored day as it was.
            QVERIFY(!OperationRecord::checkDate(stored, QDate(2024, 5, 7)));
            QCOMPARE(stored, QString("2024-05-06"));
            QVERIFY(QSqlQuery(other).exec("ROLLBACK"));
            other.close();
        }
        QSqlDatabase::removeDatabase("other");
        // Once the lock is released, flush must store all waiting records within its limit of
        // 10000.
        QVERIFY(OperationRecord::flush(10000));
        OperationRecord::setWriteBehind(false);
        QCOMPARE(rows("RECORD.db"),
                 (QStringList{"10.00.00|Primary|held 0", "10.00.01|Primary|held 1", "10.00.02|Primary|held 2"}));
    }

    // A record file without its table gets the table: no record of the day is lost.
    void missingTableIsMade()
    {
        // The file is closed and deleted, so the first insert must create both file and table. The
        // second insert checks that the table it made is reused.
        QSqlDatabase::database("dbRecord", false).close();
        QVERIFY(QFile::remove("RECORD.db"));
        QVERIFY(OperationRecord::insert(AccessLevel::None, "first"));
        QVERIFY(OperationRecord::insert(AccessLevel::None, "second"));
        QCOMPARE(rows("RECORD.db").size(), 2);
    }

    void clearEmptiesTheDay()
    {
        QVERIFY(OperationRecord::insert(AccessLevel::None, "a"));
        QVERIFY(OperationRecord::insert(AccessLevel::None, "b"));
        // clear empties RECORD.db but leaves it usable for the next insert.
        QVERIFY(OperationRecord::clear());
        QVERIFY(rows("RECORD.db").isEmpty());
        QVERIFY(OperationRecord::insert(AccessLevel::None, "c"));
        QCOMPARE(rows("RECORD.db").size(), 1);
    }

    void storedDate()
    {
        const QDate today(2024, 5, 6);
        // The fresh folder has no time.txt, so today is returned and written as yyyy-MM-dd with no
        // newline.
        QCOMPARE(OperationRecord::readStoredDate(today), QString("2024-05-06"));
        QCOMPARE(readFile("time.txt"), QByteArray("2024-05-06"));
        // Only the first word is read, and the rest of the line is ignored.
        writeFile("time.txt", "2024-05-01 trailing words\n");
        QCOMPARE(OperationRecord::readStoredDate(today), QString("2024-05-01"));
        // An empty file gives a warning, and today is returned and written back to the file.
        writeFile("time.txt", "");
        QTest::ignoreMessage(QtWarningMsg, "time.txt holds no day; today is taken");
        QCOMPARE(OperationRecord::readStoredDate(today), QString("2024-05-06"));
        QCOMPARE(readFile("time.txt"), QByteArray("2024-05-06"));
    }

    void sameDayChangesNothing()
    {
        QVERIFY(OperationRecord::insert(AccessLevel::None, "kept"));
        QString stored = "2024-05-06";
        // On an unchanged day checkDate returns false, makes no archive and leaves the record in
        // place.
        QVERIFY(!OperationRecord::checkDate(stored, QDate(2024, 5, 6)));
        QCOMPARE(rows("RECORD.db").size(), 1);
        // The RECORD archive folder may be absent or empty, but it must hold no file.
        QVERIFY(!QDir("RECORD").exists() || QDir("RECORD").isEmpty());
    }

    void dayChange()
    {
        QVERIFY(OperationRecord::insert(AccessLevel::None, "yesterday"));
        QString stored = "2024-05-06";
        // On a new day checkDate returns true and sets stored to the new day, which is also
        // written to time.txt. The old day's records go into RECORD/<old day>.db and RECORD.db
        // starts empty. The temperature file is archived the same way, and a fresh
        // TemperatureData.db is left in place.
        QVERIFY(OperationRecord::checkDate(stored, QDate(2024, 5, 7)));
        QCOMPARE(stored, QString("2024-05-07"));
        QCOMPARE(readFile("time.txt"), QByteArray("2024-05-07"));
        QCOMPARE(rows("RECORD/2024-05-06.db").size(), 1);
        QVERIFY(rows("RECORD.db").isEmpty());
        QVERIFY(QFile::exists("TemperatureData/2024-05-06.db"));
        QVERIFY(QFile::exists("TemperatureData.db"));
        // The fresh RECORD.db takes new records while the archive keeps its one row.
        QVERIFY(OperationRecord::insert(AccessLevel::None, "today"));
        QCOMPARE(rows("RECORD.db").size(), 1);
        QCOMPARE(rows("RECORD/2024-05-06.db").size(), 1);
    }

    // A clock set back and forward again must not destroy an archived day.
    void existingArchiveIsKept()
    {
        QVERIFY(OperationRecord::insert(AccessLevel::None, "first run"));
        QString stored = "2024-05-06";
        QVERIFY(OperationRecord::checkDate(stored, QDate(2024, 5, 7)));
        // Resetting stored repeats the same day change, as a clock set back and forward again
        // would.
        stored = "2024-05-06";
        QVERIFY(OperationRecord::insert(AccessLevel::None, "second run"));
        QVERIFY(OperationRecord::checkDate(stored, QDate(2024, 5, 7)));
        QCOMPARE(rows("RECORD/2024-05-06.db").size(), 1);
        QVERIFY(rows("RECORD/2024-05-06.db").first().endsWith("|first run"));
        // The second archive of the same day gets the suffix _2 instead of replacing the first.
        QCOMPARE(rows("RECORD/2024-05-06_2.db").size(), 1);
        QVERIFY(rows("RECORD/2024-05-06_2.db").first().endsWith("|second run"));
    }

    // Without the template the fresh file still takes the day's records.
    void dayChangeWithoutTemplate()
    {
        // With no template the day change warns but still succeeds, and the next insert makes the
        // table itself.
        QVERIFY(QFile::remove("RECORDNULL.db"));
        QString stored = "2024-05-06";
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("RECORDNULL.db could not be copied"));
        QVERIFY(OperationRecord::checkDate(stored, QDate(2024, 5, 7)));
        QVERIFY(OperationRecord::insert(AccessLevel::None, "today"));
        QCOMPARE(rows("RECORD.db").size(), 1);
    }

    // When the archive cannot be made the records stay where they are.
    void archiveFailureKeepsTheRecords()
    {
        QVERIFY(OperationRecord::insert(AccessLevel::None, "precious"));
        // A plain file named RECORD stands where the archive folder must go.
        writeFile("RECORD", "a file where the archive folder should be");
        QString stored = "2024-05-06";
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not be archived"));
        // checkDate still reports the change and advances stored, even though the records stay in
        // RECORD.db.
        QVERIFY(OperationRecord::checkDate(stored, QDate(2024, 5, 7)));
        QCOMPARE(rows("RECORD.db").size(), 1);
        QCOMPARE(stored, QString("2024-05-07"));
    }

    void countsRead_data()
    {
        QTest::addColumn<QByteArray>("file");
        // Entries alternate the total and failure counts of slots 0 to 7. Any entry not listed is
        // expected to read 0.
        QTest::addColumn<QList<int>>("values"); // all0 fail0 all1 fail1 ...
        QTest::newRow("three numbers") << QByteArray("5 2 7") << QList<int>{5, 2, 7, 0};
        // The limit 100000000 is inclusive. A value above it, a negative, an unreadable word or
        // one too large for int reads as 0, and the words after it still land in their own places:
        // "5 x 7 1" gives fail0 0 and all1 7.
        QTest::newRow("above the limit") << QByteArray("100000001 3") << QList<int>{0, 3};
        QTest::newRow("at the limit") << QByteArray("100000000 3") << QList<int>{100000000, 3};
        QTest::newRow("negative") << QByteArray("-4 3") << QList<int>{0, 3};
        QTest::newRow("unreadable word") << QByteArray("5 x 7 1") << QList<int>{5, 0, 7, 1};
        QTest::newRow("too large for an int") << QByteArray("99999999999 1") << QList<int>{0, 1};
        QTest::newRow("empty") << QByteArray("") << QList<int>{};
        QTest::newRow("missing file") << QByteArray("<none>") << QList<int>{};
    }
    void countsRead()
    {
        QFETCH(QByteArray, file);
        QFETCH(QList<int>, values);
        for (int i = 0; i < 8; ++i)
            gAllNum[i] = gFailNum[i] = 99;
        if (file != "<none>")
            writeFile("count.txt", file);
        ResultCounters::read();
        // Sixteen checks: an even i compares gAllNum[i / 2] and an odd i compares gFailNum[i / 2],
        // so i = 3 is gFailNum[1].
        for (int i = 0; i < 16; ++i) {
            const int expected = i < values.size() ? values[i] : 0;
            QCOMPARE(i % 2 ? gFailNum[i / 2] : gAllNum[i / 2], expected);
        }
    }

    void countsRoundTrip()
    {
        for (int i = 0; i < 8; ++i) {
            gAllNum[i] = 1000 * i + 7;
            gFailNum[i] = i;
        }
        // Slot 7 sits exactly at the read limit and must survive the round trip.
        gAllNum[7] = 100000000;
        QVERIFY(ResultCounters::write());
        // write puts each slot's total and then its failures, each followed by a blank, the last
        // one included.
        QCOMPARE(readFile("count.txt"), QByteArray("7 0 1007 1 2007 2 3007 3 4007 4 5007 5 6007 6 100000000 7 "));
        // The counters are reset in memory first, so the values checked below can only come from
        // the file.
        ResultCounters::reset();
        QVERIFY(ResultCounters::read());
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(gAllNum[i], 1000 * i + 7);
            QCOMPARE(gFailNum[i], i);
        }
        QCOMPARE(gAllNum[7], 100000000);
    }

    // A lone picture counts one, a re-detection pair two NG; a verdict
    // without a kept picture counts as its picture would.
    void countsFollowPictures_data()
    {
        QTest::addColumn<bool>("ng");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("all");
        QTest::addColumn<int>("fail");
        QTest::newRow("lone NG") << true << false << 1 << 1;
        QTest::newRow("lone OK") << false << true << 1 << 0;
        QTest::newRow("re-detection pair") << true << true << 2 << 2;
        QTest::newRow("nothing") << false << false << 0 << 0;
    }
    void countsFollowPictures()
    {
        QFETCH(bool, ng);
        QFETCH(bool, ok);
        QFETCH(int, all);
        QFETCH(int, fail);
        ResultCounters::reset();
        // The call for 8 must leave slot 1 alone, since the expected counts are one call's worth.
        ResultCounters::countPictures(1, ng, ok);
        ResultCounters::countPictures(8, ng, ok);
        QCOMPARE(gAllNum[1].load(), all);
        QCOMPARE(gFailNum[1].load(), fail);
        // A verdict of false adds one to both the total and the failures.
        ResultCounters::countVerdict(1, false);
        QCOMPARE(gAllNum[1].load(), all + 1);
        QCOMPARE(gFailNum[1].load(), fail + 1);
    }
};

// The GUILESS main makes a QCoreApplication, which QSqlDatabase needs in order to load the SQLite
// driver.
QTEST_GUILESS_MAIN(TstOperationRecord)
#include "tst_operationrecord.moc"
