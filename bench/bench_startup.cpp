// Start-up to the first painted dialog, and the peak memory of the process,
// for Orvane and for two baselines, bare Qt programs that show a dialog of the
// same size: empty (bench_baseline_dialog), and holding the same widgets as
// Orvane's dialog on the same tabs, without any of Orvane's work
// (bench_baseline_controls). For comparison also the empty dialog with one
// label in it, and Orvane and the same-widget baseline opening on their second
// tab (the timing picture, and the baseline's picture of comparable cost).
//
// Every repetition starts one whole process (fork, exec) and waits for it.
// The child prints the moments of its start-up (startup_probe.h: main begins,
// the window is shown, first mapped, first painted), each with the wall clock
// (CLOCK_MONOTONIC, which the runner also reads right before exec) and the
// child's processor time. Reported per repetition:
//  - time: exec to the first paint done, the iteration's manual time;
//  - the counters main_ms, show_ms, map_ms: exec to main(), to the show, to
//    the first map (wall), and cpu_main_ms, cpu_show_ms, cpu_map_ms,
//    cpu_shown_ms: the child's processor time at those moments and at the
//    first paint done;
//  - child_cpu_ms: the child's whole user + system time (wait4);
//  - peak_rss_kib: the child's peak resident set (wait4, ru_maxrss).
// The children run on the platform QT_QPA_PLATFORM names (offscreen when it is
// not set; xcb needs DISPLAY, bench/run.sh starts an Xvfb for it). Run with
// --benchmark_repetitions=N (and --benchmark_enable_random_interleaving=true,
// so that all programs see the same machine load).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The moments a child reports, in the order they come.
constexpr std::array<const char*, 4> kMoments = {"main", "show", "mapped", "shown"};

struct Sample {
    bool ok = false;
    std::array<double, kMoments.size()> wallMs{};       // exec to each moment
    std::array<double, kMoments.size()> processorMs{};  // the child's processor time at each moment
    long peakRssKiB = 0;      // ru_maxrss
    double cpuSeconds = 0.0;  // user + system time of the child
    int width = 0;            // the dialog's size as the child reported it
    int height = 0;
    std::string inventory;    // what the child said its dialog holds, if it did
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
    std::array<long long, kMoments.size()> wallNs{};
    std::array<long long, kMoments.size()> processorNs{};
    wallNs.fill(-1);
    std::istringstream lines(sample.output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "exec") words >> execNs;
        for (std::size_t i = 0; i < kMoments.size(); ++i)
            if (word == kMoments[i]) words >> wallNs[i] >> processorNs[i];
        if (word == "shown") words >> sample.width >> sample.height;
        if (word == "inventory") std::getline(words >> std::ws, sample.inventory);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        sample.output += "\n(exit status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
        return sample;
    }
    // Every moment, in order.
    long long previous = execNs;
    for (long long moment : wallNs) {
        if (previous < 0 || moment < previous) {
            sample.output += "\n(moments missing or out of order)";
            return sample;
        }
        previous = moment;
    }
    sample.ok = true;
    for (std::size_t i = 0; i < kMoments.size(); ++i) {
        sample.wallMs[i] = static_cast<double>(wallNs[i] - execNs) * 1e-6;
        sample.processorMs[i] = static_cast<double>(processorNs[i]) * 1e-6;
    }
    sample.peakRssKiB = usage.ru_maxrss;  // kibibytes on Linux
    sample.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    return sample;
}

void RunProcess(benchmark::State& state, const std::vector<std::string>& args) {
    Sample last;
    for (auto _ : state) {
        last = RunOnce(args);
        if (!last.ok) {
            std::cerr << args[0] << " failed:\n" << last.output << "\n";
            state.SkipWithError("the program did not show its dialog");
            return;
        }
        state.SetIterationTime(last.wallMs[3] * 1e-3);
    }
    // One iteration per repetition: the counters are that process's.
    state.counters["main_ms"] = last.wallMs[0];
    state.counters["show_ms"] = last.wallMs[1];
    state.counters["map_ms"] = last.wallMs[2];
    state.counters["cpu_main_ms"] = last.processorMs[0];
    state.counters["cpu_show_ms"] = last.processorMs[1];
    state.counters["cpu_map_ms"] = last.processorMs[2];
    state.counters["cpu_shown_ms"] = last.processorMs[3];
    // The child's own processor time: less disturbed than the wall time when
    // other work shares the machine.
    state.counters["child_cpu_ms"] = last.cpuSeconds * 1e3;
    state.counters["peak_rss_kib"] = static_cast<double>(last.peakRssKiB);
}

// A copy of the settings file `source` that opens on the second tab, in a
// folder of its own; empty (and `error` set) when it cannot be made.
std::string OnSecondTab(const std::string& source, std::string& folder, std::string& error) {
    std::ifstream in(source, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string content = text.str();
    const std::string from = "TabIndex = 0";
    const std::size_t at = content.find(from);
    if (!in || at == std::string::npos) {
        error = source + " cannot be read or has no \"" + from + "\" line";
        return {};
    }
    content.replace(at, from.size(), "TabIndex = 1");
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_startup.XXXXXX";
    if (!mkdtemp(pattern.data())) {
        error = "mkdtemp " + pattern + ": " + std::strerror(errno);
        return {};
    }
    folder = pattern;
    const std::string path = folder + "/timing-tab.qiv";
    std::ofstream out(path, std::ios::binary);
    out << content;
    out.close();
    if (!out) {
        error = "cannot write " + path;
        return {};
    }
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const char* platformSet = std::getenv("QT_QPA_PLATFORM");
    const std::string platform = platformSet && *platformSet ? platformSet : "offscreen";
    setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    if (platform.rfind("xcb", 0) == 0 && !std::getenv("DISPLAY")) {
        std::cerr << "bench_startup: QT_QPA_PLATFORM is " << platform << " but DISPLAY is not set\n";
        return 1;
    }

    const std::vector<std::string> orvane = {ORVANE_STARTUP_EXE, ORVANE_EXAMPLE_SETTINGS};
    // One unmeasured start of each warms the file cache and tells the
    // dialog's size, which the baselines then show too.
    const Sample probe = RunOnce(orvane);
    if (!probe.ok || probe.width <= 0 || probe.height <= 0) {
        std::cerr << "bench_startup: " << ORVANE_STARTUP_EXE << " did not show its dialog:\n" << probe.output << "\n";
        return 1;
    }
    std::string folder;
    std::string error;
    const std::string timingTab = OnSecondTab(ORVANE_EXAMPLE_SETTINGS, folder, error);
    if (timingTab.empty()) {
        std::cerr << "bench_startup: " << error << "\n";
        if (!folder.empty()) rmdir(folder.c_str());
        return 1;
    }
    const std::string size = "--size=" + std::to_string(probe.width) + "x" + std::to_string(probe.height);
    const std::vector<std::pair<std::string, std::vector<std::string>>> programs = {
        {"BM_Startup/baseline_dialog", {ORVANE_BASELINE_EXE, size}},
        {"BM_Startup/baseline_dialog_label", {ORVANE_BASELINE_EXE, size, "--label"}},
        {"BM_Startup/baseline_controls", {ORVANE_BASELINE_CONTROLS_EXE, size}},
        {"BM_Startup/orvane", orvane},
        {"BM_Startup/baseline_controls_second_tab", {ORVANE_BASELINE_CONTROLS_EXE, size, "--tab=1"}},
        {"BM_Startup/orvane_timing_tab", {ORVANE_STARTUP_EXE, timingTab}},
    };
    int status = 0;
    for (const auto& program : programs) {
        const Sample warm = RunOnce(program.second);
        if (!warm.ok) {
            std::cerr << "bench_startup: " << program.second.front() << " did not show its dialog:\n"
                      << warm.output << "\n";
            status = 1;
        }
        if (program.first == "BM_Startup/baseline_controls")
            benchmark::AddCustomContext("baseline_inventory", warm.inventory);
    }
    if (status == 0) {
        benchmark::AddCustomContext("dialog_size", std::to_string(probe.width) + "x" + std::to_string(probe.height));
        benchmark::AddCustomContext("platform", platform);
        for (const auto& [name, args] : programs)
            benchmark::RegisterBenchmark(name.c_str(), [args](benchmark::State& state) { RunProcess(state, args); })
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    unlink(timingTab.c_str());
    rmdir(folder.c_str());
    return status;
}
