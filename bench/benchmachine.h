#pragma once
// The machine a benchmark ran on, for the first line of its figures.
#include <QFile>
#include <QString>
#include <QStringList>
#include <QSysInfo>
#include <QThread>

inline QString benchMachine()
{
    QString cpu;
    QFile f("/proc/cpuinfo");
    if (f.open(QIODevice::ReadOnly))
        for (const QString& line : QString::fromUtf8(f.readAll()).split('\n'))
            if (line.startsWith("model name")) {
                cpu = line.section(':', 1).trimmed();
                break;
            }
    return QString("%1, %2 logical CPUs, %3").arg(cpu).arg(QThread::idealThreadCount()).arg(QSysInfo::prettyProductName());
}

// The load average over 1, 5 and 15 minutes: times measured on a busy machine
// are inflated by the other work, so a figure is stated with the load it ran under.
inline QString benchLoad()
{
    QFile f("/proc/loadavg");
    if (!f.open(QIODevice::ReadOnly))
        return QString("load average unknown");
    const QStringList fields = QString::fromUtf8(f.readAll()).split(' ');
    return QString("load average %1").arg(fields.mid(0, 3).join(' '));
}
