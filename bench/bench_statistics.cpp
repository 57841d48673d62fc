// What one verdict costs the result counters.
//
//   build/bench/bench_statistics
//
// 8 cameras and 4 stages: every verdict writes the 45 rows "C<c>_D<s>" of
// "ResStatistics.db" (cameras 0-7 and 8, stages 0-3 and 8), and a stage of a
// cycle brings 8 verdicts. Measured on the working folder's file system (a
// temporary folder), in one thread. The context lines name the machine.
#include "main.h"
#include "resstatisticsparam.h"
#include "statisticswidget.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

struct Folder {
    QTemporaryDir dir;
    Folder()
    {
        QDir::setCurrent(dir.path());
        QFile::copy(QStringLiteral(MP_WORKDIR_TEMPLATE "/ResStatisticsNULL.db"), "ResStatisticsNULL.db");
        QDir().mkpath("ResStatistics");
        numCamera = 8;
        gDNum = 4;
    }
};

// Before: each of the 45 row updates is its own commit, as when the file was
// written statement by statement.
void BM_SaveOneCommitPerRow(benchmark::State& state)
{
    Folder folder;
    ResStatisticsParam stats;
    for (auto _ : state) {
        ++stats.liveCount.cameraCounts[3].detectCounts[1].okList[10];
        stats.saveCount(stats.liveCount, QSqlQuery(stats.resDb));
    }
    state.counters["rows"] = 45;
}
BENCHMARK(BM_SaveOneCommitPerRow)->Unit(benchmark::kMillisecond);

// After: the 45 rows in one transaction.
void BM_SaveOneTransaction(benchmark::State& state)
{
    Folder folder;
    ResStatisticsParam stats;
    for (auto _ : state) {
        ++stats.liveCount.cameraCounts[3].detectCounts[1].okList[10];
        stats.save();
    }
    state.counters["rows"] = 45;
}
BENCHMARK(BM_SaveOneTransaction)->Unit(benchmark::kMillisecond);

// One verdict as the detection cycle gives it: count, recompute, save, and
// redraw the (hidden) statistics window.
void BM_AddVerdict(benchmark::State& state)
{
    Folder folder;
    ResStatisticsParam stats;
    gpResStatisticsParam = &stats;
    int n = 0;
    for (auto _ : state) {
        ++n;
        stats.Add(10, (n % 17) != 0, n % 8, n % 4);
    }
    gpResStatisticsParam = nullptr;
}
BENCHMARK(BM_AddVerdict)->Unit(benchmark::kMillisecond);

// A stage of one cycle: 8 cameras' verdicts.
void BM_StageOf8Cameras(benchmark::State& state)
{
    Folder folder;
    ResStatisticsParam stats;
    gpResStatisticsParam = &stats;
    for (auto _ : state)
        for (int c = 0; c < 8; ++c)
            stats.Add(10, true, c, 1);
    gpResStatisticsParam = nullptr;
}
BENCHMARK(BM_StageOf8Cameras)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::AddCustomContext("counters", "8 cameras x 4 stages, 45 rows per verdict");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
