// SynthesizeTiming over the display modes people ask the generator for.
//
// One iteration is one synthesis: the benchmark walks a table of modes
// (resolution x frame rate x "Separate HS/DE" x pixel format), one mode per
// iteration, so that branch prediction sees the same mix as a sweep would.
// Fast modes on large pictures are refused by the synthesis; they stay in the
// sweep since a refusal is an answer the operator gets too.
#include "TimingSynthesis.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

struct Mode {
    std::int32_t width;
    std::int32_t height;
    double frameRate;
    std::int32_t vBlank;
    bool separateHsDe;
    std::int32_t pixelFormatIndex;
};

std::vector<Mode> SweepModes() {
    struct Size {
        std::int32_t width;
        std::int32_t height;
    };
    const Size sizes[] = {{640, 480},   {800, 600},   {1024, 768},  {1280, 720},  {1280, 1024},
                          {1600, 1200}, {1920, 1080}, {1920, 1200}, {2560, 1440}, {3840, 2160}};
    const double rates[] = {24.0, 25.0, 29.97, 30.0, 50.0, 59.94, 60.0, 120.0};
    // YUV4:2:2 8bit, RGB888, Raw10, Raw20: both DE widths (W / 2 and W).
    const std::int32_t formats[] = {0, 1, 2, 5};
    std::vector<Mode> modes;
    for (const Size& size : sizes)
        for (double rate : rates)
            for (bool separate : {true, false})
                for (std::int32_t format : formats) modes.push_back({size.width, size.height, rate, 45, separate, format});
    return modes;
}

void BM_SynthesizeTiming_Sweep(benchmark::State& state) {
    const std::vector<Mode> modes = SweepModes();
    std::size_t i = 0;
    std::int64_t accepted = 0;
    for (auto _ : state) {
        const Mode& m = modes[i];
        const TimingSynthesisResult result =
            SynthesizeTiming(m.width, m.height, m.frameRate, m.vBlank, m.separateHsDe, m.pixelFormatIndex);
        benchmark::DoNotOptimize(result);
        accepted += result.bSuccess ? 1 : 0;
        if (++i == modes.size()) i = 0;
    }
    state.counters["modes"] = static_cast<double>(modes.size());
    state.counters["accepted"] =
        benchmark::Counter(static_cast<double>(accepted) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SynthesizeTiming_Sweep);

// One common mode on its own: 1920 x 1080 at 30 fps, YUV 4:2:2, separate HS/DE.
void BM_SynthesizeTiming_1080p30(benchmark::State& state) {
    std::int32_t width = 1920;
    double rate = 30.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(width);
        benchmark::DoNotOptimize(rate);
        const TimingSynthesisResult result = SynthesizeTiming(width, 1080, rate, 45, true, 0);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_SynthesizeTiming_1080p30);

}  // namespace

BENCHMARK_MAIN();
