// The bookkeeping writer against a database another connection holds
// locked: nothing posted meanwhile is dropped or reordered, a newer whole
// state replaces an older one that waits, a flush is bounded, and the end
// writes what waits.
#include "databasewriter.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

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

} // namespace

class TstDatabaseWriter : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString oldCwd;

    QStringList rows()
    {
        QStringList out;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "peek");
            db.setDatabaseName("w.db");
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
        QVERIFY(!writer.flush(5000));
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
            QVERIFY(!writer.flush(5000));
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
};

QTEST_GUILESS_MAIN(TstDatabaseWriter)
#include "tst_databasewriter.moc"
