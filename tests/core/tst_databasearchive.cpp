#include "databasearchive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The daily archive of a live database: moved under the day's name, then the
// template's copy in its place; a failed step keeps the day's data, and no
// archive is ever written over an older one.
class TstDatabaseArchive : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    static void write(const QString& path, const QByteArray& data)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
    }
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

private slots:
    void init()
    {
        QDir d(dir.path());
        d.removeRecursively();
        QVERIFY(QDir().mkpath(dir.path()));
        QDir::setCurrent(dir.path());
        write("LiveNULL.db", "template");
    }

    void rotateMovesThenCopies()
    {
        write("Live.db", "day one");
        const auto out = DatabaseArchive::rotate("Live.db", "LiveNULL.db", "./Arch", "2024-05-02");
        QVERIFY(out.archived);
        QVERIFY(out.freshInPlace);
        QCOMPARE(out.archivePath, QString("./Arch/2024-05-02.db"));
        QCOMPARE(read("Arch/2024-05-02.db"), QByteArray("day one"));
        QCOMPARE(read("Live.db"), QByteArray("template"));
    }

    // A second archive of the same day (clock set back, power cut between the
    // steps) never replaces the first.
    void existingArchiveIsKept()
    {
        write("Live.db", "first");
        QVERIFY(DatabaseArchive::rotate("Live.db", "LiveNULL.db", "./Arch", "2024-05-02").archived);
        write("Live.db", "second");
        auto out = DatabaseArchive::rotate("Live.db", "LiveNULL.db", "./Arch", "2024-05-02");
        QCOMPARE(out.archivePath, QString("./Arch/2024-05-02_2.db"));
        write("Live.db", "third");
        out = DatabaseArchive::rotate("Live.db", "LiveNULL.db", "./Arch", "2024-05-02");
        QCOMPARE(out.archivePath, QString("./Arch/2024-05-02_3.db"));
        QCOMPARE(read("Arch/2024-05-02.db"), QByteArray("first"));
        QCOMPARE(read("Arch/2024-05-02_2.db"), QByteArray("second"));
        QCOMPARE(read("Arch/2024-05-02_3.db"), QByteArray("third"));
    }

    // The move fails (the archive folder cannot be made): the live file is
    // neither moved nor overwritten by the template.
    void failedMoveKeepsTheLiveFile()
    {
        write("Live.db", "precious");
        write("Arch", "a file where the folder should be");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not be archived"));
        const auto out = DatabaseArchive::rotate("Live.db", "LiveNULL.db", "./Arch", "2024-05-02");
        QVERIFY(!out.archived);
        QVERIFY(!out.freshInPlace);
        QCOMPARE(read("Live.db"), QByteArray("precious"));
    }

    // No template: the day is archived, and the caller is told no fresh file is there.
    void missingTemplate()
    {
        QVERIFY(QFile::remove("LiveNULL.db"));
        write("Live.db", "day");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("LiveNULL.db could not be copied"));
        const auto out = DatabaseArchive::rotate("Live.db", "LiveNULL.db", "./Arch", "2024-05-02");
        QVERIFY(out.archived);
        QVERIFY(!out.freshInPlace);
        QVERIFY(!QFile::exists("Live.db"));
        QCOMPARE(read("Arch/2024-05-02.db"), QByteArray("day"));
    }

    void ensureLiveCopy()
    {
        QVERIFY(DatabaseArchive::ensureLiveCopy("Live.db", "LiveNULL.db"));
        QCOMPARE(read("Live.db"), QByteArray("template"));
        write("Live.db", "kept");
        QVERIFY(DatabaseArchive::ensureLiveCopy("Live.db", "LiveNULL.db"));
        QCOMPARE(read("Live.db"), QByteArray("kept"));
    }
};

QTEST_GUILESS_MAIN(TstDatabaseArchive)
#include "tst_databasearchive.moc"
