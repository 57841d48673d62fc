/*
 * Tests the splash screen's progress rules, the results of the simple message box and the choice
 * dialog, the IP address editor, the status icon and the two directory listing functions. Each
 * data-driven slot reads its rows from the matching _data slot, and init and cleanup give every
 * case a fresh, active root screen. Modal cases register the button to press with answerModal
 * before exec, which returns only once the dialog has closed.
 */
#include "ccomp_labstatus.h"
#include "ccomp_moredialog.h"
#include "ccomp_simpmsgbox.h"
#include "dirinfo.h"
#include "ipaddressedite.h"
#include "splashframeinit.h"
#include "widgettest.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

using namespace WidgetTest;

// The toolkit's further components and the directory listings.
class TstExtras : public QObject, ScreenFixture {
    Q_OBJECT

private slots:
    void init()
    {
        setUpScreen();
        QVERIFY(showActive(root));
    }
    void cleanup() { tearDownScreen(); }

    void splashProgress_data()
    {
        // A step of 1000 or more is decoded as a call to flushstep_plus with a relative amount:
        // 1070 gives -30 and 1130 gives +30. Smaller steps go to flushstep as absolute values.
        QTest::addColumn<QList<int>>("steps"); // >= 1000: flushstep_plus(step - 1000 - 100)
        QTest::addColumn<int>("progress");
        // flushstep never lowers the progress and clamps it to 0..100. The relative call can lower
        // it, so 60 then -30 gives 30, while 90 then +30 stops at 100.
        QTest::newRow("never lower") << QList<int>{60, 40} << 60;
        QTest::newRow("capped") << QList<int>{150} << 100;
        QTest::newRow("below zero") << QList<int>{-5} << 0;
        QTest::newRow("plus goes back") << QList<int>{60, 1000 + 100 - 30} << 30;
        QTest::newRow("plus capped") << QList<int>{90, 1000 + 100 + 30} << 100;
    }
    void splashProgress()
    {
        QFETCH(QList<int>, steps);
        QFETCH(int, progress);
        SplashFrameInit splash;
        for (int s : steps) {
            if (s >= 1000)
                splash.flushstep_plus(s - 1000 - 100);
            else
                splash.flushstep(s);
        }
        QCOMPARE(splash.progress(), progress);
        // The stored progress and the bar's shown value must agree after every sequence.
        QCOMPARE(splash.bar()->value(), progress);
    }

    void messageBoxResults_data()
    {
        QTest::addColumn<int>("button"); // 0 cancel, 1 OK, 2 close
        QTest::addColumn<int>("result");
        QTest::newRow("OK") << 1 << 1;
        QTest::newRow("cancel") << 0 << 0;
        // Closing the box through its close button yields -1, distinct from the 0 given by cancel.
        QTest::newRow("close") << 2 << -1;
    }
    void messageBoxResults()
    {
        QFETCH(int, button);
        QFETCH(int, result);
        CComp_SimpMsgBox box("Delete the package?", root);
        // button is captured by value because the lambda runs later, during exec.
        answerModal([button](QWidget* m) -> QAbstractButton* {
            auto* b = static_cast<CComp_SimpMsgBox*>(m);
            return button == 0 ? b->cancelButton() : button == 1 ? b->okButton() : b->closeButton();
        });
        QCOMPARE(box.exec(), result);
    }

    void moreDialogSignalsChoice()
    {
        CComp_MoreDialog dlg("Card", root);
        dlg.addBtn("eth0");
        dlg.addBtn("wlan0");
        QSignalSpy chosen(&dlg, &CComp_MoreDialog::sigClick);
        answerModal([](QWidget* m) -> QAbstractButton* {
            // The choice buttons are found by their text among the dialog's children; no match
            // returns nullptr.
            for (QPushButton* b : m->findChildren<QPushButton*>())
                if (b->text() == "wlan0")
                    return b;
            return nullptr;
        });
        QCOMPARE(dlg.exec(), 1);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.at(0).at(0).toString(), QString("wlan0"));
    }

    void addressFields_data()
    {
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("read");
        // Four parts read back unchanged and fewer than four give all zeros. In "1..2.3.4" the
        // empty part between the two dots is skipped, leaving four parts.
        QTest::newRow("four") << "10.1.2.3" << "10.1.2.3";
        QTest::newRow("three") << "1.2.3" << "0.0.0.0";
        QTest::newRow("doubled dot") << "1..2.3.4" << "1.2.3.4";
        QTest::newRow("empty") << "" << "0.0.0.0";
    }
    void addressFields()
    {
        QFETCH(QString, set);
        QFETCH(QString, read);
        IPAddressEdite ip(root);
        ip.setAddress(set);
        QCOMPARE(ip.getAddress(), read);
    }

    // A field with no text reads as 0, and editing any single field emits sigChangeStr with the
    // complete dotted address.
    void addressEmptyFieldReadsZero()
    {
        IPAddressEdite ip(root);
        QCOMPARE(ip.getAddress(), QString("0.0.0.0"));
        QSignalSpy changed(&ip, &IPAddressEdite::sigChangeStr);
        ip.field(0)->setText("1");
        QCOMPARE(ip.getAddress(), QString("1.0.0.0"));
        QCOMPARE(changed.last().at(0).toString(), QString("1.0.0.0"));
        ip.field(2)->setText("7");
        QCOMPARE(ip.getAddress(), QString("1.0.7.0"));
    }

    void statusIcon()
    {
        // A new status icon starts at status 1; after two calls the last one wins, and the icon is
        // visible at 35 by 35.
        CComp_LabStatus status(root);
        QCOMPARE(status.status(), 1);
        status.setStatus(0);
        status.setStatus(3);
        QCOMPARE(status.status(), 3);
        QVERIFY(status.isVisible());
        QCOMPARE(status.size(), QSize(35, 35));
    }

    void directoryListings()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QDir d(tmp.path());
        QVERIFY(d.mkpath("b dir/inner"));
        QVERIFY(d.mkpath("a"));
        QFile(d.filePath("file.txt")).open(QIODevice::WriteOnly);
        // getProDirInfo lists only the direct subdirectories, by name order, each followed by a
        // semicolon; files and deeper levels are left out, and a directory without subdirectories
        // gives an empty string.
        QCOMPARE(getProDirInfo(tmp.path()), QString("a;b dir;"));
        QCOMPARE(getProDirInfo(d.filePath("a")), QString());

        // getStrDirInfo returns a JSON object keyed by "." and by paths relative to the root; each
        // value starts with a newline and lists every entry, files included, and the listing goes
        // down into nested directories.
        const QJsonObject listing = QJsonDocument::fromJson(getStrDirInfo(tmp.path()).toUtf8()).object();
        QCOMPARE(listing.value(".").toString(), QString("\na\nb dir\nfile.txt"));
        QCOMPARE(listing.value("./b dir").toString(), QString("\ninner"));
        QVERIFY(listing.contains("./b dir/inner"));

        // A path is never handed to a shell.
        const QString odd = d.filePath("x; touch injected");
        QVERIFY(d.mkpath(odd));
        QCOMPARE(getProDirInfo(odd), QString());
        QVERIFY(!QFile::exists("injected"));
        // A path that does not exist gives an empty string rather than an empty JSON object.
        QCOMPARE(getStrDirInfo(d.filePath("missing")), QString());
    }
};

QTEST_MAIN(TstExtras)
#include "tst_extras.moc"
