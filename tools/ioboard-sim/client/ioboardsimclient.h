#pragma once
// Runs the IO-board simulator (tools/ioboard-sim) for a test or a benchmark:
// starts it, learns the pseudo-terminal's slave path (the panel's serial
// device), sends it standard-input commands and waits for their
// acknowledgement, and reads its record. Every wait is bounded. The
// simulator ends with the process that started it.
#include "childprocess.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

class IOBoardSimClient {
public:
    // One line of the record.
    struct Event {
        double ms = 0;       // since the simulator started
        QString kind;        // "cmd", "in", "bad", "unplug" or "plug"
        int command = -1;    // for "cmd"
        int value = 0;       // command value, or the input word for "in"
        QString bytes;       // "cmd": the frame; "bad": the skipped bytes
    };

    ~IOBoardSimClient() { stop(); }

    static QString program() { return QStringLiteral(IOBOARD_SIM_PROGRAM); }

    // Starts the simulator with these options (a --record file of its own is
    // added, and a --link of its own unless the options name one: see
    // devicePath) and waits for the slave's path. False, with error(), on
    // failure.
    bool start(const QStringList& options = {}, int timeoutMs = 10000)
    {
        if (!dir.isValid()) {
            failure = "no temporary folder";
            return false;
        }
        recordFile = dir.filePath("record.log");
        read = Record();
        QStringList args{"--record", recordFile};
        link.clear();
        if (!options.contains("--link")) {
            link = dir.filePath("ttyIO");
            args << "--link" << link;
        }
        process.setProgram(program());
        process.setArguments(args + options);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start();
        if (!process.waitForStarted(timeoutMs)) {
            failure = "did not start: " + process.errorString();
            return false;
        }
        slave = readLine(timeoutMs);
        if (!slave.startsWith('/')) {
            failure = "no slave path: " + slave + QString::fromLocal8Bit(process.readAllStandardError());
            return false;
        }
        return true;
    }

    void stop()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(5000)) {
            // Killed, the simulator leaves its link to a line number that the
            // machine gives out again at once: a panel still looking for its
            // board must not find another test's line under it.
            if (!link.isEmpty())
                QFile::remove(link);
            process.kill();
            process.waitForFinished(5000);
        }
    }

    QString slavePath() const { return slave; }
    // The simulator's process id (0 while it does not run).
    qint64 processId() const { return process.processId(); }
    // The path for the line's user to open: the simulator's link in this
    // client's own folder (else the slave). A serial port is locked under the
    // name it is opened by (a lock file in /run/lock), and pseudo-terminal
    // numbers are the whole machine's, given out again as soon as they are
    // free: a line opened as /dev/pts/N meets the lock, or the retries, of
    // any program that used N before, in another test or work tree. The
    // link's name is this test's alone and goes away with its simulator.
    QString devicePath() const { return link.isEmpty() ? slave : link; }
    QString recordPath() const { return recordFile; }
    QString error() const { return failure; }
    QProcess& sim() { return process; }

    // Sends one standard-input command and waits for its "ok". The lines the
    // simulator printed before the "ok" (the answer of "status") are in output.
    bool command(const QString& line, QStringList* output = nullptr, int timeoutMs = 5000)
    {
        process.write(line.toUtf8() + '\n');
        process.waitForBytesWritten(timeoutMs);
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            const QString got = readLine(int(deadline.remainingTime()));
            if (got == "ok " + line)
                return true;
            if (got.startsWith("error ")) {
                failure = got;
                return false;
            }
            if (!got.isEmpty() && output)
                *output << got;
        }
        failure = "no answer to: " + line;
        return false;
    }

    // The record as it is now: its ended lines. It is read on from where
    // the last look ended: a wait looks many times a second, and parsing a
    // long run's whole record each time took a core from the panel that a
    // benchmark measures.
    QList<Event> events() const
    {
        static const QRegularExpression cmdLine("^(\\S+) \\S+ cmd (\\d+) 0x([0-9a-f]+) (.*)$");
        static const QRegularExpression inLine("^(\\S+) \\S+ in 0x([0-9a-f]+)$");
        static const QRegularExpression badLine("^(\\S+) \\S+ bad (.*)$");
        static const QRegularExpression plugLine("^(\\S+) \\S+ (unplug|plug)\\b.*$");
        QFile f(recordFile);
        if (!f.open(QIODevice::ReadOnly))
            return read.events;
        if (f.size() < read.bytes)
            read = Record(); // a new record under the same name
        if (!f.seek(read.bytes))
            return read.events;
        const QByteArray more = f.readAll();
        read.bytes += more.size();
        read.partial += more;
        const int end = read.partial.lastIndexOf('\n');
        if (end < 0)
            return read.events;
        const QString complete = QString::fromUtf8(read.partial.left(end));
        read.partial.remove(0, end + 1);
        for (const QString& line : complete.split('\n', Qt::SkipEmptyParts)) {
            Event e;
            QRegularExpressionMatch m;
            if ((m = cmdLine.match(line)).hasMatch()) {
                e.kind = "cmd";
                e.command = m.captured(2).toInt();
                e.value = m.captured(3).toInt(nullptr, 16);
                e.bytes = m.captured(4);
            } else if ((m = inLine.match(line)).hasMatch()) {
                e.kind = "in";
                e.value = m.captured(2).toInt(nullptr, 16);
            } else if ((m = badLine.match(line)).hasMatch()) {
                e.kind = "bad";
                e.bytes = m.captured(2);
            } else if ((m = plugLine.match(line)).hasMatch()) {
                e.kind = m.captured(2);
            } else {
                continue;
            }
            e.ms = m.captured(1).toDouble();
            read.events << e;
        }
        return read.events;
    }

    // The commands received with this number (all when -1).
    QList<Event> commands(int number = -1) const
    {
        QList<Event> list;
        for (const Event& e : events())
            if (e.kind == "cmd" && (number < 0 || e.command == number))
                list << e;
        return list;
    }

    // Waits until the record satisfies the predicate; `step` runs between
    // looks (a test's poll pass, or an event loop).
    bool waitFor(const std::function<bool(const QList<Event>&)>& done, const std::function<void()>& step = {},
                 int timeoutMs = 10000) const
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!done(events())) {
            if (deadline.hasExpired())
                return false;
            if (step)
                step();
            else
                QThread::msleep(1);
        }
        return true;
    }

private:
    // What events() has read of the record so far.
    struct Record {
        QList<Event> events;
        qint64 bytes = 0;   // of the file
        QByteArray partial; // the start of a line not yet ended
    };
    mutable Record read;

    QString readLine(int timeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!process.canReadLine()) {
            if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
                return QString();
            process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        }
        return QString::fromUtf8(process.readLine()).trimmed();
    }

    QTemporaryDir dir;
    ChildProcess process;
    QString slave;
    QString link;
    QString recordFile;
    QString failure;
};
