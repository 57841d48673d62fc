#pragma once
// The log lines written while a test runs (from any thread), for checks on
// what was logged. Debug and info lines are kept only here.
#include <QMutex>
#include <QStringList>
#include <QtGlobal>

class LogCapture {
public:
    void start()
    {
        QMutexLocker l(&lock());
        lines().clear();
        previous() = qInstallMessageHandler(&LogCapture::handle);
    }
    void stop() { qInstallMessageHandler(previous()); }
    static int count(const QString& text)
    {
        QMutexLocker l(&lock());
        return lines().filter(text).size();
    }
    static bool contains(const QString& line)
    {
        QMutexLocker l(&lock());
        return lines().contains(line);
    }

private:
    static QMutex& lock()
    {
        static QMutex m;
        return m;
    }
    static QStringList& lines()
    {
        static QStringList l;
        return l;
    }
    static QtMessageHandler& previous()
    {
        static QtMessageHandler p = nullptr;
        return p;
    }
    static void handle(QtMsgType type, const QMessageLogContext& ctx, const QString& msg)
    {
        {
            QMutexLocker l(&lock());
            lines().append(msg);
        }
        if (type != QtDebugMsg && type != QtInfoMsg && previous())
            previous()(type, ctx, msg);
    }
};
