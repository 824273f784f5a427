// The settings file: LoadFrom and SaveTo of a typical file, the parser alone,
// and the writer without the flush to disk.
//
// SaveTo always flushes the file and its folder to disk (that is what makes a
// save survive a power cut), so "save without flush" is measured as what SaveTo
// does minus the atomic, flushed replacement: FormatSettings and a plain QFile
// write of its text. The files live in a temporary folder (ORVANE_BENCH_TMPDIR,
// or the system's temporary folder), never in the source tree.
#include "QIVSettingHelper.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <string>

namespace {

std::unique_ptr<QTemporaryDir> g_folder;
std::string g_exampleText;  // the typical file's bytes
std::string g_loadPath;     // a copy of the typical file
std::string g_savePath;     // SaveTo's target
std::string g_plainPath;    // the plain write's target

std::string PathIn(const QTemporaryDir& folder, const char* name) {
    return QFile::encodeName(folder.filePath(QString::fromLatin1(name))).toStdString();
}

bool Prepare(std::string& error) {
    QFile example(QStringLiteral(ORVANE_EXAMPLE_SETTINGS));
    if (!example.open(QIODevice::ReadOnly)) {
        error = "cannot read " ORVANE_EXAMPLE_SETTINGS;
        return false;
    }
    const QByteArray bytes = example.readAll();
    g_exampleText.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));

    const QByteArray base = qgetenv("ORVANE_BENCH_TMPDIR");
    const QString pattern = QDir(base.isEmpty() ? QDir::tempPath() : QFile::decodeName(base))
                                .filePath(QStringLiteral("orvane-bench-XXXXXX"));
    g_folder = std::make_unique<QTemporaryDir>(pattern);
    if (!g_folder->isValid()) {
        error = "cannot create a temporary folder: " + g_folder->errorString().toStdString();
        return false;
    }
    g_loadPath = PathIn(*g_folder, "typical.qiv");
    g_savePath = PathIn(*g_folder, "saved.qiv");
    g_plainPath = PathIn(*g_folder, "plain.qiv");
    QFile copy(QFile::decodeName(QByteArray::fromStdString(g_loadPath)));
    if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size()) {
        error = "cannot write " + g_loadPath;
        return false;
    }
    return true;
}

void BM_LoadFrom(benchmark::State& state) {
    CQIVSettingHelper helper;
    for (auto _ : state) {
        const int result = helper.LoadFrom(g_loadPath.c_str(), nullptr, CQIVSettingHelper::kLoadAlone);
        if (result != 0) {
            state.SkipWithError(CQIVSettingHelper::LastError().c_str());
            break;
        }
        benchmark::DoNotOptimize(helper);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LoadFrom)->Unit(benchmark::kMicrosecond);

void BM_ParseSettings(benchmark::State& state) {
    sQIVSettingInfo2 record{};
    std::string error;
    for (auto _ : state) {
        if (!CQIVSettingHelper::ParseSettings(g_exampleText, "typical.qiv", record, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(record);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ParseSettings)->Unit(benchmark::kMicrosecond);

// SaveTo as Apply runs it: temporary file, write, flush, rename, folder flush.
void BM_SaveTo_Flushed(benchmark::State& state) {
    CQIVSettingHelper helper;
    if (helper.LoadFrom(g_loadPath.c_str(), nullptr, CQIVSettingHelper::kLoadAlone) != 0) {
        state.SkipWithError(CQIVSettingHelper::LastError().c_str());
        return;
    }
    for (auto _ : state) {
        if (helper.SaveTo(g_savePath.c_str()) != 0) {
            state.SkipWithError(CQIVSettingHelper::LastError().c_str());
            break;
        }
    }
}
BENCHMARK(BM_SaveTo_Flushed)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same text written without the flush (and without the atomic rename).
void BM_Save_NoFlush(benchmark::State& state) {
    CQIVSettingHelper helper;
    if (helper.LoadFrom(g_loadPath.c_str(), nullptr, CQIVSettingHelper::kLoadAlone) != 0) {
        state.SkipWithError(CQIVSettingHelper::LastError().c_str());
        return;
    }
    const QString path = QFile::decodeName(QByteArray::fromStdString(g_plainPath));
    for (auto _ : state) {
        const std::string text = CQIVSettingHelper::FormatSettings(helper);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
            state.SkipWithError("plain write failed");
            break;
        }
        file.close();
    }
}
BENCHMARK(BM_Save_NoFlush)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_FormatSettings(benchmark::State& state) {
    CQIVSettingHelper helper;
    for (auto _ : state) {
        std::string text = CQIVSettingHelper::FormatSettings(helper);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_FormatSettings)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::string error;
    if (!Prepare(error)) {
        std::fprintf(stderr, "bench_file: %s\n", error.c_str());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_folder.reset();
    return 0;
}
