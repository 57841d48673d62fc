#include "childprocess.h"
#include "widgettest.h"
#include "modalanswers.h"
#include "colorbutton.h"
#include "main.h"
#include "messagetable.h"
#include "process.h"
#include "v_selectbox.h"
#include "versiondownloaddialog.h"

#include <QButtonGroup>
#include <QCryptographicHash>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A small package: a gzip'd tar of a folder with one file, made by tar.
QByteArray makePackage(const QString& tag)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("bin-AOI/version.txt"), tag.toUtf8());
    QProcess tar;
    tar.setWorkingDirectory(dir.path());
    tar.start("tar", {"-czf", "-", "bin-AOI"});
    tar.waitForFinished(30000);
    return tar.readAllStandardOutput();
}


} // namespace

// The update-package browser against the loopback stand-in of the download
// server: the listing walk, the pages, and the download that stores the
// package under the installer's name, refusing what is incomplete or
// unknown with nothing installed and no backup lost.
class TstVersionDownload : public QObject {
    Q_OBJECT
    QTemporaryDir root;  // MOULDPANEL_ROOT: the panel's /root/bin-AOI and /root
    QTemporaryDir serve; // the server's folder
    ChildProcess server;
    QByteArray package;  // V17.0.5.tar.gz

    QString programDir() const { return root.path() + "/root/bin-AOI"; }
    QString backupDir() const { return root.path() + "/root"; }
    QStringList backups() const
    {
        return QDir(backupDir()).entryList({"bin-AOI-*"}, QDir::Files, QDir::Name);
    }
    QStringList programFiles() const
    {
        return QDir(programDir()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // A served folder whose listing names `count` empty folders g0, g1, ...
    static bool folderListing(const QTemporaryDir& dir, int count)
    {
        QByteArray root = "<html><body><pre>\r\n";
        for (int i = 0; i < count; ++i) {
            root += QString("g%1/          01-Jan-2026 00:00    -\r\n").arg(i).toUtf8();
            if (!QDir().mkpath(dir.filePath(QString("monitor/g%1").arg(i))))
                return false;
        }
        writeFile(dir.filePath("monitor/index.html"), root + "</pre></body></html>");
        return true;
    }
    // The server on `folder` (default: serve) with these options. A server
    // already up takes them on its standard input: a new interpreter for
    // each case took longer than the wait on a busy machine.
    bool startServer(const QStringList& faults = {}, const QString& folder = QString())
    {
        const QStringList args = QStringList{"--root", folder.isEmpty() ? serve.path() : folder} + faults;
        if (server.state() == QProcess::Running) {
            server.write(args.join('\t').toUtf8() + '\n');
            return serverSays("serving ");
        }
        const QString script = QStringLiteral(MP_SOURCE_DIR "/tools/updateserver/updateserver.py");
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.start("python3", QStringList{script} + args);
        return server.waitForStarted(60000) && serverSays("listening 10440");
    }
    // The server's next line starts so. The bound only keeps a hung server
    // from hanging the test: a busy machine takes tens of seconds to start
    // the interpreter.
    bool serverSays(const QByteArray& start)
    {
        QElapsedTimer t;
        t.start();
        while (!server.canReadLine() && server.state() == QProcess::Running && t.elapsed() < 120000)
            server.waitForReadyRead(200);
        return server.readLine().startsWith(start);
    }
    void stopServer()
    {
        if (server.state() != QProcess::NotRunning) {
            server.terminate();
            if (!server.waitForFinished(5000)) {
                server.kill();
                server.waitForFinished(5000);
            }
        }
    }
    void resetPanel()
    {
        QDir(backupDir()).removeRecursively();
        writeFile(programDir() + "/prog.txt", "the installed program");
        writeFile(programDir() + "/newupdate.rar", "an earlier package");
        writeFile(backupDir() + "/bin-AOI-2020-01-01-00:00:00.tar.gz", "an older backup");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(root.isValid() && serve.isValid());
        qputenv("MOULDPANEL_ROOT", root.path().toLocal8Bit());
        qunsetenv("MOULDPANEL_ON_PANEL");
        // The fake server on loopback; the variable names it off the panel.
        qputenv("MOULDPANEL_UPDATE_SERVER", "127.0.0.1");
        fillMessageTable();
        gShowW = 1920;
        gShowH = 1080;
        package = makePackage("17.0.5");
        QVERIFY(package.size() > 20);
        writeFile(serve.filePath("monitor/A/V17.0.5.tar.gz"), package);
        writeFile(serve.filePath("monitor/A/v17_patch.rar"), "rar package bytes");
        writeFile(serve.filePath("monitor/A/V16.9.tar.gz"), "too old");
        for (int i = 0; i < 15; ++i)
            writeFile(serve.filePath(QString("monitor/B/V17.1.%1.tar.gz").arg(i, 2, 10, QChar('0'))), "b");
        QVERIFY(startServer());
    }
    void cleanupTestCase()
    {
        stopServer();
        qunsetenv("MOULDPANEL_ROOT");
    }
    void cleanup() { panel::dropModalAnswers(); }
    void init()
    {
        VersionDownloadDialog::maxPackageBytes = qint64(2) << 30;
        // The listing must be read, however slow the machine: a second may
        // not be enough for the local server on a busy test machine.
        VersionDownloadDialog::listingWaitMs = 60000;
        VersionDownloadDialog::walkLimitMs = 600000;
        resetPanel();
    }

    // Where the download server's address comes from: the first line of
    // "updateserver.txt" in the working folder, the variable before it (off
    // the panel); an address that would change the URL around it is not
    // taken. Without one nothing is fetched and the network counts as not
    // reachable.
    void serverAddress_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QByteArray>("file"); // null: no file
        QTest::addColumn<QString>("address");
        QTest::newRow("none") << QByteArray() << QByteArray() << QString();
        QTest::newRow("file") << QByteArray() << QByteArray("updates.example.net\nsecond line\n")
                              << "updates.example.net";
        QTest::newRow("file, blanks around") << QByteArray() << QByteArray("  10.1.2.3 \r\n") << "10.1.2.3";
        QTest::newRow("variable before the file") << QByteArray("127.0.0.1") << QByteArray("10.1.2.3\n")
                                                  << "127.0.0.1";
        QTest::newRow("empty file") << QByteArray() << QByteArray("") << QString();
        QTest::newRow("path in the file") << QByteArray() << QByteArray("evil.example/x?y\n") << QString();
        QTest::newRow("port in the file") << QByteArray() << QByteArray("10.1.2.3:80\n") << QString();
        QTest::newRow("credentials in the file") << QByteArray() << QByteArray("a@b\n") << QString();
    }
    void serverAddress()
    {
        QFETCH(QByteArray, variable);
        QFETCH(QByteArray, file);
        QFETCH(QString, address);
        QTemporaryDir work;
        const QString old = QDir::currentPath();
        QVERIFY(QDir::setCurrent(work.path()));
        if (!file.isNull())
            writeFile(VersionDownloadDialog::kServerFile, file);
        if (variable.isEmpty())
            qunsetenv("MOULDPANEL_UPDATE_SERVER");
        else
            qputenv("MOULDPANEL_UPDATE_SERVER", variable);
        const QString found = VersionDownloadDialog::serverAddress();
        const QString listing = VersionDownloadDialog::listingRoot();
        bool fetched = false;
        if (address.isEmpty()) {
            // Nothing is fetched: the dialog finds the network not reachable.
            VersionDownloadDialog dialog;
            fetched = dialog.networkOk || !dialog.headings.isEmpty();
        }
        qputenv("MOULDPANEL_UPDATE_SERVER", "127.0.0.1");
        QDir::setCurrent(old);
        QCOMPARE(found, address);
        QVERIFY(!fetched);
        if (!address.isEmpty())
            QCOMPARE(listing, "http://" + address + ":10440/monitor/");
    }

    void listingGroupsAndPages()
    {
        VersionDownloadDialog dialog;
        QVERIFY(dialog.networkOk);
        QCOMPARE(dialog.headings, QStringList({"A", "B"}));
        QCOMPARE(dialog.packageSets.size(), 2);
        QCOMPARE(dialog.packageSets[0].names, QStringList({"V17.0.5.tar.gz", "v17_patch.rar"}));
        QCOMPARE(dialog.packageSets[0].urls[0], QString("http://127.0.0.1:10440/monitor/A/V17.0.5.tar.gz"));
        QCOMPARE(dialog.packageSets[1].names.size(), 15);
        QCOMPARE(dialog.pageCounts, QVector<int>({1, 3}));
        QCOMPARE(dialog.size(), QSize(1280, 960));

        auto visible = [&](int column) {
            QStringList shown;
            for (QAbstractButton* b : dialog.packageGroups[column]->buttons())
                if (!b->isHidden())
                    shown << b->text();
            return shown;
        };
        QCOMPARE(visible(0), QStringList({"V17.0.5.tar.gz", "v17_patch.rar"}));
        QCOMPARE(visible(1).size(), 7);
        QCOMPARE(dialog.packageGroups[1]->button(0)->geometry(), QRect(1280 / 6 + 1280 / 3 - 100, 180, 200, 50));
        dialog.slotToLastPage(1); // the first page stays
        QCOMPARE(dialog.currentPages[1], 0);
        dialog.nextPageButtons->button(1)->click();
        QCOMPARE(visible(1).size(), 7);
        QCOMPARE(visible(1).first(), QString("V17.1.07.tar.gz"));
        dialog.slotToNextPage(1);
        QCOMPARE(visible(1), QStringList({"V17.1.14.tar.gz"}));
        QCOMPARE(dialog.packageGroups[1]->button(14)->geometry().y(), 180);
        dialog.slotToNextPage(1); // the last page stays
        QCOMPARE(dialog.currentPages[1], 2);
        dialog.slotToNextPage(7); // no such column
        QCOMPARE(visible(0).size(), 2);
    }

    void downloadStoresThePackage_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored");
        QTest::newRow("tar.gz") << "V17.0.5.tar.gz" << "newupdate.tar.gz";
        QTest::newRow("rar") << "v17_patch.rar" << "newupdate.rar";
    }
    void downloadStoresThePackage()
    {
        QFETCH(QString, name);
        QFETCH(QString, stored);
        VersionDownloadDialog dialog;
        QVERIFY(dialog.downloadPackage(name));
        const QByteArray expected = readFile(serve.filePath("monitor/A/" + name));
        QCOMPARE(readFile(programDir() + "/" + stored), expected);
        // Only the new package, no earlier one, no part of a download.
        QCOMPARE(programFiles(), QStringList({stored, "prog.txt"}));
        // One backup, the new one, holding the program folder as it was.
        const QStringList made = backups();
        QCOMPARE(made.size(), 1);
        QVERIFY(made[0] != "bin-AOI-2020-01-01-00:00:00.tar.gz");
        QVERIFY(QRegularExpression("^bin-AOI-\\d{4}-\\d\\d-\\d\\d-\\d\\d:\\d\\d:\\d\\d\\.tar\\.gz$").match(made[0]).hasMatch());
        QProcess tar;
        tar.start("tar", {"--force-local", "-tzf", backupDir() + "/" + made[0]});
        QVERIFY(tar.waitForFinished(30000));
        const QStringList members = QString::fromUtf8(tar.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QVERIFY(members.contains("bin-AOI/prog.txt"));
        QVERIFY(!members.join(' ').contains(".download-"));
    }

    // A backup that cannot be made keeps the older ones.
    void failedBackupKeepsTheOlderOnes()
    {
        QTemporaryDir shims;
        writeFile(shims.filePath("tar"), "#!/bin/sh\necho 'tar: no room' >&2\nexit 2\n");
        QFile(shims.filePath("tar")).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", shims.path().toLocal8Bit() + ":" + oldPath);
        VersionDownloadDialog dialog;
        const bool stored = dialog.downloadPackage("V17.0.5.tar.gz");
        qputenv("PATH", oldPath);
        QVERIFY(stored); // the package itself is complete
        QCOMPARE(backups(), QStringList({"bin-AOI-2020-01-01-00:00:00.tar.gz"}));
        QCOMPARE(readFile(programDir() + "/newupdate.tar.gz"), package);
    }

    void refusedWithNothingInstalled_data()
    {
        QTest::addColumn<QStringList>("faults");  // server faults
        QTest::addColumn<QString>("name");        // as listed
        QTest::addColumn<qint64>("maxBytes");     // largest package accepted
        QTest::addColumn<qint64>("fileLimit");    // RLIMIT_FSIZE, 0 none
        QTest::newRow("truncated") << QStringList({"--truncate", "V17.0.5.tar.gz"}) << "V17.0.5.tar.gz"
                                   << qint64(1) << qint64(0);
        QTest::newRow("no announced size") << QStringList({"--no-length", "V17.0.5.tar.gz"}) << "V17.0.5.tar.gz"
                                           << qint64(1) << qint64(0);
        QTest::newRow("larger than allowed") << QStringList() << "V17.0.5.tar.gz" << qint64(10) << qint64(0);
        QTest::newRow("disk full") << QStringList() << "V17.0.5.tar.gz" << qint64(1) << qint64(10);
        QTest::newRow("not on the server") << QStringList() << "V17.9.9.tar.gz" << qint64(1) << qint64(0);
        QTest::newRow("no installer name: .tar") << QStringList() << "V17.0.5.tar" << qint64(1) << qint64(0);
        QTest::newRow("no installer name: .gz") << QStringList() << "V17.0.5.gz" << qint64(1) << qint64(0);
        QTest::newRow("shell in the name") << QStringList() << "V17$(touch pwned).tar.gz" << qint64(1) << qint64(0);
        QTest::newRow("blank in the name") << QStringList() << "V17 x.tar.gz" << qint64(1) << qint64(0);
        QTest::newRow("not a V17 package") << QStringList() << "x17.tar.gz" << qint64(1) << qint64(0);
    }
    void refusedWithNothingInstalled()
    {
        QFETCH(QStringList, faults);
        QFETCH(QString, name);
        QFETCH(qint64, maxBytes);
        QFETCH(qint64, fileLimit);
        if (!faults.isEmpty())
            QVERIFY(startServer(faults));
        if (maxBytes > 1)
            VersionDownloadDialog::maxPackageBytes = maxBytes;
        VersionDownloadDialog dialog;
        // The name as a listing could give it, with the URL built from it.
        dialog.packageSets.prepend({{name}, {dialog.listingRoot() + "A/" + name}});
        bool stored;
        if (fileLimit > 0) {
            // A full disk: writes beyond the limit fail (and raise no signal).
            const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit old;
            getrlimit(RLIMIT_FSIZE, &old);
            rlimit small = old;
            small.rlim_cur = rlim_t(fileLimit);
            setrlimit(RLIMIT_FSIZE, &small);
            stored = dialog.downloadPackage(name);
            setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, oldHandler);
        } else {
            stored = dialog.downloadPackage(name);
        }
        if (!faults.isEmpty())
            QVERIFY(startServer());
        QVERIFY(!stored);
        QCOMPARE(programFiles(), QStringList({"newupdate.rar", "prog.txt"}));
        QCOMPARE(readFile(programDir() + "/newupdate.rar"), QByteArray("an earlier package"));
        QCOMPARE(backups(), QStringList({"bin-AOI-2020-01-01-00:00:00.tar.gz"}));
        QVERIFY(!QFile::exists("pwned"));
        QVERIFY(!QFile::exists(programDir() + "/pwned"));
    }

    // A listing of listings that name each other ends.
    void cyclicListingEnds()
    {
        QTemporaryDir cyclic;
        const QByteArray rootListing = "<html><body><pre>\r\nloop/          01-Jan-2026 00:00    -\r\n</pre></body></html>";
        const QByteArray loopListing = "<html><body><pre>\r\nloop/          01-Jan-2026 00:00    -\r\n"
                                       "V17/           01-Jan-2026 00:00    -\r\n</pre></body></html>";
        writeFile(cyclic.filePath("monitor/index.html"), rootListing);
        writeFile(cyclic.filePath("monitor/loop/index.html"), loopListing);
        writeFile(cyclic.filePath("monitor/loop/V17/index.html"), loopListing);
        QVERIFY(startServer({}, cyclic.path()));
        VersionDownloadDialog dialog;
        QVERIFY(dialog.networkOk);
        QVERIFY(dialog.packageSets.isEmpty());
        QVERIFY(!dialog.dirNames.isEmpty());
        QVERIFY(dialog.dirNames.size() <= 8);
        QVERIFY(startServer());
    }

    // A listing of thousands of names, folders or packages: the walk takes
    // the bound's worth, says that it stopped, and shows what it took.
    void hugeListingIsCutShort_data()
    {
        QTest::addColumn<bool>("folders");
        QTest::newRow("folders") << true;
        QTest::newRow("packages") << false;
    }
    void hugeListingIsCutShort()
    {
        QFETCH(bool, folders);
        QTemporaryDir huge;
        QByteArray many = "<html><body><pre>\r\n";
        for (int i = 0; i < 5000; ++i)
            many += (folders ? QString("g%1/").arg(i) : QString("V17.%1.tar.gz").arg(i)).toUtf8()
                    + "          01-Jan-2026 00:00    -\r\n";
        many += "</pre></body></html>";
        writeFile(huge.filePath("monitor/index.html"),
                  folders ? many : QByteArray("<html><body><pre>\r\nA/          01-Jan-2026 00:00    -\r\n</pre></body></html>"));
        if (!folders)
            writeFile(huge.filePath("monitor/A/index.html"), many);
        QVERIFY(startServer({}, huge.path()));
        const int bound = VersionDownloadDialog::maxNames;
        QVERIFY(bound > 1 && bound < 1000);
        {
            VersionDownloadDialog dialog;
            QVERIFY(dialog.networkOk);
            QVERIFY(!dialog.walkCancelled());
            QVERIFY2(dialog.walkStopped().contains(QString("more than %1").arg(bound)), qPrintable(dialog.walkStopped()));
            if (folders) {
                QCOMPARE(dialog.dirNames.size(), bound);
                QVERIFY(dialog.packageSets.isEmpty());
            } else {
                QCOMPARE(dialog.dirNames, QStringList{"A"});
                QCOMPARE(dialog.packageSets.size(), 1);
                QCOMPARE(dialog.packageSets[0].names.size(), bound - 1);
                QCOMPARE(dialog.packageSets[0].names.last(), QString("V17.%1.tar.gz").arg(bound - 2));
            }
        }
        QVERIFY(startServer());
    }

    // Folders that each answer late: the walk ends at its time bound, with
    // the network counted as reachable.
    void slowListingsStopOnTime()
    {
        QTemporaryDir slow;
        QVERIFY(folderListing(slow, 50));
        QVERIFY(startServer({"--slow-folders", "400"}, slow.path()));
        VersionDownloadDialog::walkLimitMs = 1500;
        {
            VersionDownloadDialog dialog;
            QVERIFY(dialog.networkOk);
            QVERIFY2(dialog.walkStopped().contains("longer than 1500 ms"), qPrintable(dialog.walkStopped()));
            QVERIFY2(dialog.dirNames.size() < 50, qPrintable(QString::number(dialog.dirNames.size())));
        }
        QVERIFY(startServer());
    }

    // The operator leaves the dialog while it reads a listing that answers
    // late: the dialog is up and takes the press (or Esc) during the walk,
    // which ends at once, and the dialog is closed, not to be run.
    void leavingCancelsTheWalk_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("exit button") << false;
        QTest::newRow("Esc") << true;
    }
    void leavingCancelsTheWalk()
    {
        QFETCH(bool, escape);
        QTemporaryDir slow;
        QVERIFY(folderListing(slow, 3));
        QVERIFY(startServer({"--slow-folders", "20000"}, slow.path()));
        bool pressed = false;
        QTimer operatorHand;
        connect(&operatorHand, &QTimer::timeout, this, [&] {
            VersionDownloadDialog* up = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<VersionDownloadDialog*>(top); d && d->isVisible())
                    up = d;
            if (pressed || !up || up->dirNames.isEmpty())
                return;
            pressed = true;
            if (escape)
                QTest::keyClick(up, Qt::Key_Escape);
            else
                up->exitButton->click();
        });
        operatorHand.start(10);
        {
            VersionDownloadDialog dialog;
            operatorHand.stop();
            QVERIFY(pressed);
            QVERIFY(dialog.walkCancelled());
            QVERIFY(dialog.isHidden());
            QCOMPARE(dialog.dirNames, QStringList{"g0"});
            QVERIFY(dialog.walkStopped().isEmpty());
        }
        QVERIFY(startServer());
    }

    // A server that takes the connection and never answers.
    void silentServerClearsNetworkOk()
    {
        stopServer();
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 10440));
        VersionDownloadDialog::listingWaitMs = 1000;
        VersionDownloadDialog dialog;
        QVERIFY(!dialog.networkOk);
        QVERIFY(dialog.packageSets.isEmpty());
        silent.close();
        QVERIFY(startServer());
    }

    void askAnsweredNoDownloadsNothing()
    {
        VersionDownloadDialog dialog;
        dialog.QDialog::show();
        panel::answerModalsWith({[](QWidget* w) {
            auto* box = qobject_cast<v_SelectBox*>(w);
            QVERIFY(box && box->type() == 2);
            QCOMPARE(box->text(), QString("是否开始下载该版本?"));
            box->secondButton->click();
        }});
        dialog.packageGroups[0]->button(0)->click();
        QVERIFY(!QFile::exists(programDir() + "/newupdate.tar.gz"));
        QVERIFY(dialog.exitButton->isEnabled());
        QVERIFY(dialog.packageGroups[0]->button(0)->isEnabled());
    }

    // Confirmed, downloaded, and the result box closed by Esc: the buttons
    // are usable again.
    void confirmedDownloadThenEscape()
    {
        VersionDownloadDialog dialog;
        dialog.QDialog::show();
        QString result;
        panel::answerModalsWith({[](QWidget* w) { qobject_cast<v_SelectBox*>(w)->firstButton->click(); },
                       [&result](QWidget* w) {
                           auto* box = qobject_cast<v_SelectBox*>(w);
                           result = box->text();
                           QCOMPARE(box->type(), 1);
                           QCOMPARE(box->firstButton->text(), gaLanStr[121 * 4 + gLan]);
                           box->reject();
                       }});
        dialog.packageGroups[0]->button(0)->click();
        QCOMPARE(result, QString("下载成功\n重启后自动更新"));
        QCOMPARE(readFile(programDir() + "/newupdate.tar.gz"), package);
        QVERIFY(dialog.exitButton->isEnabled());
        QVERIFY(dialog.packageGroups[0]->button(1)->isEnabled());
        dialog.exitButton->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(TstVersionDownload)
#include "tst_versiondownload.moc"
