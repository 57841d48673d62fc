#pragma once
// Front LEDs, LCD backlight and USB disk of the panel.
//
// Every shell command goes through PanelProcess and every device or system
// file through PanelProcess::platformPath, so that a run off the panel (or a
// test) can give them a fake "/dev/led", backlight file, blkid listing and
// mounts file. All of these are called on the GUI thread.
#include <QString>

// LED state: one byte, bit n = LED n, starting at 0xFF. Sets bit `led` (0-7;
// others are ignored) to the lowest bit of `on`, then, when gfLED > 0, sends
// the whole state with one ioctl(gfLED, 0x5A018000 | state) and no argument.
// The state changes also when there is no LED device.
void LEDOnOff(int led, int on);
// The LED state byte as last set.
unsigned char LEDState();
// Opens the LED device (platformPath("/dev/led")) for gfLED; -1 when absent.
int LEDOpen();

// Backlight on (on != 0: "echo 0 > .../bl_power") or off ("echo 1 > ...");
// sets gpWin->screenOff to 0 or 1 whatever the command's outcome. Off the
// panel the real sysfs file is never written: only a file under
// MOULDPANEL_ROOT is.
void LCDOnOff(int on);

// Finds a USB data disk (a vfat, ntfs or exfat partition listed by "blkid"
// after the system disk's ext4 partition and not on the system disk), unmounts
// whatever is on the mount point, mounts the disk there and returns the mount
// point as this run sees it (platformPath("/mnt"): use it as it is). Returns an
// empty string, with a log line saying why, when no disk is found or it could
// not be mounted: mount is waited for up to 15 s and judged by its exit status
// and by the mounts file ("/proc/mounts") showing "<device> <mount point>".
// Off the panel mount and umount are only recorded (commands.log), so the
// result then follows the (fake) mounts file; and when MOULDPANEL_USB_DISK
// names a folder, that folder stands for the disk: FindAU returns its absolute
// path (or "" when it does not exist) without listing or mounting anything.
QString FindAU();
// True when the mounts file can be read and names the mount point anywhere.
bool FindU();
// Unmounts the mount point and mounts /dev/sdb1, else /dev/sdc1, on it; true
// when one of the mounts ended with exit status 0.
bool FindU_ByManual();

// For tests: the ioctl that LEDOnOff sends through. Returns the previous one.
using LedIoctlFn = int (*)(int fd, unsigned long request);
LedIoctlFn setLedIoctl(LedIoctlFn fn);
