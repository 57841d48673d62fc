/*
 * Checks writeVersionToJson and funcNumberToQString against a scratch folder. Before each test,
 * init moves into a temporary directory, recreates an empty cnt_net and resets the global
 * numCamera to 2; each test then reads cnt_net/config.json back either as raw text or as a JSON
 * object. The cases cover: keeping keys the function does not own; skipping the write when the
 * file already holds the same values; creating a file with only the two keys; leaving unparsable
 * or non-object text untouched; writing nothing when the folder is missing; and the
 * D<stage>_T<region> key format.
 */
#include "main.h"

#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

class TstVersionJson : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    static QByteArray readFile(const QString& p)
    {
        QFile f(p);
        // Returns an empty array when the file cannot be opened, so a missing file compares
        // unequal to any of the non-empty texts written here.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void writeFile(const QString& p, const QByteArray& data)
    {
        QFile f(p);
        // QVERIFY returns only from this helper, so a failed open does not stop the calling test,
        // though the test is still recorded as failed.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(data);
    }

private slots:
    void init()
    {
        // Every path below is relative, so switching into the temporary folder keeps the tests
        // away from any real cnt_net; emptying and recreating the folder means no test sees a
        // config.json left by an earlier one.
        QDir::setCurrent(dir.path());
        QDir("cnt_net").removeRecursively();
        QDir().mkpath("cnt_net");
        // numCamera is global, and currentFileIsNotWrittenAgain changes it to 3, so it is reset
        // before every test.
        numCamera = 2;
    }

    void keepsOtherKeys()
    {
        writeFile("cnt_net/config.json", R"({"devicename":"a","serveraddr":"1.2.3.4","version":"1"})");
        writeVersionToJson();
        const QJsonObject o = QJsonDocument::fromJson(readFile("cnt_net/config.json")).object();
        QCOMPARE(o.value("devicename").toString(), QString("a"));
        QCOMPARE(o.value("serveraddr").toString(), QString("1.2.3.4"));
        // version is replaced and camcount is written as a JSON number rather than a string, while
        // devicename and serveraddr survive unchanged.
        QCOMPARE(o.value("version").toString(), QString("17.0.4.18"));
        QVERIFY(o.value("camcount").isDouble());
        QCOMPARE(o.value("camcount").toInt(), 2);
    }

    // A file that already says so is left as it is (written text and all):
    // a start does not wait for the disk to store the same keys again.
    void currentFileIsNotWrittenAgain()
    {
        const QByteArray text = R"({"camcount":2,"devicename":"a","version":"17.0.4.18"})";
        writeFile("cnt_net/config.json", text);
        // Dated back, so that a write now would show.
        const QDateTime past = QFileInfo("cnt_net/config.json").lastModified().addSecs(-60);
        {
            QFile f("cnt_net/config.json");
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(past, QFileDevice::FileModificationTime));
        }
        writeVersionToJson();
        QCOMPARE(readFile("cnt_net/config.json"), text);
        // An unchanged modification time shows that no write happened at all, not merely that
        // identical text was written back.
        QCOMPARE(QFileInfo("cnt_net/config.json").lastModified(), past);
        numCamera = 3;
        // camcount now differs from the file, so the same call must rewrite it.
        writeVersionToJson();
        QCOMPARE(QJsonDocument::fromJson(readFile("cnt_net/config.json")).object().value("camcount").toInt(), 3);
    }

    void absentFileGetsTwoKeys()
    {
        writeVersionToJson();
        const QJsonObject o = QJsonDocument::fromJson(readFile("cnt_net/config.json")).object();
        // QJsonObject::keys returns the keys sorted, so this checks that exactly these two keys
        // exist and nothing else.
        QCOMPARE(o.keys(), QStringList({"camcount", "version"}));
    }

    void unparsableFileIsLeftAlone_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("truncated") << QByteArray(R"({"serveraddr":"1.2.3.4","devicename":)");
        // An array parses as JSON but is not an object, and must be left byte for byte, just like
        // the truncated text.
        QTest::newRow("array") << QByteArray("[1,2]");
    }
    void unparsableFileIsLeftAlone()
    {
        QFETCH(QByteArray, text);
        writeFile("cnt_net/config.json", text);
        writeVersionToJson();
        QCOMPARE(readFile("cnt_net/config.json"), text);
    }

    void missingFolderWritesNothing()
    {
        QDir("cnt_net").removeRecursively();
        writeVersionToJson();
        // writeVersionToJson must not create the cnt_net folder itself.
        QVERIFY(!QFile::exists("cnt_net/config.json"));
    }

    void regionKey_data()
    {
        QTest::addColumn<int>("stage");
        QTest::addColumn<int>("region");
        QTest::addColumn<QString>("key");
        // The key is D, the stage, _T, then the region, with no padding: stage 0 and region 12
        // give D0_T12.
        QTest::newRow("0,12") << 0 << 12 << "D0_T12";
        QTest::newRow("7,0") << 7 << 0 << "D7_T0";
        QTest::newRow("3,49") << 3 << 49 << "D3_T49";
    }
    void regionKey()
    {
        QFETCH(int, stage);
        QFETCH(int, region);
        QFETCH(QString, key);
        QCOMPARE(funcNumberToQString(stage, region), key);
    }
};

QTEST_GUILESS_MAIN(TstVersionJson)
#include "tst_versionjson.moc"
