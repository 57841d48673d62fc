/*
 * Table-driven checks of NetSettingCheck, the validators for network settings text. Addresses must
 * be exactly four dotted decimal octets with nothing after them, and isUnicast and isMask judge
 * the same text separately. cardProblem returns an empty string for an acceptable card record and
 * a non-empty one otherwise, checking address, mask, gateway and DNS only when DHCP is off. Ports,
 * ping targets and device names each have their own check.
 */
#include "netsettingcheck.h"

#include <QtTest>

// What a person may type into the network settings before anything is
// written or run.
class TstNetSettingCheck : public QObject {
    Q_OBJECT

private slots:
    void addresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("unicast");
        QTest::addColumn<bool>("mask");
        QTest::newRow("host") << "10.20.30.5" << true << false;
        QTest::newRow("zero") << "0.0.0.0" << false << false;
        QTest::newRow("this network") << "0.1.2.3" << false << false;
        QTest::newRow("loopback") << "127.0.0.1" << false << false;
        QTest::newRow("multicast") << "224.0.0.1" << false << false;
        QTest::newRow("broadcast") << "255.255.255.255" << false << true;
        QTest::newRow("mask 24") << "255.255.255.0" << false << true;
        QTest::newRow("mask 1") << "128.0.0.0" << true << true;
        QTest::newRow("mask with a hole") << "255.0.255.0" << false << false;
        QTest::newRow("mask odd") << "255.255.255.1" << false << false;
        // Each octet is at most 255, there must be four of them, and the text must end after the
        // fourth, so an appended option is refused.
        QTest::newRow("octet too big") << "10.0.0.256" << false << false;
        QTest::newRow("three octets") << "10.0.0" << false << false;
        QTest::newRow("trailing text") << "10.0.0.1 -f" << false << false;
        QTest::newRow("empty") << "" << false << false;
    }
    void addresses()
    {
        QFETCH(QString, text);
        QFETCH(bool, unicast);
        QFETCH(bool, mask);
        QCOMPARE(NetSettingCheck::isUnicast(text), unicast);
        QCOMPARE(NetSettingCheck::isMask(text), mask);
    }

    void cards_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("dhcp");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("netmask");
        QTest::addColumn<QString>("gateway");
        QTest::addColumn<QString>("dns");
        QTest::addColumn<bool>("ok");
        QTest::newRow("static") << "eth0" << false << "10.0.0.5" << "255.255.255.0" << "10.0.0.1" << "8.8.8.8" << true;
        QTest::newRow("no gateway, untouched dns")
            << "eth0" << false << "10.0.0.5" << "255.255.255.0" << "0.0.0.0" << "0.0.0.0" << true;
        // With DHCP on, address, mask, gateway and DNS are not checked, so even the gateway "x"
        // passes.
        QTest::newRow("dhcp ignores the static fields") << "eth0" << true << "0.0.0.0" << "" << "x" << "" << true;
        QTest::newRow("zero address") << "eth0" << false << "0.0.0.0" << "255.255.255.0" << "" << "" << false;
        QTest::newRow("network address") << "eth0" << false << "10.0.0.0" << "255.255.255.0" << "" << "" << false;
        QTest::newRow("subnet broadcast") << "eth0" << false << "10.0.0.255" << "255.255.255.0" << "" << "" << false;
        QTest::newRow("point to point /31") << "eth0" << false << "10.0.0.0" << "255.255.255.254" << "10.0.0.1" << ""
                                             << true;
        QTest::newRow("zero mask") << "eth0" << false << "10.0.0.5" << "0.0.0.0" << "" << "" << false;
        QTest::newRow("gateway outside") << "eth0" << false << "10.0.0.5" << "255.255.255.0" << "10.0.1.1" << ""
                                         << false;
        QTest::newRow("gateway is the card") << "eth0" << false << "10.0.0.5" << "255.255.255.0" << "10.0.0.5" << ""
                                             << false;
        QTest::newRow("dns multicast") << "eth0" << false << "10.0.0.5" << "255.255.255.0" << "" << "239.0.0.1"
                                       << false;
        // The name is checked even with DHCP on: a blank, a semicolon, a leading dash, a slash, an
        // empty name and this 17-character name are all refused.
        QTest::newRow("name with a blank") << "eth 0" << true << "" << "" << "" << "" << false;
        QTest::newRow("name with a semicolon") << "eth0;reboot" << true << "" << "" << "" << "" << false;
        QTest::newRow("name as an option") << "-eth0" << true << "" << "" << "" << "" << false;
        QTest::newRow("name too long") << "enp0s31f6abcdefgh" << true << "" << "" << "" << "" << false;
        QTest::newRow("name with a slash") << "../x" << true << "" << "" << "" << "" << false;
        QTest::newRow("empty name") << "" << true << "" << "" << "" << "" << false;
    }
    void cards()
    {
        QFETCH(QString, name);
        QFETCH(bool, dhcp);
        QFETCH(QString, address);
        QFETCH(QString, netmask);
        QFETCH(QString, gateway);
        QFETCH(QString, dns);
        QFETCH(bool, ok);
        stu_netinfo card;
        card.name = name;
        card.isdhcp = dhcp;
        card.address = address;
        card.netmask = netmask;
        card.gateway = gateway;
        card.dns = dns;
        QCOMPARE(NetSettingCheck::cardProblem(card).isEmpty(), ok);
    }

    void wireless_data()
    {
        QTest::addColumn<QString>("hotname");
        QTest::addColumn<QString>("passwd");
        QTest::addColumn<bool>("ok");
        // An empty password means an open network; a given one needs at least 8 characters, and 64
        // characters pass only as hex digits, matching the WPA passphrase and raw key forms.
        QTest::newRow("open network") << "hall 2" << "" << true;
        QTest::newRow("wpa") << QString::fromUtf8("车间-2") << "secret12" << true;
        QTest::newRow("psk in hex") << "hall" << QString(64, 'a') << true;
        // Leaving both the network and the password empty is accepted.
        QTest::newRow("no network chosen") << "" << "" << true;
        QTest::newRow("password too short") << "hall" << "short" << false;
        QTest::newRow("password too long") << "hall" << QString(64, 'x') << false;
        QTest::newRow("password with a line break") << "hall" << "secret12\nx" << false;
        // A network name of 33 characters or one holding a control character is refused; the
        // non-ASCII name in the wpa row passes.
        QTest::newRow("name too long") << QString(33, 'n') << "" << false;
        QTest::newRow("name with a control character") << "hall\n2" << "" << false;
    }
    void wireless()
    {
        QFETCH(QString, hotname);
        QFETCH(QString, passwd);
        QFETCH(bool, ok);
        stu_netinfo card;
        card.name = "wlan0";
        card.iswifi = true;
        card.isdhcp = true;
        card.hotname = hotname;
        card.passwd = passwd;
        QCOMPARE(NetSettingCheck::cardProblem(card).isEmpty(), ok);
    }

    void others_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        // A port is 1 to 65535 written in plain digits.
        QTest::newRow("port") << "port" << "10432" << true;
        QTest::newRow("port zero") << "port" << "0" << false;
        QTest::newRow("port too big") << "port" << "65536" << false;
        QTest::newRow("port text") << "port" << "10432a" << false;
        QTest::newRow("port empty") << "port" << "" << false;
        // Ping accepts loopback, a LAN address or a host name such as server-1.plant, and refuses
        // broadcast, a leading dash, a blank, a semicolon, an octet over 255 and empty text.
        QTest::newRow("ping loopback") << "ping" << "127.0.0.1" << true;
        QTest::newRow("ping broadcast") << "ping" << "255.255.255.255" << false;
        QTest::newRow("ping lan") << "ping" << "10.0.0.1" << true;
        QTest::newRow("ping host") << "ping" << "server-1.plant" << true;
        QTest::newRow("ping option") << "ping" << "-f" << false;
        QTest::newRow("ping with options") << "ping" << "10.0.0.1 -f" << false;
        QTest::newRow("ping shell") << "ping" << "a;reboot" << false;
        QTest::newRow("ping bad numbers") << "ping" << "10.0.0.300" << false;
        QTest::newRow("ping empty") << "ping" << "" << false;
        // Device names may be empty or non-ASCII; a slash, a control character or 65 characters
        // make them fail.
        QTest::newRow("device") << "device" << QString::fromUtf8("注塑机-07") << true;
        QTest::newRow("device empty") << "device" << "" << true;
        QTest::newRow("device slash") << "device" << "a/b" << false;
        QTest::newRow("device control") << "device" << "a\tb" << false;
        QTest::newRow("device too long") << "device" << QString(65, 'd') << false;
    }
    void others()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(bool, ok);
        // kind picks the check; any kind other than port or ping goes to isDeviceName.
        if (kind == "port")
            QCOMPARE(NetSettingCheck::isPort(text), ok);
        else if (kind == "ping")
            QCOMPARE(NetSettingCheck::isPingTarget(text), ok);
        else
            QCOMPARE(NetSettingCheck::isDeviceName(text), ok);
    }
};

// The checks are called as plain static functions, so no application object is created.
QTEST_APPLESS_MAIN(TstNetSettingCheck)
#include "tst_netsettingcheck.moc"
