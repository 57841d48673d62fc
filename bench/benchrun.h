#pragma once
// What the benchmarks that run the whole panel share: its output words,
// mouldsetup's arguments for a quiet machine, the stand-in cameras' list,
// the steps that say why they failed, and the program's frame.
#include "benchmachine.h"
#include "panelrun.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace benchrun {

constexpr int kRest = 0x0F0;  // the outputs at rest, as the panel's start sets them
constexpr int kClamp = 0x001; // the clamp held

// `cameras` of `size` with `regions` defect regions on `stages`; the alarm
// active high, no input confirmation or watchdog, no product stage, no
// pictures kept; then `more` settings.
inline QStringList setupArgs(int cameras, const QString& size, int regions, const QString& stages,
                             const QStringList& more = {})
{
    QStringList setup{"--cameras", QString::number(cameras), "--size", size, "--regions", QString::number(regions),
                      "--stages", stages};
    for (const QString& s : QStringList{"alarmPolarity=0", "inConfirmTime=0", "noInputTime=0", "isProductDetect=0",
                                        "picNumOK=0", "picNumNG=0"} + more)
        setup << "--set" << s;
    return setup;
}

// The sensor noise of a real camera (sigma 3): on exact frames the engine's
// figures read low.
constexpr double kSensorNoise = 3;

// The stand-in cameras BENCH1, BENCH2, ... of `size`, each with `settings`
// ("sensor=mono", ...) and sensor noise of sigma `noise`.
inline QString standins(int cameras, const QString& size, const QString& settings, double noise = kSensorNoise)
{
    QStringList list;
    for (int c = 0; c < cameras; ++c)
        list << QString("BENCH%1,size=%2,noise=%3,%4").arg(c + 1).arg(size).arg(noise).arg(settings);
    return list.join(';');
}

// The p-quantile (0..1) of the values, -1 for none.
inline double percentile(QVector<double> v, double p)
{
    if (v.isEmpty())
        return -1;
    std::sort(v.begin(), v.end());
    const int i = qBound(0, int(std::ceil(p * v.size())) - 1, v.size() - 1);
    return v[i];
}

// A step of the run that failed says why on standard error.
inline bool told(const PanelRun& run, bool ok)
{
    if (!ok)
        std::fprintf(stderr, "%s\n", qPrintable(run.error));
    return ok;
}

struct OffscreenPlatform {
    OffscreenPlatform() { qputenv("QT_QPA_PLATFORM", "offscreen"); }
};

// The offscreen application and its options (help among them); begin()
// reads them and prints the machine.
class Program : OffscreenPlatform {
public:
    Program(int& argc, char** argv) : app(argc, argv) { args.addHelpOption(); }
    void begin()
    {
        args.process(app);
        std::printf("machine: %s\n", qPrintable(benchMachine()));
    }
    QCommandLineParser args;

private:
    QGuiApplication app;
};

} // namespace benchrun
