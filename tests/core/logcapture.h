#pragma once
// Every log line of the test's process, from any thread, while it is
// installed: for tests that a failure is logged, and how often.
#include <QMutex>
#include <QStringList>
#include <QtGlobal>

class LogCapture {
public:
    // Starts afresh and takes the log from here on.
    void install()
    {
        clear();
        previous = qInstallMessageHandler(&LogCapture::record);
    }
    void uninstall() { qInstallMessageHandler(previous); }

    static QStringList lines()
    {
        QMutexLocker lock(&mutex());
        return store();
    }
    // The lines containing `part`.
    static int count(const QString& part) { return lines().filter(part).size(); }
    static void clear()
    {
        QMutexLocker lock(&mutex());
        store().clear();
    }

private:
    static void record(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        QMutexLocker lock(&mutex());
        store() << text;
    }
    static QMutex& mutex()
    {
        static QMutex m;
        return m;
    }
    static QStringList& store()
    {
        static QStringList s;
        return s;
    }
    QtMessageHandler previous = nullptr;
};
