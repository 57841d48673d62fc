/*
 * Tests how PanelProcess sorts command lines into those that change the host and those that do
 * not, and what running them does. Off the panel (MOULDPANEL_ON_PANEL unset), a host-changing
 * command does not run; its text is appended to the command log and the result reports ran false
 * with exit code 0. With the variable set, such commands run, and ordinary commands run either
 * way. The tests also cover path and serial-device overrides from the environment and the check
 * for file changes under /etc. The temporary folder is created once for the object, so files that
 * one test leaves stay there for the tests after it.
 */
#include "process.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The process facility decides which commands may touch the host. Off the
// panel those are only recorded; on the panel they run.
class TstProcess : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Restored in cleanup, so the working folder changed in init does not outlive the test.
    QString oldCwd;

    QStringList loggedLines()
    {
        QFile f(PanelProcess::commandLogPath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // An absent log gives an empty list. SkipEmptyParts drops the empty piece after the final
        // newline.
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }

private slots:
    void init()
    {
        oldCwd = QDir::currentPath();
        QVERIFY(dir.isValid());
        QDir::setCurrent(dir.path());
        // The folder is shared by all tests, so a log from an earlier test would spoil the
        // exact-match checks.
        QFile::remove("commands.log");
        // All three variables are cleared so each test starts off the panel with default paths.
        qunsetenv("MOULDPANEL_ON_PANEL");
        qunsetenv("MOULDPANEL_ROOT");
        qunsetenv("MOULDPANEL_SERIAL");
    }
    void cleanup()
    {
        QDir::setCurrent(oldCwd);
        qunsetenv("MOULDPANEL_ON_PANEL");
    }

    void classification_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("changing");
        QTest::newRow("reboot") << "reboot" << true;
        QTest::newRow("init 0") << "init 0" << true;
        QTest::newRow("set clock") << "date -s \"2024-01-02 03:04:05\"" << true;
        // Reading the clock is harmless while setting it with -s is not; the same command word can
        // fall on either side depending on its arguments.
        QTest::newRow("read clock") << "date +%s" << false;
        QTest::newRow("hwclock systohc") << "hwclock --systohc" << true;
        QTest::newRow("mount usb") << "mount /dev/sdb1 /mnt" << true;
        QTest::newRow("umount") << "umount /mnt" << true;
        QTest::newRow("ifconfig") << "ifconfig eth0 10.0.0.2" << true;
        // ifconfig with no arguments or only -a just lists interfaces. With an interface and
        // address, or down, it changes the host.
        QTest::newRow("ifconfig listing") << "ifconfig" << false;
        QTest::newRow("ifconfig listing all") << "ifconfig -a" << false;
        QTest::newRow("ifconfig down") << "ifconfig eth0 down" << true;
        QTest::newRow("card script") << "python3 ./cnt_net/zorkd41_upnetcard.py" << true;
        QTest::newRow("python script") << "python3 tool.py" << false;
        QTest::newRow("wireless scan") << "iwlist wlan0 scan" << true;
        QTest::newRow("route") << "route add default gw 10.0.0.1" << true;
        QTest::newRow("killall") << "killall hls_avmn" << true;
        QTest::newRow("ipcrm") << "ipcrm -M 1234" << true;
        QTest::newRow("calibration") << "./tsc" << true;
        QTest::newRow("update script") << "bash ./update.sh" << true;
        QTest::newRow("netplan") << "netplan apply" << true;
        // Starting the relay is allowed, but ending it by name on the next row counts as a change.
        QTest::newRow("monitoring relay, the system's own") << "./cnt_net/pynet_monitor /root/bin-AOI/cnt_net/config.json" << false;
        QTest::newRow("ending the relay by name") << "killall -9 pynet_monitor" << true;
        QTest::newRow("video program") << "./cnt_net/hls_avmn" << true;
        QTest::newRow("copy into etc") << "cp a.yaml /etc/netplan/01.yaml" << true;
        // Writing into /etc through a copy or a redirect counts, while reading a file there does
        // not.
        QTest::newRow("redirect into etc") << "echo x > /etc/hostname" << true;
        QTest::newRow("read etc") << "cat /etc/hostname" << false;
        // Every command in a chain or pipe is checked, so reboot after && and killall after a pipe
        // are both caught.
        QTest::newRow("hidden in a chain") << "sync; sync && reboot" << true;
        QTest::newRow("hidden in a pipe") << "echo y | killall x" << true;
        QTest::newRow("sync") << "sync" << false;
        QTest::newRow("copy in folder") << "cp -f a.db b.db" << false;
        QTest::newRow("tar") << "tar -czf x.tar.gz paraGroup" << false;
        // A word inside quotes is an argument, not a command.
        QTest::newRow("quoted word is not a command") << "echo 'reboot'" << false;
    }
    void classification()
    {
        QFETCH(QString, line);
        QFETCH(bool, changing);
        QCOMPARE(PanelProcess::isHostChangingLine(line), changing);
    }

    void offPanelIsOnlyRecorded()
    {
        // A harmless stand-in for a host command: an executable named "reboot"
        // in the working folder that leaves a mark when it really runs.
        QFile script("reboot");
        // The script is named reboot, so it is classed as host-changing. Running it would create
        // ran.mark, which shows whether it really ran.
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\ntouch ran.mark\n");
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeUser);

        const auto r = PanelProcess::run("./reboot");
        // A command only recorded reports ran false but exit code 0.
        QVERIFY(!r.ran);
        QCOMPARE(r.exitCode, 0);
        const auto s = PanelProcess::shell("sync && ./reboot");
        QVERIFY(!s.ran);
        // This depends on running before onPanelRuns: the shared folder keeps the ran.mark that
        // test creates, and nothing removes it.
        QVERIFY(!QFile::exists("ran.mark"));
        // The log holds each command line exactly as given, in call order, including the whole
        // chain.
        QCOMPARE(loggedLines(), QStringList({"./reboot", "sync && ./reboot"}));
    }

    void onPanelRuns()
    {
        QFile script("reboot");
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\ntouch ran.mark\n");
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeUser);

        qputenv("MOULDPANEL_ON_PANEL", "1");
        const auto r = PanelProcess::run("./reboot");
        QVERIFY(r.ran);
        QCOMPARE(r.exitCode, 0);
        QVERIFY(QFile::exists("ran.mark"));
        // On the panel, commands run and nothing is logged.
        QVERIFY(loggedLines().isEmpty());
    }

    void ordinaryCommandsRun()
    {
        // Off the panel, a line with no host-changing command runs, and its output is captured.
        const auto r = PanelProcess::shell("mkdir -p a/b && echo hello");
        QVERIFY(r.ran);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.output, QByteArray("hello\n"));
        QVERIFY(QDir("a/b").exists());
        QVERIFY(loggedLines().isEmpty());
    }

    void timeoutEnds()
    {
        // The third argument is a timeout of 200 ms, far shorter than the 20 s sleep. A command
        // ended this way reports timedOut and exit code -1.
        const auto r = PanelProcess::run("sleep", {"20"}, 200);
        QVERIFY(r.timedOut);
        QCOMPARE(r.exitCode, -1);
    }

    void platformPaths()
    {
        // Without MOULDPANEL_ROOT an absolute path is returned unchanged; without
        // MOULDPANEL_SERIAL, port 3 maps to /dev/ttyS3.
        QCOMPARE(PanelProcess::platformPath("/mnt"), QString("/mnt"));
        QCOMPARE(PanelProcess::serialDevice(3), QString("/dev/ttyS3"));
        qputenv("MOULDPANEL_ROOT", "/tmp/fake/");
        qputenv("MOULDPANEL_SERIAL", "/dev/pts/7");
        // The root is put before absolute paths with no doubled slash, even though the root ends
        // in one. Relative paths are left as they are.
        QCOMPARE(PanelProcess::platformPath("/etc/netplan"), QString("/tmp/fake/etc/netplan"));
        QCOMPARE(PanelProcess::platformPath("./relative"), QString("./relative"));
        // The serial override replaces the device whatever the port number.
        QCOMPARE(PanelProcess::serialDevice(3), QString("/dev/pts/7"));
        qunsetenv("MOULDPANEL_ROOT");
        qunsetenv("MOULDPANEL_SERIAL");
    }

    // Off the panel a file under /etc is not changed: the change is recorded.
    void fileChangesUnderEtc()
    {
        // A path merely containing etc, under the test folder, may be changed and is not logged.
        QVERIFY(PanelProcess::mayChangeFile(dir.filePath("etc/hostname"), "write x"));
        QVERIFY(!PanelProcess::mayChangeFile("/etc/netplan/a.txt", "write /etc/netplan/a.txt"));
        // The path is normalised first, so /etc/../etc/hostname counts as under /etc. /etcetera is
        // not under /etc, because only a whole folder name matches.
        QVERIFY(!PanelProcess::mayChangeFile("/etc/../etc/hostname", "remove /etc/hostname"));
        QVERIFY(PanelProcess::mayChangeFile("/etcetera/a", "write /etcetera/a"));
        // Only the refused changes are logged, by the description given as the second argument.
        QCOMPARE(loggedLines(), QStringList({"write /etc/netplan/a.txt", "remove /etc/hostname"}));
        qputenv("MOULDPANEL_ON_PANEL", "1");
        QVERIFY(PanelProcess::mayChangeFile("/etc/netplan/a.txt", "write /etc/netplan/a.txt"));
        // On the panel the change is allowed and not logged, so the log keeps its two earlier
        // lines.
        QCOMPARE(loggedLines().size(), 2);
    }
};

QTEST_GUILESS_MAIN(TstProcess)
#include "tst_process.moc"
