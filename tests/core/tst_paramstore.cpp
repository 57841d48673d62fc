/*
 * Tests the store that writes a WizardPara record into the 21 named rows of the sysparam table in
 * PARAM.db and reads it back. Most tests change the table directly through ParamFolder::sql, or
 * fill a record through distinct(), then call ParamStore::save or ParamStore::load. They check the
 * result with ParamFolder::stored, rowCount or the record's fields. The last two tests go through
 * the record's own LoadDatafromFile and SaveDatatoFile. QtTest calls init before each test and
 * cleanup after it, so every test gets its own ParamFolder.
 */
#include "main.h"
#include "paramfixture.h"
#include "paramstore.h"
#include "wizardpara.h"

#include <QSqlDatabase>
#include <QtTest>
#include <cstring>

// The 21 rows of "PARAM.db": layout of the stored texts, reading them back,
// rows that are missing, and saves that must never lose or garble settings.
class TstParamStore : public QObject {
    Q_OBJECT
    ParamFolder* folder = nullptr;

    // Elements that no row carries: derived, counted, unused, or kept elsewhere.
    static bool notStored(int n)
    {
        // Used only by roundTripEveryField to skip fields it must not compare; a stored field
        // listed in a range here drops out of that check without any error.
        return n == 64 || (n >= 65 && n <= 91) || (n >= 102 && n <= 109) || n == 117 || n == 125
            || (n >= WizardPara::kPasswordFirst && n <= WizardPara::kPasswordLast) || (n >= 232 && n <= 240)
            || (n >= 257 && n <= 271) || (n >= 281 && n <= 288) || (n >= 297 && n <= 305) || n == 307
            || n == 170; // set from field 169 by the checks that follow the load
    }
    static QStringList numbers(const QString& name)
    {
        // Only the first stored value is used; a missing row gives an empty list. An existing row
        // with an empty value still splits into one empty element.
        const QStringList v = ParamFolder::stored("PARAM.db", name);
        return v.isEmpty() ? QStringList() : v.first().split(' ');
    }
    static WizardPara distinct()
    {
        WizardPara p;
        // Field n gets n*7-500, so every field differs from its neighbours. Field 0 is -500, field
        // 3 is -479 and field 169 is 683, which lets a shifted or swapped position show up in a
        // compare.
        for (int n = 0; n < WizardPara::kFieldCount; ++n)
            p.setField(n, n * 7 - 500);
        p.setPasswordText("pw");
        return p;
    }

private slots:
    void init()
    {
        folder = new ParamFolder;
        QVERIFY(folder->valid());
        QVERIFY(folder->openFactoryCopies());
    }
    void cleanup()
    {
        delete folder;
        folder = nullptr;
    }

    void roundTripEveryField()
    {
        const WizardPara saved = distinct();
        // The third argument is the language; load hands it back through its int reference.
        QVERIFY(ParamStore::save(saved, ParamFolder::param(), 2));
        WizardPara loaded;
        int lan = 0;
        ParamStore::load(loaded, ParamFolder::param(), lan);
        QCOMPARE(lan, 2);
        QCOMPARE(loaded.passwordText(), QString("pw"));
        for (int n = 0; n < WizardPara::kFieldCount; ++n) {
            if (notStored(n))
                continue;
            // The mode chosen on the screen is stored in place of the one in force.
            const int expected = n == 169 ? saved.newMachineMode : saved.field(n);
            QVERIFY2(loaded.field(n) == expected, qPrintable(QString("field %1: %2 != %3").arg(n).arg(loaded.field(n)).arg(expected)));
        }
        // A full save keeps exactly 21 rows: nothing is added twice.
        QCOMPARE(ParamFolder::rowCount("PARAM.db"), 21);
    }

    void storedTextLayout()
    {
        WizardPara p = distinct();
        // 4242 is a value distinct() never produces in field 180, so every spare position that
        // holds it was written from spare.
        p.spare = 4242;
        QVERIFY(ParamStore::save(p, ParamFolder::param(), 3));
        const QStringList system2 = numbers("system2");
        QCOMPARE(system2.size(), 18);
        // Position 12 of system2 holds the language passed to save (3), not a record field.
        QCOMPARE(system2[12], QString("3"));              // the language
        QCOMPARE(system2[0], QString::number(p.isCutThimbleOnClamp));
        QCOMPARE(system2[17], QString::number(p.noInputTime));
        const QStringList mode = numbers("numFailDetect");
        QCOMPARE(mode[0], QString::number(p.newMachineMode));
        // exposeTime holds fields 0 to 3, which distinct() sets to -500, -493, -486 and -479.
        QCOMPARE(numbers("exposeTime"), QString("-500 -493 -486 -479").split(' '));
        // Every spare position holds field 180.
        const QList<QPair<QString, QVector<int>>> spares = {
            {"numFailDetect", {2, 4}}, {"system1", {8}}, {"system2", {11}}, {"system7", {13}}, {"system9", {8}},
            {"system12", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}}};
        // Positions in the list are zero-based; the failure message prints them one-based.
        for (const auto& s : spares) {
            const QStringList v = numbers(s.first);
            for (int i : s.second)
                QVERIFY2(v.value(i) == "4242", qPrintable(s.first + " position " + QString::number(i + 1)));
        }
        // The number of values each row must carry; a text with too few or too many values fails
        // here even if the round trip passes.
        const QVector<QPair<QString, int>> counts = {
            {"trigInDelay", 8}, {"exposeTime", 4}, {"sharp", 4}, {"contrast", 4}, {"adjustPlus", 4},
            {"numFailDetect", 8}, {"numAllDetect", 8}, {"isPswUsed", 1}, {"system1", 9}, {"system2", 18},
            {"system3", 11}, {"system4", 3}, {"system5", 13}, {"system6", 12}, {"system7", 20}, {"system8", 20},
            {"system9", 20}, {"system10", 20}, {"system11", 20}, {"system12", 20}};
        for (const auto& c : counts)
            QVERIFY2(numbers(c.first).size() == c.second, qPrintable(c.first));
        // The password row holds the text itself as one value, not numbers.
        QCOMPARE(ParamFolder::stored("PARAM.db", "password"), QStringList{"pw"});
    }

    void rowTexts_data()
    {
        QTest::addColumn<QString>("text");
        // A bad token ends the parse, and every slot after it becomes 0. Leading 0, 0x and 0b are
        // read as octal, hex and binary, so "010" gives 8.
        QTest::addColumn<QVector<int>>("fields"); // 56..63
        using V = QVector<int>;
        QTest::newRow("two numbers") << "5 7" << V{5, 7, 0, 0, 0, 0, 0, 0};
        QTest::newRow("prefixes") << "010 0x10 -3 0b101 +4" << V{8, 16, -3, 5, 4, 0, 0, 0};
        QTest::newRow("bad token") << "5 x 7" << V{5, 0, 0, 0, 0, 0, 0, 0};
        QTest::newRow("empty") << "" << V{0, 0, 0, 0, 0, 0, 0, 0};
        QTest::newRow("surplus ignored") << "1 2 3 4 5 6 7 8 9 10" << V{1, 2, 3, 4, 5, 6, 7, 8};
        QTest::newRow("extra white space") << "  1\t2   3\n4 5 6 7 8" << V{1, 2, 3, 4, 5, 6, 7, 8};
        // "3z" is refused as a whole token rather than read as 3.
        QTest::newRow("trailing garbage") << "1 2 3z" << V{1, 2, 3, 0, 0, 0, 0, 0};
    }
    void rowTexts()
    {
        QFETCH(QString, text);
        QFETCH(QVector<int>, fields);
        QVERIFY(ParamFolder::sql("PARAM.db", {QString("update sysparam set value='%1' where name='trigInDelay'").arg(text)}));
        WizardPara p;
        // The 99 preset shows that load writes all eight slots and zeroes those the text lacks,
        // instead of leaving them alone.
        for (int s = 0; s < 8; ++s)
            p.trigInDelay[s] = 99;
        int lan = 0;
        ParamStore::load(p, ParamFolder::param(), lan);
        QCOMPARE(QVector<int>(p.trigInDelay, p.trigInDelay + 8), fields);
    }

    void lastSpareWins()
    {
        // Both rows carry a spare position: 5 at position 2 of numFailDetect and 11 at the last
        // position of system12. spare ends as 11, so system12 is read after numFailDetect and the
        // last value read wins.
        QVERIFY(ParamFolder::sql("PARAM.db", {"update sysparam set value='1 0 5' where name='numFailDetect'",
                                             "update sysparam set value='7 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 11' "
                                             "where name='system12'"}));
        WizardPara p;
        int lan = 0;
        ParamStore::load(p, ParamFolder::param(), lan);
        QCOMPARE(p.spare, 11);
        QCOMPARE(p.isHomography, 7);
        // Position 0 of numFailDetect is 1, and it loads into machineMode as TwoColour.
        QCOMPARE(p.machineMode, MachineMode::TwoColour);
    }

    void missingRecreatedRowAtLoad()
    {
        QVERIFY(ParamFolder::sql("PARAM.db", {"delete from sysparam where name='system9'"}));
        WizardPara p;
        // Fields 181 to 205 are left out of the preset. Every other field starts at 77 so the
        // checks below can tell it was not touched.
        for (int n = 0; n < WizardPara::kFieldCount; ++n)
            if (n < 181 || n > 205)
                p.setField(n, 77);
        int lan = 0;
        ParamStore::load(p, ParamFolder::param(), lan);
        // The load recreates the missing row as twenty zeros.
        QCOMPARE(ParamFolder::stored("PARAM.db", "system9"),
                 QStringList{"0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"});
        // These fields must keep 77 through a load that met a missing row.
        for (int n : {208, 215, 177, 40, 47, 306, 167})
            QCOMPARE(p.field(n), 77);
        // The second load reads the recreated row, so ioOutStage[0] takes its 0.
        ParamStore::load(p, ParamFolder::param(), lan);
        QCOMPARE(p.ioOutStage[0], 0);
    }

    void missingSystem7GetsAlarmPolarity()
    {
        QVERIFY(ParamFolder::sql("PARAM.db", {"delete from sysparam where name='system7'"}));
        WizardPara p;
        int lan = 0;
        ParamStore::load(p, ParamFolder::param(), lan);
        // The recreated system7 row is all zeros except for 1 at position 6. The next load reads
        // that 1 into outPolarity[2].
        QCOMPARE(ParamFolder::stored("PARAM.db", "system7"),
                 QStringList{"0 0 0 0 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0"});
        ParamStore::load(p, ParamFolder::param(), lan);
        QCOMPARE(p.outPolarity[2], 1);
    }

    // Rows that the load does not recreate are created by the next save:
    // what the operator committed is there at the next start.
    void saveCreatesMissingRows()
    {
        // Deletes five rows, including password, whose text is not numeric. The save must insert
        // them rather than update rows that are not there.
        QVERIFY(ParamFolder::sql("PARAM.db", {"delete from sysparam where name in ('trigInDelay', 'password', "
                                             "'system3', 'numFailDetect', 'system12')"}));
        WizardPara p = distinct();
        p.setPasswordText("new");
        QVERIFY(ParamStore::save(p, ParamFolder::param(), 1));
        QCOMPARE(ParamFolder::rowCount("PARAM.db"), 21);
        WizardPara q;
        int lan = 0;
        ParamStore::load(q, ParamFolder::param(), lan);
        QCOMPARE(q.trigInDelay[3], p.trigInDelay[3]);
        QCOMPARE(q.logoutTime, p.logoutTime);
        QCOMPARE(q.subMode, p.subMode);
        QCOMPARE(q.isHomography, p.isHomography);
        QCOMPARE(q.passwordText(), QString("new"));
    }

    void saveWithoutTable()
    {
        // With the whole table gone, the save must still leave 21 rows.
        QVERIFY(ParamFolder::sql("PARAM.db", {"drop table sysparam"}));
        const WizardPara p = distinct();
        QVERIFY(ParamStore::save(p, ParamFolder::param(), 1));
        QCOMPARE(ParamFolder::rowCount("PARAM.db"), 21);
    }

    void passwordsWithQuotes_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("quote") << "a'b";
        QTest::newRow("comment out the where") << "x'--";
        QTest::newRow("double quote") << "a\"b";
        // Each text holds quotes, comment marks or a statement separator. The checks below require
        // it to be stored exactly as given, with the row count and the other rows unchanged.
        QTest::newRow("statement") << "'; drop table sysparam; --";
        QTest::newRow("backslash") << "a\\'b";
    }
    void passwordsWithQuotes()
    {
        QFETCH(QString, password);
        WizardPara p = distinct();
        QVERIFY(p.setPasswordText(password));
        QVERIFY(ParamStore::save(p, ParamFolder::param(), 1));
        QCOMPARE(ParamFolder::stored("PARAM.db", "password"), QStringList{password});
        QCOMPARE(ParamFolder::rowCount("PARAM.db"), 21);
        // exposeTime still gets the new values, so the password text did not cut the save short.
        QCOMPARE(numbers("exposeTime"), QString("-500 -493 -486 -479").split(' '));
        WizardPara q;
        int lan = 0;
        ParamStore::load(q, ParamFolder::param(), lan);
        QCOMPARE(q.passwordText(), password);
    }

    void tooLongStoredPasswordIgnored()
    {
        // A stored password of 100 characters is not accepted by the load; the record keeps the
        // password it had.
        QVERIFY(ParamFolder::sql("PARAM.db", {QString("update sysparam set value='%1' where name='password'")
                                                 .arg(QString(100, 'z'))}));
        WizardPara p;
        p.setPasswordText("old");
        int lan = 0;
        ParamStore::load(p, ParamFolder::param(), lan);
        QCOMPARE(p.passwordText(), QString("old"));
    }

    // A save that fails part-way leaves the old rows, all of them, and says so.
    void failedSaveChangesNothing()
    {
        // The trigger refuses only the system5 update, which comes part-way through a save.
        // trigInDelay must keep its old text and exposeTime must not start with -500, so every
        // earlier update of that save was rolled back.
        const QString before = ParamFolder::stored("PARAM.db", "trigInDelay").value(0);
        QVERIFY(ParamFolder::sql("PARAM.db", {"create trigger refuse before update on sysparam "
                                             "when new.name='system5' begin select raise(abort, 'refused'); end"}));
        const WizardPara p = distinct();
        QVERIFY(!ParamStore::save(p, ParamFolder::param(), 1));
        QCOMPARE(ParamFolder::stored("PARAM.db", "trigInDelay").value(0), before);
        QVERIFY(!ParamFolder::stored("PARAM.db", "exposeTime").value(0).startsWith("-500"));
        // The connection is usable again afterwards.
        QVERIFY(ParamFolder::sql("PARAM.db", {"drop trigger refuse"}));
        // After the trigger is dropped the same save succeeds, so the failed save did not leave
        // the connection unusable.
        QVERIFY(ParamStore::save(p, ParamFolder::param(), 1));
        QCOMPARE(numbers("exposeTime").value(0), QString("-500"));
    }

    void saveOnClosedConnectionFails()
    {
        // The save must report failure rather than succeed on a closed connection.
        ParamFolder::param().close();
        QVERIFY(!ParamStore::save(distinct(), ParamFolder::param(), 1));
    }

    void checkRowByName()
    {
        const int rows = ParamFolder::rowCount("PARAM.db");
        WizardPara p;
        // The quote in the name must not break the statement. The second call and the call for an
        // existing row must not add rows, so only one row is added, holding "0".
        QVERIFY(p.SaveChkDBItem("o'dd"));
        QVERIFY(p.SaveChkDBItem("o'dd"));
        QVERIFY(p.SaveChkDBItem("system1"));
        QCOMPARE(ParamFolder::stored("PARAM.db", "o'dd"), QStringList{"0"});
        QCOMPARE(ParamFolder::rowCount("PARAM.db"), rows + 1);
    }

    // Through the record itself: a value the load replaces reaches the file
    // at the next save.
    void replacedValueReachesFile()
    {
        // Position 3 of system1 is set to 5. The load replaces it with -1 in positionMode, and the
        // next save writes -1 back to the row.
        QVERIFY(ParamFolder::sql("PARAM.db", {"update sysparam set value='1 0 0 5 0 0 0 0 0' where name='system1'"}));
        WizardPara p;
        p.LoadDatafromFile();
        QCOMPARE(p.positionMode, -1);
        QVERIFY(p.SaveDatatoFile());
        QCOMPARE(numbers("system1"), QString("1 0 0 -1 0 0 0 0 0").split(' '));
    }

    void newMachineModeTakesEffectAtNextLoad()
    {
        WizardPara p;
        p.LoadDatafromFile();
        // The factory copy loads as Standard, and gDNum is 2 after that load.
        QCOMPARE(p.machineMode, MachineMode::Standard);
        QCOMPARE(gDNum, 2);
        // Only the mode chosen on screen is changed. The new load must put it into force, and
        // gDNum follows it to 4.
        p.newMachineMode = MachineMode::Turntable;
        QVERIFY(p.SaveDatatoFile());
        WizardPara q;
        q.LoadDatafromFile();
        QCOMPARE(q.machineMode, MachineMode::Turntable);
        QCOMPARE(q.newMachineMode, MachineMode::Turntable);
        QCOMPARE(gDNum, 4);
    }
};

// Builds a main that runs every private slot in order under a QCoreApplication.
QTEST_GUILESS_MAIN(TstParamStore)
#include "tst_paramstore.moc"
