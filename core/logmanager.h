#pragma once
// One log file per run in "./cnt_net/workspace/LOG/" (moved aside by size within
// a long run as well), kept from growing without bound, and a crash turned
// into a readable back trace at its end.
//
// Created once at start-up, right after the application object; every
// qDebug/qInfo/qWarning/qCritical/qFatal of every thread then passes through
// outputMessage. Debug lines go to standard error only; the others are appended
// to "log.txt". A fatal message or a crash signal leaves the run's log under the
// name "logFatal<yyyy-MM-dd_HH-mm-ss-zzz>.txt".
#include <QMutex>
#include <QObject>

class LogManager : public QObject {
    Q_OBJECT
public:
    // Rotates the previous run's logs, prunes the log folders, then installs
    // the message handler and the crash handler.
    explicit LogManager(QObject* parent = nullptr);

    static LogManager* __instance;

    static void outputMessage(QtMsgType type, const QMessageLogContext& context, const QString& text);
    // Handler of SIGSEGV, SIGABRT, SIGFPE, SIGBUS and SIGILL.
    static void sigcrash(int signal);

    // Guards the log file. A crash report only tries it, so a thread that
    // crashes while writing a line still gets its report.
    static QMutex& fileMutex();

    // Files kept in the log folder and in the standard-output log folder.
    static constexpr int kKeepLogs = 30;
    static constexpr int kKeepStdoutLogs = 10;
    // "log.txt" is moved aside within a run before it would grow past
    // kRotateBytes, and the log folder's files together (the live log
    // included) stay within kCapBytes: a panel that is never restarted cannot
    // fill its disk with its log.
    static constexpr qint64 kRotateBytes = qint64(16) << 20;
    static constexpr qint64 kCapBytes = qint64(64) << 20;
};

void SignalHandle(const char*, unsigned long);
