/*
 * Checks DeviceIdentity::compose, which takes a flag, the cpuinfo text, a blkid reader called only
 * on demand, and a clock value. The rows expect it to pick the cpuinfo serial, else the last ext4
 * UUID from blkid, else the clock value. getuuid must return one non-empty identity that stays the
 * same for the whole process.
 */
#include "deviceidentity.h"

#include <QtTest>

class TestDeviceIdentity : public QObject {
    Q_OBJECT
private slots:
    void compose_data();
    void compose();
    void blkidRunsOnlyWithoutSerial();
    void missingCpuinfoIsTheClock();
    void stableWithinTheProcess();
};

// Rows expect the last Serial line to win and text after a zero byte to be ignored. The ext4 UUID
// contributes only its part after the last dash, e.g. "0016d3cca427". vfat lines, lines with
// SEC_TYPE and PARTUUID-only lines fall back to the clock. A serial is also cut after its last
// dash with semicolons dropped: "ab;c-12;34-x;y" gives "xy", and "abc-" gives "".
void TestDeviceIdentity::compose_data()
{
    QTest::addColumn<QByteArray>("cpuinfo");
    QTest::addColumn<QByteArray>("blkid");
    QTest::addColumn<QString>("identity");
    const QByteArray noSerial = "processor\t: 0\nmodel name\t: test cpu\n";
    const QByteArray ext4a = "/dev/sda1: UUID=\"1b4e28ba-2fa1-11d2-883f-0016d3cca427\" BLOCK_SIZE=\"4096\" TYPE=\"ext4\" PARTUUID=\"aa-01\"\n";
    const QByteArray ext4b = "/dev/sdb2: LABEL=\"data\" UUID=\"0f0e0d0c-1111-2222-3333-abcdefabcdef\" TYPE=\"ext4\"\n";
    QTest::newRow("serial") << QByteArray("Serial\t\t: 00000000a1b2c3d4\n") << QByteArray(ext4a) << "00000000a1b2c3d4";
    QTest::newRow("last serial wins") << QByteArray("Serial : 111\nSerial : 222\n") << QByteArray() << "222";
    QTest::newRow("serial after a zero byte is not read")
        << QByteArray("x\n", 2) + QByteArray(1, '\0') + "Serial : 999\n" << QByteArray() << "1700000000000";
    QTest::newRow("ext4 uuid") << noSerial << ext4a << "0016d3cca427";
    QTest::newRow("two ext4 lines, the later") << noSerial << ext4a + ext4b << "abcdefabcdef";
    QTest::newRow("vfat only") << noSerial << QByteArray("/dev/sda1: UUID=\"AB12-CD34\" TYPE=\"vfat\"\n") << "1700000000000";
    QTest::newRow("SEC_TYPE line skipped")
        << noSerial << QByteArray("/dev/sdc1: UUID=\"aaaa-bbbb\" SEC_TYPE=\"ext2\" TYPE=\"ext4\"\n") << "1700000000000";
    QTest::newRow("PARTUUID never taken")
        << noSerial << QByteArray("/dev/sdd1: TYPE=\"ext4\" PARTUUID=\"5555-6666\"\n") << "1700000000000";
    QTest::newRow("serial with dash and semicolon") << QByteArray("Serial : ab;c-12;34-x;y\n") << QByteArray() << "xy";
    QTest::newRow("serial ending in dash") << QByteArray("Serial : abc-\n") << QByteArray() << "";
}

void TestDeviceIdentity::compose()
{
    QFETCH(QByteArray, cpuinfo);
    QFETCH(QByteArray, blkid);
    QFETCH(QString, identity);
    // true says cpuinfo was read; the clock value 1700000000000 is what a row gets when neither
    // source gives an identity.
    QCOMPARE(DeviceIdentity::compose(true, cpuinfo, [&] { return blkid; }, 1700000000000), identity);
}

// Counts blkid calls: a serial found in cpuinfo must leave it uncalled, and empty cpuinfo must
// call it once.
void TestDeviceIdentity::blkidRunsOnlyWithoutSerial()
{
    int calls = 0;
    const auto blkid = [&] {
        ++calls;
        return QByteArray();
    };
    DeviceIdentity::compose(true, "Serial : 42\n", blkid, 1);
    QCOMPARE(calls, 0);
    DeviceIdentity::compose(true, "", blkid, 1);
    QCOMPARE(calls, 1);
}

void TestDeviceIdentity::missingCpuinfoIsTheClock()
{
    int calls = 0;
    // With the flag false, the serial in the text is ignored, the clock value is returned, and
    // blkid is never called.
    QCOMPARE(DeviceIdentity::compose(false, "Serial : 42\n", [&] { ++calls; return QByteArray(); }, 123456), QString("123456"));
    QCOMPARE(calls, 0);
}

void TestDeviceIdentity::stableWithinTheProcess()
{
    const QString first = getuuid();
    QVERIFY(!first.isEmpty());
    // Let the clock move on, so that a clock-based identity would differ.
    const qint64 t0 = QDateTime::currentMSecsSinceEpoch();
    // Waits until more than 2 ms have passed, so an identity taken from the clock again would
    // differ from first.
    QTRY_VERIFY(QDateTime::currentMSecsSinceEpoch() > t0 + 2);
    QCOMPARE(getuuid(), first);
}

QTEST_GUILESS_MAIN(TestDeviceIdentity)
#include "tst_deviceidentity.moc"
