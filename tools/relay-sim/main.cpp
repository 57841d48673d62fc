// relay-sim: the fake monitoring relay as a program, for the demo and for
// checks by hand.
//
//   relay-sim [--port N] [--listen-delay-ms N] [--delay-ms N] [--silent]
//             [--flags cntserver,register,needokimg,needvideo] [--record FILE]
//             [--raw huge-length|endless-header] [CONFIG]
//
// CONFIG is the configuration file's path, as the panel passes it to its
// relay program; it is recorded as {"config": CONFIG}. Every request is
// written as one JSON line {"ms","url","body"} to standard output (or
// appended to FILE). With --raw it breaks the framing instead (see
// rawrelay.h) and records what happens as {"event": ...} lines. Commands on
// standard input, one a line:
//   flags <names...>   the flags that are true from now on (none: all false)
//   silent on|off      stop or resume answering
//   delay <ms>         answer this late
//   drop               close the panel's connection (keep listening)
//   stop | start       stop listening / listen again
//   quit
#include "rawrelay.h"
#include "relaysim.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QMutex>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

QJsonObject flagsFrom(const QStringList& names)
{
    QJsonObject o;
    for (const char* key : {"cntserver", "register", "needokimg", "needvideo"})
        o.insert(QLatin1String(key), names.contains(QLatin1String(key)));
    return o;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.addHelpOption();
    p.addOption({"port", "Port on 127.0.0.1.", "n", "10431"});
    p.addOption({"listen-delay-ms", "Start listening this late.", "ms", "0"});
    p.addOption({"delay-ms", "Answer this late.", "ms", "0"});
    p.addOption({"silent", "Never answer."});
    p.addOption({"flags", "Heartbeat flags that are true, comma separated.", "names", ""});
    p.addOption({"record", "Append the requests to this file instead of standard output.", "file"});
    p.addOption({"raw", "Break the framing: huge-length or endless-header.", "mode"});
    p.addPositionalArgument("config", "The configuration file (as the panel passes it).", "[CONFIG]");
    p.process(app);

    RelaySim relay;
    relay.setFlags(flagsFrom(p.value("flags").split(',', Qt::SkipEmptyParts)));
    relay.setDelayMs(p.value("delay-ms").toInt());
    relay.setSilent(p.isSet("silent"));

    QMutex outLock;
    QFile out;
    if (p.isSet("record"))
        out.setFileName(p.value("record"));
    if (p.isSet("record") ? !out.open(QIODevice::WriteOnly | QIODevice::Append) : !out.open(stdout, QIODevice::WriteOnly)) {
        std::fprintf(stderr, "relay-sim: cannot write the record\n");
        return 1;
    }
    auto record = [&](const QJsonObject& line) {
        QMutexLocker lock(&outLock);
        out.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + "\n");
        out.flush();
    };
    if (!p.positionalArguments().isEmpty())
        record(QJsonObject{{"config", p.positionalArguments().first()}});
    const quint16 port = quint16(p.value("port").toUInt());
    if (p.isSet("raw")) {
        RawRelay::Mode mode;
        if (!RawRelay::parseMode(p.value("raw"), &mode)) {
            std::fprintf(stderr, "relay-sim: unknown --raw mode\n");
            return 2;
        }
        RawRelay raw(mode);
        raw.event = [&](const QString& e) { record(QJsonObject{{"event", e}}); };
        if (!raw.start(port)) {
            std::fprintf(stderr, "relay-sim: cannot listen on 127.0.0.1:%u\n", unsigned(port));
            return 1;
        }
        return app.exec();
    }
    relay.onReceive = [&](const RelaySim::Received& r) {
        record(QJsonObject{{"ms", double(r.ms)}, {"url", r.url}, {"body", r.body}});
    };

    auto listen = [&] {
        if (!relay.start(port)) {
            std::fprintf(stderr, "relay-sim: cannot listen on 127.0.0.1:%u\n", unsigned(port));
            QCoreApplication::exit(1);
            return;
        }
        std::fprintf(stderr, "relay-sim: listening on 127.0.0.1:%u\n", unsigned(relay.port()));
    };
    QTimer::singleShot(p.value("listen-delay-ms").toInt(), &app, listen);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    auto command = [&](const QString& line) {
        const QStringList words = line.simplified().split(' ', Qt::SkipEmptyParts);
        if (words.isEmpty())
            return;
        const QString cmd = words.first();
        if (cmd == "flags")
            relay.setFlags(flagsFrom(words.mid(1).join(',').split(',', Qt::SkipEmptyParts)));
        else if (cmd == "silent")
            relay.setSilent(words.value(1) != "off");
        else if (cmd == "delay")
            relay.setDelayMs(words.value(1).toInt());
        else if (cmd == "drop")
            relay.dropConnections();
        else if (cmd == "stop")
            relay.stop();
        else if (cmd == "start")
            listen();
        else if (cmd == "quit")
            QCoreApplication::quit();
        else
            std::fprintf(stderr, "relay-sim: unknown command %s\n", qPrintable(cmd));
    };
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buf[4096];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) { // end of input: keep running until killed
            input.setEnabled(false);
            return;
        }
        pending.append(buf, int(n));
        for (int nl; (nl = pending.indexOf('\n')) >= 0;) {
            command(QString::fromUtf8(pending.left(nl)));
            pending.remove(0, nl + 1);
        }
    });
    return app.exec();
}
