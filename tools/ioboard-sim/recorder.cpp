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
    const QByteArray line =
        QString("%1 %2 %3\n").arg(ms, 0, 'f', 3).arg(QTime::currentTime().toString("hh:mm:ss.zzz"), event).toUtf8();
    // The size check skips an empty file, so a line longer than the limit is still written once
    // instead of rotating again.
    if (limit > 0 && file.size() > 0 && file.size() + line.size() > limit)
        rotate();
    file.write(line);
    file.flush();
}

void Recorder::rotate()
{
    const QString path = file.fileName();
    const QString older = path + QStringLiteral(".1");
    file.close();
    QFile::remove(older);
    if (!QFile::rename(path, older))
        QFile::remove(path); // the bound matters more than the old lines
    file.setFileName(path);
    file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
}
