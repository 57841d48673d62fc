/*
 * Tests the files and rows read beside the parameters: the parameter-group index in sysadd.txt,
 * the lamp names and the camera serial numbers in SN.db. Lamp names come from name.txt or from the
 * message table for each machine mode and language. Serial numbers are loaded and saved through
 * SerialStore. Each test gets a fresh ParamFolder and a zeroed gSerialNB from init(). wholeLoad
 * runs LoadDatafromFile over all of them.
 */
#include "main.h"
#include "messagetable.h"
#include "paramfiles.h"
#include "paramfixture.h"
#include "serialstore.h"
#include "wizardpara.h"

#include <QtTest>
#include <cstring>

// What lives beside the parameter rows: the parameter-group number, the
// lamp names and the camera serial numbers.
class TstParamFiles : public QObject {
    Q_OBJECT
    ParamFolder* folder = nullptr;

    // QVERIFY inside this helper returns from the helper only, so the calling test carries on
    // after a failed open.
    static void write(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // An absent file reads as "<missing>", so it compares unequal to empty content.
    static QByteArray read(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

private slots:
    void init()
    {
        folder = new ParamFolder;
        QVERIFY(folder->valid());
        // Zeroing the serials makes any entry a load leaves alone read as an empty string.
        std::memset(gSerialNB, 0, sizeof gSerialNB);
    }
    void cleanup()
    {
        delete folder;
        folder = nullptr;
    }

    // "groups" is how many paraGroup/groupN folders exist. An index is accepted only below that
    // count, e.g. 3 with 4 folders stays 3, but with 2 it gives 0. Negative, overflowing,
    // non-numeric or empty content gives 0.
    void paraGroupIndex_data()
    {
        QTest::addColumn<QByteArray>("content"); // "<missing>": no file
        QTest::addColumn<int>("groups");
        QTest::addColumn<int>("index");
        QTest::newRow("missing") << QByteArray("<missing>") << 3 << 0;
        QTest::newRow("3 and newline") << QByteArray("3\n") << 4 << 3;
        QTest::newRow("past the list") << QByteArray("3\n") << 2 << 0;
        QTest::newRow("negative") << QByteArray("-2\n") << 4 << 0;
        QTest::newRow("huge") << QByteArray("99999999999\n") << 4 << 0;
        QTest::newRow("no number") << QByteArray("abc") << 4 << 0;
        QTest::newRow("empty") << QByteArray() << 4 << 0;
    }
    void paraGroupIndex()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, groups);
        QFETCH(int, index);
        for (int g = 0; g < groups; ++g)
            QVERIFY(QDir().mkpath(QString("paraGroup/group%1").arg(g)));
        if (content != "<missing>")
            write("sysadd.txt", content);
        QCOMPARE(ParamFiles::loadParaGroupIndex(), index);
        // A missing sysadd.txt is created holding "0". An existing one is left as it was, even
        // when its content is rejected.
        if (content == "<missing>")
            QCOMPARE(read("sysadd.txt"), QByteArray("0"));
        else
            QCOMPARE(read("sysadd.txt"), content);
    }

    void saveAddFile()
    {
        write("sysadd.txt", "12345678\n");
        WizardPara p;
        p.paraGroupIndex = 3;
        // The whole old content is replaced by the index and a newline.
        QVERIFY(p.SaveAddFile());
        QCOMPARE(read("sysadd.txt"), QByteArray("3\n"));
    }

    // name.txt is read as UTF-8 and a trailing CR is dropped. Names past the file's last line are
    // cleared, not kept as "old".
    void lampNamesFromFile()
    {
        write("name.txt", QString::fromUtf8("开模\nDoor\r\nBack\n").toUtf8());
        QString names[8];
        for (auto& n : names)
            n = "old";
        ParamFiles::loadLampNames(names, 0, 1);
        QCOMPARE(names[0], QString::fromUtf8("开模"));
        QCOMPARE(names[1], QString("Door"));
        QCOMPARE(names[2], QString("Back"));
        for (int i = 3; i < 8; ++i)
            QCOMPARE(names[i], QString());
    }

    void lampNamesByMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QVector<int>>("messages");
        // Standard mode reuses message 304 for both lamp 3 and lamp 7.
        QTest::newRow("standard") << 0 << QVector<int>{301, 302, 303, 304, 305, 306, 307, 304};
        QTest::newRow("two-colour") << 1 << QVector<int>{301, 302, 376, 377, 305, 378, 307, 304};
        QTest::newRow("turntable") << 2 << QVector<int>{379, 380, 381, 382, 378, 306, 307, 304};
    }
    void lampNamesByMode()
    {
        QFETCH(int, mode);
        QFETCH(QVector<int>, messages);
        // Each message gets four texts. Language 1 picks the second, so names read "en<number>",
        // and language 3 picks the fourth, "ja".
        for (int m : {301, 302, 303, 304, 305, 306, 307, 376, 377, 378, 379, 380, 381, 382})
            setMessage(m, "zh", qPrintable(QString("en%1").arg(m)), "tw", "ja");
        QString names[8];
        ParamFiles::loadLampNames(names, mode, 1);
        for (int i = 0; i < 8; ++i)
            QCOMPARE(names[i], QString("en%1").arg(messages[i]));
        ParamFiles::loadLampNames(names, mode, 3);
        QCOMPARE(names[0], QString("ja"));
    }

    void twoColourNamesInEnglish()
    {
        QVERIFY(folder->openFactoryCopies());
        // Rewriting the stored numFailDetect row before the load is what gives language 1 and the
        // two-colour names at lamps 2 and 3.
        QVERIFY(ParamFolder::sql("PARAM.db", {"update sysparam set value='1 2 0 0 0 0 0 0' where name='numFailDetect'"}));
        fillMessageTable();
        WizardPara p;
        p.LoadDatafromFile();
        QCOMPARE(gLan, 1);
        QCOMPARE(gaName[2], QString("Left mold"));
        QCOMPARE(gaName[3], QString("Right mold"));
    }

    // Serial rows: "0" and short values are not serial numbers; a missing
    // row is recreated; 9..99 characters are copied and counted.
    void serialNumbers()
    {
        QVERIFY(folder->open());
        QVERIFY(ParamFolder::sql("SN.db", {"create table sysparam(name text, value text)",
                                          "insert into sysparam values('serialNB0', 'CAM-000001')",
                                          "insert into sysparam values('serialNB1', '12345678')",
                                          "insert into sysparam values('serialNB2', '0')",
                                          "insert into sysparam values('serialNB3', '" + QString(99, 'n') + "')",
                                          "insert into sysparam values('serialNB4', '" + QString(100, 'm') + "')",
                                          "insert into sysparam values('serialNB6', '123456789')",
                                          "insert into sysparam values('serialNB7', 'SN''7-quote')"}));
        // A value too short to count must leave this entry as it was.
        std::strcpy(gSerialNB[1], "previous");
        const int count = SerialStore::load(ParamFolder::serial(), gSerialNB);
        // Only entries 0, 3, 6 and 7 hold values of 9 to 99 characters, hence 4.
        QCOMPARE(count, 4);
        QCOMPARE(QByteArray(gSerialNB[0]), QByteArray("CAM-000001"));
        QCOMPARE(QByteArray(gSerialNB[1]), QByteArray("previous"));
        QCOMPARE(QByteArray(gSerialNB[2]), QByteArray());
        QCOMPARE(QByteArray(gSerialNB[3]), QByteArray(99, 'n'));
        QCOMPARE(QByteArray(gSerialNB[4]), QByteArray());
        QCOMPARE(QByteArray(gSerialNB[5]), QByteArray("0"));
        // The row for camera 5 was absent, so the load recreates it with "0".
        QCOMPARE(ParamFolder::stored("SN.db", "serialNB5"), QStringList{"0"});
        QCOMPARE(QByteArray(gSerialNB[7]), QByteArray("SN'7-quote"));
    }

    void serialNumbersSaved()
    {
        QVERIFY(folder->open());
        QVERIFY(ParamFolder::sql("SN.db", {"create table sysparam(name text, value text)",
                                          "insert into sysparam values('serialNB0', 'x')"}));
        // Entries other than 0 and 3 are "0", so a reload counts only those two.
        char serials[8][100] = {};
        for (int i = 0; i < 8; ++i)
            std::strcpy(serials[i], "0");
        std::strcpy(serials[0], "GIGE'; drop table sysparam; --");
        std::strcpy(serials[3], "ABCDEFGHIJ");
        QVERIFY(SerialStore::save(ParamFolder::serial(), serials));
        QCOMPARE(ParamFolder::rowCount("SN.db"), 8);
        // The quote and semicolon come back verbatim in one row, and the table still holds all 8
        // rows.
        QCOMPARE(ParamFolder::stored("SN.db", "serialNB0"), QStringList{"GIGE'; drop table sysparam; --"});
        char loaded[8][100] = {};
        QCOMPARE(SerialStore::load(ParamFolder::serial(), loaded), 2);
        QCOMPARE(QByteArray(loaded[3]), QByteArray("ABCDEFGHIJ"));
    }

    // The whole load: files, rows, checks, lamp names and serial numbers.
    void wholeLoad()
    {
        QVERIFY(folder->openFactoryCopies());
        QVERIFY(ParamFolder::sql("SN.db", {"update sysparam set value='CAM-000042' where name='serialNB1'"}));
        // A second folder under paraGroup makes index 1 from sysadd.txt fall inside the list.
        QVERIFY(QDir().mkpath("paraGroup/mould-7"));
        write("sysadd.txt", "1\n");
        // Zeroing the globals first means the load must set them itself.
        gLan = 0;
        gDNum = 0;
        WizardPara p;
        p.LoadDatafromFile();
        QCOMPARE(p.paraGroupIndex, 1);
        QCOMPARE(gLan, kFactoryLanguage);
        QCOMPARE(gDNum, 2);
        // Only camera 1 holds a real serial, while the factory rows hold "0".
        QCOMPARE(p.serialCount, 1);
        QCOMPARE(QByteArray(gSerialNB[1]), QByteArray("CAM-000042"));
        // gaLanStr keeps four texts per message, so message 301 in the factory language is at 301
        // * 4 + kFactoryLanguage.
        QCOMPARE(gaName[0], gaLanStr[301 * 4 + kFactoryLanguage]);
        QCOMPARE(p.isDetectUsed[0], 1);
        QCOMPARE(p.isDetectUsed[1], 1);
    }
};

QTEST_GUILESS_MAIN(TstParamFiles)
#include "tst_paramfiles.moc"
