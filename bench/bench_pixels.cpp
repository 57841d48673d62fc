// A colour camera widens every frame to 4-byte pixels before the panel sees
// it: 20 frames a second for each of up to 8 cameras. This compares the
// widening the driver uses with a plain per-pixel loop doing the same, alone
// and in 8 threads at once as the cameras' grab threads run. CPU time is the
// whole process's (threads OpenCV hands work to included), per picture.
#include "conversions.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kW = 1920;
constexpr int kH = 1080;

std::vector<unsigned char> picture(int channels)
{
    std::vector<unsigned char> p(size_t(kW) * kH * channels);
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = static_cast<unsigned char>(i * 7);
    return p;
}

void PlainLoopColour(benchmark::State& state)
{
    const std::vector<unsigned char> in = picture(3);
    std::vector<unsigned char> out(size_t(kW) * kH * 4);
    for (auto _ : state) {
        const unsigned char* src = in.data();
        unsigned char* dst = out.data();
        for (size_t i = 0; i < size_t(kW) * kH; ++i, src += 3, dst += 4) {
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
            dst[3] = 0;
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(PlainLoopColour)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Threads(1)->Threads(8);

void WidenColour(benchmark::State& state)
{
    const std::vector<unsigned char> in = picture(3);
    std::vector<unsigned char> out(size_t(kW) * kH * 4);
    for (auto _ : state) {
        RGB2RGBA(out.data(), in.data(), kW, kH);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(WidenColour)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Threads(1)->Threads(8);

void PlainLoopGrey(benchmark::State& state)
{
    const std::vector<unsigned char> in = picture(1);
    std::vector<unsigned char> out(size_t(kW) * kH * 4);
    for (auto _ : state) {
        unsigned char* px = out.data();
        for (size_t i = 0; i < size_t(kW) * kH; ++i, px += 4) {
            px[0] = px[1] = px[2] = in[i];
            px[3] = 0;
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(PlainLoopGrey)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Threads(1)->Threads(8);

void WidenGrey(benchmark::State& state)
{
    const std::vector<unsigned char> in = picture(1);
    std::vector<unsigned char> out(size_t(kW) * kH * 4);
    for (auto _ : state) {
        Gray2RGBA(in.data(), reinterpret_cast<int*>(out.data()), kW, kH);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(WidenGrey)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Threads(1)->Threads(8);

} // namespace

BENCHMARK_MAIN();
