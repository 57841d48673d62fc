#pragma once
// The machine a benchmark ran on, for the first line of its figures.
#include <QFile>
#include <QString>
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
