#pragma once
// The log lines written while a test runs (from any thread), for checks on
// what was logged and on which thread. Debug and info lines are kept only
// here unless start is told to pass every line on. A capture still running
// when it goes out of scope (a check failed before stop) is stopped then.
#include <QCoreApplication>
#include <QList>
#include <QMutex>
#include <QStringList>
#include <QThread>
#include <QtGlobal>

class LogCapture {
public:
    struct Line {
        QString text;
        bool guiThread; // written on the application's thread
        QtMsgType type;
    };

    // Forgets the lines kept so far and catches the ones to come; with
    // passAll, debug and info lines still reach the previous handler too.
    // Started again while running, it only forgets.
    void start(bool passAll = false)
    {
        {
            QMutexLocker l(&lock());
            lines().clear();
            passEvery() = passAll;
        }
        if (!running)
            previous() = qInstallMessageHandler(&LogCapture::handle);
        running = true;
    }
    void stop()
    {
        if (!running)
            return;
        qInstallMessageHandler(previous());
        running = false;
    }
    ~LogCapture() { stop(); }
    static int count(const QString& text) { return with(text).size(); }
    // The texts of the lines that contain text.
    static QStringList texts(const QString& text)
    {
        QStringList found;
        for (const Line& kept : with(text))
            found << kept.text;
        return found;
    }
    static bool contains(const QString& line)
    {
        QMutexLocker l(&lock());
        for (const Line& kept : qAsConst(lines()))
            if (kept.text == line)
                return true;
        return false;
    }
    // The lines that contain text, in the order they were written.
    static QList<Line> with(const QString& text)
    {
        QMutexLocker l(&lock());
        QList<Line> found;
        for (const Line& kept : qAsConst(lines()))
            if (kept.text.contains(text))
                found << kept;
        return found;
    }

private:
    bool running = false;

    static QMutex& lock()
    {
        static QMutex m;
        return m;
    }
    static QList<Line>& lines()
    {
        static QList<Line> l;
        return l;
    }
    static QtMessageHandler& previous()
    {
        static QtMessageHandler p = nullptr;
        return p;
    }
    static bool& passEvery()
    {
        static bool all = false;
        return all;
    }
    static void handle(QtMsgType type, const QMessageLogContext& ctx, const QString& msg)
    {
        const QCoreApplication* app = QCoreApplication::instance();
        bool passOn = false;
        {
            QMutexLocker l(&lock());
            lines().append({msg, app && QThread::currentThread() == app->thread(), type});
            passOn = passEvery() || (type != QtDebugMsg && type != QtInfoMsg);
        }
        if (passOn && previous())
            previous()(type, ctx, msg);
    }
};
