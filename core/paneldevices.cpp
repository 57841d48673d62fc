#include "paneldevices.h"

#include "main.h"
#include "mojuwizardbase.h"
#include "process.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

#include <fcntl.h>
#include <sys/ioctl.h>

namespace {

const char* const kLedDevice = "/dev/led";
const char* const kBacklight = "/sys/class/backlight/intel_backlight/bl_power";
const char* const kMountPoint = "/mnt";
const char* const kMounts = "/proc/mounts";
const char* const kUsbStandIn = "MOULDPANEL_USB_DISK";
constexpr unsigned long kLedRequest = 0x5A018000UL;
// A disk that spins up, or a file system mounted through FUSE, can take
// several seconds; a mount cut off early would report "no disk" for a disk
// that is being mounted.
constexpr int kMountWaitMs = 15000;
constexpr int kListWaitMs = 5000;

unsigned char gLedState = 0xFF;

int systemIoctl(int fd, unsigned long request)
{
    return ::ioctl(fd, request);
}
LedIoctlFn gLedIoctl = systemIoctl;

QString shellQuoted(const QString& path)
{
    static const QRegularExpression plain("^[A-Za-z0-9_./-]+$");
    if (plain.match(path).hasMatch())
        return path;
    QString q = path;
    q.replace("'", "'\\''");
    return "'" + q + "'";
}

// The mounts file as lines; false when it cannot be read.
bool readMounts(QStringList& lines)
{
    QFile f(PanelProcess::platformPath(kMounts));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    lines = QString::fromLocal8Bit(f.readAll()).split('\n', Qt::SkipEmptyParts);
    return true;
}

// The text of a blkid line before the first ":" (the device path).
QString devicePath(const QString& line)
{
    return line.section(':', 0, 0).trimmed();
}

// The USB data partition to mount, from blkid's listing: a vfat, ntfs or
// exfat partition counts only once the system disk (the last ext4
// partition's disk so far) is known, and only when it is not on that disk.
QString usbCandidate(const QString& listing)
{
    QString systemDisk;
    for (const QString& line : listing.split('\n', Qt::SkipEmptyParts)) {
        if (line.contains("TYPE=\"ext4\"")) {
            systemDisk = devicePath(line);
            while (!systemDisk.isEmpty() && systemDisk.back().isDigit())
                systemDisk.chop(1);
        } else if (line.contains("TYPE=\"vfat\"") || line.contains("TYPE=\"ntfs\"") || line.contains("TYPE=\"exfat\"")) {
            const QString dev = devicePath(line);
            // Only a device path: anything else would reach mount as an option.
            if (!systemDisk.isEmpty() && dev.startsWith('/') && !dev.contains(systemDisk))
                return dev;
        }
    }
    return QString();
}

// True when a line of the mounts file has the device on the mount point.
bool mountedOn(const QStringList& mounts, const QString& dev, const QString& mountPoint)
{
    return std::any_of(mounts.begin(), mounts.end(), [&](const QString& l) {
        const QStringList f = l.split(' ', Qt::SkipEmptyParts);
        return f.size() >= 2 && f[0] == dev && f[1] == mountPoint;
    });
}

} // namespace

LedIoctlFn setLedIoctl(LedIoctlFn fn)
{
    const LedIoctlFn old = gLedIoctl;
    gLedIoctl = fn ? fn : systemIoctl;
    return old;
}

unsigned char LEDState()
{
    return gLedState;
}

int LEDOpen()
{
    return ::open(QFile::encodeName(PanelProcess::platformPath(kLedDevice)).constData(), O_RDWR);
}

void LEDOnOff(int led, int on)
{
    if (led < 0 || led > 7) {
        qWarning() << "LEDOnOff: no LED" << led;
        return;
    }
    const unsigned char mask = static_cast<unsigned char>(1u << led);
    gLedState = static_cast<unsigned char>((on & 1) ? (gLedState | mask) : (gLedState & ~mask));
    if (gfLED > 0)
        gLedIoctl(gfLED, kLedRequest | gLedState);
}

void LCDOnOff(int on)
{
    const QString file = PanelProcess::platformPath(kBacklight);
    const QString line = QString("echo %1 > %2").arg(on ? 0 : 1).arg(shellQuoted(file));
    if (!PanelProcess::onPanel() && file == kBacklight)
        qInfo().noquote() << "off the panel, backlight not switched:" << line;
    else
        PanelProcess::shell(line, 5000);
    if (gpWin)
        gpWin->screenOff = on ? 0 : 1;
}

QString FindAU()
{
    // Off the panel a folder can stand for the USB disk.
    const QString standIn = QString::fromLocal8Bit(qgetenv(kUsbStandIn));
    if (!PanelProcess::onPanel() && !standIn.isEmpty()) {
        const QFileInfo folder(standIn);
        if (folder.isDir())
            return folder.absoluteFilePath();
        qInfo().noquote() << "USB disk: the stand-in folder" << standIn << "does not exist";
        return QString();
    }
    const PanelProcess::Result listed = PanelProcess::run("blkid", {}, kListWaitMs);
    const QString listing = QString::fromLocal8Bit(listed.output + listed.errors);
    if (listing.trimmed().isEmpty()) {
        qInfo() << "USB disk: blkid listed nothing";
        return QString();
    }
    const QString dev = usbCandidate(listing);
    if (dev.isEmpty()) {
        qInfo() << "USB disk: no data partition beside the system disk";
        return QString();
    }
    const QString mountPoint = PanelProcess::platformPath(kMountPoint);
    QStringList mounts;
    if (!readMounts(mounts)) {
        qWarning() << "USB disk: cannot read" << PanelProcess::platformPath(kMounts);
        return QString();
    }
    const int busy = int(std::count_if(mounts.begin(), mounts.end(), [&](const QString& l) { return l.contains(mountPoint); }));
    for (int i = 0; i < busy; ++i)
        PanelProcess::run("umount", {mountPoint}, kMountWaitMs);
    const PanelProcess::Result mounted = PanelProcess::run("mount", {dev, mountPoint}, kMountWaitMs);
    if (mounted.exitCode != 0) {
        qWarning().noquote() << "USB disk: mount" << dev << mountPoint << "failed"
                             << (mounted.timedOut ? "(no end within 15 s):" : ":")
                             << QString::fromLocal8Bit(mounted.output + mounted.errors).trimmed();
        return QString();
    }
    if (!readMounts(mounts) || !mountedOn(mounts, dev, mountPoint)) {
        qWarning().noquote() << "USB disk:" << dev << "is not listed on" << mountPoint << "after mounting";
        return QString();
    }
    qInfo().noquote() << "USB disk" << dev << "mounted on" << mountPoint;
    return mountPoint;
}

bool FindU()
{
    QStringList mounts;
    return readMounts(mounts) && mounts.join('\n').contains(PanelProcess::platformPath(kMountPoint));
}

bool FindU_ByManual()
{
    const QString mountPoint = PanelProcess::platformPath(kMountPoint);
    PanelProcess::run("umount", {mountPoint}, kMountWaitMs);
    for (const char* dev : {"/dev/sdb1", "/dev/sdc1"}) {
        if (PanelProcess::run("mount", {dev, mountPoint}, kMountWaitMs).exitCode == 0)
            return true;
    }
    return false;
}
