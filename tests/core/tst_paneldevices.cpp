#include "main.h"
#include "mojuwizardbase.h"
#include "paneldevices.h"
#include "process.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

// Request codes seen by captureIoctl, in call order; ledRequestCodes clears the list between its
// phases.
QList<unsigned long> gRequests;
// Returns 0, so the LED code treats every captured request as succeeding; the descriptor is not
// looked at.
int captureIoctl(int, unsigned long request)
{
    gRequests << request;
    return 0;
}

// A file that cannot be opened gives an empty list, just as an empty file does; SkipEmptyParts
// drops the piece after a final newline, so "1\n" reads as {"1"}.
QStringList fileLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

// Makes the parent folders first, so paths such as /dev/led or /sys/... can be created under the
// temporary root. A failed QVERIFY here returns from this helper only, but the failure is still
// recorded.
void writeFile(const QString& path, const QByteArray& text, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

// Stand-ins for blkid, mount and umount: blkid prints $FAKE_BLKID; mount and
// umount note their arguments in $SHIM_LOG and change the fake mounts file as
// the real ones change /proc/mounts. FAKE_MOUNT_EXIT, FAKE_MOUNT_SLEEP and
// FAKE_MOUNT_SILENT make a mount fail, take its time or not show up.
const char* const kBlkidShim = "#!/bin/bash\ncat \"$FAKE_BLKID\" 2>/dev/null\n";
// Logs "mount $*" so the lines match the expected commands. FAKE_MOUNT_FAIL is a blank-separated
// list of devices compared with the first argument; a match exits with 32. FAKE_MOUNT_SILENT makes
// the mount succeed without adding a mounts line.
const char* const kMountShim =
    "#!/bin/bash\n"
    "echo \"mount $*\" >> \"$SHIM_LOG\"\n"
    "[ -n \"$FAKE_MOUNT_SLEEP\" ] && sleep \"$FAKE_MOUNT_SLEEP\"\n"
    "for bad in $FAKE_MOUNT_FAIL; do [ \"$bad\" = \"$1\" ] && { echo \"mount: $1: can't read superblock\"; exit 32; }; done\n"
    "[ -z \"$FAKE_MOUNT_SILENT\" ] && echo \"$1 $2 vfat rw,relatime 0 0\" >> \"$FAKE_MOUNTS\"\n"
    "exit 0\n";
// Removes only the last mounts line that contains a blank followed by the argument. With lines for
// MP and MP/sub, the first "umount MP" removes the MP/sub line and the second removes the MP line.
const char* const kUmountShim =
    "#!/bin/bash\n"
    "echo \"umount $*\" >> \"$SHIM_LOG\"\n"
    "n=$(grep -n -F -- \" $1\" \"$FAKE_MOUNTS\" | tail -n 1 | cut -d: -f1)\n"
    "[ -n \"$n\" ] && sed -i \"${n}d\" \"$FAKE_MOUNTS\"\n"
    "exit 0\n";

} // namespace

// The front LEDs, the backlight and the USB disk, on fake devices and files.
class TstPanelDevices : public QObject {
    Q_OBJECT
    QTemporaryDir root;  // MOULDPANEL_ROOT
    QTemporaryDir shims; // blkid, mount, umount stand-ins, first on PATH
    // Restored in cleanupTestCase.
    QByteArray oldPath;
    // The platform path of /mnt, under the temporary root; the data rows' "MP" is replaced by it.
    QString mountPoint;

    // Takes an absolute panel path, e.g. "/proc/mounts", and gives the same path under the
    // temporary root.
    QString rootPath(const QString& p) const { return root.path() + p; }
    QString shimLog() const { return shims.filePath("shim.log"); }

private slots:
    // MOULDPANEL_ROOT has to be set before platformPath is called; the final QCOMPARE confirms the
    // mount point resolved under the root.
    void initTestCase()
    {
        QVERIFY(root.isValid() && shims.isValid());
        writeFile(shims.filePath("blkid"), kBlkidShim, true);
        writeFile(shims.filePath("mount"), kMountShim, true);
        writeFile(shims.filePath("umount"), kUmountShim, true);
        oldPath = qgetenv("PATH");
        qputenv("PATH", shims.path().toLocal8Bit() + ":" + oldPath);
        qputenv("SHIM_LOG", shimLog().toLocal8Bit());
        qputenv("FAKE_BLKID", shims.filePath("blkid.txt").toLocal8Bit());
        qputenv("FAKE_MOUNTS", rootPath("/proc/mounts").toLocal8Bit());
        // The stand-ins must be the ones found, or a test on the panel's side
        // would reach the host's own mount.
        for (const char* tool : {"blkid", "mount", "umount"})
            QCOMPARE(QStandardPaths::findExecutable(tool), shims.filePath(tool));
        qputenv("MOULDPANEL_ROOT", root.path().toLocal8Bit());
        mountPoint = PanelProcess::platformPath("/mnt");
        QCOMPARE(mountPoint, rootPath("/mnt"));
    }
    void cleanupTestCase()
    {
        qputenv("PATH", oldPath);
        qunsetenv("MOULDPANEL_ROOT");
        qunsetenv("MOULDPANEL_ON_PANEL");
    }
    // backlight unsets MOULDPANEL_ROOT and the data rows set mount variables, so both are reset
    // here; each row then starts with no mounts, no blkid listing and empty logs.
    void init()
    {
        qputenv("MOULDPANEL_ROOT", root.path().toLocal8Bit());
        qunsetenv("MOULDPANEL_ON_PANEL");
        for (const char* v : {"FAKE_MOUNT_EXIT", "FAKE_MOUNT_SLEEP", "FAKE_MOUNT_SILENT", "FAKE_MOUNT_FAIL"})
            qunsetenv(v);
        QFile::remove(shimLog());
        QFile::remove(PanelProcess::commandLogPath());
        QFile::remove(rootPath("/proc/mounts"));
        QFile::remove(shims.filePath("blkid.txt"));
    }

    // The LED state travels in the low byte of the request code.
    void ledRequestCodes()
    {
        // setLedIoctl hands back the previous function; it is put back at the end of the captured
        // phase.
        const LedIoctlFn old = setLedIoctl(captureIoctl);
        // Before any LED call every state bit is set.
        QCOMPARE(LEDState(), (unsigned char)0xFF);
        gfLED = 5;
        LEDOnOff(4, 0);
        LEDOnOff(4, 1);
        LEDOnOff(5, 2); // only the lowest bit of `on` counts
        // Each code is 0x5A0180 followed by the state byte, and each LED's bit takes the lowest
        // bit of `on`. LED 4 off: 0xFF becomes 0xEF; on again: 0xFF; LED 5 with on=2: 0xDF.
        QCOMPARE(gRequests, QList<unsigned long>({0x5A0180EFUL, 0x5A0180FFUL, 0x5A0180DFUL}));

        gRequests.clear();
        // gfLED of -1 or 0 means no device: nothing is sent, yet the state still changes.
        for (int none : {-1, 0}) {
            gfLED = none;
            LEDOnOff(6, 0);
        }
        QVERIFY(gRequests.isEmpty());
        // Clearing bit 6 of 0xDF gives 0x9F.
        QCOMPARE(LEDState(), (unsigned char)0x9F);

        gfLED = 5;
        // LED numbers outside the state byte warn and leave both the state and the requests alone.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no LED 8"));
        LEDOnOff(8, 0);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no LED -1"));
        LEDOnOff(-1, 1);
        QVERIFY(gRequests.isEmpty());
        LEDOnOff(7, 0);
        LEDOnOff(6, 1);
        // LED 7 off: 0x9F becomes 0x1F; LED 6 on: 0x1F becomes 0x5F.
        QCOMPARE(gRequests, QList<unsigned long>({0x5A01801FUL, 0x5A01805FUL}));
        setLedIoctl(old);

        // A fake device under the platform root opens; the real ioctl on a
        // plain file fails and is ignored.
        writeFile(rootPath("/dev/led"), "");
        gfLED = LEDOpen();
        QVERIFY(gfLED > 0);
        LEDOnOff(4, 0);
        ::close(gfLED);
        // Reset so later code sees no LED device.
        gfLED = 0;
    }

    void backlight()
    {
        MoJuWizardBase win;
        gpWin = &win;
        const QString file = rootPath("/sys/class/backlight/intel_backlight/bl_power");
        writeFile(file, "0\n");
        LCDOnOff(0);
        QCOMPARE(win.screenOff, 1);
        // Screen off writes 1 to bl_power, and screen on writes 0.
        QCOMPARE(fileLines(file), QStringList({"1"}));
        LCDOnOff(1);
        QCOMPARE(win.screenOff, 0);
        QCOMPARE(fileLines(file), QStringList({"0"}));

        // A failing command still moves the flag.
        QVERIFY(QDir(rootPath("/sys")).removeRecursively());
        LCDOnOff(0);
        QCOMPARE(win.screenOff, 1);

        // Off the panel the host's own backlight is left alone.
        qunsetenv("MOULDPANEL_ROOT");
        // Without MOULDPANEL_ROOT the command is only logged at info level.
        QTest::ignoreMessage(QtInfoMsg, "off the panel, backlight not switched: echo 0 > /sys/class/backlight/intel_backlight/bl_power");
        LCDOnOff(1);
        QCOMPARE(win.screenOff, 0);
        gpWin = nullptr;
        LCDOnOff(0); // no main window yet: nothing to mark
    }

    void findUsbDisk_data()
    {
        QTest::addColumn<QByteArray>("blkid");
        QTest::addColumn<QByteArray>("mounts"); // "MP" stands for the mount point
        QTest::addColumn<QByteArray>("mountEnv");
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<bool>("found");

        // In these rows the first ext4 line marks the system disk. Only a vfat, ntfs or exfat
        // partition listed after it, on another disk, is mounted.
        const QByteArray ext4 = "/dev/sda1: UUID=\"1c1f\" TYPE=\"ext4\" PARTUUID=\"01\"\n";
        const QByteArray vfat = "/dev/sdb1: LABEL=\"USB\" UUID=\"A1B2-C3D4\" TYPE=\"vfat\" PARTUUID=\"02\"\n";
        const QByteArray rootMount = "/dev/sda2 / ext4 rw 0 0\n";
        QTest::newRow("system disk, then a vfat disk")
            << ext4 + vfat << rootMount << QByteArray() << QStringList{"mount /dev/sdb1 MP"} << true;
        QTest::newRow("vfat listed before the system disk") << vfat + ext4 << rootMount << QByteArray() << QStringList{} << false;
        QTest::newRow("only ext4") << ext4 + "/dev/sdb2: TYPE=\"ext4\"\n" << rootMount << QByteArray() << QStringList{} << false;
        QTest::newRow("nothing listed") << QByteArray() << rootMount << QByteArray() << QStringList{} << false;
        QTest::newRow("nvme system disk, usb sda")
            << QByteArray("/dev/nvme0n1p2: TYPE=\"ext4\"\n/dev/sda1: TYPE=\"vfat\"\n") << rootMount << QByteArray()
            << QStringList{"mount /dev/sda1 MP"} << true;
        QTest::newRow("vfat on the system disk")
            << ext4 + "/dev/sda3: TYPE=\"vfat\"\n" << rootMount << QByteArray() << QStringList{} << false;
        QTest::newRow("ntfs") << ext4 + "/dev/sdc1: TYPE=\"ntfs\"\n" << rootMount << QByteArray() << QStringList{"mount /dev/sdc1 MP"} << true;
        QTest::newRow("exfat after a boot vfat")
            << QByteArray("/dev/sda1: TYPE=\"vfat\"\n") + "/dev/sda2: TYPE=\"ext4\"\n/dev/sdb1: TYPE=\"exfat\"\n" << rootMount
            << QByteArray() << QStringList{"mount /dev/sdb1 MP"} << true;
        QTest::newRow("first candidate wins")
            << ext4 + vfat + "/dev/sdc1: TYPE=\"vfat\"\n" << rootMount << QByteArray() << QStringList{"mount /dev/sdb1 MP"} << true;
        // Both mounts on or under the mount point are taken down before the mount.
        QTest::newRow("two mounts on the mount point")
            << ext4 + vfat << rootMount + "/dev/sdc1 MP vfat rw 0 0\n/dev/sdd1 MP/sub vfat rw 0 0\n" << QByteArray()
            << QStringList{"umount MP", "umount MP", "mount /dev/sdb1 MP"} << true;
        QTest::newRow("mount fails") << ext4 + vfat << rootMount << QByteArray("FAKE_MOUNT_FAIL=/dev/sdb1")
                                     << QStringList{"mount /dev/sdb1 MP"} << false;
        // A zero exit is not enough: the result depends on the mount showing up in the mounts
        // file.
        QTest::newRow("mount ends well but the disk is not there")
            << ext4 + vfat << rootMount << QByteArray("FAKE_MOUNT_SILENT=1") << QStringList{"mount /dev/sdb1 MP"} << false;
        // A disk that spins up takes more than a second to mount.
        QTest::newRow("slow mount") << ext4 + vfat << rootMount << QByteArray("FAKE_MOUNT_SLEEP=1.5")
                                    << QStringList{"mount /dev/sdb1 MP"} << true;
        // A name starting with '-' would be read by mount as an option, so it is skipped.
        QTest::newRow("option-like device name ignored")
            << ext4 + "-oremount: TYPE=\"vfat\"\n" << rootMount << QByteArray() << QStringList{} << false;
    }
    // On the panel's side (the stand-ins really run).
    void findUsbDisk()
    {
        QFETCH(QByteArray, blkid);
        QFETCH(QByteArray, mounts);
        QFETCH(QByteArray, mountEnv);
        QFETCH(QStringList, commands);
        QFETCH(bool, found);
        writeFile(shims.filePath("blkid.txt"), blkid);
        writeFile(rootPath("/proc/mounts"), QByteArray(mounts).replace("MP", mountPoint.toLocal8Bit()));
        if (!mountEnv.isEmpty())
            qputenv(mountEnv.split('=')[0], mountEnv.split('=')[1]);
        qputenv("MOULDPANEL_ON_PANEL", "1");
        const QString result = FindAU();
        qunsetenv("MOULDPANEL_ON_PANEL");
        QCOMPARE(result, found ? mountPoint : QString());
        QCOMPARE(fileLines(shimLog()).replaceInStrings(mountPoint, "MP"), commands);
        // On the panel the commands are run, not written to the command log.
        QVERIFY(fileLines(PanelProcess::commandLogPath()).isEmpty());
    }

    // Off the panel mount and umount are only recorded; the fake mounts file
    // then decides.
    void findUsbDiskOffPanel()
    {
        writeFile(shims.filePath("blkid.txt"), "/dev/sda1: TYPE=\"ext4\"\n/dev/sdb1: TYPE=\"vfat\"\n");
        writeFile(rootPath("/proc/mounts"), "/dev/sdb1 " + mountPoint.toLocal8Bit() + " vfat rw 0 0\n");
        // The disk is already mounted, yet FindAU still records an umount before the mount.
        QCOMPARE(FindAU(), mountPoint);
        QCOMPARE(fileLines(PanelProcess::commandLogPath()),
                 QStringList({"umount " + mountPoint, "mount /dev/sdb1 " + mountPoint}));
        QVERIFY(fileLines(shimLog()).isEmpty());

        QFile::remove(PanelProcess::commandLogPath());
        QFile::remove(rootPath("/proc/mounts"));
        // Without a mounts file no mount is attempted and the result is empty.
        QCOMPARE(FindAU(), QString()); // no mounts file: no mount attempted
        QVERIFY(fileLines(PanelProcess::commandLogPath()).isEmpty());
    }

    // Off the panel a folder named by MOULDPANEL_USB_DISK stands for the disk:
    // nothing is listed or mounted. On the panel the variable is ignored.
    void usbDiskStandInFolder()
    {
        QTemporaryDir usb;
        qputenv("MOULDPANEL_USB_DISK", usb.path().toLocal8Bit());
        // The folder comes back as an absolute path; a folder that does not exist gives an empty
        // result.
        QCOMPARE(FindAU(), QFileInfo(usb.path()).absoluteFilePath());
        qputenv("MOULDPANEL_USB_DISK", (usb.path() + "/missing").toLocal8Bit());
        QCOMPARE(FindAU(), QString());
        QVERIFY(fileLines(PanelProcess::commandLogPath()).isEmpty());
        QVERIFY(fileLines(shimLog()).isEmpty());

        writeFile(shims.filePath("blkid.txt"), "/dev/sda1: TYPE=\"ext4\"\n/dev/sdb1: TYPE=\"vfat\"\n");
        writeFile(rootPath("/proc/mounts"), "/dev/sdb1 " + mountPoint.toLocal8Bit() + " vfat rw 0 0\n");
        qputenv("MOULDPANEL_USB_DISK", usb.path().toLocal8Bit());
        qputenv("MOULDPANEL_ON_PANEL", "1");
        const QString onPanel = FindAU();
        qunsetenv("MOULDPANEL_ON_PANEL");
        qunsetenv("MOULDPANEL_USB_DISK");
        // On the panel the variable is ignored and the real search mounts the listed vfat disk.
        QCOMPARE(onPanel, mountPoint);
    }

    void olderMountFunctions()
    {
        // FindU only reads the mounts file: true only when something is mounted on the mount
        // point.
        QVERIFY(!FindU()); // no mounts file
        writeFile(rootPath("/proc/mounts"), "/dev/sda2 / ext4 rw 0 0\n");
        QVERIFY(!FindU());
        writeFile(rootPath("/proc/mounts"), "/dev/sdb1 " + mountPoint.toLocal8Bit() + " vfat rw 0 0\n");
        QVERIFY(FindU());

        qputenv("MOULDPANEL_ON_PANEL", "1");
        qputenv("FAKE_MOUNT_FAIL", "/dev/sdb1");
        QVERIFY(FindU_ByManual());
        qputenv("FAKE_MOUNT_FAIL", "/dev/sdb1 /dev/sdc1");
        QVERIFY(!FindU_ByManual());
        qunsetenv("MOULDPANEL_ON_PANEL");
        // Each FindU_ByManual call first unmounts the mount point, then tries /dev/sdb1 and then
        // /dev/sdc1. The first call succeeds on sdc1; the second fails when both devices fail.
        QCOMPARE(fileLines(shimLog()).replaceInStrings(mountPoint, "MP"),
                 QStringList({"umount MP", "mount /dev/sdb1 MP", "mount /dev/sdc1 MP", "umount MP", "mount /dev/sdb1 MP",
                              "mount /dev/sdc1 MP"}));
    }
};

QTEST_MAIN(TstPanelDevices)
#include "tst_paneldevices.moc"
