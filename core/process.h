#pragma once
// The one road by which the system runs shell commands and reaches absolute
// platform paths.
//
// The same binary runs on the panel and on development or CI machines. Only
// with MOULDPANEL_ON_PANEL=1 does it run the commands that change the host
// (reboot, clock, mounts, network settings, killall, writes under /etc, ...).
// Elsewhere each such command is written to the log and, one line per command
// as it would have run, to "commands.log" in the working folder, and is
// reported as successful. All other commands run for real.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace PanelProcess {

bool onPanel();

// An absolute platform path ("/mnt", "/etc/netplan", "/sys/class/backlight/...",
// "/dev/led", "/proc/mounts", "/root/bin-AOI", ...) as this run sees it:
// prefixed by MOULDPANEL_ROOT when that is set. Relative paths stay as they are.
QString platformPath(const QString& absolutePath);

// The IO board's serial device: MOULDPANEL_SERIAL, else "/dev/ttyS<n>".
QString serialDevice(int n);

// True when the command would change the host and must only be logged off the panel.
bool isHostChanging(const QString& program, const QStringList& args);
bool isHostChangingLine(const QString& shellLine);

struct Result {
    int exitCode = 0;      // -1 when the program did not start or timed out
    bool ran = false;      // false when it was only logged
    bool timedOut = false;
    QByteArray output;     // standard output
    QByteArray errors;     // standard error
};

// Runs a program and waits up to timeoutMs (-1: without limit).
Result run(const QString& program, const QStringList& args = {}, int timeoutMs = -1);
// Runs one command line through "bash -c" and waits up to timeoutMs.
Result shell(const QString& commandLine, int timeoutMs = -1);
// Starts a program without waiting; false when it could not start.
bool startDetached(const QString& program, const QStringList& args = {});

// Whether the system may change the file at an absolute path as this run sees
// it (after platformPath). Off the panel a file under /etc may not be changed:
// `what` (the change, as one line: "write /etc/...") is then recorded like a
// command that was not run, and the answer is false.
bool mayChangeFile(const QString& path, const QString& what);

// Where the would-be commands are recorded ("commands.log" in the working folder).
QString commandLogPath();

} // namespace PanelProcess
