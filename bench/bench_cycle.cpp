// bench_cycle [--cycles N] [--sizes LIST] [--cameras LIST] [--relay off|dead|fake|silent|stuck|hung]
//             [--before PANEL] [--sensor mono|colour]
//
// Plays machine cycles on the IO-board simulator to mouldpanel guarding the
// stand-in cameras' synthetic mould (50 defect regions per camera, the mould
// stage only, delay 0.5 s) and prints, for each picture size and camera count:
//   hold:    the input edge (the simulator's record) to the clamp hold command
//            on the wire;
//   verdict: the stage's delay running out (the panel's "TimerUp start" log
//            line) to the releasing command on the wire.
// Median and 99th percentile in milliseconds. With --before, each figure is
// taken first with that other mouldpanel build (an older one, say), then
// with this build's, back to back. --sensor colour gives colour cameras
// (judged on their grey) in place of grey ones.
//
// --relay switches the panel's monitoring link on and gives it a relay on
// 127.0.0.1:10431: none listening (dead), the fake relay answering every flag
// true with the screen video on (fake), one that takes the connection and
// never answers (silent), one that stops reading after its first request
// (stuck), or one that listens and never accepts, its accept queue full, so
// that every connect waits for the panel's connect limit (hung). Run it in a
// network namespace of its own, e.g.
//   unshare -n sh -c 'ip link set lo up && bench_cycle --relay dead'
//
// --logs DIR keeps each run's panel log there, with the simulator's record
// of the board's words ("<size>-<build>-<cameras>.log" and ".record"), for a
// look at a cycle that went wrong.
#include "benchrun.h"
#include "hungrelay.h"
#include "relaysim.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>
#include <algorithm>
#include <cstdio>

namespace {

using namespace benchrun;

struct Figures {
    QVector<double> hold;
    QVector<double> verdict;
    int lost = 0; // cycles without a hold or a release (a camera stalled)
};

// The wall-clock times (ms since the epoch) of the panel's "TimerUp start" lines.
QVector<qint64> inspectionStarts(const PanelRun& run)
{
    static const QRegularExpression line(R"(^\[\w\d+ (\d{8}-\d{6}\.\d{3}) [^\]]*\] \*+TimerUp start)");
    QVector<qint64> list;
    for (const QString& l : run.log().split('\n')) {
        const auto m = line.match(l);
        if (m.hasMatch())
            list << QDateTime::fromString(m.captured(1), "yyyyMMdd-hhmmss.zzz").toMSecsSinceEpoch();
    }
    return list;
}

// Record time (ms since the simulator started) to wall clock: the record's
// second column is the wall-clock time of day.
qint64 recordWallClock(const PanelRun& run, double recordMs)
{
    QFile f(run.board.recordPath());
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QString first = QString::fromUtf8(f.readLine()).trimmed();
    const QStringList cols = first.split(' ');
    const double firstMs = cols.value(0).toDouble();
    const QTime firstTime = QTime::fromString(cols.value(1), "hh:mm:ss.zzz");
    QDateTime firstWall(QDate::currentDate(), firstTime);
    // A run that went past midnight began on the day before.
    if (firstWall > QDateTime::currentDateTime().addSecs(3600))
        firstWall = firstWall.addDays(-1);
    return firstWall.toMSecsSinceEpoch() + qint64(recordMs - firstMs);
}

// The panel's monitoring link on, with or without the screen video.
bool switchMonitoringOn(const PanelRun& run, bool video)
{
    const QString path = run.work + "/cnt_net/config.json";
    QFile in(path);
    QJsonObject o;
    if (in.open(QIODevice::ReadOnly))
        o = QJsonDocument::fromJson(in.readAll()).object();
    in.close();
    o.insert("device_worknetfunc", true);
    o.insert("device_workvideo", video);
    QDir().mkpath(run.work + "/cnt_net");
    QFile out(path);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(QJsonDocument(o).toJson()) > 0;
}

// The panel's log and the simulator's record of a run, kept as `name` in `dir`.
void keepLogs(const PanelRun& run, const QString& dir, const QString& name)
{
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QFile log(dir + "/" + name + ".log");
    if (log.open(QIODevice::WriteOnly | QIODevice::Truncate))
        log.write(run.log().toUtf8());
    const QString record = dir + "/" + name + ".record";
    QFile::remove(record);
    QFile::copy(run.board.recordPath(), record);
}

bool measure(const QString& program, int cameras, const QString& size, int cycles, const QString& relayMode,
             bool colour, Figures& out, const QString& logs, const QString& name)
{
    PanelRun run;
    run.program = program;
    RelaySim relay;
    HungRelay hung;
    QStringList setup = setupArgs(cameras, size, 50, "1", {"D1=5"});
    if (colour)
        setup << "--colour" << "--set" << "isColorMode=1" << "--set" << "isGrayNotHue=1";
    if (!told(run, run.prepare(setup)))
        return false;
    if (relayMode != "off") {
        if (!switchMonitoringOn(run, relayMode == "fake")) {
            std::fprintf(stderr, "cannot write the network configuration\n");
            return false;
        }
        relay.setFlags(QJsonObject{{"cntserver", true}, {"register", true}, {"needokimg", true}, {"needvideo", true}});
        relay.setSilent(relayMode == "silent");
        if (relayMode == "stuck")
            relay.onReceive = [&relay](const RelaySim::Received&) {
                if (relay.count() == 1)
                    relay.setDelayMs(24 * 3600 * 1000);
            };
        if (relayMode == "hung") {
            if (!hung.start(10431, 0, true)) {
                std::fprintf(stderr, "the hung relay cannot listen on 127.0.0.1:10431\n");
                return false;
            }
        } else if (relayMode != "dead" && !relay.start(10431)) {
            std::fprintf(stderr, "the fake relay cannot listen on 127.0.0.1:10431\n");
            return false;
        }
    }
    if (!told(run, run.start(standins(cameras, size, colour ? "sensor=colour" : "sensor=mono"), kRest)))
        return false;
    QVector<qint64> verdictWall;
    int lost = 0;
    for (int i = 0; i < cycles; ++i) {
        const double t0 = run.input("set 0");
        const double hold = t0 < 0 ? -1 : run.waitWord(kRest | kClamp, t0, 10000);
        const double release = hold < 0 ? -1 : run.waitWord(kRest, hold, 30000);
        if (release < 0) {
            // Told, counted and not measured; a few in a row end the run.
            std::fprintf(stderr, "cycle %d: no %s; the panel's log ends:\n%s\n", i + 1, hold < 0 ? "hold" : "release",
                         qPrintable(run.log().right(1500)));
            if (++lost > cycles / 10) {
                run.stop();
                keepLogs(run, logs, name);
                return false;
            }
        } else {
            out.hold << hold - t0;
            verdictWall << recordWallClock(run, release);
        }
        run.closeMould();
        if (lost > 0 && release < 0)
            run.waitWord(kRest, t0, 10000); // let the panel recover its rest word
    }
    out.lost = lost;
    if (relayMode != "off" && relayMode != "dead" && relayMode != "hung")
        std::printf("relay %s: %d requests received\n", qPrintable(relayMode), relay.count());
    relay.stop();
    run.stop();
    keepLogs(run, logs, name);
    // Each verdict against the inspection that started last before it.
    const QVector<qint64> starts = inspectionStarts(run);
    for (qint64 v : verdictWall) {
        qint64 start = -1;
        for (qint64 s : starts)
            if (s <= v)
                start = s;
        if (start >= 0)
            out.verdict << double(v - start);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    Program program(argc, argv);
    QCommandLineParser& args = program.args;
    args.addOption({"cycles", "machine cycles per camera count", "n", "100"});
    args.addOption({"sizes", "camera picture sizes", "list", "1920x1080,1280x1024"});
    args.addOption({"cameras", "camera counts", "list", "1,8"});
    args.addOption({"relay", "monitoring relay: off, dead, fake, silent, stuck or hung", "mode", "off"});
    args.addOption({"before", "another mouldpanel to measure first, back to back", "path"});
    args.addOption({"sensor", "camera sensor: mono or colour", "kind", "mono"});
    args.addOption({"logs", "keep each run's panel log and board record in this folder", "dir"});
    program.begin();
    const int cycles = qMax(5, args.value("cycles").toInt());
    const bool colour = args.value("sensor") == "colour";
    std::printf("%s cameras, 50 defect regions each, mould stage only, delay 0.5 s, %d cycles each\n",
                colour ? "colour" : "grey", cycles);
    const QString relayMode = args.value("relay");
    if (!QStringList{"off", "dead", "fake", "silent", "stuck", "hung"}.contains(relayMode)) {
        std::fprintf(stderr, "unknown relay mode %s\n", qPrintable(relayMode));
        return 1;
    }
    std::printf("monitoring link: %s\n", relayMode == "off" ? "off" : qPrintable("on, relay " + relayMode));
    QList<QPair<QString, QString>> builds;
    if (args.isSet("before")) {
        builds << qMakePair(QStringLiteral("before"), args.value("before"));
        std::printf("before: %s\nafter:  %s\n", qPrintable(args.value("before")), MOULDPANEL);
    }
    builds << qMakePair(QString(args.isSet("before") ? "after" : "this"), QString(MOULDPANEL));
    std::printf("%-10s %-7s %-8s %-28s %10s %10s\n", "size", "build", "cameras", "interval", "median ms", "p99 ms");
    for (const QString& size : args.value("sizes").split(',', Qt::SkipEmptyParts)) {
        for (const QString& n : args.value("cameras").split(',', Qt::SkipEmptyParts)) {
            for (const auto& build : builds) {
                Figures f;
                const QString name = QString("%1-%2-%3").arg(size, build.first, n);
                if (!measure(build.second, n.toInt(), size, cycles, relayMode, colour, f, args.value("logs"), name))
                    return 1;
                std::printf("%-10s %-7s %-8s %-28s %10.1f %10.1f\n", qPrintable(size), qPrintable(build.first),
                            qPrintable(n), "input edge -> hold on wire", percentile(f.hold, 0.5), percentile(f.hold, 0.99));
                std::printf("%-10s %-7s %-8s %-28s %10.1f %10.1f\n", qPrintable(size), qPrintable(build.first),
                            qPrintable(n), "delay end -> verdict on wire", percentile(f.verdict, 0.5),
                            percentile(f.verdict, 0.99));
                if (f.lost)
                    std::printf("%-10s %-7s %-8s %d cycle(s) not measured (see standard error)\n", qPrintable(size),
                                qPrintable(build.first), qPrintable(n), f.lost);
                std::fflush(stdout);
            }
        }
    }
    return 0;
}
