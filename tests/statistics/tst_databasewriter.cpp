// The bookkeeping writer against a database another connection holds
// locked: nothing posted meanwhile is dropped or reordered, a newer whole
// state replaces an older one that waits, a flush keeps trying until its
// time is over, a file step runs in its place in the order, and the end
// writes what waits.
#include "databasewriter.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

DatabaseWriter::Job insertRow(const QString& text)
{
    return [text](QSqlDatabase& db, QString* why) {
        QSqlQuery q(db);
        q.prepare("INSERT INTO t(v) VALUES(?)");
        q.addBindValue(text);
        if (q.exec())
            return true;
        *why = q.lastError().text();
        return false;
    };
}

bool prepare(QSqlDatabase& db, QString* why)
{
    QSqlQuery q(db);
    q.exec("PRAGMA busy_timeout = 20");
    if (q.exec("CREATE TABLE IF NOT EXISTS t(v TEXT)"))
        return true;
    *why = q.lastError().text();
    return false;
}

// A step on the file that fails `failures` times, counting its attempts.
struct FlakyStep {
    std::shared_ptr<std::atomic<int>> attempts = std::make_shared<std::atomic<int>>(0);
    DatabaseWriter::FileStep step(int failures) const
    {
        const auto n = attempts;
        return [n, failures](QString* why) {
            if (++*n > failures) // a negative count never lets it pass
                return failures >= 0;
            *why = QStringLiteral("attempt %1 refused").arg(n->load());
            return false;
        };
    }
};

} // namespace

class TstDatabaseWriter : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString oldCwd;

    QStringList rows(const QString& file = "w.db")
    {
        QStringList out;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "peek");
            db.setDatabaseName(file);
            if (db.open()) {
                QSqlQuery q("SELECT v FROM t", db);
                while (q.next())
                    out << q.value(0).toString();
            }
        }
        QSqlDatabase::removeDatabase("peek");
        return out;
    }

    // Another program's exclusive lock, through a connection of its own.
    QSqlDatabase lockFile()
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "other");
        db.setDatabaseName("w.db");
        if (!db.open() || !QSqlQuery(db).exec("CREATE TABLE IF NOT EXISTS t(v TEXT)") ||
            !QSqlQuery(db).exec("BEGIN EXCLUSIVE"))
            qWarning() << "could not lock";
        return db;
    }
    static void unlock()
    {
        {
            QSqlDatabase db = QSqlDatabase::database("other", false);
            QSqlQuery(db).exec("ROLLBACK");
            db.close();
        }
        QSqlDatabase::removeDatabase("other");
    }

private slots:
    void init()
    {
        oldCwd = QDir::currentPath();
        QVERIFY(dir.isValid());
        QDir::setCurrent(dir.path());
        QFile::remove("w.db");
        QFile::remove("archive.db");
    }
    void cleanup() { QDir::setCurrent(oldCwd); }

    // Jobs posted while the file is held wait, in order; the writer tries
    // again by itself once it is let go.
    void heldFileKeepsEverythingInOrder_data()
    {
        QTest::addColumn<bool>("flushAfter");
        QTest::newRow("retried by itself") << false;
        QTest::newRow("hurried by a flush") << true;
    }
    void heldFileKeepsEverythingInOrder()
    {
        QFETCH(bool, flushAfter);
        DatabaseWriter writer("w.db", "test rows", prepare, 100);
        lockFile();
        for (int i = 0; i < 5; ++i)
            writer.post(insertRow(QString::number(i)));
        QVERIFY(!writer.attemptNow());
        QVERIFY(!writer.flush(300));
        QCOMPARE(writer.waiting(), 5);
        QVERIFY(writer.failing());
        QVERIFY(!writer.holdIfIdle());
        unlock();
        if (flushAfter)
            QVERIFY(writer.flush(10000));
        QTRY_COMPARE_WITH_TIMEOUT(writer.waiting(), 0, 10000);
        QCOMPARE(rows(), (QStringList{"0", "1", "2", "3", "4"}));
        QVERIFY(!writer.failing());
    }

    // A newer whole state replaces the one waiting; rows without a key
    // stay as they are.
    void newerStateReplacesTheWaitingOne()
    {
        DatabaseWriter writer("w.db", "test rows", prepare, 100);
        lockFile();
        writer.post(insertRow("row"));
        for (int i = 0; i < 4; ++i)
            writer.post(insertRow(QString("state %1").arg(i)), 1);
        writer.post(insertRow("later row"));
        writer.post(insertRow("state 4"), 1);
        QCOMPARE(writer.waiting(), 4);
        unlock();
        QVERIFY(writer.flush(10000));
        QCOMPARE(rows(), (QStringList{"row", "state 3", "later row", "state 4"}));
    }

    // The end writes what waits when the file is free by then; a writer held
    // for a day change writes nothing until it is released.
    void endAndHold()
    {
        {
            DatabaseWriter writer("w.db", "test rows", prepare, 60000);
            lockFile();
            writer.post(insertRow("kept"));
            QVERIFY(!writer.flush(300));
            unlock();
        }
        QCOMPARE(rows(), QStringList{"kept"});
        DatabaseWriter writer("w.db", "test rows", prepare, 100);
        QVERIFY(writer.holdIfIdle());
        writer.post(insertRow("after the hold"));
        QVERIFY(!writer.flush(300));
        QCOMPARE(rows(), QStringList{"kept"});
        writer.release();
        QVERIFY(writer.flush(10000));
        QCOMPARE(rows(), (QStringList{"kept", "after the hold"}));
    }

    // A flush keeps trying until everything is written or its time is over;
    // it used to give up at the first failed attempt after the call, so that
    // a stop promised seconds and waited milliseconds.
    void flushKeepsTrying_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<bool>("written");
        QTest::newRow("written at the first attempt") << 0 << true;
        QTest::newRow("written at the sixth") << 5 << true;
        QTest::newRow("never written: bounded") << -1 << false;
    }
    void flushKeepsTrying()
    {
        QFETCH(int, failures);
        QFETCH(bool, written);
        // A retry interval far beyond the flush: only the flush's own
        // hurried retries can write it.
        DatabaseWriter writer("w.db", "test rows", prepare, 600000);
        const FlakyStep flaky;
        writer.postFileStep(flaky.step(failures), "flaky step");
        writer.post(insertRow("after the step"));
        QCOMPARE(writer.flush(written ? 20000 : 400), written);
        QCOMPARE(writer.waiting(), written ? 0 : 2);
        if (written) {
            QCOMPARE(flaky.attempts->load(), failures + 1);
            QCOMPARE(rows(), QStringList{"after the step"});
        } else {
            QVERIFY2(flaky.attempts->load() > 2, qPrintable(QString::number(flaky.attempts->load())));
            QCOMPARE(writer.waitingLabels(), (QStringList{"flaky step", QString()}));
        }
    }

    // One attempt, waited for: what a caller that must know at once uses.
    // The writer may make its first attempt before or after the call, and
    // one more hurried retry may follow a call: either way each call waits
    // for an attempt that began after it and says how that one went.
    void attemptNowWaitsForOneAttempt()
    {
        DatabaseWriter writer("w.db", "test rows", prepare, 600000);
        const auto attempts = std::make_shared<std::atomic<int>>(0);
        const auto passes = std::make_shared<std::atomic<bool>>(false);
        writer.postFileStep([attempts, passes](QString* why) {
            ++*attempts;
            *why = QStringLiteral("refused");
            return passes->load();
        });
        for (int call = 0; call < 3; ++call) {
            const int before = attempts->load();
            QVERIFY(!writer.attemptNow());
            QVERIFY2(attempts->load() > before, qPrintable(QString("call %1").arg(call)));
        }
        passes->store(true);
        QVERIFY(writer.attemptNow());
        QCOMPARE(writer.waiting(), 0);
    }

    // A file step runs with the connection closed, after the rows posted
    // before it and before those posted after it: a day's file moved away
    // takes that day's rows, and the next day's go into the fresh file.
    void fileStepInItsPlace()
    {
        DatabaseWriter writer("w.db", "test rows", prepare, 100);
        lockFile();
        writer.post(insertRow("day 1"));
        writer.postFileStep([](QString* why) {
            if (QFile::rename("w.db", "archive.db"))
                return true;
            *why = "not moved";
            return false;
        });
        writer.post(insertRow("day 2"));
        QCOMPARE(writer.waiting(), 3);
        unlock();
        QVERIFY(writer.flush(20000));
        QCOMPARE(rows(), QStringList{"day 2"});
        QCOMPARE(rows("archive.db"), QStringList{"day 1"});
    }

    // How long the oldest unwritten job has waited: 0 when nothing waits; a
    // newer state that replaces a waiting one keeps the older one's time.
    void oldestWait()
    {
        DatabaseWriter writer("w.db", "test rows", prepare, 100);
        QCOMPARE(writer.oldestWaitMs(), qint64(0));
        lockFile();
        writer.post(insertRow("state 0"), 1);
        QTRY_VERIFY_WITH_TIMEOUT(writer.oldestWaitMs() >= 300, 10000);
        const qint64 before = writer.oldestWaitMs();
        writer.post(insertRow("state 1"), 1);
        QVERIFY(writer.oldestWaitMs() >= before);
        unlock();
        QVERIFY(writer.flush(20000));
        QCOMPARE(writer.oldestWaitMs(), qint64(0));
        // The newest state is written last (the older one only when it was
        // under way as the newer came).
        QCOMPARE(rows().last(), QString("state 1"));
    }
};

QTEST_GUILESS_MAIN(TstDatabaseWriter)
#include "tst_databasewriter.moc"
