// Start-up to the first painted dialog, and the peak memory of the process,
// for Orvane and for two baselines, bare Qt programs that show a dialog of the
// same size: empty (bench_baseline_dialog), and holding the same controls as
// Orvane's dialog on the same tabs, without any of Orvane's work
// (bench_baseline_controls). For comparison also the empty dialog with one
// label in it.
//
// Every repetition starts one whole process (fork, exec) and waits for it:
//  - time: from right before exec to the "shown" line the child prints
//    (both sides read CLOCK_MONOTONIC), reported as the iteration's manual time;
//  - memory: the child's peak resident set from wait4 (ru_maxrss), reported as
//    the counter peak_rss_kib.
// The children run on the offscreen platform. Run with
// --benchmark_repetitions=N (and --benchmark_enable_random_interleaving=true,
// so that all programs see the same machine load).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Sample {
    bool ok = false;
    double seconds = 0.0;     // exec to shown
    long peakRssKiB = 0;      // ru_maxrss
    double cpuSeconds = 0.0;  // user + system time of the child
    int width = 0;            // the dialog's size as the child reported it
    int height = 0;
    std::string output;       // everything the child wrote, for failures
};

long long MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// Runs `args` (args[0] is the program) to its end.
Sample RunOnce(const std::vector<std::string>& args) {
    Sample sample;
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    int fds[2];
    if (pipe(fds) != 0) {
        sample.output = std::string("pipe: ") + std::strerror(errno);
        return sample;
    }
    std::fflush(nullptr);
    std::cout.flush();
    const pid_t pid = fork();
    if (pid < 0) {
        sample.output = std::string("fork: ") + std::strerror(errno);
        close(fds[0]);
        close(fds[1]);
        return sample;
    }
    if (pid == 0) {
        // The child: stdout and stderr into the pipe, the exec moment first.
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        char line[64];
        const int n = std::snprintf(line, sizeof line, "exec %lld\n", MonotonicNs());
        if (write(STDOUT_FILENO, line, static_cast<std::size_t>(n)) != n) _exit(126);
        execv(argv[0], argv.data());
        const char failed[] = "exec failed\n";
        (void)!write(STDERR_FILENO, failed, sizeof failed - 1);
        _exit(127);
    }
    close(fds[1]);
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got > 0) {
            sample.output.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        break;
    }
    close(fds[0]);
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            sample.output += std::string("wait4: ") + std::strerror(errno);
            return sample;
        }
    }

    long long execNs = -1;
    long long shownNs = -1;
    std::istringstream lines(sample.output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "exec") words >> execNs;
        if (word == "shown") words >> shownNs >> sample.width >> sample.height;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        sample.output += "\n(exit status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
        return sample;
    }
    if (execNs < 0 || shownNs < execNs) return sample;
    sample.ok = true;
    sample.seconds = static_cast<double>(shownNs - execNs) * 1e-9;
    sample.peakRssKiB = usage.ru_maxrss;  // kibibytes on Linux
    sample.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    return sample;
}

void RunProcess(benchmark::State& state, const std::vector<std::string>& args) {
    long peak = 0;
    double cpu = 0.0;
    for (auto _ : state) {
        const Sample sample = RunOnce(args);
        if (!sample.ok) {
            std::cerr << args[0] << " failed:\n" << sample.output << "\n";
            state.SkipWithError("the program did not show its dialog");
            break;
        }
        state.SetIterationTime(sample.seconds);
        peak = sample.peakRssKiB;
        cpu = sample.cpuSeconds;
    }
    state.counters["peak_rss_kib"] = static_cast<double>(peak);
    // The child's own processor time: less disturbed than the wall time when
    // other work shares the machine.
    state.counters["child_cpu_ms"] = cpu * 1e3;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);

    const std::vector<std::string> orvane = {ORVANE_STARTUP_EXE, ORVANE_EXAMPLE_SETTINGS};
    // One unmeasured start of each warms the file cache and tells the
    // dialog's size, which the baselines then show too.
    const Sample probe = RunOnce(orvane);
    if (!probe.ok || probe.width <= 0 || probe.height <= 0) {
        std::cerr << "bench_startup: " << ORVANE_STARTUP_EXE << " did not show its dialog:\n" << probe.output << "\n";
        return 1;
    }
    const std::string size = "--size=" + std::to_string(probe.width) + "x" + std::to_string(probe.height);
    const std::vector<std::string> baseline = {ORVANE_BASELINE_EXE, size};
    const std::vector<std::string> labelled = {ORVANE_BASELINE_EXE, size, "--label"};
    const std::vector<std::string> controls = {ORVANE_BASELINE_CONTROLS_EXE, size};
    for (const std::vector<std::string>* program : {&baseline, &controls}) {
        const Sample warm = RunOnce(*program);
        if (!warm.ok) {
            std::cerr << "bench_startup: " << program->front() << " did not show its dialog:\n" << warm.output << "\n";
            return 1;
        }
    }
    benchmark::AddCustomContext("dialog_size", std::to_string(probe.width) + "x" + std::to_string(probe.height));

    benchmark::RegisterBenchmark("BM_Startup/baseline_dialog",
                                 [baseline](benchmark::State& state) { RunProcess(state, baseline); })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Startup/baseline_dialog_label",
                                 [labelled](benchmark::State& state) { RunProcess(state, labelled); })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Startup/baseline_controls",
                                 [controls](benchmark::State& state) { RunProcess(state, controls); })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Startup/orvane",
                                 [orvane](benchmark::State& state) { RunProcess(state, orvane); })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
