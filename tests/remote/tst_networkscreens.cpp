/*
 * Shows the network settings dialog, the card editor and the version download dialog on the
 * primary screen, and saves a full-screen grab of each. `initTestCase` must run first. It points
 * the panel root at a temporary folder, writes the card files and `cnt_net/config.json` into it,
 * and copies the skin pictures, because the dialogs read these when they are constructed.
 * `versionDownload` serves a temporary package tree with the Python update server. It sets the
 * server address in the environment only while the dialog is being constructed, and stops the
 * server once construction is done.
 */
#include "childprocess.h"
#include "messagetable.h"
#include "netfixture.h"
#include "network_carditem_setdia.h"
#include "networkmanager.h"
#include "networksettingdialog.h"
#include "skinpictures.h"
#include "versiondownloaddialog.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QtTest>

using namespace NetFixture;

// Both network dialogs on a real display (Xvfb, 1920 x 1080), saved as
// pictures in the test's working folder for a person to look at:
// "network-settings.png", "network-card-editor.png", "version-download.png".
class TstNetworkScreens : public QObject {
    Q_OBJECT
    QTemporaryDir root;
    QTemporaryDir serve;

    // `processEvents` lets pending paints reach the screen before the grab. Window id 0 grabs the
    // whole screen rather than one widget. A failed save returns false, which the caller's
    // `QVERIFY` reports.
    static bool saveScreen(const QString& file)
    {
        QCoreApplication::processEvents();
        return QGuiApplication::primaryScreen()->grabWindow(0).save(file);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(root.isValid() && serve.isValid());
        // The dialogs take their `/proc` and `/etc` files from under this root. Clearing the
        // second variable makes the code run as off the panel.
        qputenv("MOULDPANEL_ROOT", root.path().toLocal8Bit());
        qunsetenv("MOULDPANEL_ON_PANEL");
        fillMessageTable();
        // Matches the 1920 x 1080 display, so dialogs place themselves on the real screen.
        gShowW = 1920;
        gShowH = 1080;
        const QString images = QStringLiteral(MP_BINARY_DIR "/workdir-template/images/");
        LoadSkinPictures(images);
        // The template pictures are mirrored into `./images` in the working folder, beside the
        // loaded skin.
        QDir().mkpath("images");
        for (const QString& picture : QDir(images).entryList(QDir::Files))
            QFile::copy(images + picture, "images/" + picture);
        // Three cards, all with zero traffic. The two wired cards go into the netplan file and
        // `wlan0` only into the wifi file.
        writeFile(root.path() + "/proc/net/dev", procNetDev({{"eth0", 0}, {"eth1", 0}, {"wlan0", 0}}));
        writeFile(root.path() + "/etc/netplan/netplan_prejson.txt",
                  cardFile({wiredCardObject("eth0", "10.20.30.5"), wiredCardObject("eth1", "10.20.31.5")}));
        writeFile(root.path() + "/etc/netplan/wifi_prejson.txt",
                  R"({"netcard_info":[{"name":"wlan0","iswifi":true,"isdhcp":true,"describe":"WLAN","use":false,)"
                  R"("hotname":"hall 2","passwd":"secret12","mac":"00:11:22:33:44:02"}]})");
        writeFile("cnt_net/config.json", R"({"devicename":"press-07","serveraddr":"10.9.8.7","serverport":"10432",)"
                                         R"("device_worknetfunc":false,"device_workvideo":true})");
    }

    void networkSettings()
    {
        NetworkSettingDialog dialog;
        dialog.show();
        // An empty state label means the dialog's first state check has not run yet. Waiting up to
        // 5 s keeps the grab from showing a blank state.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.stateLabel->text().isEmpty(), 5000);
        // A card with traffic, as the sampling would find it.
        NetworkManager::getInstance()->NDSpeed_Touch(false, 500);
        // Set after the touch call so the following `slotTimeout_ChKState` sees `eth0` active and
        // draws its tile green, which the next check confirms.
        NetworkManager::getInstance()->speedMap["eth0"].isActive = true;
        NetworkManager::getInstance()->speedMap["eth0"].speedText = "12.50kb/s";
        dialog.slotTimeout_ChKState();
        QVERIFY(dialog.cardItems["eth0"]->styleSheet().contains("green"));
        QVERIFY(saveScreen("network-settings.png"));

        // The wireless editor is 800 x 800, so moving it to 560, 140 centres it: (1920 − 800) / 2
        // = 560 and (1080 − 800) / 2 = 140.
        Network_CardItem_SetDia editor(NetworkManager::getInstance()->readNetInfo().value("wlan0"));
        editor.move(560, 140);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QVERIFY(saveScreen("network-card-editor.png"));
    }

    void versionDownload()
    {
        // Packages spread over three folders, including a non-tar archive and a beta name, so the
        // listing has mixed entries to show.
        for (const char* name : {"A/V17.0.5.tar.gz", "A/v17_patch.rar", "A/V16.9.tar.gz", "B/V17.1.0.tar.gz",
                                 "B/V17.1.1.tar.gz", "C/V17.2.0-beta.tar.xz"})
            writeFile(serve.path() + "/monitor/" + name, "package");
        ChildProcess server;
        server.start("python3", {QStringLiteral(MP_SOURCE_DIR "/tools/updateserver/updateserver.py"), "--root",
                                 serve.path()});
        // Starting the interpreter takes tens of seconds on a busy machine.
        QElapsedTimer started;
        started.start();
        // Polls in 200 ms steps until the server prints a line, exits, or 120 s pass. If it
        // exited, `readLine` returns nothing and the next check fails.
        while (!server.canReadLine() && server.state() != QProcess::NotRunning && started.elapsed() < 120000)
            server.waitForReadyRead(200);
        QVERIFY(server.readLine().startsWith("listening"));
        // Static and set before construction, because the dialog fetches its listing while it is
        // being constructed.
        VersionDownloadDialog::listingWaitMs = 60000; // however busy the machine
        qputenv("MOULDPANEL_UPDATE_SERVER", "127.0.0.1");
        VersionDownloadDialog dialog;
        // Cleared right after construction; the server is ended before the check, which shows the
        // listing was already fetched.
        qunsetenv("MOULDPANEL_UPDATE_SERVER");
        server.terminate();
        server.waitForFinished(5000);
        QVERIFY(dialog.networkOk);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(saveScreen("version-download.png"));
    }
};

QTEST_MAIN(TstNetworkScreens)
#include "tst_networkscreens.moc"
