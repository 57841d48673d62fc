// The older GigE address repair through the camera-control library, checked
// against our stand-in library and a fake ping: nothing leaves the machine.
#include "EnsureDeviceReach.h"
#include "logcapture.h"
#include "mvcameracontrolsim.h"
#include "process.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>
#include <cstring>

namespace {

MV_CC_DEVICE_INFO gigeDevice(unsigned int mac, unsigned int ip, unsigned int local, const char* maker = "GEV")
{
    MV_CC_DEVICE_INFO d;
    std::memset(&d, 0, sizeof d);
    d.nTLayerType = MV_GIGE_DEVICE;
    d.nMacAddrLow = mac;
    MV_GIGE_DEVICE_INFO& g = d.SpecialInfo.stGigEInfo;
    g.nCurrentIp = ip;
    g.nCurrentSubNetMask = 0xFFFFFF00u;
    g.nNetExport = local;
    std::strncpy(g.chManufacturerName, maker, sizeof g.chManufacturerName - 1);
    return d;
}

QString callLog()
{
    // The first call, with a null buffer, reports the log's length. The buffer gets one extra zero
    // byte, so the text copied by the second call is always terminated.
    QByteArray buf(MvCcSim_CallLog(nullptr, 0) + 1, '\0');
    MvCcSim_CallLog(buf.data(), buf.size());
    return QString::fromLatin1(buf.constData());
}

// Example: "50-254,49" gives 50, 51 … 254 and then 49, "254-1" counts down from 254 to 1, and a
// lone "50" gives just 50.
QList<int> hostsOf(const QString& hostList)
{
    // "a-b" runs up or down, parts separated by ','.
    QList<int> hosts;
    for (const QString& part : hostList.split(',', Qt::SkipEmptyParts)) {
        const QStringList ends = part.split('-');
        const int from = ends[0].toInt();
        const int to = ends.value(1, ends[0]).toInt();
        // The direction is fixed by the two ends. The loop breaks only after appending `to`, so
        // both ends are included even when from equals to.
        for (int h = from;; h += from <= to ? 1 : -1) {
            hosts << h;
            if (h == to)
                break;
        }
    }
    return hosts;
}

} // namespace

// init resets the simulated library, so no test sees devices, results or calls left by another.
// cleanup stops the log capture even when a test returned early on a failed check.
class TestMvsRepair : public QObject {
    Q_OBJECT
    LogCapture log;

private slots:
    void init()
    {
        MvCcSim_Reset();
    }
    void cleanup() { log.stop(); }

    void chooseOrder_data();
    void chooseOrder();
    void chooseLogsEachAddress();
    void addressTexts_data();
    void addressTexts();
    void freeIpNeedsAPingThatRan_data();
    void freeIpNeedsAPingThatRan();
    void forceIp_data();
    void forceIp();
    void offThePanelNothingIsTouched();
};

void TestMvsRepair::chooseOrder_data()
{
    QTest::addColumn<unsigned int>("start");
    QTest::addColumn<int>("freeHost"); // 0: none free
    QTest::addColumn<QString>("tried");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("outHost");

    // Search order as the rows expect it: the start host first, then upward to 254, then downward
    // from start-1 to 1. A start of 0 becomes 1 and 255 becomes 254. When nothing is free, out
    // keeps the last address tried: 1 from the middle, 254 from the bottom.
    QTest::newRow("start free") << 50u << 50 << "50" << true << 50;
    QTest::newRow("upwards first") << 50u << 53 << "50-53" << true << 53;
    QTest::newRow("then downwards") << 50u << 49 << "50-254,49" << true << 49;
    QTest::newRow("none free from middle") << 50u << 0 << "50-254,49-1" << false << 1;
    QTest::newRow("start 254") << 254u << 0 << "254-1" << false << 1;
    QTest::newRow("start 254, 253 free") << 254u << 253 << "254,253" << true << 253;
    QTest::newRow("start 1") << 1u << 0 << "1-254" << false << 254;
    QTest::newRow("start 1, 254 free") << 1u << 254 << "1-254" << true << 254;
    QTest::newRow("start 0 begins at 1") << 0u << 0 << "1-254" << false << 254;
    QTest::newRow("start 255 begins at 254") << 255u << 0 << "254-1" << false << 1;
}

void TestMvsRepair::chooseOrder()
{
    QFETCH(unsigned int, start);
    QFETCH(int, freeHost);
    QFETCH(QString, tried);
    QFETCH(bool, found);
    QFETCH(int, outHost);

    QList<int> seen;
    // Only addresses inside 10.20.30.x are recorded, in the order they are asked. A freeHost of 0
    // never matches, because the search only tries hosts 1 to 254.
    auto isFree = [&](const char* address) {
        const QStringList parts = QString::fromLatin1(address).split('.');
        if (parts.size() != 4 || parts.mid(0, 3).join('.') != "10.20.30")
            return false;
        seen << parts[3].toInt();
        return seen.last() == freeHost;
    };
    unsigned int out = 0;
    // The last byte of the base is the network's, whatever the caller passes.
    QCOMPARE(bChooseNoUseIp(0x0A141E4Du, start, &out, isFree), found);
    QCOMPARE(seen, hostsOf(tried));
    QCOMPARE(out, 0x0A141E00u | unsigned(outHost));
}

void TestMvsRepair::chooseLogsEachAddress()
{
    log.start();
    unsigned int out = 0;
    QVERIFY(bChooseNoUseIp(0xC0A80100u, 253, &out, [](const char* a) { return std::strcmp(a, "192.168.1.252") == 0; }));
    QCOMPARE(LogCapture::texts(QString()), QStringList({"nSetDeviceIp: 192.168.1.253, bFreeIp: 0\n",
                                     "nSetDeviceIp: 192.168.1.254, bFreeIp: 0\n",
                                     "nSetDeviceIp: 192.168.1.252, bFreeIp: 1\n"}));
    QCOMPARE(out, 0xC0A801FCu);
}

void TestMvsRepair::addressTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<unsigned int>("hostOrder"); // 0: not an address

    QTest::newRow("private") << "192.168.1.12" << 0xC0A8010Cu;
    QTest::newRow("ten") << "10.0.0.1" << 0x0A000001u;
    QTest::newRow("all ones") << "255.255.255.255" << 0xFFFFFFFFu;
    QTest::newRow("zero") << "0.0.0.0" << 0u;
    QTest::newRow("byte too large is no broadcast") << "256.1.1.1" << 0u;
    QTest::newRow("garbage is no broadcast") << "camera" << 0u;
    QTest::newRow("empty") << "" << 0u;
}

void TestMvsRepair::addressTexts()
{
    QFETCH(QString, text);
    QFETCH(unsigned int, hostOrder);

    const QByteArray latin = text.toLatin1();
    // getIntIp answers in network byte order, hence htonl. Text that is not an address also yields
    // 0, so the reverse check below runs only for real addresses and for the literal zero.
    QCOMPARE(getIntIp(latin.constData()), htonl(hostOrder));
    if (hostOrder != 0 || text == "0.0.0.0") {
        char buffer[16];
        QCOMPARE(getStrIp(hostOrder, buffer), buffer);
        QCOMPARE(QString::fromLatin1(buffer), text);
    }
}

void TestMvsRepair::freeIpNeedsAPingThatRan_data()
{
    QTest::addColumn<QString>("script"); // empty: no ping program at all
    QTest::addColumn<bool>("free");

    // Only the row where ping ran and exited with status 1 counts as free. A reply, a missing
    // program or a killed process all report the address as taken.
    QTest::newRow("answer") << "echo '64 bytes from 10.20.30.40: icmp_seq=1 ttl=64 time=0.1 ms'\nexit 0" << false;
    QTest::newRow("no answer") << "echo '1 packets transmitted, 0 received, 100% packet loss'\nexit 1" << true;
    QTest::newRow("no ping program") << "" << false;
    QTest::newRow("ping killed") << "kill -9 $$" << false;
}

void TestMvsRepair::freeIpNeedsAPingThatRan()
{
    QFETCH(QString, script);
    QFETCH(bool, free);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString argsFile = dir.filePath("args");
    if (!script.isEmpty()) {
        QFile ping(dir.filePath("ping"));
        QVERIFY(ping.open(QIODevice::WriteOnly));
        // The script first writes its arguments to a file and then runs the row's commands. This
        // lets the test check how IsFreeIp called ping.
        ping.write(QString("#!/bin/sh\necho \"$@\" > '%1'\n%2\n").arg(argsFile, script).toLocal8Bit());
        ping.close();
        QVERIFY(ping.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    const QByteArray path = qgetenv("PATH");
    // PATH holds only the temporary directory, so "ping" resolves to the script or to nothing. It
    // is restored before any QCOMPARE, because a failing compare returns from the test and would
    // otherwise leave PATH changed.
    qputenv("PATH", QFile::encodeName(dir.path()));
    const bool result = IsFreeIp("10.20.30.40");
    qputenv("PATH", path);
    QCOMPARE(result, free);
    if (!script.isEmpty()) {
        QFile args(argsFile);
        QVERIFY(args.open(QIODevice::ReadOnly));
        // One ping to the address with a one-second deadline.
        QCOMPARE(args.readAll(), QByteArray("10.20.30.40 -w 1\n"));
    }
}

void TestMvsRepair::forceIp_data()
{
    QTest::addColumn<QString>("failing"); // empty: every step works
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<bool>("destroyTried");

    // Each failing row makes the named call return 0x80000006, which is logged once. Destroy is
    // still attempted after a failed force, but not after a failed create. The address moves only
    // if the force succeeded, even when the later destroy fails.
    QTest::newRow("all steps work") << "" << true << "" << true << true;
    QTest::newRow("create fails") << "MV_CC_CreateHandle" << false << "1 MV_CC_CreateHandle fail! nRet [80000006]\n"
                                  << false << false;
    QTest::newRow("force fails") << "MV_GIGE_ForceIpEx" << false << "1 MV_GIGE_ForceIpEx fail! nRet [80000006]\n"
                                 << false << true;
    QTest::newRow("destroy fails") << "MV_CC_DestroyHandle" << false << "1 MV_CC_DestroyHandle fail! nRet [80000006]\n"
                                   << true << true;
}

void TestMvsRepair::forceIp()
{
    QFETCH(QString, failing);
    QFETCH(bool, ok);
    QFETCH(QString, message);
    QFETCH(bool, moved);
    QFETCH(bool, destroyTried);

    MV_CC_DEVICE_INFO device = gigeDevice(0x11223344u, 0x0A000105u, 0x0A141E0Au);
    QCOMPARE(MvCcSim_AddDevice(&device, 1), 0);
    if (!failing.isEmpty())
        QCOMPARE(MvCcSim_SetResult(failing.toLatin1().constData(), 0x80000006u), 0);

    log.start();
    QCOMPARE(DoForceIp(&device, 0x0A141E32u, 0xFFFFFF00u, 0x0A141EFEu), ok);
    log.stop();

    QCOMPARE(LogCapture::texts(QString()), message.isEmpty() ? QStringList() : QStringList(message));
    // No handle is left open on any path, including after a failed force or destroy.
    QCOMPARE(MvCcSim_OpenHandles(), 0);
    QCOMPARE(callLog().contains("MV_CC_DestroyHandle"), destroyTried);
    MV_CC_DEVICE_INFO now;
    QCOMPARE(MvCcSim_Device(0, &now), 0);
    QCOMPARE(now.SpecialInfo.stGigEInfo.nCurrentIp, moved ? 0x0A141E32u : 0x0A000105u);
    if (moved)
        QCOMPARE(now.SpecialInfo.stGigEInfo.nDefultGateWay, 0x0A141EFEu);
}

void TestMvsRepair::offThePanelNothingIsTouched()
{
    // Without MOULDPANEL_ON_PANEL, EnsureDeviceReach returns -1 before calling the library. No
    // call is logged, no panel command log is written, and the camera keeps 10.0.1.5.
    qunsetenv("MOULDPANEL_ON_PANEL");
    MV_CC_DEVICE_INFO device = gigeDevice(0x55667788u, 0x0A000105u, 0x0A141E0Au, "Hik");
    QCOMPARE(MvCcSim_AddDevice(&device, 1), 0);

    QCOMPARE(EnsureDeviceReach(), -1);
    QCOMPARE(callLog(), QString());
    QVERIFY(!QFile::exists(PanelProcess::commandLogPath()));
    MV_CC_DEVICE_INFO now;
    QCOMPARE(MvCcSim_Device(0, &now), 0);
    QCOMPARE(now.SpecialInfo.stGigEInfo.nCurrentIp, 0x0A000105u);
}

QTEST_GUILESS_MAIN(TestMvsRepair)
#include "tst_mvsrepair.moc"
