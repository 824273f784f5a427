// The fit of a timing to the CSI-2 link: `orvane-cli fit --batch` over
// 100,000 cases in-process (reading, fitting, checking and writing every
// line), and one fit of the model alone.
//
// The cases sweep pictures, frame rates, pixel formats, lane counts, data
// rates and clock modes, so that fits at every clock and refusals of every
// common kind are in the mix, as in an operator's sweep.
#include "LinkFit.h"
#include "OrvaneCli.h"
#include "QIVSettingHelper.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kBatchCases = 100000;

struct Case {
    int width;
    int height;
    double fps;
    int format;
    int lanes;
    double rate;
    bool continuous;
};

std::vector<Case> SweepCases() {
    struct Size {
        int width;
        int height;
    };
    const Size sizes[] = {{640, 480},   {1280, 720},  {1920, 1080}, {1920, 1200},
                          {2560, 1440}, {3840, 2160}, {4096, 2160}};
    const double rates[] = {24.0, 25.0, 29.97, 30.0, 50.0, 59.94, 60.0, 120.0};
    const double dataRates[] = {400, 800, 1200, 1500, 2500};
    std::vector<Case> cases;
    for (const Size& size : sizes)
        for (double fps : rates)
            for (int format = 0; format < 7; ++format)
                for (int lanes : {1, 2, 4})
                    for (double rate : dataRates)
                        for (bool continuous : {true, false})
                            cases.push_back({size.width, size.height, fps, format, lanes, rate, continuous});
    return cases;
}

std::string BatchInput(const std::vector<Case>& cases) {
    std::string input;
    for (std::size_t i = 0; i < kBatchCases; ++i) {
        const Case& c = cases[i % cases.size()];
        std::ostringstream line;
        line.imbue(std::locale::classic());
        line << c.width << ',' << c.height << ',' << c.fps << ',' << c.format << ',' << c.lanes << ',' << c.rate
             << ',' << (c.continuous ? 1 : 0) << '\n';
        input += line.str();
    }
    return input;
}

std::string RunBatch(const std::string& input, int& status) {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    status = orvanecli::Run(QStringList{"orvane-cli", "fit", "--batch"}, {in, out, err});
    return out.str();
}

void BM_FitBatch_100k(benchmark::State& state) {
    const std::string input = BatchInput(SweepCases());
    // Before timing: every case gives its line, a fit or a refusal, never an
    // error.
    int status = -1;
    const std::string first = RunBatch(input, status);
    std::size_t lines = 0, fits = 0;
    for (std::size_t at = 0; at < first.size();) {
        const std::size_t end = first.find('\n', at);
        ++lines;
        if (first.compare(at, 3, "ok,") == 0) ++fits;
        if (end == std::string::npos) break;
        at = end + 1;
    }
    if (status != orvanecli::kExitOk || lines != kBatchCases) {
        state.SkipWithError("fit --batch did not answer every case");
        return;
    }
    for (auto _ : state) {
        const std::string out = RunBatch(input, status);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["cases"] = static_cast<double>(kBatchCases);
    state.counters["fits"] = static_cast<double>(fits);
}
BENCHMARK(BM_FitBatch_100k)->Unit(benchmark::kMillisecond);

// The model alone, over the same sweep: one fit (or refusal) per iteration.
void BM_FitToLink_Sweep(benchmark::State& state) {
    const std::vector<Case> cases = SweepCases();
    const qiv::DeviceClocks clocks{CQIVSettingHelper::PclkFreqList(), CQIVSettingHelper::TxClockFreqList()};
    std::size_t i = 0;
    for (auto _ : state) {
        const Case& c = cases[i];
        qiv::FitRequest r;
        r.nWidth = c.width;
        r.nHeight = c.height;
        r.dFrameRate = c.fps;
        r.nPixelFormatIndex = c.format;
        r.nLanes = c.lanes;
        r.dDataRateMbps = c.rate;
        r.bContinuousClock = c.continuous;
        const qiv::LinkFit fit = qiv::FitToLink(r, clocks);
        benchmark::DoNotOptimize(fit);
        if (++i == cases.size()) i = 0;
    }
    state.counters["cases"] = static_cast<double>(cases.size());
}
BENCHMARK(BM_FitToLink_Sweep);

}  // namespace

BENCHMARK_MAIN();
