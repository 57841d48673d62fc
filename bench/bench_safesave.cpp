// What a safe save costs against the saves it replaced, on the disk the
// working folder lies on (the current folder): "count.txt" after every
// verdict, a base template after every OK cycle with the automatic template
// update (1920 x 1080, grey and colour), and a result picture (JPEG) on the
// result-image thread. The safe save adds the fsync of the file and of its
// folder; the replaced saves left the data to the page cache.
#include "benchmachine.h"
#include "safesave.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QImage frame(QImage::Format format)
{
    QImage img(1920, 1080, format);
    if (format == QImage::Format_Indexed8) {
        QVector<QRgb> grey;
        for (int i = 0; i < 256; ++i)
            grey << qRgb(i, i, i);
        img.setColorTable(grey);
    }
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.bytesPerLine(); ++x)
            img.scanLine(y)[x] = uchar((x * 7 + y * 3) & 0xff);
    return img;
}

QString folder()
{
    static QTemporaryDir dir(QDir::current().filePath("bench-safesave-XXXXXX"));
    return dir.path();
}

const QByteArray kCounters = "1234 56 1234 56 0 0 0 0 0 0 0 0 0 0 0 0 ";

void CountersQSaveFile(benchmark::State& state)
{
    const QString path = folder() + "/count.txt";
    for (auto _ : state) {
        QSaveFile f(path);
        benchmark::DoNotOptimize(f.open(QIODevice::WriteOnly) && f.write(kCounters) == kCounters.size() && f.commit());
    }
}
BENCHMARK(CountersQSaveFile)->Unit(benchmark::kMillisecond);

void CountersSafeSave(benchmark::State& state)
{
    const QString path = folder() + "/count.txt";
    for (auto _ : state)
        if (!SafeSave::write(path, kCounters))
            state.SkipWithError("save failed");
}
BENCHMARK(CountersSafeSave)->Unit(benchmark::kMillisecond);

void TemplateQImageSave(benchmark::State& state)
{
    const QImage img = frame(state.range(0) ? QImage::Format_RGB32 : QImage::Format_Indexed8);
    const QString path = folder() + "/template0.bmp";
    for (auto _ : state)
        benchmark::DoNotOptimize(img.save(path));
}
BENCHMARK(TemplateQImageSave)->Arg(0)->Arg(1)->ArgName("colour")->Unit(benchmark::kMillisecond);

void TemplateSafeSave(benchmark::State& state)
{
    const QImage img = frame(state.range(0) ? QImage::Format_RGB32 : QImage::Format_Indexed8);
    const QString path = folder() + "/template0.bmp";
    for (auto _ : state)
        if (!SafeSave::writeImage(path, img, "BMP"))
            state.SkipWithError("save failed");
}
BENCHMARK(TemplateSafeSave)->Arg(0)->Arg(1)->ArgName("colour")->Unit(benchmark::kMillisecond);

void ResultPictureQImageSave(benchmark::State& state)
{
    const QImage img = frame(QImage::Format_RGB32);
    int n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(img.save(QString("%1/r%2.jpg").arg(folder()).arg(n++ % 8), "JPG"));
}
BENCHMARK(ResultPictureQImageSave)->Unit(benchmark::kMillisecond);

void ResultPictureSafeSave(benchmark::State& state)
{
    const QImage img = frame(QImage::Format_RGB32);
    int n = 0;
    for (auto _ : state)
        if (!SafeSave::writeImage(QString("%1/r%2.jpg").arg(folder()).arg(n++ % 8), img, "JPG"))
            state.SkipWithError("save failed");
}
BENCHMARK(ResultPictureSafeSave)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::AddCustomContext("machine", benchMachine().toStdString());
    benchmark::AddCustomContext("load at start", benchLoad().toStdString());
    benchmark::AddCustomContext("folder", QDir::currentPath().toStdString());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
