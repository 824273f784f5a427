// Batch sweeps: `orvane-cli synth --batch` and `orvane-cli fit --batch`, each
// over a million generated cases beside a trivial mawk job over
// the same input (`mawk -F, '{s=$1*$2+$3; print s","$4","$5}'`), which reads
// and splits every line and writes one: the yardstick of the goal.
//
// Every repetition starts one whole process (fork, exec) with standard input
// from the generated file and standard output into a file in the temporary
// folder, and waits for it:
//  - time: from right before fork to the end of wait4 (CLOCK_MONOTONIC),
//    reported as the iteration's manual time;
//  - processor time: the child's user + system time from wait4, reported as
//    the counter child_cpu_ms.
// Run with --benchmark_repetitions=N and
// --benchmark_enable_random_interleaving=true, so that every program sees
// the same machine load.
//
// Environment: ORVANE_BENCH_TMPDIR, the folder for the inputs and outputs
// (default: TMPDIR or /tmp).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr const char* kMawkProgram = "{s=$1*$2+$3; print s\",\"$4\",\"$5}";

struct Sample {
    bool ok = false;
    double seconds = 0.0;
    double cpuSeconds = 0.0;
    std::string error;
};

long long MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// Runs `args` (args[0] is the program) with standard input from `input` and
// standard output into `output`; standard error is dropped. `expected` is the
// exit status a good run ends with.
Sample RunOnce(const std::vector<std::string>& args, const std::string& input, const std::string& output,
               int expected) {
    Sample sample;
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    std::fflush(nullptr);
    std::cout.flush();
    const long long start = MonotonicNs();
    const pid_t pid = fork();
    if (pid < 0) {
        sample.error = std::string("fork: ") + std::strerror(errno);
        return sample;
    }
    if (pid == 0) {
        const int in = open(input.c_str(), O_RDONLY);
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int null = open("/dev/null", O_WRONLY);
        if (in < 0 || out < 0 || null < 0) _exit(126);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        close(in);
        close(out);
        close(null);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            sample.error = std::string("wait4: ") + std::strerror(errno);
            return sample;
        }
    }
    const long long end = MonotonicNs();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != expected) {
        sample.error = args[0] + " ended with status " +
                       std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ", expected " +
                       std::to_string(expected);
        return sample;
    }
    sample.ok = true;
    sample.seconds = static_cast<double>(end - start) * 1e-9;
    sample.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    return sample;
}

// The number of lines of a file (line breaks, plus a last line without one).
long long CountLines(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    long long lines = 0;
    char buffer[1 << 16];
    char last = '\n';
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        const std::streamsize n = file.gcount();
        for (std::streamsize i = 0; i < n; ++i) lines += buffer[i] == '\n';
        last = buffer[n - 1];
    }
    return lines + (last != '\n');
}

struct Job {
    std::string name;
    std::vector<std::string> args;
    std::string input;
    std::string output;
};

void RunProcess(benchmark::State& state, const Job& job) {
    double cpu = 0.0;
    for (auto _ : state) {
        const Sample sample = RunOnce(job.args, job.input, job.output, 0);
        if (!sample.ok) {
            state.SkipWithError(sample.error.c_str());
            break;
        }
        state.SetIterationTime(sample.seconds);
        cpu = sample.cpuSeconds;
    }
    state.counters["child_cpu_ms"] = cpu * 1e3;
}

bool Generate(const std::string& kind, long long count, const std::string& path) {
    const Sample made = RunOnce({ORVANE_BATCH_CASES_EXE, kind, std::to_string(count)}, "/dev/null", path, 0);
    if (!made.ok) std::cerr << "bench_batch: cannot write " << path << ": " << made.error << "\n";
    return made.ok;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    const std::string mawk = ORVANE_MAWK;
    if (mawk.empty() || access(mawk.c_str(), X_OK) != 0) {
        std::cerr << "bench_batch: mawk was not found when the build was configured (scripts/setup.sh installs it)\n";
        return 1;
    }
    const char* tmp = std::getenv("ORVANE_BENCH_TMPDIR");
    if (tmp == nullptr || *tmp == '\0') tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/orvane-bench-batch-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr) {
        std::cerr << "bench_batch: cannot make a folder in " << folder << ": " << std::strerror(errno) << "\n";
        return 1;
    }

    struct Sweep {
        std::string kind;
        long long cases;
    };
    std::vector<Job> jobs;
    for (const Sweep& sweep : {Sweep{"synth", 1000000}, Sweep{"fit", 1000000}}) {
        const std::string input = folder + "/" + sweep.kind + ".in";
        if (!Generate(sweep.kind, sweep.cases, input)) return 1;
        Job orvane{sweep.kind + "_orvane", {ORVANE_CLI_EXE, sweep.kind, "--batch"}, input,
                   folder + "/" + sweep.kind + "_orvane.out"};
        Job yardstick{sweep.kind + "_mawk", {mawk, "-F,", kMawkProgram}, input, folder + "/" + sweep.kind + "_mawk.out"};
        // Before timing (and warming the file cache): both end well and
        // write a line for every case, orvane-cli a result or a refusal.
        for (const Job* job : {&orvane, &yardstick}) {
            const Sample first = RunOnce(job->args, job->input, job->output, 0);
            if (!first.ok) {
                std::cerr << "bench_batch: " << job->name << ": " << first.error << "\n";
                return 1;
            }
            const long long lines = CountLines(job->output);
            if (lines != sweep.cases) {
                std::cerr << "bench_batch: " << job->name << " wrote " << lines << " lines for " << sweep.cases
                          << " cases\n";
                return 1;
            }
        }
        jobs.push_back(orvane);
        jobs.push_back(yardstick);
    }
    benchmark::AddCustomContext("batch_folder", folder);

    for (const Job& job : jobs) {
        benchmark::RegisterBenchmark(("BM_Batch/" + job.name).c_str(),
                                     [job](benchmark::State& state) { RunProcess(state, job); })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    for (const Job& job : jobs) std::remove(job.output.c_str());
    for (const Job& job : jobs) std::remove(job.input.c_str());
    rmdir(folder.c_str());
    return 0;
}
