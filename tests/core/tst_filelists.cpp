// Listing a folder tree and ordering files by age.
#include "filelists.h"

#include <QtTest>

namespace {

// Writes one byte and flushes before setting the modification time, so that no pending write lands
// afterwards and moves the time back to now.
void touch(const QString& path, const QDateTime& when)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.flush();
    QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
}

// Makes each entry relative to the root, so the expected lists do not depend on where the
// temporary folder lies.
QStringList relative(const QList<QFileInfo>& list, const QString& root)
{
    QStringList out;
    for (const QFileInfo& f : list)
        out << QDir(root).relativeFilePath(f.absoluteFilePath());
    return out;
}

} // namespace

class TstFileLists : public QObject {
    Q_OBJECT

private slots:
    void ownFilesBeforeSubfolders()
    {
        QTemporaryDir dir;
        const QDateTime t = QDateTime::currentDateTime();
        QDir(dir.path()).mkpath("c");
        QDir(dir.path()).mkpath("a0");
        touch(dir.path() + "/a", t);
        touch(dir.path() + "/b", t);
        touch(dir.path() + "/c/d", t);
        touch(dir.path() + "/a0/e", t);
        QList<QFileInfo> list;
        FoundAllFile(list, dir.path());
        // Files of a folder come before any subfolder's, and subfolders go by name: "a0" before
        // "c", though "c" was made first.
        QCOMPARE(relative(list, dir.path()), (QStringList{"a", "b", "a0/e", "c/d"}));
    }

    void linkLoopEnds()
    {
        QTemporaryDir dir;
        touch(dir.path() + "/a", QDateTime::currentDateTime());
        // A link back to the folder itself: the walk must end, and the link adds no entry.
        QVERIFY(QFile::link(dir.path(), dir.path() + "/loop"));
        QList<QFileInfo> list;
        FoundAllFile(list, dir.path());
        QCOMPARE(relative(list, dir.path()), QStringList{"a"});
    }

    void oldestFirst()
    {
        QTemporaryDir dir;
        const QDate day(2024, 1, 2);
        touch(dir.path() + "/ten", QDateTime(day, QTime(10, 0)));
        touch(dir.path() + "/nine", QDateTime(day, QTime(9, 0)));
        touch(dir.path() + "/eleven", QDateTime(day, QTime(11, 0)));
        touch(dir.path() + "/nine-too", QDateTime(day, QTime(9, 0)));
        QList<QFileInfo> list{QFileInfo(dir.path() + "/ten"), QFileInfo(dir.path() + "/nine"),
                              QFileInfo(dir.path() + "/eleven"), QFileInfo(dir.path() + "/nine-too")};
        SortFileByTime(list);
        // "nine" and "nine-too" share one time and keep their input order, so ties must not be
        // reordered.
        QCOMPARE(relative(list, dir.path()), (QStringList{"nine", "nine-too", "ten", "eleven"}));
    }
};

QTEST_GUILESS_MAIN(TstFileLists)
#include "tst_filelists.moc"
