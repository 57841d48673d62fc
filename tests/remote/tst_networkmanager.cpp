/*
 * Tests the NetworkManager singleton against a panel root from FakePanel, writing the panel's
 * /proc, /sys and /etc files under rootPath where the manager reads them. initnetcard builds
 * cardArray from the wired and wireless card files, keeping only cards /proc/net/dev lists, and
 * runs the card script when the wired file is missing or a refresh is forced. json2stu and
 * stu2json convert card records, and writeCardFiles checks every card before writing either file.
 * Receive rates come from /proc/net/dev counters and interface state from /sys/class/net. Off the
 * panel the card script, the wireless scan and writes under the host's /etc are only recorded in
 * the command log; with MOULDPANEL_ON_PANEL set the scan runs the iwlist installed in
 * initTestCase.
 */
#include "netfixture.h"
#include "networkmanager.h"
#include "process.h"

#include <QJsonDocument>
#include <QStandardPaths>
#include <QtTest>

#include <sys/stat.h>

using namespace NetFixture;

Q_DECLARE_METATYPE(stu_netinfo)

// The card manager on a fake panel root: which described cards are present,
// the card records, the card files it writes, the speed sampling and the
// wireless scan. Off the panel the card script and the scan only reach
// "commands.log".
class TstNetworkManager : public QObject, public FakePanel {
    Q_OBJECT
    NetworkManager* nm = nullptr;

    // Each pair is an interface name and its received-byte counter; only interfaces listed in this
    // file count as present.
    void setInterfaces(const QList<QPair<QString, quint64>>& cards)
    {
        writeFile(rootPath("/proc/net/dev"), procNetDev(cards));
    }

private slots:
    // The iwlist script installed here appends its arguments to $SHIM_LOG and prints a scan naming
    // plant-a twice, one empty ESSID and hall 2.
    void initTestCase()
    {
        // A fake "iwlist".
        enter("iwlist", "#!/bin/sh\n"
                        "echo \"iwlist $*\" >> \"$SHIM_LOG\"\n"
                        "printf '%s\\n' 'wlan0     Scan completed :' '          Cell 01 - Address: 00:11:22:33:44:55' "
                        "'                    ESSID:\"plant-a\"' '                    ESSID:\"\"' "
                        "'                    ESSID:\"hall 2\"' '                    ESSID:\"plant-a\"'\n");
        setInterfaces({{"eth0", 0}});
        writeFile(rootPath("/etc/netplan/netplan_prejson.txt"), cardFile({wiredCardObject("eth0", "10.20.30.5")}));
        // getInstance makes the single manager, which here finds eth0 both present and described,
        // giving one card; every test reuses this instance.
        nm = NetworkManager::getInstance();
        QCOMPARE(nm->cardArray.size(), 1);
    }
    void cleanupTestCase() { leave(); }
    // Because the manager outlives each test, init resets what tests change on it: the preferred
    // card, the speed map and the sampling state set through NDSpeed_Touch.
    void init()
    {
        freshRoot();
        // Removing both logs lets each test compare only the commands it caused.
        QFile::remove(PanelProcess::commandLogPath());
        QFile::remove(shimLog());
        nm->priorityCardName.clear();
        nm->speedMap.clear();
        nm->NDSpeed_Touch(false, 500);
    }

    void presentCardsOnly()
    {
        setInterfaces({{"eth0", 0}, {"eth2", 0}});
        writeFile(rootPath("/etc/netplan/netplan_prejson.txt"),
                  cardFile({wiredCardObject("eth0", "10.20.30.5"), wiredCardObject("eth1", "10.20.31.5")}));
        // The wired file describes eth0 and eth1 but eth0 and eth2 are present, so cardArray keeps
        // eth0 alone; the changed count is only a warning and initnetcard still returns true.
        QVERIFY(nm->initnetcard(false));
        QCOMPARE(nm->cardArray.size(), 1);
        QCOMPARE(nm->cardArray[0].toObject().value("name").toString(), QString("eth0"));
        QCOMPARE(nm->errorInfo, QString("Warning: Number of nics Changed"));
        QVERIFY(loggedCommands().isEmpty()); // the file is there: no card script
    }

    void noDescribedCardPresent()
    {
        setInterfaces({{"eth2", 0}});
        writeFile(rootPath("/etc/netplan/netplan_prejson.txt"), cardFile({wiredCardObject("eth0", "10.20.30.5")}));
        writeFile(rootPath("/etc/netplan/wifi_prejson.txt"),
                  R"({"netcard_info":[{"name":"eth2","iswifi":true}]})");
        writeFile(rootPath("/etc/network/pyreport.txt"), "report");
        // With no described card present initnetcard fails, leaves cardArray empty without reading
        // the wireless file and deletes the report file under /etc/network.
        QVERIFY(!nm->initnetcard(false));
        QVERIFY(nm->cardArray.isEmpty()); // the wireless file is not read
        QCOMPARE(nm->errorInfo, QString::fromUtf8("无法找到网卡信息 请联系开发人员!!"));
        QVERIFY(!QFile::exists(rootPath("/etc/network/pyreport.txt")));
    }

    void missingCardFileRunsTheScript()
    {
        setInterfaces({{"eth0", 0}});
        writeFile(rootPath("/etc/netplan/netplan_prejson.txt"), cardFile({wiredCardObject("eth0", "10.20.30.5")}));
        QVERIFY(nm->initnetcard(false));
        QFile::remove(rootPath("/etc/netplan/netplan_prejson.txt"));
        // A missing wired file makes initnetcard run the card script and fail, while cardArray
        // keeps the cards from the previous call.
        QVERIFY(!nm->initnetcard(false));
        QCOMPARE(nm->errorInfo, QString::fromUtf8("无法找到网卡信息 请联系开发人员!!"));
        QCOMPARE(nm->cardArray.size(), 1); // kept from before
        QCOMPARE(loggedCommands(), QStringList({"python3 ./cnt_net/zorkd41_upnetcard.py"}));
    }

    void forcedRefreshRunsTheScriptOnce()
    {
        setInterfaces({{"eth0", 0}, {"wlan0", 0}});
        writeFile(rootPath("/etc/netplan/netplan_prejson.txt"), cardFile({wiredCardObject("eth0", "10.20.30.5")}));
        writeFile(rootPath("/etc/netplan/wifi_prejson.txt"),
                  R"({"netcard_info":[{"name":"wlan9","iswifi":true},{"name":"wlan0","iswifi":true},)"
                  R"({"name":"wlan0","iswifi":true,"hotname":"second"}]})");
        // A forced refresh runs the script once although the file exists; in the wireless file
        // wlan9 is skipped as absent without a warning, and of the two wlan0 entries only the
        // first is used.
        QVERIFY(nm->initnetcard(true));
        QCOMPARE(loggedCommands(), QStringList({"python3 ./cnt_net/zorkd41_upnetcard.py"}));
        QCOMPARE(nm->errorInfo, QString()); // an absent wireless card is no warning
        QCOMPARE(nm->cardArray.size(), 2);
        QCOMPARE(nm->cardArray[1].toObject().value("name").toString(), QString("wlan0"));
        QVERIFY(!nm->cardArray[1].toObject().contains("hotname")); // the second wlan0 is not taken
        QCOMPARE(nm->readNetInfo().keys(), QStringList({"eth0", "wlan0"}));
    }

    void malformedWirelessFileListsNoWirelessCard()
    {
        setInterfaces({{"eth0", 0}, {"wlan0", 0}});
        writeFile(rootPath("/etc/netplan/netplan_prejson.txt"), cardFile({wiredCardObject("eth0", "10.20.30.5")}));
        writeFile(rootPath("/etc/netplan/wifi_prejson.txt"), R"({"netcard_info":[{"name":"wlan0")");
        // A wireless file that does not parse adds no wireless card but does not make initnetcard
        // fail.
        QVERIFY(nm->initnetcard(false));
        QCOMPARE(nm->cardArray.size(), 1);
    }

    void records_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("priority"); // priorityCardName
        QTest::addColumn<QString>("describe");
        QTest::addColumn<bool>("isdhcp");
        QTest::addColumn<bool>("use");
        QTest::addColumn<QString>("hotname");
        // QJsonObject keeps its keys sorted, so the compact text lists them alphabetically.
        QTest::addColumn<QByteArray>("written"); // stu2json, compact

        // describe_netplan is appended to describe in parentheses: LAN1 and fixed give
        // LAN1(fixed).
        QTest::newRow("describe_netplan appended")
            << QByteArray(R"({"name":"eth0","describe":"LAN1","describe_netplan":"fixed","isdhcp":true})") << ""
            << "LAN1(fixed)" << true << true << ""
            << QByteArray(R"x({"address":"","describe":"LAN1(fixed)","dns":"","gateway":"","isdhcp":true,)x"
                          R"("ispriority":false,"iswifi":false,"mac":"","name":"eth0","netmask":"","status":""})");
        // A wired card reads use as true whatever the record says and drops hotname and passwd;
        // ispriority survives because eth1 is the preferred card.
        QTest::newRow("wired card drops wireless keys")
            << QByteArray(R"({"name":"eth1","use":false,"hotname":"x","passwd":"y","ispriority":true})") << "eth1"
            << "" << false << true << ""
            << QByteArray(R"({"address":"","describe":"","dns":"","gateway":"","isdhcp":false,)"
                          R"("ispriority":true,"iswifi":false,"mac":"","name":"eth1","netmask":"","status":""})");
        // isdhcp has to be a JSON bool and address a JSON string; otherwise the defaults, false
        // and empty, stay.
        QTest::newRow("isdhcp as a string stays false")
            << QByteArray(R"({"name":"eth0","isdhcp":"true","address":7})") << "" << "" << false << true << ""
            << QByteArray(R"({"address":"","describe":"","dns":"","gateway":"","isdhcp":false,)"
                          R"("ispriority":false,"iswifi":false,"mac":"","name":"eth0","netmask":"","status":""})");
        // ispriority from the record is cleared when the card is not priorityCardName.
        QTest::newRow("priority only for the preferred card")
            << QByteArray(R"({"name":"eth0","ispriority":true})") << "eth1" << "" << false << true << ""
            << QByteArray(R"({"address":"","describe":"","dns":"","gateway":"","isdhcp":false,)"
                          R"("ispriority":false,"iswifi":false,"mac":"","name":"eth0","netmask":"","status":""})");
        // Only a wireless record carries hotname, passwd and use through stu2json.
        QTest::newRow("wireless card keeps its keys")
            << QByteArray(R"({"name":"wlan0","iswifi":true,"use":false,"hotname":"hall","passwd":"secret12"})") << ""
            << "" << false << false << "hall"
            << QByteArray(R"({"address":"","describe":"","dns":"","gateway":"","hotname":"hall","isdhcp":false,)"
                          R"("ispriority":false,"iswifi":true,"mac":"","name":"wlan0","netmask":"","passwd":"secret12",)"
                          R"("status":"","use":false})");
    }
    void records()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, priority);
        QFETCH(QString, describe);
        QFETCH(bool, isdhcp);
        QFETCH(bool, use);
        QFETCH(QString, hotname);
        QFETCH(QByteArray, written);
        // json2stu is static yet reads priorityCardName from the singleton, so the row's preferred
        // card is set on it first.
        nm->priorityCardName = priority;
        const stu_netinfo info = NetworkManager::json2stu(QJsonDocument::fromJson(json).object());
        QCOMPARE(info.describe, describe);
        QCOMPARE(info.isdhcp, isdhcp);
        QCOMPARE(info.use, use);
        QCOMPARE(info.hotname, hotname);
        QCOMPARE(QJsonDocument(NetworkManager::stu2json(info)).toJson(QJsonDocument::Compact), written);
    }

    // Both card files, whole and in Qt's indented form; the wireless one with
    // its passwords readable by the owner only.
    void cardFilesWritten()
    {
        stu_netinfo wired;
        wired.name = "eth0";
        wired.address = "10.20.30.5";
        wired.netmask = "255.255.255.0";
        wired.gateway = "10.20.30.1";
        wired.dns = "10.20.30.2";
        wired.mac = "00:11:22:33:44:55";
        wired.describe = "LAN1";
        wired.ispriority = true;
        stu_netinfo wifi;
        wifi.name = "wlan0";
        wifi.iswifi = true;
        wifi.isdhcp = true;
        wifi.hotname = "hall 2";
        wifi.passwd = "secret12";
        nm->priorityCardName = "eth0";
        QString problem;
        // The records are split by iswifi: eth0 goes to netplan_prejson.txt and wlan0 to
        // wifi_prejson.txt.
        QVERIFY(nm->writeCardFiles({wired, wifi}, &problem));
        QCOMPARE(problem, QString());
        const QByteArray wiredText = indentedCardFile({{
            R"("address": "10.20.30.5")", R"("describe": "LAN1")", R"("dns": "10.20.30.2")",
            R"("gateway": "10.20.30.1")", R"("isdhcp": false)", R"("ispriority": true)", R"("iswifi": false)",
            R"("mac": "00:11:22:33:44:55")", R"("name": "eth0")", R"("netmask": "255.255.255.0")", R"("status": "")"}});
        const QByteArray wirelessText = indentedCardFile({hallTwoCard("", "")});
        QCOMPARE(readFile(rootPath("/etc/netplan/netplan_prejson.txt")), wiredText);
        QCOMPARE(readFile(rootPath("/etc/netplan/wifi_prejson.txt")), wirelessText);
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(rootPath("/etc/netplan/wifi_prejson.txt")).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);
        QCOMPARE(::stat(QFile::encodeName(rootPath("/etc/netplan/netplan_prejson.txt")).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0644);
        // No temporary file is left beside them.
        QCOMPARE(QDir(rootPath("/etc/netplan")).entryList(QDir::Files),
                 QStringList({"netplan_prejson.txt", "wifi_prejson.txt"}));
    }

    void badSettingsWriteNothing_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("netmask");
        QTest::addColumn<QString>("gateway");
        QTest::addColumn<QString>("dns");
        QTest::addColumn<QString>("name");
        QTest::newRow("address zero") << "0.0.0.0" << "255.255.255.0" << "" << "" << "eth1";
        QTest::newRow("mask zero") << "10.0.0.5" << "0.0.0.0" << "" << "" << "eth1";
        QTest::newRow("mask with a hole") << "10.0.0.5" << "255.0.255.0" << "" << "" << "eth1";
        QTest::newRow("gateway elsewhere") << "10.0.0.5" << "255.255.255.0" << "10.0.1.1" << "" << "eth1";
        QTest::newRow("dns broadcast") << "10.0.0.5" << "255.255.255.0" << "" << "255.255.255.255" << "eth1";
        QTest::newRow("hostile name") << "10.0.0.5" << "255.255.255.0" << "" << "" << "eth1;reboot";
    }
    void badSettingsWriteNothing()
    {
        QFETCH(QString, address);
        QFETCH(QString, netmask);
        QFETCH(QString, gateway);
        QFETCH(QString, dns);
        QFETCH(QString, name);
        // Both files get known content first, so any write, even a partial one, would show.
        writeFile(rootPath("/etc/netplan/netplan_prejson.txt"), "old wired");
        writeFile(rootPath("/etc/netplan/wifi_prejson.txt"), "old wireless");
        stu_netinfo good;
        good.name = "eth0";
        good.isdhcp = true;
        stu_netinfo bad;
        bad.name = name;
        bad.address = address;
        bad.netmask = netmask;
        bad.gateway = gateway;
        bad.dns = dns;
        QString problem;
        // One bad card among good ones fails the whole call: problem names a reason, neither file
        // changes and no command is logged.
        QVERIFY(!nm->writeCardFiles({good, bad}, &problem));
        QVERIFY(!problem.isEmpty());
        QCOMPARE(readFile(rootPath("/etc/netplan/netplan_prejson.txt")), QByteArray("old wired"));
        QCOMPARE(readFile(rootPath("/etc/netplan/wifi_prejson.txt")), QByteArray("old wireless"));
        QVERIFY(loggedCommands().isEmpty());
    }

    // Without a root, off the panel, the host's /etc is left alone: the
    // writes are recorded.
    void hostEtcOnlyRecorded()
    {
        // Without MOULDPANEL_ROOT the paths are the host's; off the panel each write is logged as
        // "write" and its path instead of done, so the file's existence stays as it was.
        qunsetenv("MOULDPANEL_ROOT");
        const bool existed = QFile::exists("/etc/netplan/netplan_prejson.txt");
        stu_netinfo card;
        card.name = "eth0";
        card.isdhcp = true;
        QVERIFY(nm->writeCardFiles({card}));
        QCOMPARE(loggedCommands(), QStringList({"write /etc/netplan/netplan_prejson.txt",
                                                "write /etc/netplan/wifi_prejson.txt"}));
        QCOMPARE(QFile::exists("/etc/netplan/netplan_prejson.txt"), existed);
    }

    void speedTexts_data()
    {
        QTest::addColumn<quint64>("delta");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("active");
        // Each text is the counter rise divided by 2.5, then by 1024 per unit step: 2621440 / 2.5
        // = 1048576 b/s = 1.00mb/s, 2560 / 2.5 = 1024 b/s = 1.00kb/s, 1000 / 2.5 = 400.00b/s; a
        // rise of 0 marks the card inactive.
        QTest::newRow("mb") << quint64(2621440) << "1.00mb/s" << true;
        QTest::newRow("kb") << quint64(2560) << "1.00kb/s" << true;
        QTest::newRow("b") << quint64(1000) << "400.00b/s" << true;
        QTest::newRow("none") << quint64(0) << "0.00b/s" << false;
    }
    void speedTexts()
    {
        QFETCH(quint64, delta);
        QFETCH(QString, text);
        QFETCH(bool, active);
        // NDSpeed_Touch with true starts a new sampling; applyReceiveCounters takes /proc/net/dev
        // text directly, so readings are fed without touching the files.
        nm->NDSpeed_Touch(true, 60000);
        nm->speedMap.insert("eth0", stu_speedinfo());
        nm->speedMap.insert("eth1", stu_speedinfo());
        // eth9 is in the counters but not in speedMap; only cards already in the map are updated.
        nm->applyReceiveCounters(procNetDev({{"eth0", 5000000}, {"eth9", 7}}));
        // The first reading only primes the counter, whatever it holds.
        QCOMPARE(nm->speedMap["eth0"].speedText, QString("0.00b/s"));
        QVERIFY(!nm->speedMap["eth0"].isActive);
        QVERIFY(!nm->speedMap.contains("eth9")); // never flagged by ifconfig
        nm->applyReceiveCounters(procNetDev({{"eth0", 5000000 + delta}}));
        QCOMPARE(nm->speedMap["eth0"].speedText, text);
        QCOMPARE(nm->speedMap["eth0"].isActive, active);
        QCOMPARE(nm->speedMap["eth0"].curRxBytes, 5000000 + delta);
        QCOMPARE(nm->speedMap["eth0"].lastRxBytes, 5000000 + delta);
        QCOMPARE(nm->speedMap["eth1"].speedText, QString("0 kb/s")); // not listed: unchanged
    }

    void counterResetShowsNoSpeed()
    {
        nm->NDSpeed_Touch(true, 60000);
        nm->speedMap.insert("eth0", stu_speedinfo());
        nm->applyReceiveCounters(procNetDev({{"eth0", 900000}}));
        // A counter that went down shows 0.00b/s instead of a huge rate and becomes the base for
        // the next reading, so 100 + 2560 then gives 1.00kb/s.
        nm->applyReceiveCounters(procNetDev({{"eth0", 100}}));
        QCOMPARE(nm->speedMap["eth0"].speedText, QString("0.00b/s"));
        nm->applyReceiveCounters(procNetDev({{"eth0", 100 + 2560}}));
        QCOMPARE(nm->speedMap["eth0"].speedText, QString("1.00kb/s"));
        // A new sampling starts afresh: the old counter is stale.
        nm->NDSpeed_Touch(true, 60000);
        nm->applyReceiveCounters(procNetDev({{"eth0", 900000}}));
        QCOMPARE(nm->speedMap["eth0"].speedText, QString("0.00b/s"));
    }

    // What "ifconfig" showed, read from the kernel's interface files.
    void interfaceFlags()
    {
        stu_speedinfo running;
        running.isActive = true;
        nm->speedMap.insert("eth0", running);
        nm->speedMap.insert("eth1", running);
        nm->speedMap.insert("eth2", running);
        nm->speedMap.insert("eth4", running);
        // Writes the two sysfs files interfaceFlags reads for a card: flags, the kernel interface
        // flags in hex, and operstate.
        const auto link = [this](const QString& name, const QByteArray& flags, const QByteArray& state) {
            writeFile(rootPath("/sys/class/net/" + name + "/flags"), flags + "\n");
            writeFile(rootPath("/sys/class/net/" + name + "/operstate"), state + "\n");
        };
        // 0x1003 carries the up bit 0x1, which 0x1002 lacks; 0x10 marks a point to point link and
        // 0x8 loopback, and both kinds are left out.
        link("eth0", "0x1003", "up");
        link("eth1", "0x1003", "down");    // up but no carrier
        link("eth3", "0x1003", "dormant");
        link("eth4", "0x1002", "down");    // administratively down: not listed
        link("tun0", "0x1091", "unknown"); // point to point: not listed
        link("lo", "0x9", "unknown");
        const QMap<QString, bool> flags = NetworkManager::interfaceFlags();
        // Only up cards that are neither loopback nor point to point are listed, whatever their
        // operstate; the value is true for eth0 with operstate up and false for eth1 with down.
        QCOMPARE(flags.keys(), QStringList({"eth0", "eth1", "eth3"}));
        // Listed cards get isActive from the value, listed cards missing from the map are added
        // with default fields, and unlisted ones keep what they had.
        nm->applyInterfaceFlags(flags);
        QVERIFY(nm->speedMap["eth0"].isActive);
        QVERIFY(!nm->speedMap["eth1"].isActive); // up but not running
        QVERIFY(nm->speedMap["eth2"].isActive);  // not listed: unchanged
        QVERIFY(nm->speedMap["eth4"].isActive);
        QVERIFY(nm->speedMap.contains("eth3"));
        QCOMPARE(nm->speedMap["eth3"].speedText, QString("0 kb/s"));
        QVERIFY(!nm->speedMap.contains("lo"));
        QVERIFY(!nm->speedMap.contains("tun0"));
    }

    // The sampling timer reads the counters on its first tick and every
    // fifth after it.
    void samplingTicks()
    {
        setInterfaces({{"eth0", 1000}});
        nm->speedMap.insert("eth0", stu_speedinfo());
        // Each sampleStep is one timer tick; the counters are read only on tick 0 and every fifth
        // tick after, and speedTick counts the ticks taken.
        nm->NDSpeed_Touch(true, 60000);
        nm->sampleStep(); // tick 0: primes
        QCOMPARE(nm->speedMap["eth0"].lastRxBytes, quint64(1000));
        setInterfaces({{"eth0", 1000 + 2560}});
        for (int i = 1; i < 5; ++i)
            nm->sampleStep();
        // Ticks 1 to 4 do not read the file, so the base is still 1000.
        QCOMPARE(nm->speedMap["eth0"].lastRxBytes, quint64(1000));
        nm->sampleStep(); // tick 5
        QCOMPARE(nm->speedMap["eth0"].speedText, QString("1.00kb/s"));
        QCOMPARE(nm->speedTick, 6);
        // Sampling reads /proc/net/dev itself and runs no command.
        QVERIFY(loggedCommands().isEmpty());
    }

    void scanOutput_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("names");
        // ESSID lines have to start with whitespace; empty names are dropped and a duplicate is
        // kept once, in first-seen order.
        QTest::newRow("duplicates and empty") << "   ESSID:\"a\"\n   ESSID:\"\"\n   ESSID:\"b c\"\n   ESSID:\"a\"\n"
                                              << QStringList({"a", "b c"});
        QTest::newRow("no leading blank") << "ESSID:\"a\"\n" << QStringList();
        QTest::newRow("nothing") << "" << QStringList();
    }
    void scanOutput()
    {
        QFETCH(QString, output);
        QFETCH(QStringList, names);
        QCOMPARE(NetworkManager::parseScan(output), names);
    }

    void scanOffPanelIsRecorded()
    {
        // Off the panel the scan is logged, the iwlist script does not run and the result is
        // empty; an empty card name logs nothing at all.
        QVERIFY(nm->getHotPoints("wlan0").isEmpty());
        QCOMPARE(loggedCommands(), QStringList({"iwlist wlan0 scan"}));
        QVERIFY(!QFile::exists(shimLog()));
        QVERIFY(nm->getHotPoints("").isEmpty());
        QCOMPARE(loggedCommands().size(), 1);
    }

    void scanOnPanel()
    {
        // The variable is cleared right after the call, before any check can fail and return, so
        // later tests stay off the panel.
        qputenv("MOULDPANEL_ON_PANEL", "1");
        const QList<QString> names = nm->getHotPoints("wlan0");
        qunsetenv("MOULDPANEL_ON_PANEL");
        QCOMPARE(names, QList<QString>({"plant-a", "hall 2"}));
        // The result is also kept in hotPoints.
        QCOMPARE(nm->hotPoints, names);
        QCOMPARE(QString::fromUtf8(readFile(shimLog())), QString("iwlist wlan0 scan\n"));
    }

    // A card name is never part of a shell line: a hostile one runs nothing.
    void hostileScanNameRunsNothing()
    {
        qputenv("MOULDPANEL_ON_PANEL", "1");
        // Names holding a semicolon or command substitution are refused before any command is
        // built, so neither log gets a line.
        QVERIFY(nm->getHotPoints("wlan0;touch x").isEmpty());
        QVERIFY(nm->getHotPoints("$(reboot)").isEmpty());
        qunsetenv("MOULDPANEL_ON_PANEL");
        QVERIFY(!QFile::exists(shimLog()));
        QVERIFY(loggedCommands().isEmpty());
    }

    void wirelessCardBySysfs()
    {
        setInterfaces({{"eth0", 0}, {"wlan0", 0}});
        // isWifi needs both a wireless directory in sysfs and the card in /proc/net/dev: wlan7 has
        // the directory but is not listed.
        QDir().mkpath(rootPath("/sys/class/net/wlan0/wireless"));
        QDir().mkpath(rootPath("/sys/class/net/eth0"));
        QDir().mkpath(rootPath("/sys/class/net/wlan7/wireless"));
        QVERIFY(NetworkManager::isWifi("wlan0"));
        QVERIFY(!NetworkManager::isWifi("eth0"));
        QVERIFY(!NetworkManager::isWifi("wlan7")); // not present
        QVERIFY(!NetworkManager::isWifi(""));
    }

    void utilities()
    {
        QVERIFY(NetworkManager::chkIPformat("10.0.0.1"));
        QVERIFY(!NetworkManager::chkIPformat("10.0.0.256"));
        QVERIFY(!NetworkManager::chkIPformat(""));
        // The name this process runs under, from /proc/self/comm, gives getProcessAlive a name
        // that is running.
        const QString self = QString::fromLocal8Bit(readFile("/proc/self/comm")).trimmed();
        QVERIFY(NetworkManager::getProcessAlive(self));
        QVERIFY(!NetworkManager::getProcessAlive("no-such-program-x"));
        QVERIFY(!NetworkManager::getProcessAlive(""));
    }
};

QTEST_MAIN(TstNetworkManager)
#include "tst_networkmanager.moc"
