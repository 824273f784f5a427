// orvane-cli through the real executable: exit status, standard output and
// error, and the settings file afterwards. Every run uses a German locale, so
// the expected "148.5" and "30.000" also show that no number text follows the
// locale.
#include "BatchRows.h"
#include "QIVSettingHelper.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <cerrno>
#include <cmath>
#include <clocale>
#include <cstring>
#include <locale.h>
#include <memory>

namespace {

struct CliRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The timing lines of `synth`, in the settings file's key names and order.
QByteArray TimingText(int vssp, int vspp, int hssp, int hspp, int hsip, int hspr, int desp, int depp,
                      int deip, int depr, int frameWidth, int frameHeight) {
    const QList<QPair<const char*, int>> values = {
        {"VSSP", vssp}, {"VSPP", vspp}, {"HSSP", hssp}, {"HSPP", hspp},
        {"HSIP", hsip}, {"HSPR", hspr}, {"DESP", desp}, {"DEPP", depp},
        {"DEIP", deip}, {"DEPR", depr}, {"FrameWidth", frameWidth}, {"FrameHeight", frameHeight}};
    QByteArray text;
    for (const auto& [name, value] : values) text += QByteArray(name) + " = " + QByteArray::number(value) + "\n";
    return text;
}

// "Key = value" lines to replace in a copy of the bundled example.
using Changes = QMap<QByteArray, QByteArray>;

const QByteArray kCaseA = TimingText(45, 4949954, 1945, 4500, 64, 1080, 2009, 960, 3604, 1080, 4564, 4949999);

// A file that sets every field away from the constructor's values, so that a
// field `generate` wrongly rewrites or `show` leaves out shows up.
const QByteArray kOtherFieldsFile =
    "[File]\nFormat = 1\n"
    "[ActiveVideo]\nWidth = 1280\nHeight = 720\n"
    "[Timing]\nVSSP = 1\nVSPP = 2\nHSSP = 3\nHSPP = 4\nHSIP = 5\nHSPR = 6\nDESP = 7\nDEPP = 8\n"
    "DEIP = 9\nDEPR = 10\nFrameWidth = 11\nFrameHeight = 12\nPclkMHz = 74.25\n"
    "[MIPI]\nPixelFormat = 7\nBusBits = 16\nWordBits = 32\nDataRateMbps = 1200\nLaneIndex = 1\n"
    "ContinuousClock = 0\nExtSyncMode = 306\nByteSwap = 2\n"
    "[Window]\nTabIndex = 0\n";

}  // namespace

class TestCli : public QObject {
    Q_OBJECT

private slots:
    void init();

    void commandLine_data();
    void commandLine();
    void help_data();
    void help();
    void synthJson();
    void batch_data();
    void batch();
    void show_data();
    void show();
    void showJson();
    void generate_data();
    void generate();
    void generateLeavesFileAlone_data();
    void generateLeavesFileAlone();
    void generateFit_data();
    void generateFit();
    void outputFailure_data();
    void outputFailure();
    void draw_data();
    void draw();

    void lintExample();
    void lint_data();
    void lint();
    void lintText();
    void exportEndpoint_data();
    void exportEndpoint();
    void exportJson();

private:
    QString Path(const QString& name) const { return m_dir->filePath(name); }
    QStringList WithDir(QStringList list) const {
        for (QString& s : list) s.replace(QLatin1String("%DIR%"), m_dir->path());
        return list;
    }
    void Write(const QString& name, const QByteArray& bytes) const;
    // The bundled example with the given "Key = value" lines replaced.
    void WriteExample(const QString& name, const Changes& changes) const;
    QByteArray Read(const QString& name) const;
    sQIVSettingInfo2 Load(const QString& name) const;

    // Runs orvane-cli with `args`, feeding `input` on standard input. With
    // `noFileGrowth`, the process may not write a single byte into a file,
    // so every save fails.
    CliRun Run(const QStringList& args, const QByteArray& input = {}, bool noFileGrowth = false,
               const QString& outputFile = {}) const;

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestCli::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    Write("good.qiv", "[File]\nFormat = 1\n");
    Write("bad.qiv", "[File]\nFormat = 1\nColour = blue\n");
    Write("newer.qiv", "[File]\nFormat = 2\n");
    Write("other.qiv", kOtherFieldsFile);
}

void TestCli::Write(const QString& name, const QByteArray& bytes) const {
    QFile file(Path(name));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

void TestCli::WriteExample(const QString& name, const Changes& changes) const {
    QFile example(QStringLiteral(ORVANE_EXAMPLE_SETTINGS));
    QVERIFY(example.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = example.readAll().split('\n');
    int replaced = 0;
    for (QByteArray& line : lines) {
        const QByteArray key = line.split('=').front().trimmed();
        if (line.contains('=') && changes.contains(key)) {
            line = key + " = " + changes.value(key);
            ++replaced;
        }
    }
    QCOMPARE(replaced, changes.size());
    Write(name, lines.join('\n'));
}

QByteArray TestCli::Read(const QString& name) const {
    QFile file(Path(name));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

sQIVSettingInfo2 TestCli::Load(const QString& name) const {
    CQIVSettingHelper setting;
    const int result = setting.LoadFrom(QFile::encodeName(Path(name)).constData(), nullptr, -1);
    if (result != 0) qWarning("%s", CQIVSettingHelper::LastError().c_str());
    return setting;
}

CliRun TestCli::Run(const QStringList& args, const QByteArray& input, bool noFileGrowth,
                    const QString& outputFile) const {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "de_DE.UTF-8");
    env.insert("LANG", "de_DE.UTF-8");
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(m_dir->path());
    if (!outputFile.isEmpty()) process.setStandardOutputFile(outputFile);
    if (noFileGrowth) {
        // A file size limit of 0 makes every write into a file fail (EFBIG),
        // also for root; the ignored signal lets the write return the error.
        process.start("/bin/sh", QStringList{"-c", "ulimit -f 0; trap '' XFSZ; exec \"$0\" \"$@\"",
                                             QStringLiteral(ORVANE_CLI_PATH)} + args);
    } else {
        process.start(QStringLiteral(ORVANE_CLI_PATH), args);
    }
    CliRun run;
    if (!process.waitForStarted(10000)) return run;
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// ---------------------------------------------------------------------------
// Exit status, exact standard output and a telling part of standard error for
// synth, check, show and the program's own options.

void TestCli::commandLine_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QString>("errContains");  // empty: nothing on standard error

    const QStringList a = {"synth", "--width", "1920", "--height", "1080", "--fps", "30", "--vblank", "45"};
    const QByteArray none;

    QTest::newRow("synth case A") << a + QStringList{"--separate"} << 0 << kCaseA << "";
    QTest::newRow("synth case B: HS equal to DE without --separate")
        << a << 0 << TimingText(45, 4949954, 2009, 960, 3604, 1080, 2009, 960, 3604, 1080, 4564, 4949999) << "";
    QTest::newRow("synth case C: --format name in any case")
        << a + QStringList{"--separate", "--format", "rGb888"} << 0
        << TimingText(45, 4949954, 1945, 4500, 64, 1080, 2009, 1920, 2644, 1080, 4564, 4949999) << "";
    QTest::newRow("synth case F: --format index, options in any order")
        << QStringList{"synth", "--separate", "--vblank", "45", "--format", "0", "--fps", "30", "--height", "2160",
                       "--width", "3840"}
        << 0 << TimingText(45, 4949954, 1580, 2221, 64, 2161, 3929, 1920, 365, 2160, 2285, 4949999) << "";
    QTest::newRow("synth 29.97 fps with --fps=: decimal point in a German locale")
        << QStringList{"synth", "--width", "1920", "--height", "1080", "--fps=29.97", "--vblank", "45", "--separate"}
        << 0 << TimingText(45, 4954908, 1945, 4505, 64, 1080, 2009, 960, 3609, 1080, 4569, 4954953) << "";
    // Read as the value of --vblank, not as an option, and refused for its range.
    QTest::newRow("synth negative --vblank is a value, not an option")
        << QStringList{"synth", "--width", "1920", "--height", "1080", "--fps", "30", "--vblank", "-45", "--separate"}
        << 64 << none << "--vblank: -45 is out of range: at least 0 PCLK";
    QTest::newRow("range: --width -1920") << QStringList{"synth", "--width", "-1920", "--height", "1080", "--fps",
                                                         "30", "--vblank", "45"}
                                          << 64 << none << "--width: -1920 is out of range: at least 1 pixel";
    QTest::newRow("range: --width 0") << QStringList{"synth", "--width", "0", "--height", "1080", "--fps", "30",
                                                     "--vblank", "45"}
                                      << 64 << none << "--width: 0 is out of range: at least 1 pixel";
    QTest::newRow("range: --width 1 gives DEPP 0")
        << QStringList{"synth", "--width", "1", "--height", "1080", "--fps", "30", "--vblank", "45"} << 64 << none
        << "--width: 1 is out of range: at least 2 pixels in YUV4:2:2 8bit (2 pixels per PCLK; a width of 1 gives DEPP 0)";
    QTest::newRow("range: --height 0") << QStringList{"synth", "--width", "1920", "--height", "0", "--fps", "30",
                                                      "--vblank", "45"}
                                       << 64 << none << "--height: 0 is out of range: at least 1 line";

    // The generator's words, then the real reason on a line of its own.
    QTest::newRow("synth refused: 4000 fps")
        << QStringList{"synth", "--width", "1920", "--height", "1080", "--fps", "4000", "--vblank", "45"} << 1 << none
        << "Error: Input FPS too fast.\nThe frame rate is too high for this size: ";
    QTest::newRow("synth refused: frame rate 0")
        << QStringList{"synth", "--width", "1920", "--height", "1080", "--fps", "0", "--vblank", "45"} << 1 << none
        << "Error: Input FPS too fast.\nThe frame rate must be above 0: 0 fps gives no frame period.\n";
    QTest::newRow("synth refused: 1e-300 read with its exponent")
        << QStringList{"synth", "--width", "1920", "--height", "1080", "--fps", "1e-300", "--vblank", "45"} << 1
        << none << "Error: Input FPS too fast.\nThe frame rate is too low: the frame period 148500000 / 1e-300 = ";

    QTest::newRow("bad number: --width 12ab")
        << QStringList{"synth", "--width", "12ab", "--height", "1080", "--fps", "30", "--vblank", "45"} << 64 << none
        << "--width: \"12ab\" is not a decimal integer";
    QTest::newRow("bad number: --height beyond 32 bits")
        << QStringList{"synth", "--width", "1920", "--height", "99999999999", "--fps", "30", "--vblank", "45"} << 64
        << none << "--height: \"99999999999\" does not fit in 32 bits";
    QTest::newRow("bad number: --vblank with blanks")
        << QStringList{"synth", "--width", "1920", "--height", "1080", "--fps", "30", "--vblank", " 45"} << 64
        << none << "--vblank: \" 45\" is not a decimal integer";
    QTest::newRow("bad number: --fps nan")
        << QStringList{"synth", "--width", "1920", "--height", "1080", "--fps", "nan", "--vblank", "45"} << 64 << none
        << "--fps: \"nan\" is not a finite decimal number";
    QTest::newRow("bad number: --fps inf")
        << QStringList{"synth", "--width", "1920", "--height", "1080", "--fps", "inf", "--vblank", "45"} << 64 << none
        << "--fps: \"inf\" is not a finite decimal number";
    QTest::newRow("bad number: --fps 1e400 overflows")
        << QStringList{"synth", "--width", "1920", "--height", "1080", "--fps", "1e400", "--vblank", "45"} << 64
        << none << "--fps: \"1e400\" is not a finite decimal number";
    QTest::newRow("bad number: --fps with a decimal comma")
        << QStringList{"synth", "--width", "1920", "--height", "1080", "--fps", "29,97", "--vblank", "45"} << 64
        << none << "--fps: \"29,97\" is not a finite decimal number";
    QTest::newRow("bad number: empty --width")
        << QStringList{"synth", "--width=", "--height", "1080", "--fps", "30", "--vblank", "45"} << 64 << none
        << "--width: \"\" is not a decimal integer";
    QTest::newRow("bad format: index 7") << a + QStringList{"--format", "7"} << 64 << none
                                         << "--format: \"7\" is not a pixel format index 0..6 or name";
    QTest::newRow("bad format: prefix of a name") << a + QStringList{"--format", "RGB"} << 64 << none
                                                  << "--format: \"RGB\" is not a pixel format index 0..6 or name";
    QTest::newRow("usage: missing --vblank")
        << QStringList{"synth", "--width", "1920", "--height", "1080", "--fps", "30"} << 64 << none
        << "missing --vblank";
    QTest::newRow("usage: --width given twice") << a + QStringList{"--width", "1280"} << 64 << none
                                                << "--width given more than once";
    QTest::newRow("usage: unknown option") << a + QStringList{"--colour"} << 64 << none << "Unknown option 'colour'";
    QTest::newRow("usage: value missing after --fps")
        << QStringList{"synth", "--width", "1920", "--height", "1080", "--vblank", "45", "--fps"} << 64 << none
        << "Missing value after '--fps'";
    QTest::newRow("usage: synth takes no FILE") << a + QStringList{"extra"} << 64 << none
                                                << "unexpected argument \"extra\"";
    QTest::newRow("usage: --batch with --width") << QStringList{"synth", "--batch", "--width", "1920"} << 64 << none
                                                 << "--batch";
    QTest::newRow("usage: --batch with --json") << QStringList{"synth", "--batch", "--json"} << 64 << none
                                                << "--batch";

    // fit: the worked example, and the refusal that names the ways out.
    const QStringList fit = {"fit", "--width", "1920", "--height", "1080", "--fps", "60"};
    QTest::newRow("fit: 1080p60 at 74.25 MHz, load 67.5 %")
        << fit << 0
        << TimingText(4400, 1233100, 16, 1084, 16, 1125, 8832, 960, 140, 1080, 1100, 1237500) +
               "PclkMHz = 74.25\nFrameRate = 60.000\nLoad = 67.5 %\nVerdict = OK\n"
        << "";
    QTest::newRow("fit refused: Raw10 on 1 lane at 400")
        << fit + QStringList{"--format", "raw10", "--lanes", "1", "--rate", "400"} << 1 << none
        << "orvane-cli: fit refused [line]: no listed PCLK gives a line long enough for the link within a frame of "
           "1090 lines";
    QTest::newRow("fit refused: the ways out") << fit + QStringList{"--format", "raw10", "--lanes", "1", "--rate=400"}
                                               << 1 << none << "; needs 1500 Mbps or 4 lanes\n";
    QTest::newRow("fit refused: frame rate 1e-9") << QStringList{"fit", "--width", "1920", "--height", "1080",
                                                                 "--fps", "1e-9"}
                                                  << 1 << none << "fit refused [frame]: the frame does not fit in 32 bits";
    QTest::newRow("fit usage: --max-load 0.95") << fit + QStringList{"--max-load", "0.95"} << 64 << none
                                                << "--max-load: \"0.95\" is not above 0 and at most 0.9";

    QTest::newRow("check: a file that loads") << QStringList{"check", "%DIR%/good.qiv"} << 0
                                              << QByteArray("%DIR%/good.qiv: OK\n") << "";
    QTest::newRow("check: missing file") << QStringList{"check", "%DIR%/missing.qiv"} << 2 << none
                                         << "Cannot read %DIR%/missing.qiv: No such file";
    QTest::newRow("check: unknown key names the line") << QStringList{"check", "%DIR%/bad.qiv"} << 2 << none
                                                       << "%DIR%/bad.qiv, line 3: unknown key \"Colour\"";
    QTest::newRow("check: newer format") << QStringList{"check", "%DIR%/newer.qiv"} << 2 << none
                                         << "written by a newer version of Orvane";
    QTest::newRow("check: a folder") << QStringList{"check", "%DIR%"} << 2 << none
                                     << "orvane-cli: %DIR%: is a folder, not a file\n";
    // An empty name is a usage error in our words, and Qt's warning about it
    // never reaches the user.
    QTest::newRow("usage: check with an empty FILE") << QStringList{"check", ""} << 64 << none
                                                     << "orvane-cli: FILE: the file name is empty\nUsage:";
    QTest::newRow("check: relative path from the working folder") << QStringList{"check", "good.qiv"} << 0
                                                                  << QByteArray("good.qiv: OK\n") << "";
    QTest::newRow("usage: check without FILE") << QStringList{"check"} << 64 << none << "missing FILE";
    QTest::newRow("usage: check with two files") << QStringList{"check", "good.qiv", "bad.qiv"} << 64 << none
                                                 << "unexpected argument \"bad.qiv\"";
    QTest::newRow("show: missing file") << QStringList{"show", "missing.qiv"} << 2 << none << "No such file";
    QTest::newRow("show: a file that fails to load") << QStringList{"show", "--json", "bad.qiv"} << 2 << none
                                                     << "bad.qiv, line 3";

    QTest::newRow("--version") << QStringList{"--version"} << 0 << QByteArray("orvane-cli 1.0.0.1\n") << "";
    QTest::newRow("-v") << QStringList{"-v"} << 0 << QByteArray("orvane-cli 1.0.0.1\n") << "";
    QTest::newRow("usage: no command") << QStringList{} << 64 << none << "missing command";
    QTest::newRow("usage: unknown command") << QStringList{"sync"} << 64 << none << "unknown command \"sync\"";
    QTest::newRow("usage: an option before the command") << QStringList{"--json", "lint", "good.qiv"} << 64 << none
                                                         << "options go after the command: orvane-cli lint good.qiv --json\n";
}

void TestCli::commandLine() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    QFETCH(QString, errContains);

    const CliRun run = Run(WithDir(args));
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(QString::fromUtf8(run.out), WithDir({QString::fromUtf8(out)}).front());
    const QString err = QString::fromUtf8(run.err);
    if (errContains.isEmpty()) {
        QCOMPARE(err, QString());
    } else {
        QVERIFY2(err.contains(WithDir({errContains}).front()), qPrintable(err));
    }
    // A usage error names the reason and shows how to call the program.
    if (exitCode == 64) QVERIFY2(err.contains("Usage: orvane-cli"), qPrintable(err));
}

// ---------------------------------------------------------------------------

void TestCli::help_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("--help") << QStringList{"--help"};
    QTest::newRow("-h") << QStringList{"-h"};
    QTest::newRow("help command") << QStringList{"help"};
    QTest::newRow("synth --help") << QStringList{"synth", "--help"};
    QTest::newRow("generate FILE -h, before the missing options")
        << QStringList{"generate", "missing.qiv", "-h"};
}

void TestCli::help() {
    QFETCH(QStringList, args);
    const CliRun run = Run(args);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    const QString out = QString::fromUtf8(run.out);
    for (const char* expected :
         {"orvane-cli synth --width W", "orvane-cli synth --batch", "orvane-cli show FILE", "orvane-cli check FILE",
          "orvane-cli generate FILE", "orvane-cli generate FILE (--vic N | --dmt ID | --modeline TEXT | --edid EDID",
          "orvane-cli modes [FILE]", "orvane-cli lint FILE [--receiver ID|FILE.toml] [--json] [--strict]",
          "orvane-cli export FILE --dt [--receiver ID|FILE.toml] [--json]",
          "orvane-cli draw FILE -o OUT.svg|OUT.png [--size WxH] [--receiver ID|FILE.toml]",
          "[--noncontinuous] [--receiver ID|FILE.toml] [--all] [--json]",
          "orvane-cli fit --width W --height H --fps F", "orvane-cli fit --batch",
          "orvane-cli generate FILE --fit --width W", "orvane-cli fit --width 1920 --height 1080 --fps 60",
          "--max-load X", "--pclk MHZ", "--noncontinuous", "--strict", "--dt", "--format FMT", "Exit status:",
          "  0   success", "  1   the synthesis refused",
          "  2   the settings file or the EDID file could not be loaded", "  3   the settings file could not be saved",
          "  64  usage error", "  65  synth --batch or fit --batch", "  74  standard input or output"})
        QVERIFY2(out.contains(QLatin1String(expected)), expected);
}

void TestCli::synthJson() {
    const CliRun run = Run({"synth", "--width", "1920", "--height", "1080", "--fps", "136.6", "--vblank", "45",
                            "--separate", "--json"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(run.out, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QVERIFY(doc.isObject());
    // Case E, with the frame size.
    const QJsonObject expected{{"VSSP", 45},   {"VSPP", 1087070}, {"HSSP", 989},  {"HSPP", 980},
                               {"HSIP", 20},   {"HSPR", 1081},    {"DESP", 2009}, {"DEPP", 960},
                               {"DEIP", 40},   {"DEPR", 1080},    {"FrameWidth", 1000},
                               {"FrameHeight", 1087115}};
    QCOMPARE(doc.object(), expected);
}

// ---------------------------------------------------------------------------

void TestCli::batch_data() { batchrows::AddRows(); }

void TestCli::batch() {
    QFETCH(QString, command);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);
    QFETCH(int, status);

    const CliRun run = Run({command, "--batch"}, input);
    QCOMPARE(run.exitCode, status);
    QCOMPARE(run.out, output);
    QCOMPARE(run.err, QByteArray());
}

// ---------------------------------------------------------------------------

void TestCli::show_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("readable");

    QTest::newRow("constructor values")
        << QByteArray("[File]\nFormat = 1\n")
        << QByteArray("Lanes = 4\nPixelFormat = YUV4:2:2 8bit\nSyncMode = Invalid\nSyncPolarity = H Level\n"
                      "SyncStretch = None\nByteOrder = D3,D2,D1,D0\nFrameRate = 30.000\n");
    QTest::newRow("every field set; code 7, sync 306, byte order 2")
        << kOtherFieldsFile
        << QByteArray("Lanes = 2\nPixelFormat = Raw8(16bpp)\nSyncMode = Frame\nSyncPolarity = Neg Edge\n"
                      "SyncStretch = Line\nByteOrder = D1,D0,D3,D2\nFrameRate = 24750000.000\n");
    QTest::newRow("values without an item show as the dialog shows them")
        << QByteArray("[File]\nFormat = 1\n[MIPI]\nPixelFormat = 4\nLaneIndex = 5\nExtSyncMode = 62207\n"
                      "ByteSwap = -1\n[Timing]\nFrameHeight = 0\n")
        << QByteArray("Lanes = none\nPixelFormat = Raw20\nSyncMode = Start/Stop\nSyncPolarity = Neg Edge\n"
                      "SyncStretch = Frame\nByteOrder = D3,D2,D1,D0\nFrameRate = 30.000\n");
    // The dialog shows the rate of the timing values, whatever FrameHeight says.
    QTest::newRow("stale FrameHeight: the rate of VSSP + VSPP")
        << QByteArray("[Timing]\nFrameHeight = 1000\n")
        << QByteArray("Lanes = 4\nPixelFormat = YUV4:2:2 8bit\nSyncMode = Invalid\nSyncPolarity = H Level\n"
                      "SyncStretch = None\nByteOrder = D3,D2,D1,D0\nFrameRate = 30.000\n");
    QTest::newRow("no frame: VSSP + VSPP = 0")
        << QByteArray("[Timing]\nVSSP = 0\nVSPP = 0\n")
        << QByteArray("Lanes = 4\nPixelFormat = YUV4:2:2 8bit\nSyncMode = Invalid\nSyncPolarity = H Level\n"
                      "SyncStretch = None\nByteOrder = D3,D2,D1,D0\nFrameRate = 0.000\n");
    QTest::newRow("code 5 has no item: first item")
        << QByteArray("[File]\nFormat = 1\n[MIPI]\nPixelFormat = 5\nByteSwap = 3\nLaneIndex = 0\n")
        << QByteArray("Lanes = 1\nPixelFormat = YUV4:2:2 8bit\nSyncMode = Invalid\nSyncPolarity = H Level\n"
                      "SyncStretch = None\nByteOrder = D0,D1,D2,D3\nFrameRate = 30.000\n");
}

void TestCli::show() {
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, readable);
    Write("show.qiv", file);

    const CliRun run = Run({"show", "show.qiv"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    // Every field as the settings file writes it, then the readable values.
    const QByteArray fields = QByteArray::fromStdString(CQIVSettingHelper::FormatSettings(Load("show.qiv")));
    QCOMPARE(run.out, fields + "\n; As the dialog shows them; not part of the file\n[Readable]\n" + readable);
}

void TestCli::showJson() {
    const CliRun run = Run({"show", "other.qiv", "--json"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    QJsonParseError error{};
    const QJsonObject doc = QJsonDocument::fromJson(run.out, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);

    const QJsonObject expected{
        {"File", QJsonObject{{"Format", 1}}},
        {"ActiveVideo", QJsonObject{{"Width", 1280}, {"Height", 720}}},
        {"Timing", QJsonObject{{"VSSP", 1}, {"VSPP", 2}, {"HSSP", 3}, {"HSPP", 4}, {"HSIP", 5}, {"HSPR", 6},
                               {"DESP", 7}, {"DEPP", 8}, {"DEIP", 9}, {"DEPR", 10}, {"FrameWidth", 11},
                               {"FrameHeight", 12}, {"PclkMHz", 74.25}}},
        {"MIPI", QJsonObject{{"PixelFormat", 7}, {"BusBits", 16}, {"WordBits", 32}, {"DataRateMbps", 1200},
                             {"LaneIndex", 1}, {"ContinuousClock", 0}, {"ExtSyncMode", 306}, {"ByteSwap", 2}}},
        {"Window", QJsonObject{{"TabIndex", 0}}},
        {"Readable", QJsonObject{{"Lanes", 2}, {"PixelFormat", "Raw8(16bpp)"}, {"SyncMode", "Frame"},
                                 {"SyncPolarity", "Neg Edge"}, {"SyncStretch", "Line"},
                                 {"ByteOrder", "D1,D0,D3,D2"}, {"FrameRate", 74.25e6 / 3}}},
        // Raw8(16bpp) moves 2 pixels per PCLK: DEPP 8 is 16 pixels, 32 bytes,
        // (32 + 6) / 2 lanes = 19 bytes per lane at 1200 Mbps, clock lane off;
        // the line of 9 PCLK at 74.25 MHz is far too short.
        {"link", QJsonObject{{"pixels_per_line", 16}, {"bits_per_pixel", 16}, {"payload_bytes", 32},
                             {"data_rate_mbps", 1200}, {"lane_bytes", 19}, {"burst_ns", 19 * 8 * (1000.0 / 1200)},
                             {"overhead_ns", doc["link"]["overhead_ns"]}, {"line_ns", 9 * 1000 / 74.25},
                             {"utilisation", doc["link"]["utilisation"]}, {"verdict", "over"},
                             {"link_frequency_hz", 600000000}}},
    };
    QCOMPARE(doc, expected);
    // The clock lane's transitions come on top of the data lane's.
    QVERIFY(doc["link"]["overhead_ns"].toDouble() > 900.0);
    QVERIFY(doc["link"]["utilisation"].toDouble() > 5.0);
}

// ---------------------------------------------------------------------------
// generate: the dialog's generator followed by Apply.

void TestCli::generate_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QList<int>>("timing");  // VSSP VSPP HSSP HSIP HSPP HSPR DESP DEPP DEPR DEIP
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("busBits");

    const QStringList a = {"--width", "1920", "--height", "1080", "--fps", "30", "--vblank", "45", "--separate"};
    const QList<int> caseA = {45, 4949954, 1945, 64, 4500, 1080, 2009, 960, 1080, 3604};
    const QList<int> caseC = {45, 4949954, 1945, 64, 4500, 1080, 2009, 1920, 1080, 2644};

    QTest::newRow("case A, default format 0 replaces Raw8(16bpp)") << a << caseA << 0 << 16;
    QTest::newRow("case C, RGB888 by name: code 1, 24 bits") << a + QStringList{"--format", "RGB888"} << caseC << 1
                                                             << 24;
    QTest::newRow("index 4 Raw16 stores code 6") << a + QStringList{"--format", "4"} << caseA << 6 << 16;
    QTest::newRow("index 5 Raw20 stores code 4, 24 bits") << a + QStringList{"--format", "5"} << caseC << 4 << 24;
    QTest::newRow("index 6 Raw8(16bpp) stores code 7") << a + QStringList{"--format", "raw8(16bpp)"} << caseA << 7
                                                       << 16;
    QTest::newRow("case B, HS equal to DE")
        << QStringList{"--width", "1920", "--height", "1080", "--fps", "30", "--vblank", "45"}
        << QList<int>{45, 4949954, 2009, 3604, 960, 1080, 2009, 960, 1080, 3604} << 0 << 16;
    QTest::newRow("29.97 fps")
        << QStringList{"--width", "1920", "--height", "1080", "--fps", "29.97", "--vblank", "45", "--separate"}
        << QList<int>{45, 4954908, 1945, 64, 4505, 1080, 2009, 960, 1080, 3609} << 0 << 16;
}

void TestCli::generate() {
    QFETCH(QStringList, options);
    QFETCH(QList<int>, timing);
    QFETCH(int, code);
    QFETCH(int, busBits);
    QCOMPARE(timing.size(), 10);

    const sQIVSettingInfo2 before = Load("other.qiv");
    const CliRun run = Run(QStringList{"generate", "other.qiv"} + options);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.err, QByteArray());

    const sQIVSettingInfo2 after = Load("other.qiv");
    // The ten values, in the generator's store order.
    QCOMPARE(after.nVSSP, timing[0]);
    QCOMPARE(after.nVSPP, timing[1]);
    QCOMPARE(after.nHSSP, timing[2]);
    QCOMPARE(after.nHSIP, timing[3]);
    QCOMPARE(after.nHSPP, timing[4]);
    QCOMPARE(after.nHSPR, timing[5]);
    QCOMPARE(after.nDESP, timing[6]);
    QCOMPARE(after.nDEPP, timing[7]);
    QCOMPARE(after.nDEPR, timing[8]);
    QCOMPARE(after.nDEIP, timing[9]);
    // The frame size, the active size following DEPP and DEPR, the format and
    // the generator's clock.
    QCOMPARE(after.nFrameWidth, timing[3] + timing[4]);
    QCOMPARE(after.nFrameHeight, timing[0] + timing[1]);
    QCOMPARE(after.nActiveWidth, timing[7]);
    QCOMPARE(after.nActiveHeight, timing[8]);
    QCOMPARE(after.nPixelFormat, code);
    QCOMPARE(after.nBusBits, busBits);
    QCOMPARE(after.nWordBits, busBits == 24 ? 24 : 32);
    QCOMPARE(after.dPclkMHz, 148.5);
    // Everything else as it was.
    QCOMPARE(after.dDataRateMbps, before.dDataRateMbps);
    QCOMPARE(after.nLaneIndex, before.nLaneIndex);
    QCOMPARE(after.bContinuousClock, before.bContinuousClock);
    QCOMPARE(after.nExtSyncMode, before.nExtSyncMode);
    QCOMPARE(after.nByteSwap, before.nByteSwap);
    QCOMPARE(after.nTabIndex, before.nTabIndex);
    // No temporary file left beside it.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).size(), 4);
}

void TestCli::generateLeavesFileAlone_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("noFileGrowth");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("errContains");

    const QStringList a = {"--width", "1920", "--height", "1080", "--vblank", "45"};

    QTest::newRow("refused: 4000 fps") << "other.qiv" << a + QStringList{"--fps", "4000"} << false << 1
                                       << "Error: Input FPS too fast.";
    QTest::newRow("refused: frame rate 0") << "other.qiv" << a + QStringList{"--fps", "0"} << false << 1
                                           << "Error: Input FPS too fast.";
    QTest::newRow("bad number: --fps 30fps") << "other.qiv" << a + QStringList{"--fps", "30fps"} << false << 64
                                             << "--fps: \"30fps\" is not a finite decimal number";
    QTest::newRow("usage: missing --fps") << "other.qiv" << a << false << 64 << "missing --fps";
    const QStringList b = {"--fps", "30"};
    QTest::newRow("range: --width -1920") << "other.qiv"
                                          << QStringList{"--width", "-1920", "--height", "1080", "--vblank", "45"} + b
                                          << false << 64 << "--width: -1920 is out of range";
    QTest::newRow("range: --width 1 in a 2-pixel format")
        << "other.qiv" << QStringList{"--width", "1", "--height", "1080", "--vblank", "45"} + b << false << 64
        << "--width: 1 is out of range: at least 2 pixels";
    QTest::newRow("range: --height 0") << "other.qiv"
                                       << QStringList{"--width", "1920", "--height", "0", "--vblank", "45"} + b
                                       << false << 64 << "--height: 0 is out of range";
    QTest::newRow("range: --vblank -45") << "other.qiv"
                                         << QStringList{"--width", "1920", "--height", "1080", "--vblank", "-45"} + b
                                         << false << 64 << "--vblank: -45 is out of range";
    QTest::newRow("usage: --json is not an option of generate") << "other.qiv" << a + QStringList{"--fps", "30", "--json"}
                                                                << false << 64 << "generate takes no --json\n";
    QTest::newRow("file fails to load") << "bad.qiv" << a + QStringList{"--fps", "30"} << false << 2 << "line 3";
    QTest::newRow("file of a newer format") << "newer.qiv" << a + QStringList{"--fps", "30"} << false << 2
                                            << "newer version";
    QTest::newRow("missing file is not created") << "missing.qiv" << a + QStringList{"--fps", "30"} << false << 2
                                                 << "No such file";
    const QStringList fit = {"--fit", "--width", "1920", "--height", "1080", "--fps", "60"};
    QTest::newRow("fit refused: RGB888 on the file's 2 lanes at 1200")
        << "other.qiv" << fit + QStringList{"--format", "1"} << false << 1
        << "orvane-cli: other.qiv: fit refused [line]: no listed PCLK gives a line long enough for the link within a "
           "frame of 1090 lines";
    QTest::newRow("fit refused: the file names no lane count") << "nolanes.qiv" << fit << false << 1
                                                             << "fit refused [link]: the lane index -1 names no lane count";
    QTest::newRow("fit refused: the file's data rate is 0") << "norate.qiv" << fit << false << 1
                                                           << "fit refused [link]: the data rate 0 Mbps";
    QTest::newRow("fit usage: --vblank does not go with --fit") << "other.qiv" << fit + QStringList{"--vblank", "45"}
                                                               << false << 64 << "--vblank does not go with --fit";
    QTest::newRow("fit: file fails to load") << "bad.qiv" << fit << false << 2 << "line 3";
    QTest::newRow("fit: save fails, previous file kept")
        << "other.qiv" << QStringList{"--fit", "--width", "1280", "--height", "720", "--fps", "60"} << true << 3
                                                        << "Cannot write other.qiv";
    QTest::newRow("save fails: previous file kept") << "other.qiv" << a + QStringList{"--fps", "30"} << true << 3
                                                    << "Cannot write other.qiv";
    QTest::newRow("save of a standard timing fails: previous file kept")
        << "other.qiv" << QStringList{"--vic", "16", "--format", "rgb888"} << true << 3 << "Cannot write other.qiv";
}

void TestCli::generateLeavesFileAlone() {
    QFETCH(QString, file);
    QFETCH(QStringList, options);
    QFETCH(bool, noFileGrowth);
    QFETCH(int, exitCode);
    QFETCH(QString, errContains);
    WriteExample("nolanes.qiv", {{"LaneIndex", "-1"}});
    WriteExample("norate.qiv", {{"DataRateMbps", "0"}});

    const QByteArray before = Read(file);
    const QStringList filesBefore = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden);
    const CliRun run = Run(QStringList{"generate", file} + options, {}, noFileGrowth);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(QString::fromUtf8(run.err).contains(errContains), run.err.constData());
    QCOMPARE(Read(file), before);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), filesBefore);
}

// generate --fit: the fit for the link the file sets. other.qiv sets 2 lanes
// at 1200 Mbps without continuous clock and Raw8(16bpp).

void TestCli::generateFit_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QList<int>>("timing");  // VSSP VSPP HSSP HSIP HSPP HSPR DESP DEPP DEPR DEIP
    QTest::addColumn<double>("pclk");
    QTest::addColumn<int>("code");     // -1: the file's pixel format stays
    QTest::addColumn<int>("busBits");

    const QStringList p720 = {"--width", "1280", "--height", "720", "--fps", "60"};
    QTest::newRow("720p60 in the file's Raw8(16bpp)")
        << p720 << QList<int>{2880, 897120, 16, 16, 704, 1250, 5792, 640, 720, 80} << 54.0 << -1 << 0;
    QTest::newRow("--max-load 0.7 lengthens the line")
        << p720 + QStringList{"--max-load", "0.7"} << QList<int>{3000, 897000, 16, 16, 734, 1200, 6032, 640, 720, 110}
        << 54.0 << -1 << 0;
    QTest::newRow("--format rgb888: one pixel per PCLK, code 1, 24 bits")
        << p720 + QStringList{"--format", "rgb888"} << QList<int>{5500, 1232000, 16, 16, 1359, 900, 11032, 1280, 720, 95}
        << 74.25 << 1 << 24;
}

void TestCli::generateFit() {
    QFETCH(QStringList, options);
    QFETCH(QList<int>, timing);
    QFETCH(double, pclk);
    QFETCH(int, code);
    QFETCH(int, busBits);

    const sQIVSettingInfo2 before = Load("other.qiv");
    const CliRun run = Run(QStringList{"generate", "other.qiv", "--fit"} + options);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.err, QByteArray());

    const sQIVSettingInfo2 after = Load("other.qiv");
    QCOMPARE((QList<int>{after.nVSSP, after.nVSPP, after.nHSSP, after.nHSIP, after.nHSPP, after.nHSPR, after.nDESP,
                         after.nDEPP, after.nDEPR, after.nDEIP}),
             timing);
    QCOMPARE(after.nFrameWidth, timing[3] + timing[4]);
    QCOMPARE(after.nFrameHeight, timing[0] + timing[1]);
    QCOMPARE(after.nActiveWidth, timing[7]);
    QCOMPARE(after.nActiveHeight, timing[8]);
    QCOMPARE(after.dPclkMHz, pclk);
    QCOMPARE(after.nPixelFormat, code < 0 ? before.nPixelFormat : code);
    QCOMPARE(after.nBusBits, code < 0 ? before.nBusBits : busBits);
    QCOMPARE(after.nWordBits, code < 0 ? before.nWordBits : busBits == 24 ? 24 : 32);
    // The link it was fitted to, and everything else, as it was.
    QCOMPARE(after.dDataRateMbps, before.dDataRateMbps);
    QCOMPARE(after.nLaneIndex, before.nLaneIndex);
    QCOMPARE(after.bContinuousClock, before.bContinuousClock);
    QCOMPARE(after.nExtSyncMode, before.nExtSyncMode);
    QCOMPARE(after.nByteSwap, before.nByteSwap);
    QCOMPARE(after.nTabIndex, before.nTabIndex);

    // The file now passes lint without an error or warning.
    const CliRun lint = Run({"lint", "other.qiv", "--strict"});
    QVERIFY2(lint.exitCode == 0, lint.out.constData());
}

// ---------------------------------------------------------------------------

void TestCli::outputFailure_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::newRow("synth") << QStringList{"synth", "--width", "1920", "--height", "1080", "--fps", "30", "--vblank",
                                          "45"}
                           << QByteArray();
    QTest::newRow("synth --batch") << QStringList{"synth", "--batch"} << QByteArray("1920,1080,30,45,1,0\n");
    QTest::newRow("fit") << QStringList{"fit", "--width", "1920", "--height", "1080", "--fps", "60"} << QByteArray();
    QTest::newRow("fit --batch") << QStringList{"fit", "--batch"} << QByteArray("1920,1080,60,0,4,800,1\n");
    QTest::newRow("show") << QStringList{"show", "good.qiv"} << QByteArray();
    QTest::newRow("lint") << QStringList{"lint", "good.qiv"} << QByteArray();
    QTest::newRow("modes") << QStringList{"modes", "--json"} << QByteArray();
}

// Output that cannot be written is not a success.
void TestCli::outputFailure() {
    if (!QFile::exists("/dev/full")) QSKIP("no /dev/full on this system");
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    const CliRun run = Run(args, input, false, "/dev/full");
    QCOMPARE(run.exitCode, 74);
    // The system's reason in the run's locale, however much was written
    // before the disk filled.
    QByteArray reason = std::strerror(ENOSPC);
    if (const locale_t german = newlocale(LC_ALL_MASK, "de_DE.UTF-8", locale_t{})) {
        reason = strerror_l(ENOSPC, german);
        freelocale(german);
    }
    QVERIFY2(run.err.contains("orvane-cli: Cannot write standard output: " + reason + "\n"), run.err.constData());
}

// ---------------------------------------------------------------------------
// lint and export: the link check of a file.

// The bundled example is the first worked example of the design notes:
// 1920 x 1080 YUV at 30 fps, 4 lanes at 800 Mbps, continuous clock.
void TestCli::lintExample() {
    const CliRun run = Run({"lint", QStringLiteral(ORVANE_EXAMPLE_SETTINGS), "--json"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    QJsonParseError error{};
    const QJsonObject doc = QJsonDocument::fromJson(run.out, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(doc["file"].toString(), QStringLiteral(ORVANE_EXAMPLE_SETTINGS));
    QCOMPARE(doc["findings"].toArray(), QJsonArray());
    const QJsonObject link = doc["link"].toObject();
    QCOMPARE(link.keys().size(), 15);
    QCOMPARE(link["data_rate_mbps"].toDouble(), 800.0);
    QCOMPARE(link["pixels_per_line"].toInteger(), 1920);
    QCOMPARE(link["bits_per_pixel"].toInteger(), 16);
    QCOMPARE(link["payload_bytes"].toInteger(), 3840);
    QCOMPARE(link["lane_bytes"].toInteger(), 962);
    QCOMPARE(link["burst_ns"].toDouble(), 9620.0);
    QCOMPARE(link["overhead_ns"].toDouble(), 382.5);
    QVERIFY(std::abs(link["line_ns"].toDouble() - 30734.007) < 0.001);
    QVERIFY(std::abs(link["utilisation"].toDouble() - 0.3255) < 0.00005);
    QCOMPARE(link["verdict"].toString(), QStringLiteral("ok"));
    QCOMPARE(link["min_listed_rate_mbps"].toDouble(), 400.0);
    QCOMPARE(link["min_lanes"].toInteger(), 2);
    QCOMPARE(link["ok_rate_mbps"].toDouble(), 400.0);
    QCOMPARE(link["ok_lanes"].toInteger(), 2);
    QCOMPARE(link["link_frequency_hz"].toInteger(), 400000000);
}

void TestCli::lint_data() {
    QTest::addColumn<Changes>("changes");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("codes");    // of the findings, in order
    QTest::addColumn<QStringList>("absent");   // link keys without a value
    const QStringList none;
    const QStringList laneFigures{"lane_bytes", "burst_ns", "utilisation", "verdict", "min_listed_rate_mbps"};
    // A line of 1560 PCLK at 148.5 MHz lasts 10505 ns; the example's burst
    // and overhead take 10002.5 ns of it: 95.2 %.
    const Changes tight{{"HSPP", "1496"}, {"DEIP", "600"}, {"FrameWidth", "1560"}};

    QTest::newRow("example: no findings") << Changes{} << none << 0 << none << none;
    QTest::newRow("example --strict") << Changes{} << QStringList{"--strict"} << 0 << none << none;
    QTest::newRow("1 lane: over is an error") << Changes{{"LaneIndex", "0"}} << none << 1 << QStringList{"link-over"}
                                              << none;
    // Tight at 4 lanes: only a higher rate is a way out to ok.
    QTest::newRow("tight is a warning") << tight << none << 0 << QStringList{"link-tight"} << QStringList{"ok_lanes"};
    QTest::newRow("tight --strict fails") << tight << QStringList{"--strict"} << 1 << QStringList{"link-tight"}
                                          << QStringList{"ok_lanes"};
    QTest::newRow("an info does not fail --strict")
        << Changes{{"Width", "1000"}} << QStringList{"--strict"} << 0 << QStringList{"size-mismatch"} << none;
    // The dialog would store lane index -1 and 800 Mbps: an info each time.
    QTest::newRow("lane index 7: no lane figures, a warning")
        << Changes{{"LaneIndex", "7"}} << none << 0 << QStringList{"lanes-unset", "form-normalises"}
        << laneFigures + QStringList{"ok_rate_mbps"};
    QTest::newRow("data rate 0: no rate figures")
        << Changes{{"DataRateMbps", "0"}} << none << 1 << QStringList{"clock-invalid", "form-normalises"}
        << QStringList{"burst_ns", "overhead_ns", "utilisation", "verdict", "min_lanes", "ok_lanes", "link_frequency_hz"};
    QTest::newRow("unlisted PCLK and rate")
        << Changes{{"PclkMHz", "150"}, {"DataRateMbps", "900"}} << none << 0
        << QStringList{"clock-unlisted", "clock-unlisted", "form-normalises"} << none;
    QTest::newRow("HSPP 0 and VSSP -1: not a frame; a 64 PCLK line that nothing fits")
        << Changes{{"HSPP", "0"}, {"VSSP", "-1"}, {"FrameWidth", "64"}, {"FrameHeight", "4949953"}} << none << 1
        << QStringList{"nonpositive", "line-mismatch"}
        << QStringList{"min_listed_rate_mbps", "min_lanes", "ok_rate_mbps", "ok_lanes"};
    QTest::newRow("a stale frame size is an info") << Changes{{"FrameHeight", "1000"}} << QStringList{"--strict"} << 0
                                                   << QStringList{"frame-stale"} << none;
    QTest::newRow("values the dialog cannot show: one info")
        << Changes{{"ByteSwap", "9"}, {"ExtSyncMode", "4099"}} << QStringList{"--strict"} << 0
        << QStringList{"form-normalises"} << none;
}

// Exit status, finding codes and which link keys are present in --json.
void TestCli::lint() {
    QFETCH(Changes, changes);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QStringList, codes);
    QFETCH(QStringList, absent);
    WriteExample("lint.qiv", changes);

    const CliRun run = Run(QStringList{"lint", "lint.qiv", "--json"} + options);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.err, QByteArray());
    const QJsonObject doc = QJsonDocument::fromJson(run.out).object();
    QStringList found;
    for (const QJsonValue& f : doc["findings"].toArray()) {
        QVERIFY(!f["message"].toString().isEmpty());
        QVERIFY(QStringList({"error", "warning", "info"}).contains(f["severity"].toString()));
        found << f["code"].toString();
    }
    QCOMPARE(found, codes);
    const QStringList all{"pixels_per_line", "bits_per_pixel", "payload_bytes", "data_rate_mbps", "lane_bytes", "burst_ns",
                          "overhead_ns", "line_ns", "utilisation", "verdict", "min_listed_rate_mbps",
                          "min_lanes", "ok_rate_mbps", "ok_lanes", "link_frequency_hz"};
    QStringList present = all;
    for (const QString& key : absent) present.removeAll(key);
    QStringList keys = doc["link"].toObject().keys();
    keys.sort();
    present.sort();
    QCOMPARE(keys, present);

    // The text form exits the same way.
    QCOMPARE(Run(QStringList{"lint", "lint.qiv"} + options).exitCode, exitCode);
}

void TestCli::lintText() {
    WriteExample("over.qiv", {{"LaneIndex", "0"}});
    const CliRun over = Run({"lint", "over.qiv"});
    QCOMPARE(over.exitCode, 1);
    const QString text = QString::fromUtf8(over.out);
    for (const char* expected : {"over.qiv\n", "  Bytes per lane        3846\n", "  Line time             30734.007 ns\n",
                                 "  Load                  126.4 %\n", "  Verdict               Over: needs 1200 Mbps or 2 lanes\n",
                                 "  Link frequency        400000000 Hz\n", "Findings:\n  error [link-over] Link over: "})
        QVERIFY2(text.contains(QLatin1String(expected)), qPrintable(text));

    // What the dialog would change at Apply, named value by value.
    WriteExample("changes.qiv", {{"FrameHeight", "1000"}, {"DataRateMbps", "750"}, {"ContinuousClock", "5"}});
    const CliRun changes = Run({"lint", "changes.qiv"});
    QCOMPARE(changes.exitCode, 0);
    QVERIFY2(changes.out.endsWith(
                 "  info [frame-stale] FrameHeight 1000 differs from VSSP + VSPP = 4949999; the dialog shows and the "
                 "next Apply writes the sums\n"
                 "  info [form-normalises] Data rate 750 Mbps is not a device rate; Apply writes 800 Mbps. "
                 "ContinuousClock 5 is neither 0 nor 1; Apply writes 1\n"),
             changes.out.constData());

    const CliRun ok = Run({"lint", QStringLiteral(ORVANE_EXAMPLE_SETTINGS)});
    QCOMPARE(ok.exitCode, 0);
    QVERIFY2(ok.out.contains("  Load                  32.5 %\n  Verdict               OK\n"), ok.out.constData());
    QVERIFY(ok.out.endsWith("No findings: the timing describes a frame and the line fits the link.\n"));

    // Errors of the command line and of the file. An empty file is no
    // settings file: it does not load, and generate leaves it empty.
    QCOMPARE(Run({"lint", "missing.qiv"}).exitCode, 2);
    Write("empty.qiv", "");
    const CliRun empty = Run({"check", "empty.qiv"});
    QCOMPARE(empty.exitCode, 2);
    QCOMPARE(empty.err, QByteArray("orvane-cli: empty.qiv: holds no settings (no key = value line)\n"));
    QCOMPARE(Run({"generate", "empty.qiv", "--width", "1920", "--height", "1080", "--fps", "30", "--vblank", "45"})
                 .exitCode,
             2);
    QCOMPARE(Read("empty.qiv"), QByteArray());
    QCOMPARE(Run({"lint", "bad.qiv", "--json"}).exitCode, 2);
    QCOMPARE(Run({"lint"}).exitCode, 64);
    QCOMPARE(Run({"lint", "over.qiv", "--colour"}).exitCode, 64);
    QCOMPARE(Run({"lint", "over.qiv", "good.qiv"}).exitCode, 64);
}

void TestCli::exportEndpoint_data() {
    QTest::addColumn<Changes>("changes");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QString>("errContains");
    const QByteArray none;

    QTest::newRow("example --dt") << Changes{} << QStringList{"--dt"} << 0
                                  << QByteArray("/* 1920 x 1080 YUV4:2:2 8bit, 4 lanes at 800 Mbps */\n"
                                                "endpoint {\n"
                                                "\tbus-type = <4>; /* MIPI CSI-2 D-PHY */\n"
                                                "\tdata-lanes = <1 2 3 4>;\n"
                                                "\tlink-frequencies = /bits/ 64 <400000000>;\n"
                                                "};\n")
                                  << "";
    QTest::newRow("RGB888, 2 lanes at 1500, clock not continuous")
        << Changes{{"PixelFormat", "1"}, {"LaneIndex", "1"}, {"DataRateMbps", "1500"}, {"ContinuousClock", "0"},
                   {"DEPP", "1920"}}
        << QStringList{"--dt"} << 0
        << QByteArray("/* 1920 x 1080 RGB888, 2 lanes at 1500 Mbps */\n"
                      "endpoint {\n"
                      "\tbus-type = <4>; /* MIPI CSI-2 D-PHY */\n"
                      "\tdata-lanes = <1 2>;\n"
                      "\tclock-noncontinuous;\n"
                      "\tlink-frequencies = /bits/ 64 <750000000>;\n"
                      "};\n")
        << "";
    QTest::newRow("lane index 7 names no lane count") << Changes{{"LaneIndex", "7"}} << QStringList{"--dt"} << 1
                                                      << none << "lane index 7 names no lane count";
    QTest::newRow("lane index -1, JSON") << Changes{{"LaneIndex", "-1"}} << QStringList{"--json"} << 1 << none
                                         << "lane index -1";
    QTest::newRow("data rate 0 has no link frequency") << Changes{{"DataRateMbps", "0"}} << QStringList{"--dt"} << 1
                                                       << none << "data rate 0 Mbps";
    QTest::newRow("usage: neither --dt nor --json") << Changes{} << QStringList{} << 64 << none
                                                    << "missing --dt or --json";
    QTest::newRow("usage: unknown option") << Changes{} << QStringList{"--dts"} << 64 << none << "Unknown option";
}

void TestCli::exportEndpoint() {
    QFETCH(Changes, changes);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    QFETCH(QString, errContains);
    WriteExample("export.qiv", changes);

    const CliRun run = Run(QStringList{"export", "export.qiv"} + options);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.out, out);
    if (errContains.isEmpty())
        QCOMPARE(run.err, QByteArray());
    else
        QVERIFY2(run.err.contains(errContains.toUtf8()), run.err.constData());
}

void TestCli::exportJson() {
    WriteExample("export.qiv", {});
    const CliRun run = Run({"export", "export.qiv", "--json"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    // The pixel rate: 400 MHz x 2 x 4 lanes / 16 bits per pixel.
    const QJsonObject expected{{"file", "export.qiv"},      {"width", 1920},
                               {"height", 1080},            {"pixel_format", "YUV4:2:2 8bit"},
                               {"bits_per_pixel", 16},      {"bus_type", "csi2-dphy"},
                               {"data_lanes", QJsonArray{1, 2, 3, 4}}, {"clock_noncontinuous", false},
                               {"data_rate_mbps", 800},     {"link_frequency_hz", 400000000},
                               {"pixel_rate", 200000000}};
    QCOMPARE(QJsonDocument::fromJson(run.out).object(), expected);
    // --dt with --json is the same JSON.
    QCOMPARE(Run({"export", "export.qiv", "--dt", "--json"}).out, run.out);
}

// ---------------------------------------------------------------------------
// draw: the picture in the format its name asks for, at the size asked for,
// without a display; nothing written when anything fails.

void TestCli::draw_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("errContains");
    QTest::addColumn<QString>("written");  // the file that must exist afterwards, or empty
    QTest::addColumn<QSize>("pngSize");

    const QSize none;
    QTest::newRow("svg") << QStringList{"draw", "example.qiv", "-o", "out.svg"} << 0 << "" << "out.svg" << none;
    QTest::newRow("svg, upper-case extension, --output=")
        << QStringList{"draw", "example.qiv", "--output=OUT.SVG"} << 0 << "" << "OUT.SVG" << none;
    QTest::newRow("png, default size") << QStringList{"draw", "example.qiv", "-o", "out.png"} << 0 << ""
                                       << "out.png" << QSize(720, 840);
    QTest::newRow("png, --size 480x400") << QStringList{"draw", "-o", "out.png", "--size", "480x400", "example.qiv"}
                                         << 0 << "" << "out.png" << QSize(480, 400);
    QTest::newRow("png, values at the int32 limits")
        << QStringList{"draw", "extreme.qiv", "-o", "out.png", "--size", "480x4096"} << 0 << "" << "out.png"
        << QSize(480, 4096);
    QTest::newRow("file does not load") << QStringList{"draw", "bad.qiv", "-o", "out.svg"} << 2
                                        << "unknown key" << "" << none;
    QTest::newRow("file missing") << QStringList{"draw", "missing.qiv", "-o", "out.png"} << 2 << "No such file" << ""
                                  << none;
    QTest::newRow("usage: unknown extension") << QStringList{"draw", "example.qiv", "-o", "out.jpg"} << 64
                                              << "must end in .svg or .png" << "" << none;
    QTest::newRow("usage: no extension") << QStringList{"draw", "example.qiv", "-o", "svg"} << 64
                                         << "must end in .svg or .png" << "" << none;
    QTest::newRow("usage: missing -o") << QStringList{"draw", "example.qiv"} << 64 << "missing -o" << "" << none;
    QTest::newRow("usage: missing FILE") << QStringList{"draw", "-o", "out.svg"} << 64 << "missing FILE" << ""
                                         << none;
    for (const char* size : {"0x100", "100", "100x", "63x100", "100x4097", "axb", "100x100x100", "-100x100", "",
                             "720x64", "94x840"})
        QTest::newRow(qPrintable(QStringLiteral("usage: --size \"%1\"").arg(size)))
            << QStringList{"draw", "example.qiv", "-o", "out.png", "--size", size} << 64 << "--size" << "" << none;
    QTest::newRow("output folder missing") << QStringList{"draw", "example.qiv", "-o", "no/such/out.svg"} << 74
                                           << "Cannot write" << "" << none;
    QTest::newRow("output is a folder") << QStringList{"draw", "example.qiv", "-o", "folder.png"} << 74
                                        << "orvane-cli: folder.png: is a folder, not a file\n" << "" << none;
}

void TestCli::draw() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, errContains);
    QFETCH(QString, written);
    QFETCH(QSize, pngSize);
    QFile::copy(QStringLiteral(ORVANE_EXAMPLE_SETTINGS), Path("example.qiv"));
    Write("extreme.qiv",
          "[File]\nFormat = 1\n[Timing]\nVSSP = 2147483647\nVSPP = 2147483647\nHSSP = -2147483648\n"
          "HSPP = 1\nHSIP = 1\nHSPR = 2147483647\nDESP = 2147483647\nDEPP = 2147483647\n"
          "DEIP = -2147483648\nDEPR = 2147483647\n");
    QVERIFY(QDir(m_dir->path()).mkdir("folder.png"));

    // As on a machine without a display or a session: no platform asked for,
    // none to reach, no runtime folder.
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"}) env.remove(name);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(m_dir->path());
    process.start(QStringLiteral(ORVANE_CLI_PATH), args);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(process.exitCode() == exitCode, qPrintable(QString::number(process.exitCode()) + ": " + err));
    QCOMPARE(process.readAllStandardOutput(), QByteArray());
    if (!errContains.isEmpty()) QVERIFY2(err.contains(errContains), qPrintable(err));
    // A picture drawn is a run without a word on standard error.
    if (exitCode == 0) QCOMPARE(err, QString());
    if (exitCode == 64) QVERIFY2(err.contains("Usage: orvane-cli draw FILE"), qPrintable(err));

    // Nothing but the inputs and what was asked for is left in the folder.
    QStringList expected{"bad.qiv", "example.qiv", "extreme.qiv", "folder.png", "good.qiv", "newer.qiv", "other.qiv"};
    if (!written.isEmpty()) expected << written;
    expected.sort();
    QStringList actual = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    actual.sort();
    QCOMPARE(actual, expected);
    QCOMPARE(QDir(Path("folder.png")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 0);
    if (written.isEmpty()) return;

    const QByteArray bytes = Read(written);
    if (pngSize.isValid()) {
        // The PNG signature, then the IHDR chunk with width and height.
        QVERIFY(bytes.startsWith("\x89PNG\r\n\x1a\n"));
        QCOMPARE(bytes.mid(12, 4), QByteArray("IHDR"));
        const auto be32 = [&bytes](int at) {
            return (quint32(quint8(bytes[at])) << 24) | (quint32(quint8(bytes[at + 1])) << 16) |
                   (quint32(quint8(bytes[at + 2])) << 8) | quint32(quint8(bytes[at + 3]));
        };
        QCOMPARE(QSize(int(be32(16)), int(be32(20))), pngSize);
        return;
    }
    // Valid XML whose text names the three signals.
    QXmlStreamReader xml(bytes);
    QStringList texts;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("text"))
            texts << xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    for (const char* name : {"VS", "HS", "DE"}) QVERIFY2(texts.contains(QLatin1String(name)), name);
    QVERIFY(texts.contains(QStringLiteral("DEPP 960")));
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
