// The model store digests every template, mask and stored model at each start
// (the key of a stage's inputs and the check of what is stored). This times
// the digest it uses against SHA-1, which it replaced, over one 1920 x 1080
// colour template (6.2 MB). A start on stored models of 8 cameras with 3
// templates on two stages digests about 300 MB; with 10 templates, 1 GB.
#include "bytedigest.h"

#include <QCryptographicHash>

#include <benchmark/benchmark.h>

namespace {

QByteArray colourTemplate()
{
    QByteArray t(1920 * 1080 * 3, Qt::Uninitialized);
    for (int i = 0; i < t.size(); ++i)
        t[i] = char((i * 7) ^ (i >> 11));
    return t;
}

void Sha1(benchmark::State& state)
{
    const QByteArray t = colourTemplate();
    for (auto _ : state)
        benchmark::DoNotOptimize(QCryptographicHash::hash(t, QCryptographicHash::Sha1));
    state.SetBytesProcessed(int64_t(state.iterations()) * t.size());
}
BENCHMARK(Sha1)->Unit(benchmark::kMillisecond);

void Digest(benchmark::State& state)
{
    const QByteArray t = colourTemplate();
    for (auto _ : state)
        benchmark::DoNotOptimize(ByteDigest::hash(t));
    state.SetBytesProcessed(int64_t(state.iterations()) * t.size());
}
BENCHMARK(Digest)->Unit(benchmark::kMillisecond);

// Row by row, as a template still in its file is digested.
void DigestRows(benchmark::State& state)
{
    const QByteArray t = colourTemplate();
    for (auto _ : state) {
        ByteDigest d;
        for (int y = 0; y < 1080; ++y)
            d.addData(t.constData() + y * 1920 * 3, 1920 * 3);
        benchmark::DoNotOptimize(d.result());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * t.size());
}
BENCHMARK(DigestRows)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
