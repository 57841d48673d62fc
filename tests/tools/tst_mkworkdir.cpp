/*
 * Runs the working-folder program once into a temporary "work" folder in initTestCase, and every
 * later slot inspects what it left there: image sizes and content, the two help-page sets, and the
 * SQLite templates with their live copies. Each database check opens its file under the connection
 * name "check" and removes that connection before the next file. Qt Test runs the slots in
 * declaration order, which the checks rely on. rerunKeepsLiveFiles overwrites "RECORD.db" with
 * plain text, so recordTemplate has to stay above it. listAndOnly generates into a separate "part"
 * folder so that the main folder is left alone.
 */
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

// The working-folder generator: every picture the screens load, the record
// template, the help pages, and a folder that mouldpanel can start in.
class TstMkworkdir : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    // Set in initTestCase; every later check reads from this path.
    QString folder;

    // Returns the exit code, or -1 when the program crashes or runs past the 60-second limit; on a
    // timeout it is killed and then waited for so that no process outlives the call. Standard
    // output is collected only when out is given, once the process has finished.
    static int run(const QStringList& args, QByteArray* out = nullptr)
    {
        QProcess p;
        p.start(MKWORKDIR, args);
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return -1;
        }
        if (out)
            *out = p.readAllStandardOutput();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        folder = tmp.filePath("work");
        // A failure here leaves nothing for the later slots to inspect.
        QCOMPARE(run({folder}), 0);
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size"); // empty: any size
        // A default QSize is invalid, and pictures() treats an invalid size as "any size".
        const QSize any;
        for (const char* n : {"background.png", "title.png", "line.png", "edit.png", "slideru.png", "sliderd.png",
                               "slidert.png", "buttonu.png", "buttond.png", "logo.bmp", "logo2.png"})
            QTest::newRow(n) << n << any;
        // Drawn at the size the screens show them.
        for (const char* n : {"OUT1.png", "OUT0.png"})
            QTest::newRow(n) << n << QSize(80, 80);
        for (const char* n : {"Origin.png", "MoveUp.png", "MoveDown.png", "MoveLeft.png", "MoveRight.png", "EnlargeScale.png",
                               "ReductionScale.png"})
            QTest::newRow(n) << n << QSize(70, 70);
        for (const char* n : {"check.png", "CheckBox1.png", "CheckBox2.png"})
            QTest::newRow(n) << n << QSize(32, 32);
        for (const char* n : {"right.png", "left.png", "error.png"})
            QTest::newRow(n) << n << QSize(60, 60);
        QTest::newRow("wait.png") << "wait.png" << QSize(64, 64);
        for (const char* n : {"Rotate.png", "modify.png", "wifi.png"})
            QTest::newRow(n) << n << any;
    }

    // Each picture loads, has something drawn on it, and the pairs that show
    // two states differ.
    void pictures()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        const QImage img(folder + "/images/" + name);
        QVERIFY2(!img.isNull(), qPrintable(name));
        if (size.isValid())
            QCOMPARE(img.size(), size);
        QSet<QRgb> colours;
        // Samples a grid of at most about 17 by 17 points; the step is a sixteenth of each side
        // but never below 1. An 80x80 picture, for example, has a step of 5, which gives 16
        // columns by 16 rows.
        for (int y = 0; y < img.height(); y += qMax(1, img.height() / 16))
            for (int x = 0; x < img.width(); x += qMax(1, img.width() / 16))
                colours.insert(img.pixel(x, y));
        // More than two sampled colours rules out a blank picture or a plain two-colour one.
        QVERIFY2(colours.size() > 2, qPrintable(name));
    }

    void statePairsDiffer()
    {
        // QImage equality compares size, format and pixels, so a difference in any of these counts
        // as different.
        for (const auto& pair : {qMakePair(QString("OUT0.png"), QString("OUT1.png")), qMakePair(QString("buttonu.png"), QString("buttond.png")),
                                 qMakePair(QString("CheckBox1.png"), QString("CheckBox2.png")),
                                 qMakePair(QString("EnlargeScale.png"), QString("ReductionScale.png")),
                                 qMakePair(QString("MoveLeft.png"), QString("MoveRight.png"))})
            QVERIFY2(QImage(folder + "/images/" + pair.first) != QImage(folder + "/images/" + pair.second), qPrintable(pair.first));
    }

    // The viewer jumps to the seventh page for the alarm, in either language.
    void helpPages()
    {
        // Sorting by name makes index 6 the seventh page that the viewer opens.
        const QStringList zh = QDir(folder + "/help").entryList({"*.png"}, QDir::Files, QDir::Name);
        const QStringList en = QDir(folder + "/help-en").entryList({"*.png"}, QDir::Files, QDir::Name);
        QVERIFY(zh.size() >= 7);
        QCOMPARE(en, zh);
        QVERIFY(zh[6].contains("alarm"));
        for (const QString& name : zh) {
            QCOMPARE(QImage(folder + "/help/" + name).size(), QSize(1920, 1080));
            // The names match across the two languages, but the pictures must not.
            QVERIFY(QImage(folder + "/help/" + name) != QImage(folder + "/help-en/" + name));
        }
    }

    // The empty record template has the table the operation record writes,
    // and the live "RECORD.db" starts as its copy.
    void recordTemplate()
    {
        for (const QString& file : {QString("RECORDNULL.db"), QString("RECORD.db")}) {
            QVERIFY(QFile::exists(folder + "/" + file));
            {
                QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "check");
                db.setDatabaseName(folder + "/" + file);
                QVERIFY(db.open());
                QSqlQuery q(db);
                // The insert works only if table RECORD has these three columns, and the field
                // count of 3 rules out any other columns.
                QVERIFY(q.exec("INSERT INTO RECORD(recordtime, recordpassword, remarks) VALUES('08.15.02', 'Advanced', 'x')"));
                QVERIFY(q.exec("SELECT COUNT(*) FROM RECORD"));
                QVERIFY(q.next());
                QCOMPARE(q.value(0).toInt(), 1);
                QCOMPARE(db.record("RECORD").count(), 3);
                // Empties the table again, so the file is left as the generator wrote it.
                QVERIFY(q.exec("DELETE FROM RECORD"));
                db.close();
            }
            QSqlDatabase::removeDatabase("check");
        }
    }

    // The result statistics template holds a row for every record name the
    // counters update (they never insert): cameras 0-7 and 8, stages 0-3 and 8,
    // each with 24 zero counts; the live "ResStatistics.db" is its copy.
    void resStatisticsTemplate_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("template") << "ResStatisticsNULL.db";
        QTest::newRow("live copy") << "ResStatistics.db";
    }
    void resStatisticsTemplate()
    {
        QFETCH(QString, file);
        QVERIFY(QFile::exists(folder + "/" + file));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "check");
            db.setDatabaseName(folder + "/" + file);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec("SELECT COUNT(*) FROM resstatistics"));
            QVERIFY(q.next());
            // 45 rows are 9 camera numbers (0-7 and 8) times 5 stage numbers (0-3 and 8), named
            // "C<camera>_D<stage>".
            QCOMPARE(q.value(0).toInt(), 45);
            for (const char* name : {"C0_D0", "C7_D3", "C8_D8", "C3_D8", "C8_D2"}) {
                QVERIFY(q.exec(QString("select value1 ,value2 from resstatistics where name='%1'").arg(name)));
                QVERIFY2(q.next(), name);
                // Each value column holds its counts as space-separated text, and both columns
                // must hold exactly 24 zeros.
                QCOMPARE(q.value(0).toString().split(' ', Qt::SkipEmptyParts), QVector<QString>(24, "0").toList());
                QCOMPARE(q.value(1).toString().split(' ', Qt::SkipEmptyParts), QVector<QString>(24, "0").toList());
            }
            // Stage 4 lies outside the set, so that row must not exist.
            QVERIFY(q.exec("select name from resstatistics where name='C0_D4'"));
            QVERIFY(!q.next());
            db.close();
        }
        QSqlDatabase::removeDatabase("check");
    }

    // The temperature history template: tables camera1..camera8, each with
    // "insertTime" and, per stage j of four, "D<j>Time" at 1+11j and the ten
    // region columns "D<j>T<r>" at 2+11j+r, as the reader takes them by position.
    void temperatureTemplate_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("template") << "TemperatureDataNULL.db";
        QTest::newRow("live copy") << "TemperatureData.db";
    }
    void temperatureTemplate()
    {
        QFETCH(QString, file);
        QVERIFY(QFile::exists(folder + "/" + file));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "check");
            db.setDatabaseName(folder + "/" + file);
            QVERIFY(db.open());
            for (int c = 1; c <= 8; ++c) {
                const QSqlRecord rec = db.record(QString("camera%1").arg(c));
                // 45 columns are "insertTime" plus 4 stages of 11 columns each. For stage j=2, for
                // example, "D2Time" is at 23 and "D2T0".."D2T9" are at 24..33.
                QCOMPARE(rec.count(), 45);
                QCOMPARE(rec.fieldName(0), QString("insertTime"));
                for (int j = 0; j < 4; ++j) {
                    QCOMPARE(rec.fieldName(1 + 11 * j), QString("D%1Time").arg(j));
                    for (int r = 0; r < 10; ++r)
                        QCOMPARE(rec.fieldName(2 + 11 * j + r), QString("D%1T%2").arg(j).arg(r));
                }
            }
            QVERIFY(!db.tables().contains("camera9"));
            QSqlQuery q(db);
            QVERIFY(q.exec("SELECT COUNT(*) FROM camera1"));
            QVERIFY(q.next());
            // The templates start with no rows.
            QCOMPARE(q.value(0).toInt(), 0);
            db.close();
        }
        QSqlDatabase::removeDatabase("check");
    }

    // Running again keeps what the panel wrote to its live files.
    void rerunKeepsLiveFiles()
    {
        const QString live = folder + "/RECORD.db";
        QFile f(live);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("kept");
        f.close();
        // The second run must leave the existing live file as it is. After this slot the file is
        // no longer a database.
        QCOMPARE(run({folder}), 0);
        QFile g(live);
        QVERIFY(g.open(QIODevice::ReadOnly));
        QCOMPARE(g.readAll(), QByteArray("kept"));
    }

    void listAndOnly()
    {
        QByteArray out;
        QCOMPARE(run({"--list"}, &out), 0);
        // --list prints one generator name per line, and they must already come in sorted order.
        const QStringList names = QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts);
        for (const char* n : {"help", "images_icons", "images_skin", "recordnull", "resstatisticsnull", "temperaturedatanull"})
            QVERIFY2(names.contains(n), n);
        QStringList sorted = names;
        sorted.sort();
        QCOMPARE(names, sorted);

        const QString part = tmp.filePath("part");
        // --only runs just the named generator, so the record template appears and the images
        // folder does not.
        QCOMPARE(run({part, "--only", "recordnull"}), 0);
        QVERIFY(QFile::exists(part + "/RECORDNULL.db"));
        QVERIFY(!QFile::exists(part + "/images"));
        // An unknown generator name must give a nonzero exit.
        QVERIFY(run({part, "--only", "nosuchgenerator"}) != 0);
    }
};

QTEST_MAIN(TstMkworkdir)
#include "tst_mkworkdir.moc"
