/*
 * Tests WizardPara, a fixed record of kFieldCount elements that can be reached by number through
 * field and setField, and also through named members, with password text packed into the elements
 * between 180 and 206. The cases check the default values, check that each sampled name maps to
 * its element number, and check that the password fills only its own elements. They also check
 * that the password refuses 100 characters or Chinese text, that out-of-range numbers change
 * nothing, and that assignment copies every byte.
 */
#include "wizardpara.h"

#include <QtTest>
#include <cstring>

// The record is addressed both by element number (stored layouts, older
// callers) and by name; both must reach the same storage.
class TstWizardPara : public QObject {
    Q_OBJECT

private slots:
    void construction()
    {
        WizardPara p;
        for (int n = 0; n < WizardPara::kFieldCount; ++n) {
            // A fresh record is all zeros except element 103, which holds 1, and element 207
            // (detectCount), which holds 2.
            const int expected = n == 103 ? 1 : n == 207 ? 2 : 0;
            QCOMPARE(p.field(n), expected);
        }
        QCOMPARE(p.passwordText(), QString());
    }

    void elementOffsets_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("expected"); // read back through the named member
        // Distinct marker per element; the column gives the name's view of it.
        auto row = [](const char* name, int n, int (*read)(const WizardPara&)) {
            WizardPara p;
            // Each row writes 1000 + n by number and reads it back by name while the data is
            // built, so the test function only compares; a name mapped to the wrong element reads
            // some other value, usually a default.
            p.setField(n, 1000 + n);
            QTest::newRow(name) << n << read(p);
        };
        row("exposeTime[0]", 0, [](const WizardPara& p) { return p.exposeTime[0]; });
        row("adjustPlus[7]", 15, [](const WizardPara& p) { return p.adjustPlus[7]; });
        row("gamma[0]", 32, [](const WizardPara& p) { return p.gamma[0]; });
        row("tempRange[7]", 55, [](const WizardPara& p) { return p.tempRange[7]; });
        row("trigInDelay[1]", 57, [](const WizardPara& p) { return p.trigInDelay[1]; });
        row("trigInNo[0]", 65, [](const WizardPara& p) { return p.trigInNo[0]; });
        row("inPolarity[0]", 83, [](const WizardPara& p) { return p.inPolarity[0]; });
        row("outPolarity[8]", 100, [](const WizardPara& p) { return p.outPolarity[8]; });
        row("isSemiAuto", 101, [](const WizardPara& p) { return p.isSemiAuto; });
        row("isDetectUsed[3]", 105, [](const WizardPara& p) { return p.isDetectUsed[3]; });
        row("positionMode", 112, [](const WizardPara& p) { return p.positionMode; });
        row("isProductDetect", 116, [](const WizardPara& p) { return p.isProductDetect; });
        row("serialCount", 117, [](const WizardPara& p) { return p.serialCount; });
        row("lcdOffTime", 121, [](const WizardPara& p) { return p.lcdOffTime; });
        row("isThimblePulse", 134, [](const WizardPara& p) { return p.isThimblePulse; });
        row("isStatistics", 152, [](const WizardPara& p) { return p.isStatistics; });
        row("comNo", 161, [](const WizardPara& p) { return p.comNo; });
        row("isNoLensOpt", 164, [](const WizardPara& p) { return p.isNoLensOpt; });
        row("machineMode", 169, [](const WizardPara& p) { return p.machineMode; });
        row("newMachineMode", 170, [](const WizardPara& p) { return p.newMachineMode; });
        row("subMode", 171, [](const WizardPara& p) { return p.subMode; });
        // spare at 180 and reserve206 at 206 are the elements on either side of the password area.
        row("spare", 180, [](const WizardPara& p) { return p.spare; });
        row("reserve206", 206, [](const WizardPara& p) { return p.reserve206; });
        row("detectCount", 207, [](const WizardPara& p) { return p.detectCount; });
        row("ioOutStage[0]", 208, [](const WizardPara& p) { return p.ioOutStage[0]; });
        row("ioCutMode[7]", 231, [](const WizardPara& p) { return p.ioCutMode[7]; });
        row("ioFunction[15]", 256, [](const WizardPara& p) { return p.ioFunction[15]; });
        row("layoutMark", 257, [](const WizardPara& p) { return p.layoutMark; });
        row("isExtTrigger", 272, [](const WizardPara& p) { return p.isExtTrigger; });
        row("tempLimitLow[0]", 273, [](const WizardPara& p) { return p.tempLimitLow[0]; });
        row("tempLimitHigh[7]", 296, [](const WizardPara& p) { return p.tempLimitHigh[7]; });
        row("paraGroupIndex", 305, [](const WizardPara& p) { return p.paraGroupIndex; });
        row("reserve306", 306, [](const WizardPara& p) { return p.reserve306; });
        row("unused307", 307, [](const WizardPara& p) { return p.unused307; });
    }
    void elementOffsets()
    {
        QFETCH(int, n);
        QFETCH(int, expected);
        QCOMPARE(expected, 1000 + n);
    }

    void passwordOccupiesElements181To205()
    {
        WizardPara p;
        QVERIFY(p.setPasswordText("abcd"));
        int32_t first;
        // memcpy takes the four bytes of "abcd" as one int32_t in the machine's byte order, which
        // is how the first four characters must appear in element 181.
        std::memcpy(&first, "abcd", 4);
        QCOMPARE(p.field(181), int(first));
        // The bytes after the text are zero, so element 182 reads 0.
        QCOMPARE(p.field(182), 0);
        QCOMPARE(p.field(180), 0);
        QCOMPARE(p.field(206), 0);
        // Writing -1 into both neighbours must leave the text intact, which shows the password
        // area neither starts before 181 nor reaches 206.
        p.setField(180, -1);
        p.setField(206, -1);
        QCOMPARE(p.passwordText(), QString("abcd"));
    }

    void passwordLimits()
    {
        WizardPara p;
        // 99 characters fit; 100 characters, or text that cannot be stored, are refused and leave
        // the earlier password in place, while Latin-1 accented letters are accepted.
        QVERIFY(p.setPasswordText(QString(99, 'x')));
        QCOMPARE(p.passwordText().size(), 99);
        QVERIFY(!p.setPasswordText(QString(100, 'y')));
        QCOMPARE(p.passwordText(), QString(99, 'x'));
        QVERIFY(!p.setPasswordText(QString::fromUtf8("密码")));
        QCOMPARE(p.passwordText(), QString(99, 'x'));
        QVERIFY(p.setPasswordText(QString::fromLatin1("\xe9t\xe9")));
        QCOMPARE(p.passwordText(), QString::fromLatin1("\xe9t\xe9"));
    }

    void badElementNumbersAreHarmless()
    {
        WizardPara p;
        const WizardPara before = p;
        // -1 and kFieldCount lie just outside 0..kFieldCount-1; setField ignores them and field
        // returns 0, and memcmp over the whole object confirms that not one byte changed.
        p.setField(-1, 7);
        p.setField(WizardPara::kFieldCount, 7);
        QCOMPARE(p.field(-1), 0);
        QCOMPARE(p.field(WizardPara::kFieldCount), 0);
        QVERIFY(std::memcmp(&p, &before, sizeof p) == 0);
    }

    void wholeCopy()
    {
        WizardPara a;
        // n * 3 - 100 gives each element a distinct value, negative ones included: -100 at element
        // 0 and 821 at element 307.
        for (int n = 0; n < WizardPara::kFieldCount; ++n)
            a.setField(n, n * 3 - 100);
        QVERIFY(a.setPasswordText("secret"));
        WizardPara b;
        b = a;
        // The byte comparison covers the password area as well, so assignment must copy the whole
        // record.
        QVERIFY(std::memcmp(&a, &b, sizeof a) == 0);
        QCOMPARE(b.passwordText(), QString("secret"));
    }
};

QTEST_GUILESS_MAIN(TstWizardPara)
#include "tst_wizardpara.moc"
