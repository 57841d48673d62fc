/*
 * Tests SafeSave::write and TemplateSet on a FullDisk mounted over a new temporary folder for each
 * test. fill() takes all free room, leave(n) gives some back and free() releases it; the filler
 * file it uses is kept out of the listings. Each failing save must keep the old file byte for
 * byte, report "No space left" and leave no temporary file. The next save after free() must
 * succeed. Further tests cover file modes, chains and loops of symbolic links, and leftover
 * temporary files.
 */
#include "fulldisk.h"
#include "safesave.h"
#include "templateset.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// Saving a file on a file system that is really full: the old file stays byte
// for byte, the failure is reported, and the next save works once there is
// room again. The template sets of the stages likewise.
class TstSafeSave : public QObject {
    Q_OBJECT
    QTemporaryDir* tmp = nullptr;
    FullDisk* disk = nullptr;

    QString file(const QString& name) const { return QDir(tmp->path()).filePath(name); }

    static QByteArray read(const QString& path)
    {
        QFile f(path);
        // A file that cannot be opened reads as "<missing>", so the data row with no old file can
        // compare directly against it.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static void put(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), qint64(bytes.size()));
    }
    // Everything in the folder but the filler.
    QStringList entries() const
    {
        // Hidden files are listed so that a dot-prefixed temporary file left by a save would show
        // up.
        QStringList all = QDir(tmp->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        all.removeAll(".filler");
        return all;
    }
    static QImage picture(int w, int h, QImage::Format format, int seed)
    {
        QImage img(w, h, format);
        if (format == QImage::Format_Indexed8) {
            QVector<QRgb> grey;
            for (int i = 0; i < 256; ++i)
                grey << qRgb(i, i, i);
            img.setColorTable(grey);
        }
        // Every byte up to bytesPerLine is set, padding included, from a formula in x, y and seed;
        // for example x=1, y=1, seed=2 gives 22. Different seeds give different pictures, and the
        // same seed gives the same one again.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < img.bytesPerLine(); ++x)
                img.scanLine(y)[x] = uchar((x * 7 + y * 13 + seed) & 0xff);
        return img;
    }
    // These are the bytes QImage's own BMP writer gives, which the tests expect a template file to
    // match exactly.
    static QByteArray bmp(const QImage& img)
    {
        QByteArray bytes;
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        img.save(&b, "BMP");
        return bytes;
    }

private slots:
    void init()
    {
        tmp = new QTemporaryDir;
        QVERIFY(tmp->isValid());
        disk = new FullDisk;
        // The second argument is the size passed to the mount; nothing below depends on its unit.
        QVERIFY(disk->mount(tmp->path(), 2048));
    }
    void cleanup()
    {
        // The disk goes first, before the folder it is mounted on is deleted.
        delete disk;
        disk = nullptr;
        delete tmp;
        tmp = nullptr;
    }

    void fullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<QByteArray>("old"); // "<missing>": no old file
        QTest::addColumn<QByteArray>("fresh");
        QTest::newRow("counters") << QByteArray("12 3 0 0 ") << QByteArray("13 3 0 0 ");
        QTest::newRow("no file yet") << QByteArray("<missing>") << QByteArray("2026-12-13");
        // Both old and new contents are larger than one 4096-byte page.
        QTest::newRow("larger than a page") << QByteArray(5000, 'o') << QByteArray(300000, 'n');
        // The new content is shorter than the old, so a save that cut the old file short in place
        // would show up here.
        QTest::newRow("shorter") << QByteArray(9000, 'o') << QByteArray("1\n");
    }
    void fullDiskKeepsTheOldFile()
    {
        QFETCH(QByteArray, old);
        QFETCH(QByteArray, fresh);
        const QString target = file("count.txt");
        if (old != "<missing>")
            put(target, old);
        QVERIFY(disk->fill());

        QString why;
        QVERIFY(!SafeSave::write(target, fresh, &why));
        QVERIFY2(why.contains("No space left"), qPrintable(why));
        QCOMPARE(read(target), old);
        // Nothing half-written is left beside it.
        QCOMPARE(entries(), old == "<missing>" ? QStringList() : QStringList{"count.txt"});

        disk->free();
        // Room has come back, so the same save now succeeds and leaves only the target file.
        QVERIFY2(SafeSave::write(target, fresh, &why), qPrintable(why));
        QCOMPARE(read(target), fresh);
        QCOMPARE(entries(), QStringList{"count.txt"});
    }

    // A picture that runs out of room half-way leaves the old template whole.
    void templateWriteFailingHalfWay()
    {
        const QString folder = file("cammer11");
        QVERIFY(QDir().mkpath(folder));
        const QImage old = picture(320, 240, QImage::Format_Indexed8, 1);
        QVERIFY(TemplateSet::save(folder, 0, old));
        const QByteArray before = read(folder + "/template0.bmp");
        QCOMPARE(before, bmp(old));

        // Room for a part of the new picture only.
        const QImage fresh = picture(320, 240, QImage::Format_RGB32, 2);
        QVERIFY(disk->fill());
        QVERIFY(disk->leave(100 * 1024));
        QString why;
        QVERIFY(!TemplateSet::save(folder, 0, fresh, &why));
        QVERIFY2(why.contains("No space left"), qPrintable(why));
        QCOMPARE(read(folder + "/template0.bmp"), before);
        // Decoding the kept file gives the old pixels, not just matching bytes.
        QCOMPARE(QImage(folder + "/template0.bmp").pixel(5, 7), old.pixel(5, 7));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"template0.bmp"});

        disk->free();
        QVERIFY(TemplateSet::save(folder, 0, fresh, &why));
        QCOMPARE(read(folder + "/template0.bmp"), bmp(fresh));
    }

    // A resample replaces a stage's set by one new base template; until that
    // is on the disk the old set stays whole.
    void resampleKeepsTheOldSetUntilTheNewOneIsWhole()
    {
        const QString folder = file("cammer12");
        QVERIFY(QDir().mkpath(folder));
        QMap<QString, QByteArray> oldSet;
        for (int k = 0; k < 4; ++k) {
            QVERIFY(TemplateSet::save(folder, k, picture(64, 48, QImage::Format_Indexed8, k)));
            oldSet[QString("template%1.bmp").arg(k)] = read(QString("%1/template%2.bmp").arg(folder).arg(k));
        }
        // Marks the folder's current four templates as the old set, which must stay until a new
        // base template 0 is written.
        TemplateSet::keepUntilResampled(folder);
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList(oldSet.keys()));

        QVERIFY(disk->fill());
        // The new base cannot be written, so all four old templates must keep their bytes.
        QVERIFY(!TemplateSet::save(folder, 0, picture(64, 48, QImage::Format_Indexed8, 9)));
        for (auto it = oldSet.cbegin(); it != oldSet.cend(); ++it)
            QCOMPARE(read(folder + "/" + it.key()), it.value());

        // A template added to the new set meanwhile belongs to it.
        disk->free();
        const QImage added = picture(64, 48, QImage::Format_Indexed8, 5);
        QVERIFY(TemplateSet::save(folder, 2, added));
        const QImage base = picture(64, 48, QImage::Format_Indexed8, 9);
        QVERIFY(TemplateSet::save(folder, 0, base));
        // Once base template 0 is written, the old templates 1 and 3 are gone. Template 2, saved
        // after the mark, stays with its new picture.
        QCOMPARE(QDir(folder).entryList(QDir::Files), (QStringList{"template0.bmp", "template2.bmp"}));
        QCOMPARE(read(folder + "/template0.bmp"), bmp(base));
        QCOMPARE(read(folder + "/template2.bmp"), bmp(added));

        // Later base templates (the automatic update) touch nothing else.
        QVERIFY(TemplateSet::save(folder, 0, picture(64, 48, QImage::Format_Indexed8, 3)));
        // The mark no longer applies: a later base template 0 removes nothing.
        QCOMPARE(QDir(folder).entryList(QDir::Files), (QStringList{"template0.bmp", "template2.bmp"}));
    }

    void removeAllForgetsTheOldSet()
    {
        const QString folder = file("cammer13");
        QVERIFY(QDir().mkpath(folder));
        for (int k = 0; k < 3; ++k)
            QVERIFY(TemplateSet::save(folder, k, picture(16, 16, QImage::Format_Indexed8, k)));
        put(folder + "/ignorepoint.bmp", "mask");
        TemplateSet::keepUntilResampled(folder);
        // Removes only the template files; ignorepoint.bmp stays. It also clears the mark, so
        // saving template 1 and then template 0 keeps both.
        QVERIFY(TemplateSet::removeAll(folder));
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"ignorepoint.bmp"});
        QVERIFY(TemplateSet::save(folder, 1, picture(16, 16, QImage::Format_Indexed8, 1)));
        QVERIFY(TemplateSet::save(folder, 0, picture(16, 16, QImage::Format_Indexed8, 0)));
        QCOMPARE(QDir(folder).entryList(QDir::Files), (QStringList{"ignorepoint.bmp", "template0.bmp", "template1.bmp"}));
    }

    void permissions_data()
    {
        QTest::addColumn<int>("oldMode"); // -1: no old file
        QTest::addColumn<int>("asked");   // -1: none
        QTest::addColumn<int>("expected");
        // The fourth argument to SafeSave::write is a requested mode; -1 keeps the mode of the old
        // file.
        QTest::newRow("kept from the old file") << 0600 << -1 << 0600;
        QTest::newRow("asked for") << 0644 << 0600 << 0600;
        // A new file gets 0666 with the umask bits 022 removed, which is 0644.
        QTest::newRow("new file, umask 022") << -1 << -1 << 0644;
    }
    void permissions()
    {
        QFETCH(int, oldMode);
        QFETCH(int, asked);
        QFETCH(int, expected);
        const QString target = file("card.yaml");
        if (oldMode >= 0) {
            put(target, "old");
            QCOMPARE(::chmod(QFile::encodeName(target).constData(), mode_t(oldMode)), 0);
        }
        // The umask is fixed to 022 so the expected mode does not depend on the environment, then
        // restored.
        const mode_t previousMask = ::umask(022);
        const bool ok = SafeSave::write(target, "new", nullptr, asked);
        ::umask(previousMask);
        QVERIFY(ok);
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &st), 0);
        // The mask drops the file-type bits and keeps only the permission and special bits.
        QCOMPARE(int(st.st_mode & 07777), expected);
    }

    // A file reached through a chain of links is replaced; every link stays.
    // Each entry of "links" is "name>target", written as given (a relative
    // target is taken from the link's folder); the first link is saved to.
    void linksStayLinks_data()
    {
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<bool>("fileExists");
        // REAL is replaced by the test folder's path, which makes the link target absolute.
        const QString real = "REAL/real/config.json"; // REAL: the test folder
        QTest::newRow("one link") << QStringList{"config.json>" + real} << true;
        QTest::newRow("two links") << QStringList{"a>REAL/b", "b>" + real} << true;
        QTest::newRow("relative links across folders")
            << QStringList{"a>sub/b", "sub/b>../c", "c>real/config.json"} << true;
        // The file at the end of the chain does not exist yet; the save must create it there.
        QTest::newRow("chain to a file not there yet") << QStringList{"a>REAL/b", "b>real/config.json"} << false;
    }
    void linksStayLinks()
    {
        QFETCH(QStringList, links);
        QFETCH(bool, fileExists);
        QVERIFY(QDir().mkpath(file("real")) && QDir().mkpath(file("sub")));
        if (fileExists)
            put(file("real/config.json"), "{}");
        for (const QString& entry : links) {
            const QStringList parts = entry.split('>');
            const QString target = QString(parts[1]).replace("REAL", tmp->path());
            QVERIFY(QFile::link(target, file(parts[0])));
        }
        const QString first = links.first().section('>', 0, 0);
        QVERIFY(SafeSave::write(file(first), "{\"a\": 1}"));
        for (const QString& entry : links)
            QVERIFY2(QFileInfo(file(entry.section('>', 0, 0))).isSymLink(), qPrintable(entry));
        QCOMPARE(read(file("real/config.json")), QByteArray("{\"a\": 1}"));
        QCOMPARE(read(file(first)), QByteArray("{\"a\": 1}"));
    }

    // Links that loop: refused, nothing replaced or left behind.
    void linkLoopIsRefused()
    {
        // a and b point at each other, so following the links never reaches a file.
        QVERIFY(QFile::link(file("b"), file("a")));
        QVERIFY(QFile::link(file("a"), file("b")));
        QString error;
        QVERIFY(!SafeSave::write(file("a"), "new", &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(QFileInfo(file("a")).isSymLink() && QFileInfo(file("b")).isSymLink());
        // The listing includes hidden and system entries, so any leftover temporary file would
        // show up.
        QStringList left = QDir(tmp->path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        left.removeAll(".filler");
        QCOMPARE(left, (QStringList{"a", "b"}));
    }

    // A temporary file that a killed run left is cleared by the next save.
    void leftoverOfAKilledRunGoes()
    {
        // A leftover is matched by the target's name: the one for time.txt is removed by its save,
        // while the one for other.txt is left alone.
        put(file(".time.txt.saving-1-0"), QByteArray(4000, 'x'));
        put(file(".other.txt.saving-1-0"), "not ours");
        QVERIFY(SafeSave::write(file("time.txt"), "2026-12-13"));
        QCOMPARE(entries(), (QStringList{".other.txt.saving-1-0", "time.txt"}));
    }
};

FULLDISK_TEST_MAIN(TstSafeSave, QGuiApplication)
#include "tst_safesave.moc"
