#include "relayprocess.h"

#include <QDebug>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <sys/types.h>

bool RelayProcess::start(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProgram(program);
    p.setArguments(args);
    p.setWorkingDirectory(QDir::currentPath());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (!p.startDetached(&pid) || pid <= 0)
        return false;
    m_pid = pid;
    m_startTime = startTime(pid);
    return true;
}

void RelayProcess::stop()
{
    if (m_pid <= 0)
        return;
    const qint64 pid = m_pid;
    const qint64 started = m_startTime;
    m_pid = 0;
    m_startTime = -1;
    // Gone already, or the id now names another process: nothing to end.
    if (started < 0 || startTime(pid) != started)
        return;
    ::kill(pid_t(pid), SIGKILL);
    QDeadlineTimer deadline(3000);
    while (startTime(pid) == started && !deadline.hasExpired())
        QThread::msleep(10);
    if (startTime(pid) == started)
        qWarning().noquote() << "monitoring: the relay (process" << pid << ") did not end";
}

qint64 RelayProcess::startTime(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = f.readAll();
    // The command name in parentheses may hold blanks: the fields are
    // counted from after its closing parenthesis (state is field 3).
    const int close = stat.lastIndexOf(')');
    if (close < 0)
        return -1;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // A process that ended but is not reaped yet is no relay any more.
    if (fields.value(0) == "Z" || fields.size() < 20)
        return -1;
    bool ok = false;
    const qint64 t = fields.at(19).toLongLong(&ok); // field 22: starttime
    return ok ? t : -1;
}
