// The counters file written off the GUI thread: a place that cannot take the
// file, then can again; what was posted meanwhile reaches the disk, the
// newest of it, the failure is logged and told once; and the last posted
// counts are written however quickly the writer is stopped.
#include "counterswriter.h"
#include "logcapture.h"
#include "storagewarning.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

int loggedCount(const QString& part)
{
    return LogCapture::count(part);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(cannot be read)");
}

QByteArray counts(int all)
{
    return QByteArray::number(all) + " 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 ";
}

} // namespace

class TstCountersWriter : public QObject {
    Q_OBJECT
    LogCapture log;

private slots:
    void init()
    {
        StorageWarning::reset();
        log.start();
    }
    void cleanup()
    {
        log.stop();
        StorageWarning::setNotifier(nullptr);
    }

    // How the place fails, and how it is mended.
    void failingThenGood_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("blocker");  // made before, removed to mend
        QTest::addColumn<bool>("blockerIsDir");
        QTest::newRow("its folder is missing") << "sub/count.txt" << QString() << false;
        QTest::newRow("a file in place of its folder") << "sub/count.txt" << "sub" << false;
        QTest::newRow("a folder in its place") << "count.txt" << "count.txt/x" << true;
    }
    void failingThenGood()
    {
        QFETCH(QString, file);
        QFETCH(QString, blocker);
        QFETCH(bool, blockerIsDir);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(file);
        if (!blocker.isEmpty()) {
            if (blockerIsDir) {
                QVERIFY(QDir().mkpath(dir.filePath(blocker)));
            } else {
                QFile b(dir.filePath(blocker));
                QVERIFY(b.open(QIODevice::WriteOnly));
            }
        }
        int told = 0;
        StorageWarning::setNotifier([&] { ++told; });

        CountersWriter writer(path, 50);
        writer.post(counts(1));
        writer.post(counts(2));
        QTRY_COMPARE_WITH_TIMEOUT(told, 1, 10000);
        writer.post(counts(3));
        // Retried and failing for a while: the newest stays queued.
        QTRY_VERIFY_WITH_TIMEOUT(loggedCount("cannot store: counters in " + path) == 1, 10000);
        QVERIFY(!writer.flush(10000));
        writer.post(counts(4));
        QVERIFY(!writer.flush(10000));
        QVERIFY(!QFile::exists(path) || QFileInfo(path).isDir());

        if (!blocker.isEmpty())
            QVERIFY(blockerIsDir ? QDir(dir.filePath(file)).removeRecursively() : QFile::remove(dir.filePath(blocker)));
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        // Written by the next retry, without a further post.
        QTRY_COMPARE_WITH_TIMEOUT(readFile(path), counts(4), 10000);
        QVERIFY(writer.flush(10000));
        QCOMPARE(told, 1);
        QCOMPARE(loggedCount("counters could not be saved to " + path), 1);
        QCOMPARE(loggedCount("cannot store: counters in " + path), 1);
        QCOMPARE(loggedCount("counters saved again to " + path), 1);

        // Good again: a later post is written as ever.
        writer.post(counts(5));
        QVERIFY(writer.flush(10000));
        QCOMPARE(readFile(path), counts(5));
        QCOMPARE(told, 1);
    }

    // Posts far faster than the disk takes them: the file ends as the last.
    void newestWins()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("count.txt");
        CountersWriter writer(path);
        for (int i = 1; i <= 300; ++i)
            writer.post(counts(i));
        QVERIFY(writer.flush(10000));
        QCOMPARE(readFile(path), counts(300));
        QCOMPARE(loggedCount("could not be saved"), 0);
    }

    // Stopped right after a post (the panel's shutdown): the post is written.
    void stopWritesTheLastPost()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("count.txt");
        for (int round = 1; round <= 20; ++round) {
            {
                CountersWriter writer(path);
                writer.post(counts(round));
                writer.post(counts(round + 1000));
            }
            QCOMPARE(readFile(path), counts(round + 1000));
        }
    }
};

QTEST_GUILESS_MAIN(TstCountersWriter)
#include "tst_counterswriter.moc"
