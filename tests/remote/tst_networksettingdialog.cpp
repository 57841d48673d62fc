/*
 * Tests `NetworkSettingDialog` on a fake panel root that `init` rebuilds before every test, with
 * two wired cards, one wireless card and a monitoring config. Commands the code would run are read
 * back through `loggedCommands`. The `ping` shim appends its pid and arguments to the shim log, so
 * tests can tell which runs are still alive. Modal dialogs are answered by the handlers given to
 * `panel::answerModalsWith`, one per modal in the order they open. `cleanup` drops any handlers
 * left over. `NetworkManager` and `QAM_NETMN` are singletons that outlive each test, so `init`
 * resets `priorityCardName` and waits for the client's relay work before clearing the command log.
 */
#include "widgettest.h"
#include "modalanswers.h"
#include "ccomp_diawait.h"
#include "edit.h"
#include "editip.h"
#include "messagetable.h"
#include "netfixture.h"
#include "network_carditem.h"
#include "network_carditem_setdia.h"
#include "network.h"
#include "networkmanager.h"
#include "networksettingdialog.h"
#include "skinpictures.h"
#include "textshowwidget.h"
#include "warnbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonDocument>
#include <QLabel>
#include <QProcess>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QtTest>

#include <signal.h>

using namespace NetFixture;

namespace {


// Reads the config from the working folder, not the fake root. If the file is unparseable, the
// result is an empty object, so value checks fail instead of crashing.
QJsonObject readConfig()
{
    return QJsonDocument::fromJson(readFile("cnt_net/config.json")).object();
}

// `toLongLong` gives 0 for an unparseable log field, and the pid > 0 test turns that into "not
// alive". The state letter follows the closing parenthesis of the command name in `stat`.
bool alive(qint64 pid)
{
    // A reaped process is gone; a zombie would still answer kill(0).
    return pid > 0 && QFile::exists(QString("/proc/%1").arg(pid))
        && !readFile(QString("/proc/%1/stat").arg(pid)).contains(") Z ");
}

// `eth1` comes first in the file, so a name-ordered tile list proves sorting. `eth0` carries the
// priority flag and a `describe_netplan` that is shown appended to its description.
const char* const kWired =
    R"({"netcard_info":[)"
    R"({"name":"eth1","address":"10.20.31.5","netmask":"255.255.255.0","gateway":"10.20.31.1","dns":"10.20.31.2",)"
    R"("mac":"00:11:22:33:44:01","isdhcp":false,"describe":"LAN2","status":"up","iswifi":false,"ispriority":false},)"
    R"({"name":"eth0","address":"10.20.30.5","netmask":"255.255.255.0","gateway":"10.20.30.1","dns":"",)"
    R"("mac":"00:11:22:33:44:00","isdhcp":false,"describe":"LAN1","describe_netplan":"cameras","status":"up",)"
    R"("iswifi":false,"ispriority":true}]})";
// The stored network "hall 2" with its password and `use` true. The editor tests expect these
// values back.
const char* const kWireless =
    R"({"netcard_info":[{"name":"wlan0","address":"","netmask":"","gateway":"","dns":"","mac":"00:11:22:33:44:02",)"
    R"("isdhcp":true,"describe":"WLAN","status":"","iswifi":true,"ispriority":false,"use":true,)"
    R"("hotname":"hall 2","passwd":"secret12"}]})";

} // namespace

// The network settings dialog on a fake panel root with three cards: tiles,
// link state, the monitoring settings written to "cnt_net/config.json", the
// card editor writing both card files and running the card script (recorded
// in "commands.log"), and the ping tool.
class TstNetworkSettingDialog : public QObject, public FakePanel {
    Q_OBJECT

    void writeConfig(const QByteArray& text)
    {
        // The config lives in the working folder outside the fake root, so `freshRoot` does not
        // reset it; `init` rewrites it each time instead.
        writeFile("cnt_net/config.json", text);
    }

private slots:
    void initTestCase()
    {
        // A ping that notes its pid and target and answers until it is ended.
        enter("ping", "#!/bin/sh\n"
                      "echo \"$$ $*\" >> \"$SHIM_LOG\"\n"
                      "echo \"PING $1 56(84) bytes of data.\"\n"
                      "while true; do echo \"64 bytes from $1: icmp_seq=1 ttl=64 time=0.04 ms\"; sleep 0.2; done\n");
        fillMessageTable();
        gShowW = 1920;
        gShowH = 1080;
        // Message strings are looked up at entry * 4 + `gLan`, so 0 selects the first column.
        gLan = 0;
        LoadSkinPictures(QStringLiteral(MP_BINARY_DIR "/workdir-template/images/"));
        QDir().mkpath("images");
        for (const char* picture : {"Rotate.png", "error.png", "modify.png", "wifi.png"})
            QFile::copy(QStringLiteral(MP_BINARY_DIR "/workdir-template/images/") + picture,
                        QStringLiteral("images/") + picture);
    }
    void cleanupTestCase() { leave(); }
    // Handlers a test did not use would otherwise answer the next test's modals.
    void cleanup() { panel::dropModalAnswers(); }
    void init()
    {
        freshRoot();
        writeFile(rootPath("/proc/net/dev"), procNetDev({{"eth0", 0}, {"eth1", 0}, {"wlan0", 0}}));
        writeFile(rootPath("/etc/netplan/netplan_prejson.txt"), kWired);
        writeFile(rootPath("/etc/netplan/wifi_prejson.txt"), kWireless);
        // The version and `camcount` fields are unrelated to the dialog. The accept tests check
        // that they survive a rewrite.
        writeConfig(R"({"version":"17.0.4.18","camcount":2,"devicename":"m1","serveraddr":"10.9.8.7",)"
                    R"("serverport":"10432","device_worknetfunc":false,"device_workvideo":true})");
        // What an earlier test's restart of the monitoring client still had
        // under way is over before the command log starts afresh.
        if (QAM_NETMN::__instance)
            QTRY_VERIFY(!QAM_NETMN::__instance->relayWorkUnderWay());
        // The log is removed only after the wait. Otherwise a late `killall` from the previous
        // test's restart would land in this test's log.
        QFile::remove(PanelProcess::commandLogPath());
        QFile::remove(shimLog());
        // The singleton keeps the last priority card across tests. Clearing it lets
        // `tilesInNameOrder` prove the dialog sets it from the file.
        NetworkManager::getInstance()->priorityCardName.clear();
    }

    void tilesInNameOrder()
    {
        NetworkSettingDialog dialog;
        // The dialog is centred on the 1920 x 1080 screen: (1920 − 1280) / 2 = 320 and (1080 −
        // 960) / 2 = 60.
        QCOMPARE(dialog.geometry(), QRect(320, 60, 1280, 960));
        QCOMPARE(dialog.cardItems.keys(), QStringList({"eth0", "eth1", "wlan0"}));
        QWidget* list = dialog.findChild<QWidget*>("cardlistwidget");
        QVERIFY(list);
        // Three tiles, each 120 high plus 10 of spacing, give 390.
        QCOMPARE(list->size(), QSize(800, 3 * (120 + 10)));
        auto* eth0 = static_cast<Network_CardItem*>(dialog.cardItems["eth0"]);
        QCOMPARE(eth0->size(), QSize(680, 120));
        QCOMPARE(eth0->findChild<QLabel*>("labip")->text(), QString("10.20.30.5"));
        // `describe` "LAN1" with `describe_netplan` "cameras" appended in parentheses.
        QCOMPARE(eth0->findChild<QLabel*>("labtip")->text(), QString("LAN1(cameras)"));
        QCOMPARE(eth0->findChild<QLabel*>("labpriority")->text(), QString::fromUtf8("优先启用"));
        QVERIFY(eth0->findChild<QLabel*>("labuse")->isHidden());
        QCOMPARE(NetworkManager::getInstance()->priorityCardName, QString("eth0"));
        // The settings of the file.
        QVERIFY(!dialog.netFuncCheck->isChecked());
        QVERIFY(dialog.videoCheck->isChecked());
        QCOMPARE(dialog.deviceNameEdit->text(), QString("m1"));
        QCOMPARE(dialog.serverAddrEdit->getAddress(), QString("10.9.8.7"));
        // With no separate ping address stored, the ping field starts with the server address.
        QCOMPARE(dialog.pingAddrEdit->text(), QString("10.9.8.7"));
        QCOMPARE(dialog.serverPortEdit->text(), QString("10432"));
    }

    void defaultsWithoutConfig()
    {
        QFile::remove("cnt_net/config.json");
        NetworkSettingDialog dialog;
        // `ininconfig` reports the missing file. The port still falls back to 10432, and the name
        // and checkbox stay empty.
        QVERIFY(!dialog.ininconfig());
        QCOMPARE(dialog.serverPortEdit->text(), QString("10432"));
        QCOMPARE(dialog.deviceNameEdit->text(), QString());
        QVERIFY(!dialog.netFuncCheck->isChecked());
    }

    void linkStateNetworkingOff()
    {
        NetworkSettingDialog dialog;
        // The label is filled asynchronously, hence the 5 s retry.
        QTRY_COMPARE_WITH_TIMEOUT(dialog.findChild<QLabel*>("lab_showstate")->text(), gaLanStr[605 * 4], 5000);
    }

    void cardStateFromSpeeds()
    {
        NetworkSettingDialog dialog;
        stu_speedinfo running;
        running.isActive = true;
        running.speedText = "1.00kb/s";
        NetworkManager::getInstance()->speedMap.insert("eth1", running);
        // `eth7` has no tile and must be passed over. `wlan0`, absent from the map, is expected
        // red.
        NetworkManager::getInstance()->speedMap.insert("eth7", running);
        dialog.slotTimeout_ChKState();
        auto* eth1 = static_cast<Network_CardItem*>(dialog.cardItems["eth1"]);
        QVERIFY(eth1->styleSheet().contains("solid green"));
        QCOMPARE(eth1->speedLabel->text(), QString("1.00kb/s"));
        QVERIFY(dialog.cardItems["wlan0"]->styleSheet().contains("solid red"));
        // The map lives in the singleton, so it is emptied to keep later tests unaffected.
        NetworkManager::getInstance()->speedMap.clear();
    }

    void acceptWritesTheSettings_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QString>("videoDir");
        // Without `videoapp_dir` a default is added. An existing one is kept. A file that fails to
        // parse is replaced entirely, so its other fields are not checked.
        QTest::newRow("videoapp_dir added") << QByteArray(R"({"version":"17.0.4.18","camcount":2})")
                                            << "/root/bin-AOI/cnt_net/";
        QTest::newRow("videoapp_dir kept") << QByteArray(R"({"version":"17.0.4.18","camcount":2,"videoapp_dir":"/x/"})")
                                           << "/x/";
        QTest::newRow("unparseable file replaced") << QByteArray("{\"version\":") << "/root/bin-AOI/cnt_net/";
    }
    void acceptWritesTheSettings()
    {
        QFETCH(QByteArray, config);
        QFETCH(QString, videoDir);
        writeConfig(config);
        NetworkSettingDialog dialog;
        dialog.serverPortEdit->setText("10433");
        dialog.deviceNameEdit->setText(QString::fromUtf8("注塑机-07"));
        dialog.serverAddrEdit->setAddress("10.9.8.6");
        dialog.netFuncCheck->setChecked(true);
        dialog.okButton()->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Called again directly after accepting, it must succeed with the same edited values.
        QVERIFY(dialog.slotUpdatePPY());
        const QJsonObject written = readConfig();
        QCOMPARE(written.value("serverport"), QJsonValue("10433"));
        QCOMPARE(written.value("serveraddr"), QJsonValue("10.9.8.6"));
        QCOMPARE(written.value("devicename"), QJsonValue(QString::fromUtf8("注塑机-07")));
        QCOMPARE(written.value("device_worknetfunc"), QJsonValue(true));
        // None of these configs has `device_workvideo`, so the checkbox starts unchecked and false
        // is written, unlike `init`'s true.
        QCOMPARE(written.value("device_workvideo"), QJsonValue(false));
        QCOMPARE(written.value("videoapp_dir"), QJsonValue(videoDir));
        QCOMPARE(written.value("workspace"), QJsonValue("/root/bin-AOI/cnt_net/workspace/"));
        // A trailing ':' marks the unparseable row, whose version and `camcount` were never
        // readable.
        if (!config.endsWith(':')) {
            QCOMPARE(written.value("version"), QJsonValue("17.0.4.18"));
            QCOMPARE(written.value("camcount"), QJsonValue(2));
        }
        // The monitoring client restarted: its programs of before are ended.
        QTRY_VERIFY(!QAM_NETMN::getInstance()->relayWorkUnderWay());
        QVERIFY(loggedCommands().contains("killall -9 pynet_monitor"));
    }

    void badSettingsWriteNothing_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("shown");
        // `shown` is the end of the expected warning: the offending value as typed, followed by "
        // ?".
        QTest::newRow("port too big") << "70000" << "m1" << "10.9.8.7" << "70000 ?";
        QTest::newRow("port with text") << "10433;x" << "m1" << "10.9.8.7" << "10433;x ?";
        QTest::newRow("device with a slash") << "10433" << "a/b" << "10.9.8.7" << "a/b ?";
        QTest::newRow("server multicast") << "10433" << "m1" << "224.0.0.9" << "224.0.0.9 ?";
        QTest::newRow("networking without a server") << "10433" << "m1" << "0.0.0.0" << "0.0.0.0 ?";
        // Told as typed, never stored as 1.2.3.0.
        QTest::newRow("server address with a command") << "10433" << "m1" << "1.2.3.4; rm -rf /"
                                                       << gaLanStr[602 * 4 + gLan] + " 1.2.3.4; rm -rf / ?";
    }
    void badSettingsWriteNothing()
    {
        QFETCH(QString, port);
        QFETCH(QString, device);
        QFETCH(QString, address);
        QFETCH(QString, shown);
        const QByteArray before = readFile("cnt_net/config.json");
        NetworkSettingDialog dialog;
        dialog.serverPortEdit->setText(port);
        dialog.deviceNameEdit->setText(device);
        dialog.serverAddrEdit->setAddress(address);
        dialog.netFuncCheck->setChecked(true);
        QString warning;
        // Exactly one modal, a `WarnBox`, is expected. A failing `QVERIFY` inside the handler
        // returns from the handler and records the failure.
        panel::answerModalsWith({[&warning](QWidget* w) {
            auto* box = dynamic_cast<WarnBox*>(w);
            QVERIFY(box);
            warning = box->text();
            box->accept();
        }});
        QVERIFY(!dialog.slotUpdatePPY());
        QVERIFY2(warning.endsWith(shown), qPrintable(warning));
        // The file must stay byte-for-byte the same, and nothing may be run.
        QCOMPARE(readFile("cnt_net/config.json"), before);
        QVERIFY(loggedCommands().isEmpty());
    }

    // Checking "优先" on the second card and accepting: both card files are
    // rewritten, only that card preferred, and the card script runs once.
    void editorAppliesAllCards()
    {
        NetworkSettingDialog dialog;
        auto* eth1 = static_cast<Network_CardItem*>(dialog.cardItems["eth1"]);
        // Runs while the editor is modal inside `slotChgCardInfo`. The wired editor is 800 x 500
        // and has no wireless combo box.
        panel::answerModalsWith({[](QWidget* w) {
            auto* editor = qobject_cast<Network_CardItem_SetDia*>(w);
            QVERIFY(editor);
            QCOMPARE(editor->size(), QSize(800, 500));
            QVERIFY(!editor->findChild<QComboBox*>("QComboBox_pComUse")); // wired: no wireless rows
            editor->findChild<QCheckBox*>("RouteMetric")->setChecked(true);
            editor->findChild<EditIP*>("IPAddressEdite_IP")->setAddress("10.20.31.6");
            editor->okButton()->click();
        }});
        // Returns once the editor has been closed by the handler.
        eth1->slotChgCardInfo();
        QCOMPARE(eth1->cardInfo.address, QString("10.20.31.6"));
        QCOMPARE(NetworkManager::getInstance()->priorityCardName, QString("eth1"));
        // The card script starts after a delay, so the log is polled for up to 5 s.
        QTRY_COMPARE_WITH_TIMEOUT(loggedCommands(), QStringList({"python3 ./cnt_net/zorkd41_upnetcard.py"}), 5000);
        // The rewritten file has sorted keys, `eth0` first, the description merged as
        // "LAN1(cameras)" with `describe_netplan` dropped, and the priority moved from `eth0` to
        // `eth1`.
        const QByteArray wired = indentedCardFile(
            {{R"("address": "10.20.30.5")", R"x("describe": "LAN1(cameras)")x", R"("dns": "")",
              R"("gateway": "10.20.30.1")", R"("isdhcp": false)", R"("ispriority": false)", R"("iswifi": false)",
              R"("mac": "00:11:22:33:44:00")", R"("name": "eth0")", R"("netmask": "255.255.255.0")", R"("status": "up")"},
             {R"("address": "10.20.31.6")", R"("describe": "LAN2")", R"("dns": "10.20.31.2")",
              R"("gateway": "10.20.31.1")", R"("isdhcp": false)", R"("ispriority": true)", R"("iswifi": false)",
              R"("mac": "00:11:22:33:44:01")", R"("name": "eth1")", R"("netmask": "255.255.255.0")", R"("status": "up")"}});
        const QByteArray wireless = indentedCardFile({hallTwoCard("WLAN", "00:11:22:33:44:02")});
        QCOMPARE(readFile(rootPath("/etc/netplan/netplan_prejson.txt")), wired);
        QCOMPARE(readFile(rootPath("/etc/netplan/wifi_prejson.txt")), wireless);
        // The wifi file, which holds the password, is left readable and writable by its owner
        // only.
        QCOMPARE(QFile(rootPath("/etc/netplan/wifi_prejson.txt")).permissions(),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
        // The tiles show what the files now hold.
        QCOMPARE(eth1->findChild<QLabel*>("labip")->text(), QString("10.20.31.6"));
        QCOMPARE(eth1->findChild<QLabel*>("labpriority")->text(), QString::fromUtf8("优先启用"));
    }

    void rejectedEditorChangesNothing()
    {
        NetworkSettingDialog dialog;
        auto* eth1 = static_cast<Network_CardItem*>(dialog.cardItems["eth1"]);
        panel::answerModalsWith({[](QWidget* w) {
            auto* editor = qobject_cast<Network_CardItem_SetDia*>(w);
            editor->findChild<EditIP*>("IPAddressEdite_IP")->setAddress("10.20.31.7");
            editor->reject();
        }});
        eth1->slotChgCardInfo();
        QTest::qWait(300); // longer than the 100 ms after which an accepted edit applies
        QCOMPARE(eth1->cardInfo.address, QString("10.20.31.5"));
        // Still byte-identical to what `init` wrote.
        QCOMPARE(readFile(rootPath("/etc/netplan/netplan_prejson.txt")), QByteArray(kWired));
        QVERIFY(loggedCommands().isEmpty());
    }

    // A setting that cuts the card off is refused in the editor, which stays
    // open; cancelled, nothing is written.
    void editorRefusesBadSettings()
    {
        NetworkSettingDialog dialog;
        auto* eth1 = static_cast<Network_CardItem*>(dialog.cardItems["eth1"]);
        QString warning;
        QPointer<QWidget> editorSeen;
        // Three modals in turn: the editor, the warning it raises for the non-contiguous mask, and
        // the same editor shown again.
        panel::answerModalsWith({[&editorSeen](QWidget* w) {
                           editorSeen = w;
                           auto* editor = qobject_cast<Network_CardItem_SetDia*>(w);
                           editor->findChild<EditIP*>("IPAddressEdite_Mask")->setAddress("255.0.255.0");
                           editor->okButton()->click();
                       },
                       [&warning](QWidget* w) {
                           auto* box = dynamic_cast<WarnBox*>(w);
                           QVERIFY(box);
                           warning = box->text();
                           box->accept();
                       },
                       [&editorSeen](QWidget* w) {
                           // Back in the editor, still open: cancel it.
                           QCOMPARE(w, editorSeen.data());
                           qobject_cast<Network_CardItem_SetDia*>(w)->reject();
                       }});
        eth1->slotChgCardInfo();
        QVERIFY(warning.contains("mask"));
        // A refused edit leaves the card's stored mask untouched.
        QCOMPARE(eth1->cardInfo.netmask, QString("255.255.255.0"));
        QTest::qWait(300);
        QCOMPARE(readFile(rootPath("/etc/netplan/netplan_prejson.txt")), QByteArray(kWired));
        QVERIFY(loggedCommands().isEmpty());
    }

    // A wireless card's editor scans first (off the panel: recorded); the
    // stored network, not found by the scan, is still offered and chosen.
    void wirelessEditor()
    {
        NetworkSettingDialog dialog;
        auto* wlan0 = static_cast<Network_CardItem*>(dialog.cardItems["wlan0"]);
        QStringList offered;
        QString copied;
        panel::answerModalsWith({[&](QWidget* w) {
            auto* editor = qobject_cast<Network_CardItem_SetDia*>(w);
            // The wireless editor is taller than the wired one, 800 against 500.
            QCOMPARE(editor->size(), QSize(800, 800));
            auto* names = editor->findChild<QComboBox*>("QComboBox_pLabHotName");
            for (int i = 0; i < names->count(); ++i)
                offered << names->itemText(i);
            QCOMPARE(names->currentText(), QString("hall 2"));
            QCOMPARE(editor->findChild<Edit*>("Edit_editPasswd")->text(), QString("secret12"));
            names->addItem("plant-a");
            names->setCurrentText("plant-a");
            // Choosing a name in the combo box copies it into the name edit. That copy is what is
            // checked after the editor closes.
            copied = editor->findChild<Edit*>("Edit_editHotName")->text();
            editor->reject();
        }});
        wlan0->slotChgCardInfo();
        // Off the panel the scan is only recorded, so it finds nothing and only the stored network
        // is offered.
        QCOMPARE(offered, QStringList({"hall 2"}));
        QCOMPARE(copied, QString("plant-a"));
        QCOMPARE(loggedCommands(), QStringList({"iwlist wlan0 scan"}));
    }

    void pingOneAtATime()
    {
        NetworkSettingDialog dialog;
        dialog.show();
        dialog.pingAddrEdit->setText("127.0.0.1");
        // The first click starts `ping`. The second click must end that run and start a new one,
        // which gives exactly two shim log lines.
        dialog.pingButton->click();
        QTRY_VERIFY_WITH_TIMEOUT(dialog.pingOutput->textBrowser->toPlainText().contains("64 bytes from 127.0.0.1"), 10000);
        QVERIFY(dialog.pingOutput->isVisible());
        dialog.pingButton->click();
        QTRY_COMPARE_WITH_TIMEOUT(QString::fromUtf8(readFile(shimLog())).split('\n', Qt::SkipEmptyParts).size(), 2, 10000);
        const QStringList runs = QString::fromUtf8(readFile(shimLog())).split('\n', Qt::SkipEmptyParts);
        // Each log line is "pid args"; the first field is the pid.
        const qint64 first = runs[0].section(' ', 0, 0).toLongLong();
        const qint64 second = runs[1].section(' ', 0, 0).toLongLong();
        QCOMPARE(runs[1].section(' ', 1), QString("127.0.0.1")); // one argument, the address
        QVERIFY(!alive(first));
        QVERIFY(alive(second));
        // Closing the output ends the running ping and stops the timer that feeds it.
        dialog.pingOutput->closeButton()->click();
        QVERIFY(!alive(second));
        QVERIFY(!dialog.pingTimer->isActive());
    }

    void pingRefusesOptions_data()
    {
        QTest::addColumn<QString>("text");
        // A leading option or a shell separator must be refused before any process starts, so the
        // shim never writes its log.
        QTest::newRow("flood") << "-f 127.0.0.1";
        QTest::newRow("option") << "-f";
        QTest::newRow("shell") << "127.0.0.1;reboot";
    }
    void pingRefusesOptions()
    {
        QFETCH(QString, text);
        NetworkSettingDialog dialog;
        dialog.show();
        dialog.pingAddrEdit->setText(text);
        dialog.pingButton->click();
        QCOMPARE(dialog.pingProcess->state(), QProcess::NotRunning);
        QVERIFY(!QFile::exists(shimLog()));
    }
};

// `QTEST_MAIN` creates the application object and runs every private slot above as a test.
QTEST_MAIN(TstNetworkSettingDialog)
#include "tst_networksettingdialog.moc"
