// Speed of the region masks, the region store and the frame conversions.
//
//   build/bench/bench_regions
//
// Frames are 1920 x 1080 (a GigE camera) and 640 x 512 (a thermal camera);
// the store is 8 stages x 50 rectangle regions in a temporary "PARAM.db".
// Google Benchmark prints the machine it ran on before the figures.
#include "cammersingleton.h"
#include "cammerwidgetbase.h"
#include "conversions.h"
#include "main.h"
#include "polygon.h"
#include "polygonmask.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace {

// A freehand outline of n vertices around (cx, cy), as a finger draws it.
std::vector<QPoint> freehand(int n, int cx, int cy, int r)
{
    // Vertices are spaced evenly in angle, and the radius swings 15 % either way over seven lobes.
    // With r = 250 around (400, 300) the outline reaches from about x 113 to 687 and y 13 to 587,
    // so it stays inside the mask area used below.
    std::vector<QPoint> pts;
    for (int k = 0; k < n; ++k) {
        const double a = 2 * M_PI * k / n;
        const double rr = r * (1.0 + 0.15 * std::sin(7 * a));
        pts.emplace_back(cx + int(rr * std::cos(a)), cy + int(rr * std::sin(a)));
    }
    return pts;
}

void PolygonMask(benchmark::State& state)
{
    const std::vector<QPoint> pts = freehand(int(state.range(0)), 400, 300, 250);
    // QRect built from two corner points includes both corners, so 700 - 100 + 1 gives 601 columns
    // and 0 to 600 gives 601 rows, matching the label.
    const QRect area(QPoint(100, 0), QPoint(700, 600));
    for (auto _ : state)
        benchmark::DoNotOptimize(StrictPolygonMask(pts.data(), int(pts.size()), area));
    state.SetLabel("601 x 601 mask");
}
// The argument is the vertex count, from a plain octagon up to a dense finger trace.
BENCHMARK(PolygonMask)->Arg(8)->Arg(500)->Arg(4000)->Unit(benchmark::kMillisecond);

// The same mask by one point-in-polygon test per pixel, for comparison.
void PolygonMaskPerPixel(benchmark::State& state)
{
    const std::vector<QPoint> q = freehand(int(state.range(0)), 400, 300, 250);
    std::vector<cv::Point> contour;
    for (const QPoint& p : q)
        contour.emplace_back(p.x(), p.y());
    for (auto _ : state) {
        cv::Mat mask(601, 601, CV_8UC1);
        for (int r = 0; r < mask.rows; ++r)
            for (int c = 0; c < mask.cols; ++c)
                mask.at<uchar>(r, c) = cv::pointPolygonTest(contour, cv::Point2f(float(100 + c), float(r)), false) > 0 ? 255 : 0;
        benchmark::DoNotOptimize(mask.data);
    }
    state.SetLabel("601 x 601 mask");
}
BENCHMARK(PolygonMaskPerPixel)->Arg(8)->Arg(500)->Unit(benchmark::kMillisecond);

// One 4-byte frame to one byte a pixel (grey or hue) of varied colours.
void PixelsToPlane(benchmark::State& state, void (*convert)(uchar*, const int*, int, int))
{
    const int w = int(state.range(0)), h = int(state.range(1));
    std::vector<int> pixels(size_t(w) * h);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = int(i * 2654435761u);
    std::vector<uchar> out(size_t(w) * h);
    for (auto _ : state)
        convert(out.data(), pixels.data(), w, h);
    // Counting one item per pixel makes the report a pixel rate, comparable across frame sizes.
    state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK_CAPTURE(PixelsToPlane, gray, RGBA2Gray)->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PixelsToPlane, hue, RGBA2Hue)->Args({1920, 1080})->Unit(benchmark::kMillisecond);

void Yv12ToRgb32(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    // A YV12 frame is a full-size luma plane plus two quarter-size chroma planes: 640 x 512 takes
    // 327,680 + 163,840 = 491,520 bytes. Every byte is the same value, so the timing does not
    // depend on the picture's content.
    std::vector<uchar> src(size_t(w) * h * 3 / 2, 100);
    std::vector<uchar> out(size_t(w) * h * 4);
    for (auto _ : state)
        YV12_to_RGB32(src.data(), out.data(), w, h, false, false);
    state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK(Yv12ToRgb32)->Args({640, 512})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

// Holds a SQLite connection named "dbIn" to a fresh "PARAM.db" in a temporary folder for one
// benchmark. The folder member is built before the constructor body runs, so its path is valid
// there.
struct StoreTable {
    QTemporaryDir dir;
    StoreTable()
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dbIn"));
        db.setDatabaseName(dir.filePath(QStringLiteral("PARAM.db")));
        db.open();
        QSqlQuery(db).exec(QStringLiteral("create table cammer0 (name text, value text)"));
    }
    ~StoreTable()
    {
        QSqlDatabase::database(QStringLiteral("dbIn"), false).close();
        // The connection is closed and its name removed, so the next benchmark's StoreTable can
        // add "dbIn" again without clashing with a connection that is still registered.
        QSqlDatabase::removeDatabase(QStringLiteral("dbIn"));
    }
};

// Every stage full of rectangles.
void fillStore(CammerSingleton& s)
{
    for (int g = 0; g < kStages; ++g) {
        s.roiNum[g] = kRegionsPerStage;
        for (int j = 0; j < kRegionsPerStage; ++j)
            s.SetDefaultRegion(g, j, 1.0f, 1.0f);
    }
}

void StoreSave(benchmark::State& state)
{
    StoreTable table;
    auto view = std::make_unique<CammerWidgetBase>(0);
    // The store is first loaded from the empty table, then filled, so each timed save writes the
    // same full set of regions.
    view->savedStore->LoadDatafromFile(view.get());
    CammerSingleton& s = *view->savedStore;
    fillStore(s);
    for (auto _ : state)
        benchmark::DoNotOptimize(s.SaveDatatoFile());
    state.SetLabel("400 regions, one transaction");
}
BENCHMARK(StoreSave)->Unit(benchmark::kMillisecond);

void StoreLoad(benchmark::State& state)
{
    StoreTable table;
    {
        auto view = std::make_unique<CammerWidgetBase>(0);
        view->savedStore->LoadDatafromFile(view.get());
        fillStore(*view->savedStore);
        view->savedStore->SaveDatatoFile();
    }
    auto view = std::make_unique<CammerWidgetBase>(0);
    // Image buffers are sized for a 1920 x 1080 frame before any load is timed.
    view->AllocateImageBuffers(1920, 1080, false, 2, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(view->savedStore->LoadDatafromFile(view.get()));
    state.SetLabel("400 regions with masks");
}
BENCHMARK(StoreLoad)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt's SQL drivers need a QCoreApplication instance to exist before any connection is added.
    QCoreApplication app(argc, argv);
    // Set before the benchmarks run, because the store benchmarks create their views afterwards.
    gShowW = 1920;
    gShowH = 1080;
    std::printf("region store: %zu bytes per store (two per camera view)\n", sizeof(CammerSingleton));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
