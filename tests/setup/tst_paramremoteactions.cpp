// The parameter screen's two actions that open the remote dialogs, on a whole
// main window: "Network Param" runs the network settings dialog and applies
// what was accepted; "version Library" runs the update-package browser when
// the download server's listing was read and warns when it was not. However
// either dialog is left, it is gone afterwards and the button usable again.
#include "paramscreenfixture.h"
#include "modalanswers.h"
#include "netfixture.h"
#include "colorbutton.h"
#include "mapplication.h"
#include "networksettingdialog.h"
#include "panelstyle.h"
#include "process.h"
#include "versiondownloaddialog.h"

#include "edit.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QTcpServer>
#include <QtTest>

using namespace panel;
using NetFixture::cardFile;
using NetFixture::procNetDev;
using NetFixture::wiredCardObject;
using NetFixture::writeFile;

namespace {

QJsonObject config()
{
    QFile f("cnt_net/config.json");
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
}

const char* const kConfig = R"({"devicename":"press-07","serveraddr":"10.9.8.7","serverport":"10432",)"
                            R"("device_worknetfunc":false,"device_workvideo":false})";

} // namespace

class TstParamRemoteActions : public QObject, public ParamScreenFixture {
    Q_OBJECT
    QTemporaryDir serve; // the download server's folder
    QProcess server;

    MApplication* app() const { return MApplication::_instance; }

    // A dialog of the two kinds that is still open a long while after the
    // action started was never reachable as a modal window: it is closed so
    // that the test fails instead of blocking for good.
    bool strayDialog = false;
    void boundTheDialogs()
    {
        strayDialog = false;
        auto* bound = new QTimer(modalAnswers());
        bound->setSingleShot(true);
        connect(bound, &QTimer::timeout, this, [this] {
            for (QWidget* widget : QApplication::allWidgets()) {
                auto* dialog = qobject_cast<QDialog*>(widget);
                if (dialog && dialog->isVisible()
                    && (qobject_cast<NetworkSettingDialog*>(dialog) || qobject_cast<VersionDownloadDialog*>(dialog))) {
                    strayDialog = true;
                    dialog->reject();
                }
            }
        });
        bound->start(30000);
    }

    // The stand-in of the download server on its fixed port, serving `serve`.
    bool startServer()
    {
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.start("python3", {QStringLiteral(MP_SOURCE_DIR "/tools/updateserver/updateserver.py"), "--root",
                                 serve.path()});
        if (!server.waitForStarted(60000))
            return false;
        // Starting the interpreter takes tens of seconds on a busy machine.
        QElapsedTimer t;
        t.start();
        while (!server.canReadLine() && server.state() == QProcess::Running && t.elapsed() < 120000)
            server.waitForReadyRead(200);
        return server.readLine().startsWith("listening 10440");
    }
    void stopServer()
    {
        if (server.state() == QProcess::NotRunning)
            return;
        server.terminate();
        if (!server.waitForFinished(10000)) {
            server.kill();
            server.waitForFinished(10000);
        }
    }

    // The panel's cards under the fixture's root (the dialog finds its card
    // files and does not run the card script) and the monitoring settings.
    static void layNetwork()
    {
        const QString root = QString::fromLocal8Bit(qgetenv("MOULDPANEL_ROOT"));
        writeFile(root + "/proc/net/dev", procNetDev({{"eth0", 1000}}));
        writeFile(root + "/etc/netplan/netplan_prejson.txt", cardFile({wiredCardObject("eth0", "10.20.30.5")}));
        writeFile("cnt_net/config.json", kConfig);
        QFile::remove("commands.log");
    }

private slots:
    void initTestCase()
    {
        initProcess();
        qunsetenv("MOULDPANEL_ON_PANEL");
        QVERIFY(app());
        QVERIFY(serve.isValid());
        writeFile(serve.filePath("monitor/A/V17.0.5.tar.gz"), "package");
        writeFile(serve.filePath("monitor/A/V16.9.tar.gz"), "too old");
        writeFile(serve.filePath("monitor/B/v17_patch.rar"), "patch");
    }
    void init()
    {
        gLan = 1;
        // The listing must be read, however slow the machine; the silent
        // server's rows give the wait back its panel value.
        VersionDownloadDialog::listingWaitMs = 60000;
        start(1);
        layNetwork();
    }
    void cleanup()
    {
        stopServer();
        stop();
        gLan = 1;
    }

    void networkSettings_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("accepted") << true;
        QTest::newRow("cancelled") << false;
    }
    void networkSettings()
    {
        QFETCH(bool, accepted);
        open();
        // A press held on the button is being timed for the calibration
        // gesture; the dialog takes its release.
        app()->tscTimer->start(60000);
        QPointer<QDialog> shown;
        bool modal = false;
        bool parentless = false;
        QString nameShown;
        boundTheDialogs();
        answerModalsWith({[&](QDialog* box) {
            shown = box;
            modal = box->isModal() && box->isVisible();
            parentless = !box->parent();
            auto* dialog = qobject_cast<NetworkSettingDialog*>(box);
            if (!dialog)
                return box->reject();
            nameShown = dialog->deviceNameEdit->text();
            dialog->deviceNameEdit->setText("press-09");
            dialog->serverPortEdit->setText("10433");
            dialog->videoCheck->setChecked(true);
            if (accepted)
                dialog->okButton()->click();
            else
                dialog->reject();
        }});
        QVERIFY(QMetaObject::invokeMethod(s, "SlotToNetwork"));
        QVERIFY(!strayDialog);
        QCOMPARE(nameShown, QString("press-07")); // the stored settings were shown
        QVERIFY(shown.isNull()); // the dialog was made for the call and is gone
        QVERIFY(modal);
        QVERIFY(parentless);
        QVERIFY(!app()->tscTimer->isActive());
        const QJsonObject c = config();
        QCOMPARE(c.value("devicename").toString(), QString(accepted ? "press-09" : "press-07"));
        QCOMPARE(c.value("serverport").toString(), QString(accepted ? "10433" : "10432"));
        QCOMPARE(c.value("device_workvideo").toBool(), accepted);
        QCOMPARE(c.value("workspace").toString(), accepted ? QString("/root/bin-AOI/cnt_net/workspace/") : QString());
        QVERIFY(s->isVisible());
    }

    void networkButton()
    {
        open();
        QString kind;
        boundTheDialogs();
        answerModalsWith({[&](QDialog* box) {
            kind = box->metaObject()->className();
            box->reject();
        }});
        QTest::mouseClick(s->BtnToNetwork, Qt::LeftButton);
        QVERIFY(!strayDialog);
        QCOMPARE(kind, QString("NetworkSettingDialog"));
        QCOMPARE(config(), QJsonDocument::fromJson(kConfig).object());
        QVERIFY(s->isVisible());
    }

    void version_data()
    {
        QTest::addColumn<QString>("peer");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("headings"); // of the browser; none: the warning instead
        QTest::newRow("listing read, left by its exit") << "listing" << true << QStringList{"A", "B"};
        QTest::newRow("listing read, left by Esc") << "listing" << false << QStringList{"A", "B"};
        QTest::newRow("nothing listens") << "none" << true << QStringList();
        QTest::newRow("server silent, warning confirmed") << "silent" << true << QStringList();
        QTest::newRow("server silent, warning dismissed") << "silent" << false << QStringList();
        QTest::newRow("no server set") << "unset" << true << QStringList();
        QTest::newRow("server named in the working folder") << "file" << true << QStringList{"A", "B"};
    }
    void version()
    {
        QFETCH(QString, peer);
        QFETCH(bool, accepted);
        QFETCH(QStringList, headings);
        // Takes the connection and never answers: the listing times out.
        QTcpServer silent;
        if (peer == "silent") {
            QVERIFY2(silent.listen(QHostAddress::LocalHost, 10440), qPrintable(silent.errorString()));
            VersionDownloadDialog::listingWaitMs = 1000;
        }
        // The panel's own server: the address in the working folder, the
        // variable (off the panel) taking precedence.
        if (peer == "unset" || peer == "file")
            qunsetenv("MOULDPANEL_UPDATE_SERVER");
        else
            qputenv("MOULDPANEL_UPDATE_SERVER", "127.0.0.1");
        if (peer == "file")
            writeFile(VersionDownloadDialog::kServerFile, "127.0.0.1\n");
        if (peer == "listing" || peer == "file")
            QVERIFY(startServer());
        open();
        QTest::mouseClick(s->BtnToAdvance, Qt::LeftButton);
        QCOMPARE(s->curPage, 4);

        QPointer<QDialog> shown;
        QString kind;
        QStringList seenHeadings;
        bool modal = false;
        bool buttonWhileOpen = true;
        boundTheDialogs();
        answerModalsWith({[&](QDialog* box) {
            shown = box;
            modal = box->isModal() && box->isVisible();
            buttonWhileOpen = s->BtnVersion->isEnabled();
            if (auto* browser = qobject_cast<VersionDownloadDialog*>(box)) {
                kind = "browser";
                seenHeadings = browser->headings;
                // The operator touches once the quiet time after a box that
                // came up unasked (the missing board's note, retried while
                // the listing loads) has passed.
                QTRY_VERIFY_WITH_TIMEOUT(TouchGuard::quiet(), 5000);
                if (accepted)
                    QTest::mouseClick(browser->exitButton, Qt::LeftButton);
                else
                    QTest::keyClick(browser, Qt::Key_Escape);
            } else if (auto* warning = dynamic_cast<WarnBox*>(box)) {
                kind = warning->text();
                accepted ? box->accept() : box->reject();
            } else {
                box->reject();
            }
        }});
        QTest::mouseClick(s->BtnVersion, Qt::LeftButton);
        qunsetenv("MOULDPANEL_UPDATE_SERVER");
        QVERIFY(!strayDialog);
        const bool listed = peer != "silent" && peer != "unset";
        if (peer == "unset")
            QCOMPARE(kind, PanelStyle::message(Msg::NoUpdateServerIsSetWriteIts));
        else
            QCOMPARE(kind, listed ? QString("browser") : QString::fromUtf8("网络异常无法访问"));
        QCOMPARE(seenHeadings, headings);
        QVERIFY(modal);
        // While the listing is read or shown the button waits; the note that
        // no server is set comes before anything is read.
        QCOMPARE(buttonWhileOpen, peer == "unset");
        QVERIFY(s->BtnVersion->isEnabled());
        QVERIFY(w->findChildren<VersionDownloadDialog*>().isEmpty());
        if (listed)
            QVERIFY(shown.isNull());
        QVERIFY(s->isVisible());
    }

    // Pictures for a person to look at (skipped unless MP_SHOT_DIR is set; run
    // under Xvfb at 1920x1080): the advanced page with the version button,
    // and each dialog as the screen opens it.
    void dialogsPictured_data()
    {
        QTest::addColumn<int>("language");
        QTest::newRow("Chinese") << 0;
        QTest::newRow("English") << 1;
    }
    void dialogsPictured()
    {
        QFETCH(int, language);
        const QString dir = qEnvironmentVariable("MP_SHOT_DIR");
        if (dir.isEmpty())
            QSKIP("pictures only with MP_SHOT_DIR");
        QVERIFY(startServer());
        stop();
        start(1, {}, [language](Folder& f) { f.editParams([](WizardPara&) {}, language); });
        writeFile(VersionDownloadDialog::kServerFile, "127.0.0.1\n");
        layNetwork();
        QCOMPARE(gLan, language);
        open();
        QTest::mouseClick(s->BtnToAdvance, Qt::LeftButton);
        QStringList saved;
        bool exposed = true;
        auto shoot = [&](const QString& name) {
            QCoreApplication::processEvents();
            const QString file = QString("%1/remote-%2-%3.png").arg(dir, language ? "en" : "zh", name);
            if (QGuiApplication::primaryScreen()->grabWindow(0).save(file))
                saved << name;
        };
        shoot("0-advanced-page");
        answerModalsWith({[&](QDialog* box) {
                              exposed = QTest::qWaitForWindowExposed(box) && exposed;
                              shoot("1-network");
                              box->reject();
                          },
                          [&](QDialog* box) {
                              exposed = QTest::qWaitForWindowExposed(box) && exposed;
                              shoot("2-version");
                              box->reject();
                          }});
        QTest::mouseClick(s->BtnToNetwork, Qt::LeftButton);
        QTest::mouseClick(s->BtnVersion, Qt::LeftButton);
        QVERIFY(exposed);
        QCOMPARE(saved, (QStringList{"0-advanced-page", "1-network", "2-version"}));
    }
};

int main(int argc, char** argv)
{
    MApplication app(argc, argv);
    TstParamRemoteActions tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_paramremoteactions.moc"
