/*
 * Checks NetConfig, the reader and writer of cnt_net/config.json. Each test runs in a temporary
 * directory with the cnt_net folder removed, so every test starts with no file. Typed reads give
 * nothing unless the key exists and its JSON value has exactly the asked type, while field returns
 * the raw value. merge and mergeIfAbsent rewrite the file keeping every other key, create the
 * folder, report failure through the return value and an error text, and keep every key when
 * writers on several threads run at once.
 */
#include "netconfig.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>

// The network configuration file: typed reads, and writers that keep each
// other's keys and never leave half a file.
class TstNetConfig : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // Writes raw bytes, so a test can plant broken JSON or a non-object; a failing QVERIFY here
    // returns only from this helper, not from the calling test.
    static void writeFile(const QByteArray& data)
    {
        QDir().mkpath("cnt_net");
        QFile f("cnt_net/config.json");
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
    }
    static QByteArray readFile()
    {
        QFile f("cnt_net/config.json");
        // A missing or unreadable file reads as empty bytes.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void init()
    {
        // NetConfig finds the file that writeFile puts at a relative path, so setting the current
        // directory keeps every test inside the temporary directory.
        QDir::setCurrent(dir.path());
        QDir("cnt_net").removeRecursively();
    }

    void typedReads_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("kind"); // 0 bool, 1 string, 2 int
        QTest::addColumn<QVariant>("expected"); // invalid: absent
        QTest::newRow("bool") << QByteArray(R"({"device_worknetfunc":true})") << "device_worknetfunc" << 0 << QVariant(true);
        QTest::newRow("bool false") << QByteArray(R"({"device_workvideo":false})") << "device_workvideo" << 0 << QVariant(false);
        // A bool has to be a JSON true or false: the string "true" and the number 1 both read as
        // absent.
        QTest::newRow("bool given as string") << QByteArray(R"({"device_worknetfunc":"true"})") << "device_worknetfunc" << 0 << QVariant();
        QTest::newRow("bool given as number") << QByteArray(R"({"device_worknetfunc":1})") << "device_worknetfunc" << 0 << QVariant();
        QTest::newRow("string") << QByteArray(R"({"serverport":"10432"})") << "serverport" << 1 << QVariant("10432");
        QTest::newRow("port given as number") << QByteArray(R"({"serverport":10432})") << "serverport" << 1 << QVariant();
        QTest::newRow("int") << QByteArray(R"({"camcount":3})") << "camcount" << 2 << QVariant(3);
        // An int read gives nothing for a fraction (2.5) and for a value beyond int's range
        // (1e12).
        QTest::newRow("int with fraction") << QByteArray(R"({"camcount":2.5})") << "camcount" << 2 << QVariant();
        QTest::newRow("int too large") << QByteArray(R"({"camcount":1e12})") << "camcount" << 2 << QVariant();
        QTest::newRow("key missing") << QByteArray(R"({"devicename":"a"})") << "serveraddr" << 1 << QVariant();
        QTest::newRow("not JSON") << QByteArray("{\"device_worknetfunc\":tr") << "device_worknetfunc" << 0 << QVariant();
        QTest::newRow("array, not object") << QByteArray("[true]") << "device_worknetfunc" << 0 << QVariant();
        // An empty file column means nothing is written, and init removed the folder, so no file
        // exists for this row.
        QTest::newRow("no file") << QByteArray() << "device_worknetfunc" << 0 << QVariant();
    }
    void typedReads()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, key);
        QFETCH(int, kind);
        QFETCH(QVariant, expected);
        if (!file.isEmpty())
            writeFile(file);
        QVariant got;
        if (kind == 0) {
            if (auto v = NetConfig::boolField(key))
                got = *v;
        } else if (kind == 1) {
            if (auto v = NetConfig::stringField(key))
                got = *v;
        } else if (auto v = NetConfig::intField(key)) {
            got = *v;
        }
        QCOMPARE(got, expected);
    }

    void fieldGivesTheJsonValue()
    {
        writeFile(R"({"serverport":10432,"devicename":"m7","list":[1,2]})");
        // A number stays a number: readers that want the port's text see no string.
        QVERIFY(NetConfig::field("serverport").type() != QVariant::String);
        QCOMPARE(NetConfig::field("serverport").toInt(), 10432);
        QCOMPARE(NetConfig::field("devicename"), QVariant("m7"));
        QCOMPARE(NetConfig::field("list").toList().size(), 2);
        QVERIFY(!NetConfig::field("absent").isValid());
    }

    void mergeKeepsTheOtherKeys()
    {
        writeFile(R"({"version":"17.0.4.18","camcount":2,"devicename":"old"})");
        // merge overwrites devicename and adds device_worknetfunc while version and camcount stay
        // as they were.
        QVERIFY(NetConfig::merge({{"devicename", "new"}, {"device_worknetfunc", true}}));
        const QJsonObject o = QJsonDocument::fromJson(readFile()).object();
        QCOMPARE(o.value("version").toString(), QString("17.0.4.18"));
        QCOMPARE(o.value("camcount").toInt(), 2);
        QCOMPARE(o.value("devicename").toString(), QString("new"));
        QCOMPARE(o.value("device_worknetfunc").toBool(), true);
        // Indented, as the relay and people read it.
        QVERIFY(readFile().contains("\n    \""));
    }

    void mergeIfAbsentLeavesSetKeys()
    {
        writeFile(R"({"workspace":"/data/ws/"})");
        // Only videoapp_dir is missing, so only it is written; the workspace already in the file
        // wins over the given default.
        QVERIFY(NetConfig::mergeIfAbsent({{"workspace", "/root/bin-AOI/cnt_net/workspace/"},
                                          {"videoapp_dir", "/root/bin-AOI/cnt_net/"}}));
        QCOMPARE(*NetConfig::stringField("workspace"), QString("/data/ws/"));
        QCOMPARE(*NetConfig::stringField("videoapp_dir"), QString("/root/bin-AOI/cnt_net/"));
    }

    void missingFolderIsMade()
    {
        // init removed cnt_net, so merge itself has to make the folder.
        QVERIFY(!QFile::exists("cnt_net"));
        QVERIFY(NetConfig::merge({{"serverport", "10432"}}));
        QCOMPARE(*NetConfig::stringField("serverport"), QString("10432"));
    }

    void unparseableFile_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::newRow("start afresh") << false;
        QTest::newRow("keep the file") << true;
    }
    void unparseableFile()
    {
        QFETCH(bool, keep);
        const QByteArray broken = "{\"devicename\": \"a\",";
        writeFile(broken);
        QString error;
        // KeepFile leaves a file that does not parse untouched and returns false with an error
        // text; StartAfresh replaces it with just the merged keys, so devicename from the broken
        // file is lost.
        const bool ok = NetConfig::merge({{"camcount", 1}},
                                         keep ? NetConfig::OnUnparseable::KeepFile : NetConfig::OnUnparseable::StartAfresh,
                                         &error);
        QCOMPARE(ok, !keep);
        if (keep) {
            QVERIFY(!error.isEmpty());
            QCOMPARE(readFile(), broken);
        } else {
            QCOMPARE(QJsonDocument::fromJson(readFile()).object(), QJsonObject({{"camcount", 1}}));
        }
    }

    void writeFailureIsReported()
    {
        // A directory where the file should be: nothing can be written there.
        QDir().mkpath("cnt_net/config.json");
        QString error;
        // With a directory at the file's path the write cannot succeed; merge returns false and
        // fills the error text.
        QVERIFY(!NetConfig::merge({{"camcount", 1}}, NetConfig::OnUnparseable::StartAfresh, &error));
        QVERIFY(!error.isEmpty());
    }

    void concurrentWritersKeepEachOthersKeys()
    {
        // Writers on several threads, each setting its own key many times:
        // every key survives and the file always parses.
        QList<int> writers{0, 1, 2, 3};
        // Four writers each merge 50 times; if one merge's read and rewrite overlapped another's,
        // a writer's key could vanish. The last value each writer sets is 49.
        QtConcurrent::blockingMap(writers, [](int w) {
            for (int i = 0; i < 50; ++i)
                NetConfig::merge({{QString("key%1").arg(w), i}});
        });
        NetConfig::FileState state;
        // read reports through FileState whether the file parsed; Ok shows the last write left a
        // whole object.
        const QJsonObject o = NetConfig::read(&state);
        QCOMPARE(int(state), int(NetConfig::FileState::Ok));
        for (int w = 0; w < 4; ++w)
            QCOMPARE(o.value(QString("key%1").arg(w)).toInt(), 49);
    }
};

// No GUI objects are needed, so the test runs under a QCoreApplication.
QTEST_GUILESS_MAIN(TstNetConfig)
#include "tst_netconfig.moc"
