// Export to and update from a USB disk that a folder stands for: what lands
// where, what the host would have run (commands.log), a copy that fails
// part way, no disk, and package names that are no package.
#include "paramscreenfixture.h"
#include "setupfiles.h"
#include "panelstyle.h"
#include "modalanswers.h"
#include "colorbutton.h"
#include "usbpanel.h"
#include "usbtransfer.h"
#include "setuptexts.h"
#include "shots.h"
#include "warnbox.h"
#include "wizardparawidget.h"

#include <QDirIterator>
#include <QtTest>
#include <atomic>

using namespace panel;

// Each test gets a screen from start(2) and a new temporary directory whose path reaches the panel
// as the USB disk through MOULDPANEL_USB_DISK. cleanup undoes both after stop().
class TstUsbPanel : public QObject, public ParamScreenFixture {
    Q_OBJECT
    QTemporaryDir* usb = nullptr;
    // Set by init from s->usbPanel for each test; the tests click its buttons and replace its
    // chooseFile.
    UsbPanel* u = nullptr;

    // Maps an absolute platform path into "<folder>/root", so "/etc/passwd" becomes
    // folder->dir.path() + "/root/etc/passwd". The update tests prepare and read the platform
    // files through it.
    QString root(const QString& path) const { return folder->dir.path() + "/root" + path; }
    void rawFrames()
    {
        // Writes frame.bmp with the contents "frame" into each of cammer11, cammer12, cammer21 and
        // cammer22. The export tests then look for those bytes in the copy on the disk and in the
        // panel's folder.
        for (int c = 1; c <= 2; ++c)
            for (int d = 1; d <= 2; ++d)
                writeFile(QString("originalimage/cammer%1%2/frame.bmp").arg(c).arg(d), "frame");
    }
    // Wraps the fixture's openAdvanced so every test that clicks a USB button first checks that
    // both buttons are visible.
    void openAdvanced()
    {
        ParamScreenFixture::openAdvanced();
        QVERIFY(u->BtnExportData->isVisible());
        QVERIFY(u->BtnUpdateApp->isVisible());
    }

private slots:
    // Messages are compared in language 1. exportFailedTexts changes gLan only for one text lookup
    // and sets it back to 1.
    void initTestCase()
    {
        initProcess();
        gLan = 1;
    }
    void init()
    {
        // Each test starts from a screen with two cameras, a disk directory of its own, no
        // recorded commands and four raw frames.
        start(2);
        usb = new QTemporaryDir;
        // Tests that want a different disk set this variable again before clicking; cleanup unsets
        // it.
        qputenv("MOULDPANEL_USB_DISK", usb->path().toLocal8Bit());
        u = s->usbPanel;
        // Removed so that commands() shows only what this test caused.
        QFile::remove("commands.log");
        rawFrames();
    }
    void cleanup()
    {
        // stop() runs before the variable and the directory go, so the screen is gone before its
        // disk is.
        stop();
        qunsetenv("MOULDPANEL_USB_DISK");
        delete usb;
        usb = nullptr;
    }

    void exportCopiesTheFolderThenEmptiesTheRawFrames()
    {
        openAdvanced();
        QStringList shown;
        // Two YES answers: the first accepts the export question, the second closes the success
        // box. shown collects each box's text in order.
        answerModals({true, true}, &shown);
        QTest::mouseClick(u->BtnExportData, Qt::LeftButton);
        QCOMPARE(shown, QStringList({PanelStyle::message(Msg::WhetherToExportData), PanelStyle::message(Msg::SuccessfullyExportTheData)}));
        // The export makes exactly one folder on the disk. Its name is a timestamp in the form
        // year-month-day_hour.minute.second, as the regex requires.
        const QStringList made = entries(usb->path());
        QCOMPARE(made.size(), 1);
        QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d_\\d\\d\\.\\d\\d\\.\\d\\d$").match(made[0]).hasMatch());
        // The copy holds the panel's files under bin-AOI/ at their relative paths.
        const QString copy = usb->path() + "/" + made[0] + "/bin-AOI/";
        for (const char* f : {"PARAM.db", "RECORD.db", "SN.db"})
            QCOMPARE(readFile(copy + f), readFile(f));
        for (int c = 1; c <= 2; ++c) {
            for (int d = 1; d <= 2; ++d) {
                const QString raw = QString("originalimage/cammer%1%2").arg(c).arg(d);
                QCOMPARE(readFile(copy + raw + "/frame.bmp"), QByteArray("frame"));
                // The camera folders themselves remain after a successful export; only their
                // contents are gone.
                QVERIFY(QFileInfo(raw).isDir());
                QCOMPARE(entries(raw), QStringList());
            }
        }
        // After a successful export the only recorded command unmounts the disk, named by its
        // absolute path.
        QCOMPARE(commands(), QStringList({"umount " + QFileInfo(usb->path()).absoluteFilePath()}));
    }

    void exportStoppedPartWayKeepsTheFramesAndSaysSo()
    {
        // A disk whose folder is so deep that a later file's path on it is
        // too long: the copy stops part way, as a full or pulled disk would.
        QString deep = usb->path();
        // Each pass adds a 201-character component until the path has at least 3700 characters.
        while (deep.size() < 3700)
            deep += "/" + QString(200, 'd');
        QVERIFY(QDir().mkpath(deep));
        qputenv("MOULDPANEL_USB_DISK", deep.toLocal8Bit());
        // This file is written into the panel's folder, so it is among the files the export
        // copies; its name is 250 characters long.
        writeFile("zz/" + QString(250, 'z'), "late file");
        openAdvanced();
        QStringList shown;
        answerModals({true, true}, &shown);
        QTest::mouseClick(u->BtnExportData, Qt::LeftButton);
        // One box for the question and one for the outcome.
        QCOMPARE(shown.size(), 2);
        // Said as it is: nothing of the copy stays on the disk (no path, no
        // English reason in the box), the panel's files are unchanged.
        QCOMPARE(shown[1], SetupTexts::text(SetupTexts::ExportFailed));
        // The deep folder is empty, so the export took back what it had already copied.
        QCOMPARE(entries(deep), QStringList());
        for (int c = 1; c <= 2; ++c)
            for (int d = 1; d <= 2; ++d)
                QCOMPARE(readFile(QString("originalimage/cammer%1%2/frame.bmp").arg(c).arg(d)), QByteArray("frame"));
    }

    // The panel's log grows all the time, also while it is copied: the copy
    // holds the file as it was when its copy began, and the export succeeds.
    void exportOfAGrowingFile()
    {
        // Builds at least 24 << 20 = 25165824 bytes of log lines, so the copy of this file takes a
        // while and the writer keeps appending during it.
        QByteArray start;
        for (int i = 0; start.size() < (24 << 20); ++i)
            start += "[I" + QByteArray::number(i) + " 20261214-130000.000 :0] a line of the log\n";
        writeFile("cnt_net/workspace/LOG/log.txt", start);
        std::atomic<bool> stop{false};
        std::atomic<qint64> appended{0};
        // The lambda captures stop and appended by reference. That is why the thread is stopped,
        // waited for and deleted before the test returns.
        QThread* writer = QThread::create([&] {
            QFile log("cnt_net/workspace/LOG/log.txt");
            if (!log.open(QIODevice::Append))
                return;
            while (!stop.load()) {
                log.write("[I0 20261214-130001.000 :0] grows\n");
                log.flush();
                ++appended;
            }
        });
        writer->start();
        // Waits up to 10 s until the writer has really appended before the export starts.
        QTRY_VERIFY_WITH_TIMEOUT(appended.load() > 0, 10000);
        openAdvanced();
        QStringList shown;
        answerModals({true, true}, &shown);
        QTest::mouseClick(u->BtnExportData, Qt::LeftButton);
        // The modals are answered in advance, so the click returns only after the export has
        // ended. The writer is stopped only then.
        stop = true;
        writer->wait();
        delete writer;
        QCOMPARE(shown, QStringList({PanelStyle::message(Msg::WhetherToExportData), PanelStyle::message(Msg::SuccessfullyExportTheData)}));
        const QStringList made = entries(usb->path());
        QCOMPARE(made.size(), 1);
        const QByteArray copied = readFile(usb->path() + "/" + made[0] + "/bin-AOI/cnt_net/workspace/LOG/log.txt");
        const QByteArray now = readFile("cnt_net/workspace/LOG/log.txt");
        // The copy is at least the starting size and a prefix of the current file, so it is the
        // file as it stood at some moment while it grew.
        QVERIFY(copied.size() >= start.size());
        QVERIFY(now.startsWith(copied));
        // Complete, so the raw frames went.
        QCOMPARE(entries("originalimage/cammer11"), QStringList());
    }

    // The failure in every language: what it means for the disk and the
    // panel, without a path or an English reason; and it fits its box.
    void exportFailedTexts_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("copyLeft");
        // Eight rows: four languages, each with the copy removed and with the copy left on the
        // disk.
        for (int lan = 0; lan < 4; ++lan) {
            QTest::newRow(qPrintable(QString("removed, language %1").arg(lan))) << lan << false;
            QTest::newRow(qPrintable(QString("left, language %1").arg(lan))) << lan << true;
        }
    }
    void exportFailedTexts()
    {
        QFETCH(int, language);
        QFETCH(bool, copyLeft);
        gLan = language;
        // The lookup runs in the requested language. gLan goes back to 1 before any check, so a
        // failing QVERIFY cannot leave another language for later tests.
        const QString text = copyLeft ? SetupTexts::text(SetupTexts::ExportFailedCopyLeft).arg("2026-12-14_13.01.02")
                                      : SetupTexts::text(SetupTexts::ExportFailed);
        gLan = 1;
        QVERIFY(!text.contains('/'));
        // English (language 1) is exempt. Every other language may hold no run of four or more
        // lowercase Latin letters.
        if (language != 1)
            QVERIFY2(!text.contains(QRegularExpression("[a-z]{4,}")), qPrintable(text)); // no English sentence
        WarnBox box;
        box.setText(text);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // The text (red) keeps clear of the button: none of it in the rows
        // just above the button.
        const QImage shot = box.grab().toImage();
        // Scans the 8 rows just above the button's top, with a 10 px margin on each side, for
        // strongly red pixels (red > 150, green < 100, blue < 100).
        const int buttonTop = box.confirmButton()->y();
        for (int y = buttonTop - 8; y < buttonTop; ++y)
            for (int x = 10; x < box.width() - 10; ++x) {
                const QColor c = shot.pixelColor(x, y);
                QVERIFY2(!(c.red() > 150 && c.green() < 100 && c.blue() < 100), qPrintable(QString("%1, %2").arg(x).arg(y)));
            }
        // Gives file names such as "export-failed-left-lan2".
        saveShot(&box, QString("export-failed-%1-lan%2").arg(copyLeft ? "left" : "removed").arg(language));
    }

    void noDiskAndDeclinedDoesNothing()
    {
        // The "absent" subfolder is never created, so the panel finds no disk.
        qputenv("MOULDPANEL_USB_DISK", (usb->path() + "/absent").toLocal8Bit());
        openAdvanced();
        QStringList shown;
        // YES to the export question and NO to the no-disk box.
        answerModals({true, false}, &shown);
        QTest::mouseClick(u->BtnExportData, Qt::LeftButton);
        QCOMPARE(shown, QStringList({PanelStyle::message(Msg::WhetherToExportData), PanelStyle::message(Msg::ThereIsNotUDiskWhetherTo)}));
        // The update's no-disk box is answered NO, and its text is appended to the same shown
        // list.
        answerModals({false}, &shown);
        QTest::mouseClick(u->BtnUpdateApp, Qt::LeftButton);
        QCOMPARE(shown.last(), PanelStyle::message(Msg::ThereIsNotUDiskWhetherTo));
        // Neither click ran a command or touched the raw frames.
        QVERIFY(commands().isEmpty());
        QCOMPARE(readFile("originalimage/cammer11/frame.bmp"), QByteArray("frame"));
    }

    void packageNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        // Only the exact lowercase suffixes .tar.gz, .tar.xz and .rar give a name. A trailing
        // slash is ignored. A suffix on a folder further up gives an empty name.
        QTest::newRow("gz") << "/mnt/pkg.tar.gz" << "newupdate.tar.gz";
        QTest::newRow("xz") << "/mnt/pkg.tar.xz" << "newupdate.tar.xz";
        QTest::newRow("rar") << "/mnt/a/pkg.rar" << "newupdate.rar";
        QTest::newRow("capitals") << "/mnt/PKG.TAR.GZ" << "";
        QTest::newRow("other") << "/mnt/pkg.zip" << "";
        QTest::newRow("folder name only") << "/mnt/x.tar.gz/pkg" << "";
        QTest::newRow("trailing slash") << "/mnt/pkg.tar.xz/" << "newupdate.tar.xz";
    }
    void packageNames()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(UsbTransfer::packageName(path), name);
    }

    void updatePlacesThePackageAndRestarts()
    {
        // The name holds a space, a semicolon and "$(". The only recorded command is "reboot", so
        // no part of the name became a command.
        const QString chosen = usb->path() + "/my pkg;reboot $(x).tar.xz";
        writeFile(chosen, QByteArray(100000, 'p'));
        writeFile(root("/root/bin-AOI/" + UsbTransfer::kGettyUnit), "[Service]\n");
        writeFile(root("/root/bin-AOI/passwd"), "root:x:0:0:root:/root:/bin/bash\nop:x:1000:1000::/home/op:/bin/sh\n");
        writeFile(root("/etc/passwd"), "root:x:0:0:old:/root:/bin/sh\n");
        QDir().mkpath(root("/etc/systemd/system/getty.target.wants"));
        // Returns the package only when the dialog is asked to open at the disk's absolute path.
        // This also checks where the file dialog starts.
        u->chooseFile = [&](QWidget*, const QString& where) {
            return where == QFileInfo(usb->path()).absoluteFilePath() ? chosen : QString();
        };
        openAdvanced();
        QStringList shown;
        answerModals({true}, &shown);
        QTest::mouseClick(u->BtnUpdateApp, Qt::LeftButton);
        QCOMPARE(shown, QStringList({PanelStyle::message(Msg::WhetherToUpdateTheProgram)}));
        // The package is copied into the working folder under its fixed name, newupdate.tar.xz.
        QCOMPARE(readFile("newupdate.tar.xz"), readFile(chosen));
        // The getty unit from bin-AOI is copied into getty.target.wants, and bin-AOI/passwd
        // replaces /etc/passwd.
        QCOMPARE(readFile(root("/etc/systemd/system/getty.target.wants/" + UsbTransfer::kGettyUnit)), QByteArray("[Service]\n"));
        QCOMPARE(readFile(root("/etc/passwd")), readFile(root("/root/bin-AOI/passwd")));
        QCOMPARE(commands(), QStringList({"reboot"}));
    }

    void updateWithoutRootLogsTheWritesUnderEtc()
    {
        // No platform root: the writes under /etc are only recorded.
        const QString chosen = usb->path() + "/pkg.tar.gz";
        writeFile(chosen, "package");
        // MOULDPANEL_ROOT is saved and unset for the slot call, then restored before any check, so
        // a failing check does not leave it unset.
        const QByteArray savedRoot = qgetenv("MOULDPANEL_ROOT");
        qunsetenv("MOULDPANEL_ROOT");
        // This looks at the real /root. Only when the unit is absent there can the test expect
        // "reboot" to be the only command.
        const bool unitThere = QFileInfo::exists("/root/bin-AOI/" + UsbTransfer::kGettyUnit);
        u->chooseFile = [&](QWidget*, const QString&) { return chosen; };
        answerModals({true});
        u->SlotUpdateApp();
        qputenv("MOULDPANEL_ROOT", savedRoot);
        QCOMPARE(readFile("newupdate.tar.gz"), QByteArray("package"));
        if (!unitThere)
            QCOMPARE(commands(), QStringList({"reboot"}));
        // Each recorded line is either "reboot" or a command naming a path under /etc/.
        for (const QString& line : commands())
            QVERIFY2(line == "reboot" || line.contains(" /etc/"), qPrintable(line));
    }

    void unsoundAccountFileIsNotInstalled()
    {
        const QString chosen = usb->path() + "/pkg.rar";
        writeFile(chosen, "package");
        writeFile(root("/root/bin-AOI/" + UsbTransfer::kGettyUnit), "[Service]\n");
        // An empty account file is not installed, so /etc/passwd keeps its old line. The getty
        // unit is still installed.
        writeFile(root("/root/bin-AOI/passwd"), "");
        writeFile(root("/etc/passwd"), "root:x:0:0:old:/root:/bin/sh\n");
        QDir().mkpath(root("/etc/systemd/system/getty.target.wants"));
        u->chooseFile = [&](QWidget*, const QString&) { return chosen; };
        answerModals({true});
        u->SlotUpdateApp();
        QCOMPARE(readFile("newupdate.rar"), QByteArray("package"));
        QCOMPARE(readFile(root("/etc/passwd")), QByteArray("root:x:0:0:old:/root:/bin/sh\n"));
        QVERIFY(QFileInfo::exists(root("/etc/systemd/system/getty.target.wants/" + UsbTransfer::kGettyUnit)));
    }

    void notAPackageEndsTheUpdate_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("boxes");
        // Each row gives the chosen name and how many boxes appear. An existing file with capitals
        // gets only the question. An empty or two-letter name gets none. A missing package gets
        // the question and the failure.
        QTest::newRow("capitals") << "PKG.TAR.GZ" << 1;
        QTest::newRow("cancelled") << "" << 0;
        QTest::newRow("short") << "ab" << 0;
        QTest::newRow("missing file") << "gone.tar.gz" << 2;
    }
    void notAPackageEndsTheUpdate()
    {
        QFETCH(QString, name);
        QFETCH(int, boxes);
        if (name == "PKG.TAR.GZ")
            writeFile(usb->path() + "/" + name, "package");
        // Names of two characters or fewer are passed as they stand, without the disk path.
        const QString chosen = name.size() > 2 ? usb->path() + "/" + name : name;
        u->chooseFile = [&](QWidget*, const QString&) { return chosen; };
        QStringList shown;
        QList<bool> answers;
        for (int i = 0; i < boxes; ++i)
            answers << true;
        // With no boxes expected, no answers are queued and shown stays empty.
        if (boxes)
            answerModals(answers, &shown);
        u->SlotUpdateApp();
        QCOMPARE(shown.size(), boxes);
        if (boxes)
            QCOMPARE(shown.first(), PanelStyle::message(Msg::WhetherToUpdateTheProgram));
        if (boxes == 2) {
            // What it means for the operator; the reason with its USB path is the log's.
            QCOMPARE(shown[1], SetupTexts::text(SetupTexts::UpdateFailed));
            QVERIFY(!shown[1].contains(usb->path()));
        }
        // No row leaves a newupdate file of any kind or records a command.
        for (const char* p : {"newupdate.tar.gz", "newupdate.tar.xz", "newupdate.rar"})
            QVERIFY(!QFileInfo::exists(p));
        QVERIFY(commands().isEmpty());
    }
};

// QTEST_MAIN runs each private slot. The moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_MAIN(TstUsbPanel)
#include "tst_usbpanel.moc"
