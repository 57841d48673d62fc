#pragma once
// The monitoring relay that this panel started itself: a program of the
// system's own in the working folder, started detached, and ended again by
// its process id (never by name), after making sure that the id still names
// the process that was started and not a later one that got the same id.
#include <QString>
#include <QStringList>

#include <QtGlobal>

class RelayProcess {
public:
    // Starts program (relative to the working folder) with args, detached,
    // its output discarded. False when it could not be started.
    bool start(const QString& program, const QStringList& args);
    // Ends the process started last, when it still runs, and waits (bounded)
    // until it is gone. Safe to call when none was started.
    void stop();
    qint64 pid() const { return m_pid; }

private:
    // The kernel's start time of a process (clock ticks after boot), -1 when
    // there is no such process.
    static qint64 startTime(qint64 pid);

    qint64 m_pid = 0;
    qint64 m_startTime = -1;
};
