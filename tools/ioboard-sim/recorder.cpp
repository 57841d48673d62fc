#include "recorder.h"

#include <QTime>

bool Recorder::open(const QString& path)
{
    file.setFileName(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
}

void Recorder::write(const QString& event)
{
    if (!file.isOpen())
        return;
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    const QString line = QString("%1 %2 %3\n").arg(ms, 0, 'f', 3).arg(QTime::currentTime().toString("hh:mm:ss.zzz"), event);
    file.write(line.toUtf8());
    file.flush();
}
