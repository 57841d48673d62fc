// What one verdict costs the result counters.
//
//   build/bench/bench_statistics [--slow-disk-ms MS]
//
// After the timings it runs itself twice more on a slow disk (the slowdisk
// shim preloaded: every write and sync of "ResStatistics.db" and its journal
// takes MS, default 500 ms): a stage of 8 cameras' verdicts every 250 ms for
// 6 s while a 5 ms timer watches the GUI thread, once as the panel did
// before (the GUI thread waits for each write: "before") and once with the
// writer thread ("after"). It prints the longest pause of the GUI thread
// and whether every count reached the file once the run was over.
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
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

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

// One run on the slow disk (this process has the shim preloaded): prints
// "<longest pause ms> <verdicts> <verdicts stored>".
int slowDiskRun(bool writeBehind)
{
    Folder folder;
    ResStatisticsParam::writeBehind = writeBehind;
    ResStatisticsParam stats;
    gpResStatisticsParam = &stats;
    // The statistics window is made by the first verdict; made here, its
    // cost is not taken for a write's.
    if (!StatisticsWidget::instance)
        StatisticsWidget::instance = new StatisticsWidget(nullptr);
    qputenv("SLOWDISK_MATCH", "ResStatistics.db");
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    int verdicts = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = qMax(longest, now - last);
        last = now;
    });
    QTimer stage;
    QObject::connect(&stage, &QTimer::timeout, [&] {
        for (int c = 0; c < 8; ++c, ++verdicts)
            stats.Add(10, c != 3, c, 1);
    });
    tick.start(5);
    stage.start(250);
    QTimer::singleShot(6000, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    tick.stop();
    stage.stop();
    qunsetenv("SLOWDISK_MATCH");
    stats.flush(-1);
    int stored = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench-read");
        db.setDatabaseName("ResStatistics.db");
        if (db.open()) {
            // The cameras' rows of the stage counted (the all-cameras rows
            // are not kept up by the counting).
            QSqlQuery q("SELECT value1, value2 FROM resstatistics WHERE name LIKE 'C_\\_D1' ESCAPE '\\' AND name <> 'C8_D1'", db);
            while (q.next())
                for (int v : ResStatisticsParam::parseHours(q.value(0).toString()) +
                                 ResStatisticsParam::parseHours(q.value(1).toString()))
                    stored += v;
        }
    }
    QSqlDatabase::removeDatabase("bench-read");
    gpResStatisticsParam = nullptr;
    std::printf("%lld %d %d\n", longest, verdicts, stored);
    return 0;
}

void slowDiskPauses(const char* self, const QString& ms)
{
    std::printf("\nGUI thread's longest pause from the result statistics on a slow disk\n"
                "(every write and sync of ResStatistics.db takes %s ms; 8 cameras x 4 stages, a stage of 8 verdicts every 250 ms for 6 s)\n",
                qPrintable(ms));
    for (const char* mode : {"before", "after"}) {
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LD_PRELOAD", SLOWDISK);
        env.insert("SLOWDISK_MS", ms);
        run.setProcessEnvironment(env);
        run.start(QString::fromLocal8Bit(self), {"--slow-disk-run", mode});
        run.waitForFinished(600000);
        const QStringList f = QString::fromLatin1(run.readAllStandardOutput()).trimmed().split(' ');
        if (f.size() != 3) {
            std::printf("  %-6s  failed: %s\n", mode, run.readAllStandardError().right(400).constData());
            continue;
        }
        std::printf("  %-6s  longest pause %6s ms   verdicts %s, stored once the run was over %s\n",
                    mode, qPrintable(f[0]), qPrintable(f[1]), qPrintable(f[2]));
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--slow-disk-run")
        return slowDiskRun(QByteArray(argv[2]) == "after");
    QString slowMs = QStringLiteral("500");
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == "--slow-disk-ms") {
            slowMs = QString::fromLocal8Bit(argv[i + 1]);
            for (int j = i; j + 2 < argc; ++j)
                argv[j] = argv[j + 2];
            argc -= 2;
            break;
        }
    benchmark::Initialize(&argc, argv);
    benchmark::AddCustomContext("counters", "8 cameras x 4 stages, 45 rows per verdict");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    slowDiskPauses(argv[0], slowMs);
    return 0;
}
