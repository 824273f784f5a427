// orvane-cli's command parsing and output, run in-process against string
// streams: the usage errors of every command, the batch reader, the timing
// and record output and the help. tst_cli runs the real program for exit
// statuses, files and the standard streams themselves.
#include "BatchRows.h"
#include "EdidBytes.h"
#include "OrvaneCli.h"
#include "QIVSettingHelper.h"
#include "SettingFields.h"
#include "TestFiles.h"
#include "TimingPicture.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

using namespace orvanecli;

namespace {

struct Result {
    int status = -1;
    QString out;
    QString err;
};

Result RunCli(QStringList arguments, const std::string& input = {}, bool badInput = false) {
    arguments.prepend(QStringLiteral("orvane-cli"));
    std::istringstream in(input);
    if (badInput) in.setstate(std::ios::badbit);
    std::ostringstream out;
    std::ostringstream err;
    Result result;
    result.status = Run(arguments, {in, out, err});
    result.out = QString::fromStdString(out.str());
    result.err = QString::fromStdString(err.str());
    return result;
}

const QStringList kSynth1080p = {"--width", "1920", "--height", "1080", "--fps", "30", "--vblank", "45"};
const QStringList kFit1080p60 = {"--width", "1920", "--height", "1080", "--fps", "60"};

QByteArray Bytes(const edidbytes::Bytes& b) {
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}

// The objects of a `modes --json` array, and the one named `name`.
QJsonArray ModesJson(const Result& r) { return QJsonDocument::fromJson(r.out.toUtf8()).array(); }
QJsonObject Named(const QJsonArray& rows, const QString& name) {
    for (const QJsonValue& row : rows)
        if (row["name"].toString() == name) return row.toObject();
    return {};
}

QStringList LintCodes(const QString& path) {
    QStringList codes;
    const Result lint = RunCli({"lint", path, "--json"});
    for (const QJsonValue& f : QJsonDocument::fromJson(lint.out.toUtf8()).object()["findings"].toArray())
        codes << f["code"].toString();
    return codes;
}

}  // namespace

class TestCliInProcess : public QObject {
    Q_OBJECT

private slots:
    void usageErrors_data();
    void usageErrors();
    void everyCommandInTheHelpRuns();
    void helpListsEveryAcceptedOption();
    void batch_data();
    void batch();
    void synthPrintsTheTimingFieldsOfTheFile();
    void batchPlainLines_data();
    void batchPlainLines();
    void fitJson();
    void refusalReasons_data();
    void refusalReasons();
    void drawSmallestSize();
    void showJsonHoldsEveryFieldOfTheTable();

    void initTestCase();
    void modesOnTheExample();
    void modesOfAnEdid();
    void modesOfAFormula_data();
    void modesOfAFormula();
    void generateStandard_data();
    void generateStandard();
    void generateStandardRefusals_data();
    void generateStandardRefusals();
    void messages_data();
    void messages();

private:
    // The bundled example's record, with `edit` applied, in a file of its own.
    QString Example(const std::function<void(sQIVSettingInfo2&)>& edit = {});
    QString Edid(const QString& name) const { return m_edids.filePath(name); }

    QTemporaryDir m_edids;
    std::vector<std::unique_ptr<testsupport::SettingsFile>> m_files;
};

void TestCliInProcess::usageErrors_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("command");  // whose usage the message shows; empty: all
    QTest::addColumn<QString>("reason");

    QTest::newRow("no command") << QStringList{} << "" << "missing command";
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << "" << "unknown command \"frobnicate\"";
    QTest::newRow("unknown top option") << QStringList{"--bogus"} << "" << "Unknown option 'bogus'";
    // A command's options before the command: the line as it should read.
    QTest::newRow("option before the command") << QStringList{"--json", "lint", "a.qiv"} << "lint"
                                               << "options go after the command: orvane-cli lint a.qiv --json\n";
    QTest::newRow("option with its value before the command")
        << QStringList{"--width", "1920", "synth", "--height", "1080"} << "synth"
        << "options go after the command: orvane-cli synth --height 1080 --width 1920\n";
    QTest::newRow("a name that needs quotes") << QStringList{"--strict", "lint", "my file's.qiv"} << "lint"
                                              << "options go after the command: orvane-cli lint 'my file'\\''s.qiv' --strict\n";
    QTest::newRow("synth: no width") << QStringList{"synth", "--height", "1", "--fps", "1", "--vblank", "1"}
                                     << "synth" << "missing --width";
    QTest::newRow("synth: width not a number")
        << (QStringList{"synth", "--width", "12x"} + kSynth1080p.mid(2)) << "synth"
        << "--width: \"12x\" is not a decimal integer";
    QTest::newRow("synth: width beyond 32 bits")
        << (QStringList{"synth", "--width", "2147483648"} + kSynth1080p.mid(2)) << "synth"
        << "--width: \"2147483648\" does not fit in 32 bits";
    QTest::newRow("synth: fps not finite") << (QStringList{"synth", "--fps", "inf"} + kSynth1080p.mid(0, 4) +
                                               kSynth1080p.mid(6))
                                           << "synth" << "--fps: \"inf\" is not a finite decimal number";
    QTest::newRow("synth: width twice") << (QStringList{"synth", "--width", "640"} + kSynth1080p) << "synth"
                                        << "--width given more than once";
    QTest::newRow("synth: format 7") << (QStringList{"synth", "--format", "7"} + kSynth1080p) << "synth"
                                     << "--format: \"7\" is not a pixel format index 0..6 or name";
    QTest::newRow("synth: batch with another option") << QStringList{"synth", "--batch", "--json"} << "synth"
                                                      << "--batch reads every input from standard input";
    QTest::newRow("synth: width 0") << (QStringList{"synth", "--width", "0"} + kSynth1080p.mid(2)) << "synth"
                                    << "--width: 0 is out of range: at least 1 pixel\n";
    QTest::newRow("synth: width 1 in Raw10")
        << (QStringList{"synth", "--width", "1", "--format", "raw10"} + kSynth1080p.mid(2)) << "synth"
        << "--width: 1 is out of range: at least 2 pixels in Raw10 (2 pixels per PCLK; a width of 1 gives DEPP 0)\n";
    QTest::newRow("synth: height -1") << (QStringList{"synth", "--height", "-1"} + kSynth1080p.mid(0, 2) +
                                          kSynth1080p.mid(4))
                                      << "synth" << "--height: -1 is out of range: at least 1 line\n";
    QTest::newRow("generate: vblank -1") << (QStringList{"generate", "a.qiv", "--vblank", "-1"} + kSynth1080p.mid(0, 6))
                                         << "generate" << "--vblank: -1 is out of range: at least 0 PCLK\n";
    QTest::newRow("synth: stray argument") << (QStringList{"synth", "file.qiv"} + kSynth1080p) << "synth"
                                           << "unexpected argument \"file.qiv\"";
    QTest::newRow("show: no file") << QStringList{"show"} << "show" << "missing FILE";
    QTest::newRow("check: two files") << QStringList{"check", "a", "b"} << "check" << "unexpected argument \"b\"";
    QTest::newRow("lint: unknown option") << QStringList{"lint", "a", "--fix"} << "lint" << "Unknown option 'fix'";
    QTest::newRow("export: no kind") << QStringList{"export", "a"} << "export" << "missing --dt or --json";
    QTest::newRow("generate: no vblank") << (QStringList{"generate", "a"} + kSynth1080p.mid(0, 6)) << "generate"
                                         << "missing --vblank";
    QTest::newRow("fit: no fps") << (QStringList{"fit"} + kFit1080p60.mid(0, 4)) << "fit" << "missing --fps";
    QTest::newRow("fit: 5 lanes") << (QStringList{"fit", "--lanes", "5"} + kFit1080p60) << "fit"
                                  << "--lanes: \"5\" is not 1 to 4";
    QTest::newRow("fit: rate not a number") << (QStringList{"fit", "--rate", "fast"} + kFit1080p60) << "fit"
                                            << "--rate: \"fast\" is not a data rate from 1 to 10000 Mbps\n";
    QTest::newRow("fit: PCLK not listed") << (QStringList{"fit", "--pclk", "150"} + kFit1080p60) << "fit"
                                          << "--pclk: \"150\" is not one of the device's pixel clocks (25.175 27 54 "
                                             "74.25 108 148.5 165 297 MHz)";
    QTest::newRow("fit: load limit 0") << (QStringList{"fit", "--max-load", "0"} + kFit1080p60) << "fit"
                                       << "--max-load: \"0\" is not above 0 and at most 0.9";
    QTest::newRow("fit: load limit 0.95") << (QStringList{"fit", "--max-load", "0.95"} + kFit1080p60) << "fit"
                                          << "--max-load: \"0.95\" is not above 0 and at most 0.9";
    QTest::newRow("fit: batch with another option") << QStringList{"fit", "--batch", "--lanes", "2"} << "fit"
                                                    << "--batch reads every input from standard input";
    QTest::newRow("fit: vblank is not an option of fit") << (QStringList{"fit", "--vblank", "45"} + kFit1080p60)
                                                         << "fit" << "fit takes no --vblank\n";
    QTest::newRow("generate --fit: no width") << (QStringList{"generate", "a", "--fit"} + kFit1080p60.mid(2))
                                              << "generate" << "missing --width";
    QTest::newRow("generate --fit: the link comes from FILE")
        << (QStringList{"generate", "a", "--fit", "--lanes", "2"} + kFit1080p60) << "generate"
        << "--lanes does not go with --fit\n";
    // An option of another command: what it does not go with, as for one of
    // another form; unknown options each named once.
    QTest::newRow("generate --fit with --json") << (QStringList{"generate", "a", "--fit", "--json"} + kFit1080p60)
                                                << "generate" << "--json does not go with --fit\n";
    QTest::newRow("generate --vic with --json") << QStringList{"generate", "a", "--vic", "16", "--json"} << "generate"
                                                << "--json does not go with --vic\n";
    QTest::newRow("fit --batch with --vblank: the form's own words")
        << QStringList{"fit", "--batch", "--vblank", "4"} << "fit"
        << "--batch reads every input from standard input and takes no other option\n";
    QTest::newRow("lint: unknown options named once") << QStringList{"lint", "a", "--fix", "--fix", "-q"} << "lint"
                                                      << "Unknown options: fix, q.\n";
    QTest::newRow("lint: an option of modes among unknown ones")
        << QStringList{"lint", "a", "--fix", "--all"} << "lint" << "lint takes no --all\n";
    // An option whose value was left out takes the next option as its value.
    QTest::newRow("generate --fit: swallowed as a value")
        << (QStringList{"generate", "a", "--format", "--fit"} + kFit1080p60) << "generate"
        << "Missing value after '--format'.\n";
    QTest::newRow("synth: a value left out before an option")
        << (QStringList{"synth", "--width"} + kSynth1080p.mid(2) + QStringList{"--separate"}) << "synth"
        << "Missing value after '--width'.\n";
    QTest::newRow("draw: -o before another option") << QStringList{"draw", "a", "-o", "--size", "800x900"} << "draw"
                                                    << "Missing value after '-o'.\n";
    QTest::newRow("generate --fit: an option given with = is meant as the value")
        << (QStringList{"generate", "a", "--format=--fit", "--fit"} + kFit1080p60) << "generate"
        << "--format: \"--fit\" is not a pixel format index 0..6 or name\n";
    // The options of one form of generate do not go with another's.
    QTest::newRow("generate --fit with --vblank") << (QStringList{"generate", "a", "--fit", "--vblank", "45"} + kFit1080p60)
                                                  << "generate" << "--vblank does not go with --fit\n";
    QTest::newRow("generate --fit with --separate, before --fit")
        << (QStringList{"generate", "a", "--separate", "--fit"} + kFit1080p60) << "generate"
        << "--separate does not go with --fit\n";
    QTest::newRow("generate --fit with --vic") << QStringList{"generate", "a", "--fit", "--vic", "16"} << "generate"
                                               << "--vic does not go with --fit\n";
    QTest::newRow("generate --vic with --fit: the first on the line chooses")
        << QStringList{"generate", "a", "--vic", "16", "--fit"} << "generate" << "--fit does not go with --vic\n";
    QTest::newRow("generate: --max-load without --fit")
        << (QStringList{"generate", "a", "--max-load", "0.5"} + kSynth1080p) << "generate"
        << "--max-load needs --fit\n";
    QTest::newRow("draw: no output") << QStringList{"draw", "a"} << "draw" << "missing -o OUT";
    QTest::newRow("draw: unknown picture type") << QStringList{"draw", "a", "-o", "a.bmp"} << "draw"
                                                << "-o: \"a.bmp\" must end in .svg or .png";
    QTest::newRow("draw: size too small") << QStringList{"draw", "a", "-o", "a.png", "--size", "63x100"} << "draw"
                                          << "--size: \"63x100\" is too small for the picture's text: at least ";
    QTest::newRow("draw: size not WxH") << QStringList{"draw", "a", "-o", "a.png", "--size", "63"} << "draw"
                                        << "--size: \"63\" is not WxH";
    QTest::newRow("modes: two files") << QStringList{"modes", "a", "b"} << "modes" << "unexpected argument \"b\"";
    QTest::newRow("modes: 5 lanes") << QStringList{"modes", "--lanes", "5"} << "modes" << "--lanes: \"5\" is not 1 to 4";
    QTest::newRow("modes: rate 0") << QStringList{"modes", "--rate", "0"} << "modes"
                                   << "--rate: \"0\" is not a data rate from 1 to 10000 Mbps\n";
    QTest::newRow("modes: format 7") << QStringList{"modes", "--format", "7"} << "modes" << "--format: \"7\"";
    QTest::newRow("generate: VIC 128") << QStringList{"generate", "a", "--vic", "128"} << "generate"
                                       << "--vic: no VIC 128 in the catalogue (1 to 127, 193 to 219)";
    QTest::newRow("generate: DMT 0x59") << QStringList{"generate", "a", "--dmt", "0x59"} << "generate"
                                        << "--dmt: no DMT id \"0x59\" in the catalogue";
    // Bare digits are decimal, 0x52 and 52h hexadecimal; a leading 0 reads
    // as either, and text that is no id is malformed.
    QTest::newRow("generate: DMT id not a number") << QStringList{"generate", "a", "--dmt", "0x5g"} << "generate"
                                                   << "--dmt: \"0x5g\" is malformed: a DMT id is written 0x52, 52h or 82\n";
    QTest::newRow("generate: DMT id 0x alone") << QStringList{"generate", "a", "--dmt", "0x"} << "generate"
                                               << "--dmt: \"0x\" is malformed: a DMT id is written 0x52, 52h or 82\n";
    QTest::newRow("generate: DMT id h alone") << QStringList{"generate", "a", "--dmt", "h"} << "generate"
                                              << "--dmt: \"h\" is malformed";
    QTest::newRow("generate: DMT id with a sign") << QStringList{"generate", "a", "--dmt", "+82"} << "generate"
                                                  << "--dmt: \"+82\" is malformed";
    QTest::newRow("generate: DMT id with a leading 0") << QStringList{"generate", "a", "--dmt", "052"} << "generate"
                                                       << "--dmt: \"052\" is ambiguous with its leading 0: write 0x52 "
                                                          "or 82\n";
    QTest::newRow("generate: DMT id 04") << QStringList{"generate", "a", "--dmt", "04"} << "generate"
                                         << "--dmt: \"04\" is ambiguous with its leading 0: write 0x4 or 4\n";
    QTest::newRow("generate: two timings") << QStringList{"generate", "a", "--vic", "16", "--dmt", "0x52"}
                                           << "generate" << "--dmt does not go with --vic\n";
    QTest::newRow("generate: mixed with the synthesis") << QStringList{"generate", "a", "--vic", "16", "--width", "1"}
                                                        << "generate" << "--width does not go with --vic\n";
    QTest::newRow("generate: the synthesis mixed with a standard timing")
        << (QStringList{"generate", "a"} + kSynth1080p + QStringList{"--edid", "e"}) << "generate"
        << "--width does not go with --edid\n";
    QTest::newRow("generate: --timing with --vic") << QStringList{"generate", "a", "--vic", "16", "--timing", "2"}
                                                   << "generate" << "--timing does not go with --vic\n";
    QTest::newRow("generate: --timing alone") << QStringList{"generate", "a", "--timing", "2"} << "generate"
                                              << "--timing needs --edid\n";
    QTest::newRow("generate: --timing 0") << QStringList{"generate", "a", "--edid", "e", "--timing", "0"}
                                          << "generate" << "--timing: \"0\" is not a position 1 or more";
    QTest::newRow("generate: --any-clock alone") << QStringList{"generate", "a", "--any-clock"} << "generate"
                                                 << "--any-clock needs --vic, --dmt, --modeline, --edid, --cvt or --gtf\n";
    QTest::newRow("generate: --vic twice") << QStringList{"generate", "a", "--vic", "16", "--vic", "4"} << "generate"
                                           << "--vic given more than once";
    // A formula's timing: --rb only with --cvt, one source at a time, and
    // WxH@RATE in its form (whether the formula takes the values is not a
    // usage question).
    QTest::newRow("modes: --rb without --cvt") << QStringList{"modes", "--rb", "1"} << "modes" << "--rb needs --cvt\n";
    QTest::newRow("modes: --rb with --gtf") << QStringList{"modes", "--gtf", "1280x960@75", "--rb", "1"} << "modes"
                                            << "--rb does not go with --gtf\n";
    QTest::newRow("modes: --edid with --cvt") << QStringList{"modes", "--edid", "e.bin", "--cvt", "1920x1080@60"}
                                              << "modes" << "--edid does not go with --cvt\n";
    QTest::newRow("generate: --rb alone") << QStringList{"generate", "a", "--rb", "2"} << "generate"
                                          << "--rb needs --cvt\n";
    QTest::newRow("generate: --cvt with --modeline")
        << QStringList{"generate", "a", "--modeline", "x", "--cvt", "1920x1080@60"} << "generate"
        << "--cvt does not go with --modeline\n";
    QTest::newRow("modes: no @RATE") << QStringList{"modes", "--cvt", "1920x1080"} << "modes"
        << "--cvt: \"1920x1080\" is not WxH@RATE: a width and a height in pixels and a frame rate in Hz, as in "
           "1920x1080@60\n";
    QTest::newRow("modes: no x") << QStringList{"modes", "--gtf", "1920*1080@60"} << "modes"
                                 << "--gtf: \"1920*1080@60\" is not WxH@RATE";
    QTest::newRow("modes: width not a number") << QStringList{"modes", "--cvt", "19z0x1080@60"} << "modes"
                                               << "--cvt width: \"19z0\" is not a decimal integer\n";
    QTest::newRow("modes: height left out") << QStringList{"modes", "--cvt", "1920x@60"} << "modes"
                                            << "--cvt height: \"\" is not a decimal integer\n";
    QTest::newRow("generate: rate not finite") << QStringList{"generate", "a", "--gtf", "1280x960@inf"} << "generate"
                                               << "--gtf rate: \"inf\" is not a finite decimal number\n";
    QTest::newRow("generate: --rb 3") << QStringList{"generate", "a", "--cvt", "1920x1080@60", "--rb", "3"}
                                      << "generate"
                                      << "--rb: \"3\" is not 0 (standard blanking) or a version of reduced blanking, "
                                         "1 to 2\n";
    QTest::newRow("control characters quoted as ?") << QStringList{"show", "a", "b\x1b[2Jc"} << "show"
                                                    << "unexpected argument \"b?[2Jc\"";
}

void TestCliInProcess::usageErrors() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, command);
    QFETCH(QString, reason);
    const Result r = RunCli(arguments);
    QCOMPARE(r.status, int(kExitUsage));
    QVERIFY2(r.out.isEmpty(), qPrintable(r.out));
    // The reason first, then the usage of the command at fault (or of all
    // commands), then the pointer to --help.
    const QString expected = "orvane-cli: " + reason;
    QVERIFY2(r.err.startsWith(expected), qPrintable(r.err));
    const QString usage = QString::fromStdString(UsageText(command.toStdString()));
    QVERIFY2(r.err.contains("\n" + usage + "Try 'orvane-cli --help' for more information.\n"), qPrintable(r.err));
    if (!command.isEmpty()) {
        QVERIFY2(usage.startsWith("Usage: orvane-cli " + command + " "), qPrintable(usage));
        QVERIFY2(!usage.contains(QRegularExpression("orvane-cli (?!" + command + " )")), qPrintable(usage));
    }
}

void TestCliInProcess::everyCommandInTheHelpRuns() {
    // The usage names exactly the tool's commands, each has its paragraph in
    // the help, and each runs: asked for --help, it prints the whole help.
    const QString help = QString::fromStdString(HelpText());
    QCOMPARE(RunCli({"--help"}).out, help);
    QSet<QString> commands;
    const auto lines = QString::fromStdString(UsageText({})).split('\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QString word = line.section(QStringLiteral("orvane-cli "), 1).section(' ', 0, 0);
        if (!word.startsWith('-')) commands.insert(word);
        QVERIFY2(help.contains(line), qPrintable(line));
    }
    QCOMPARE(commands, (QSet<QString>{"synth", "show", "check", "lint", "export", "receivers", "modes", "generate", "fit",
                                       "draw"}));
    for (const QString& command : commands) {
        const Result r = RunCli({command, "--help"});
        QVERIFY2(r.status == kExitOk && r.out == help, qPrintable(command + ": " + r.err));
        QVERIFY2(help.contains("\n  " + command + " "), qPrintable(command + " has no paragraph in the help"));
    }
}

void TestCliInProcess::helpListsEveryAcceptedOption() {
    // The options of every command and of the program, as the rows describe
    // them (tst_cli_docs checks that the parsers accept exactly those), are
    // exactly those the help's Options section lists.
    const CliDescription cli = Describe();
    QSet<QString> accepted;
    const auto addAll = [&accepted](const std::vector<OptionDescription>& options) {
        for (const OptionDescription& option : options)
            for (const std::string& name : option.names) accepted.insert(QString::fromStdString(name));
    };
    addAll(cli.options);
    for (const CommandDescription& command : cli.commands) addAll(command.options);
    QVERIFY2(accepted.contains("--width") && accepted.contains("-o") && accepted.contains("--output"),
             qPrintable(QStringList(accepted.values()).join(' ')));

    const QString help = QString::fromStdString(HelpText());
    const QString options = help.section(QStringLiteral("\nOptions:\n"), 1).section(QStringLiteral("\nExit status:\n"), 0, 0);
    QSet<QString> listed;
    static const QRegularExpression kName(QStringLiteral("(?:^|, )(--?[A-Za-z][\\w-]*)"));
    for (const QString& line : options.split('\n')) {
        if (!line.startsWith(QStringLiteral("  -"))) continue;
        const QString names = line.mid(2).section(QStringLiteral("  "), 0, 0);
        for (const QRegularExpressionMatch& m : kName.globalMatch(names)) listed.insert(m.captured(1));
    }
    QCOMPARE(listed, accepted);
}

void TestCliInProcess::batch_data() { batchrows::AddRows(); }

void TestCliInProcess::batch() {
    QFETCH(QString, command);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);
    QFETCH(int, status);
    const Result r = RunCli({command, "--batch"}, input.toStdString());
    QCOMPARE(r.out.toUtf8(), output);
    QCOMPARE(r.status, status);
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));

    // Input that cannot be read ends with the I/O status and a message.
    const Result bad = RunCli({command, "--batch"}, input.toStdString(), true);
    QCOMPARE(bad.status, int(kExitIoError));
    QCOMPARE(bad.err, QStringLiteral("orvane-cli: cannot read standard input\n"));
}

void TestCliInProcess::synthPrintsTheTimingFieldsOfTheFile() {
    // synth prints what generate would write into [Timing]: the integer
    // fields of that section, under the file's key names and in its order.
    QStringList keys;
    for (const qiv::SettingField& field : qiv::kSettingFields)
        if (field.section == "Timing" && field.type == qiv::FieldType::Int)
            keys << QString::fromLatin1(field.key.data(), qsizetype(field.key.size()));
    QCOMPARE(keys.size(), 12);

    const Result text = RunCli(QStringList{"synth"} + kSynth1080p + QStringList{"--separate"});
    QCOMPARE(text.status, 0);
    const CQIVSettingHelper initial;  // the first start is this very mode
    QStringList expected;
    for (const QString& key : keys)
        expected << key + " = " +
                        QString::number(initial.*qiv::FindSettingField("Timing", key.toStdString())->pInt);
    QCOMPARE(text.out, expected.join('\n') + '\n');

    const Result json = RunCli(QStringList{"synth"} + kSynth1080p + QStringList{"--separate", "--json"});
    QCOMPARE(json.status, 0);
    const QJsonObject object = QJsonDocument::fromJson(json.out.toUtf8()).object();
    const QStringList jsonKeys = object.keys();
    QCOMPARE(QSet<QString>(jsonKeys.begin(), jsonKeys.end()), QSet<QString>(keys.begin(), keys.end()));
    QCOMPARE(object.value("FrameHeight").toInt(), 4949999);

}

void TestCliInProcess::refusalReasons_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reason");
    const QStringList size = {"--width", "1920", "--height", "1080"};
    QTest::newRow("0.05 fps: the frame period beyond 32 bits")
        << size + QStringList{"--fps", "0.05", "--vblank", "45"}
        << "The frame rate is too low: the frame period 148500000 / 0.05 = 2970000000 PCLK less the V-blank of 45 "
           "PCLK does not fit in 32 bits (at most 2147483647 PCLK).";
    QTest::newRow("1e-3 fps") << size + QStringList{"--fps", "1e-3", "--vblank", "45"}
                              << "The frame rate is too low: the frame period 148500000 / 0.001 = 148500000000 PCLK "
                                 "less the V-blank of 45 PCLK does not fit in 32 bits (at most 2147483647 PCLK).";
    QTest::newRow("0 fps") << size + QStringList{"--fps", "0", "--vblank", "45"}
                           << "The frame rate must be above 0: 0 fps gives no frame period.";
    QTest::newRow("the V-blank fills the frame period")
        << size + QStringList{"--fps", "30000", "--vblank", "4950"}
        << "The frame rate is too high: the V-blank of 4950 PCLK leaves no room in the frame period 148500000 / "
           "30000 = 4950 PCLK (VSPP 0).";
    QTest::newRow("4000 fps: no idle PCLK in the line")
        << size + QStringList{"--fps", "4000", "--vblank", "45"}
        << "The frame rate is too high for this size: the line period (VSPP - DESP) / (height + 4) = (37080 - "
           "2009) / 1084 = 32 PCLK leaves no idle PCLK after DEPP 960 (DEIP -928).";
    // (148500000 / 2605263 rounds down to 56 PCLK) - DESP 46, over 5 lines.
    QTest::newRow("separate HS/DE: DEIP 1 halves to no HS idle")
        << QStringList{"--width", "2", "--height", "1", "--fps", "2605263", "--vblank", "0", "--separate"}
        << "The frame rate is too high for this size: the line period (VSPP - DESP) / (height + 4) = (56 - 46) / 5 "
           "= 2 PCLK leaves DEIP 1, too short for a separate HS idle period (HSIP 0).";
}

// The generator's own refusal stays, and a second line says what is wrong.
void TestCliInProcess::refusalReasons() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);
    const Result r = RunCli(QStringList{"synth"} + arguments);
    QCOMPARE(r.status, int(kExitRefused));
    QVERIFY(r.out.isEmpty());
    QCOMPARE(r.err, "Error: Input FPS too fast.\n" + reason + "\n");
}

// The smallest size draw accepts holds every part of the picture; one pixel
// less either way is a usage error that names it.
void TestCliInProcess::drawSmallestSize() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString settings = dir.filePath("s.qiv");
    CQIVSettingHelper record;
    testsupport::SetExample(record);
    QVERIFY(record.SaveTo(testsupport::Name(settings).constData()) == 0);
    const QSize smallest = timingview::MinimumSize(timingview::DialogFont());
    const QString text = QStringLiteral("%1x%2").arg(smallest.width()).arg(smallest.height());

    const QString out = dir.filePath("out.png");
    const Result drawn = RunCli({"draw", settings, "-o", out, "--size", text});
    QVERIFY2(drawn.status == kExitOk, qPrintable(drawn.err));
    QCOMPARE(QImage(out).size(), smallest);

    for (const QSize& less : {smallest - QSize(1, 0), smallest - QSize(0, 1)}) {
        const QString lessText = QStringLiteral("%1x%2").arg(less.width()).arg(less.height());
        const Result refused = RunCli({"draw", settings, "-o", dir.filePath("less.png"), "--size", lessText});
        QCOMPARE(refused.status, int(kExitUsage));
        QVERIFY2(refused.err.contains("at least " + text + " pixels"), qPrintable(refused.err));
        QVERIFY(!QFile::exists(dir.filePath("less.png")));
    }
}

// A line of plain fields is read in one pass; a blank before each field
// sends the same line through the field parsers. Both must give the same
// answer or error, at the edges of what the one pass takes.
void TestCliInProcess::batchPlainLines_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("fields");
    // synth: width,height,fps,vblank,separate,format_index
    const QStringList synth{"1920", "1080", "30", "45", "0", "0"};
    const auto synthWith = [&](int field, const QString& text) {
        QStringList fields = synth;
        fields[field] = text;
        return fields;
    };
    QTest::newRow("synth: a case") << "synth" << synth;
    QTest::newRow("synth: leading zeros") << "synth" << QStringList{"01920", "01080", "030.00", "045", "1", "05"};
    QTest::newRow("synth: 10-digit width") << "synth" << synthWith(0, "0000001920");
    QTest::newRow("synth: width beyond 32 bits") << "synth" << synthWith(0, "4294967296");
    QTest::newRow("synth: width 0") << "synth" << synthWith(0, "0");
    QTest::newRow("synth: width 1, 2-pixel format") << "synth" << synthWith(0, "1");
    QTest::newRow("synth: width 1, 1-pixel format") << "synth" << QStringList{"1", "1080", "30", "45", "0", "5"};
    QTest::newRow("synth: height 0") << "synth" << synthWith(1, "0");
    QTest::newRow("synth: frame rate 0") << "synth" << synthWith(2, "0");
    QTest::newRow("synth: frame rate too high") << "synth" << synthWith(2, "100000");
    QTest::newRow("synth: 16-digit frame rate") << "synth" << synthWith(2, "29.97000000000001");
    QTest::newRow("synth: point last") << "synth" << synthWith(2, "30.");
    QTest::newRow("synth: 9-digit vblank") << "synth" << synthWith(3, "999999999");
    QTest::newRow("synth: negative vblank") << "synth" << synthWith(3, "-1");
    QTest::newRow("synth: separate 2") << "synth" << synthWith(4, "2");
    QTest::newRow("synth: separate 01") << "synth" << synthWith(4, "01");
    QTest::newRow("synth: format 7") << "synth" << synthWith(5, "7");
    QTest::newRow("synth: format by name") << "synth" << synthWith(5, "rgb888");
    QTest::newRow("synth: seven fields") << "synth" << synth + QStringList{"0"};

    const QStringList worked{"1920", "1080", "60", "0", "4", "800", "1"};
    const auto with = [&](int field, const QString& text) {
        QStringList fields = worked;
        fields[field] = text;
        return fields;
    };
    QTest::newRow("fit: the worked example") << "fit" << worked;
    QTest::newRow("fit: leading zeros") << "fit" << QStringList{"01920", "001080", "060.0", "00", "04", "0800.000", "1"};
    QTest::newRow("fit: 9-digit width") << "fit" << with(0, "000001920");
    QTest::newRow("fit: 10-digit width") << "fit" << with(0, "0000001920");
    QTest::newRow("fit: width beyond 32 bits") << "fit" << with(0, "4294967296");
    QTest::newRow("fit: width 0") << "fit" << with(0, "0");
    QTest::newRow("fit: odd width in a 2-pixel format") << "fit" << with(0, "1921");
    QTest::newRow("fit: 15-digit frame rate") << "fit" << with(2, "59.9999999999999");
    QTest::newRow("fit: 16-digit frame rate") << "fit" << with(2, "59.99999999999999");
    QTest::newRow("fit: frame rate 0") << "fit" << with(2, "0.000");
    QTest::newRow("fit: point last") << "fit" << with(2, "60.");
    QTest::newRow("fit: point first") << "fit" << with(2, ".5");
    QTest::newRow("fit: two points") << "fit" << with(2, "6.0.0");
    QTest::newRow("fit: exponent") << "fit" << with(2, "6e1");
    QTest::newRow("fit: sign") << "fit" << with(2, "+60");
    QTest::newRow("fit: format 6") << "fit" << with(3, "6");
    QTest::newRow("fit: format 7") << "fit" << with(3, "7");
    QTest::newRow("fit: format 03") << "fit" << with(3, "03");
    QTest::newRow("fit: format by name") << "fit" << with(3, "raw10");
    QTest::newRow("fit: lanes 0") << "fit" << with(4, "0");
    QTest::newRow("fit: lanes 5") << "fit" << with(4, "5");
    QTest::newRow("fit: lanes 1.0") << "fit" << with(4, "1.0");
    QTest::newRow("fit: rate 0") << "fit" << with(5, "0");
    QTest::newRow("fit: rate with decimals") << "fit" << with(5, "640.5");
    QTest::newRow("fit: continuous 0") << "fit" << with(6, "0");
    QTest::newRow("fit: continuous 01") << "fit" << with(6, "01");
    QTest::newRow("fit: continuous 2") << "fit" << with(6, "2");
    QTest::newRow("fit: an empty field") << "fit" << with(1, "");
    QTest::newRow("fit: six fields") << "fit" << worked.mid(0, 6);
    QTest::newRow("fit: eight fields") << "fit" << worked + QStringList{"0"};
}

void TestCliInProcess::batchPlainLines() {
    QFETCH(QString, command);
    QFETCH(QStringList, fields);
    const Result plain = RunCli({command, "--batch"}, (fields.join(',') + "\n").toStdString());
    const Result parsed = RunCli({command, "--batch"}, (" " + fields.join(", ") + "\n").toStdString());
    QCOMPARE(plain.out, parsed.out);
    QCOMPARE(plain.status, parsed.status);
    QVERIFY2(plain.err.isEmpty(), qPrintable(plain.err));
}

void TestCliInProcess::fitJson() {
    // The timing under the file's [Timing] keys, the frame rate and the link
    // figures of lint.
    const Result fit = RunCli(QStringList{"fit", "--json"} + kFit1080p60);
    QCOMPARE(fit.status, 0);
    const QJsonObject object = QJsonDocument::fromJson(fit.out.toUtf8()).object();
    const QJsonObject expected{{"VSSP", 4400}, {"VSPP", 1233100}, {"HSSP", 16},   {"HSPP", 1084},
                               {"HSIP", 16},   {"HSPR", 1125},    {"DESP", 8832}, {"DEPP", 960},
                               {"DEIP", 140},  {"DEPR", 1080},    {"FrameWidth", 1100},
                               {"FrameHeight", 1237500},          {"PclkMHz", 74.25}};
    for (const QString& key : expected.keys()) QCOMPARE(object.value(key), expected.value(key));
    QCOMPARE(object.value("FrameRate").toDouble(), 60.0);
    QCOMPARE(object.value("link").toObject().value("utilisation").toDouble(), 0.67516875);
    QCOMPARE(object.value("link").toObject().value("verdict").toString(), QStringLiteral("ok"));
    QCOMPARE(object.keys().size(), expected.size() + 2);

    // A refusal is one object too, with the ways out; exit status 1.
    const Result refused = RunCli(QStringList{"fit", "--json", "--format", "raw10", "--lanes", "1", "--rate", "400"} +
                                  kFit1080p60);
    QCOMPARE(refused.status, int(kExitRefused));
    QVERIFY(refused.err.isEmpty());
    const QJsonObject refusal = QJsonDocument::fromJson(refused.out.toUtf8()).object();
    QCOMPARE(refusal.value("refused").toString(), QStringLiteral("line"));
    QCOMPARE(refusal.value("min_listed_rate_mbps").toDouble(), 1500.0);
    QCOMPARE(refusal.value("min_lanes").toInt(), 4);
    QVERIFY(refusal.value("reason").toString().endsWith("needs 1500 Mbps or 4 lanes"));
}

void TestCliInProcess::showJsonHoldsEveryFieldOfTheTable() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("s.qiv");
    CQIVSettingHelper record;
    testsupport::SetExample(record);
    record.nHSPP = -7;          // a negative value
    record.dDataRateMbps = 1e-3;  // a real that is not an integer
    QVERIFY(record.SaveTo(testsupport::Name(path).constData()) == 0);

    const Result r = RunCli({"show", path, "--json"});
    QCOMPARE(r.status, 0);
    const QJsonObject root = QJsonDocument::fromJson(r.out.toUtf8()).object();
    int fields = 0;
    QSet<QString> sections;
    for (const qiv::SettingField& field : qiv::kSettingFields) {
        const QString section = QString::fromLatin1(field.section.data(), qsizetype(field.section.size()));
        sections.insert(section);
        const QString key = QString::fromLatin1(field.key.data(), qsizetype(field.key.size()));
        const QJsonValue value = root.value(section).toObject().value(key);
        switch (field.type) {
        case qiv::FieldType::Format: QCOMPARE(value.toInt(-1), CQIVSettingHelper::kFormatVersion); break;
        case qiv::FieldType::Int: QCOMPARE(value.toInt(INT32_MIN + 1), record.*field.pInt); break;
        case qiv::FieldType::Real: QCOMPARE(value.toDouble(-1), record.*field.pReal); break;
        }
        ++fields;
    }
    QCOMPARE(fields, int(std::size(qiv::kSettingFields)));
    // The file's sections, then what the dialog shows and the link figures.
    QCOMPARE(root.keys().size(), sections.size() + 2);
    QVERIFY(root.contains("Readable") && root.contains("link"));
}

void TestCliInProcess::initTestCase() {
    QVERIFY(m_edids.isValid());
    edidbytes::Bytes sync0 = edidbytes::Monitor();
    QVERIFY(testsupport::WriteFile(Edid("tv.bin"), Bytes(edidbytes::Television())));
    edidbytes::Bytes broken = edidbytes::Television();
    broken[127] ^= 1;
    QVERIFY(testsupport::WriteFile(Edid("broken.bin"), Bytes(broken)));
    QVERIFY(testsupport::WriteFile(Edid("short.bin"), Bytes(edidbytes::Television()).left(100)));
    sync0[54 + 9] = 0;  // the preferred timing's horizontal sync
    edidbytes::FixChecksum(sync0, 0);
    QVERIFY(testsupport::WriteFile(Edid("sync0.bin"), Bytes(sync0)));
    edidbytes::Bytes damaged = edidbytes::Television();
    damaged[255] += 1;  // the CTA-861 block's checksum
    QVERIFY(testsupport::WriteFile(Edid("damaged.bin"), Bytes(damaged)));
    QVERIFY(testsupport::WriteFile(Edid("displayid.bin"), Bytes(edidbytes::DisplayIdMonitor())));
    // A well-formed EDID that lists no timing: no detailed timing, no
    // established or standard timing, no extension.
    edidbytes::Bytes none = edidbytes::BaseBlock({edidbytes::kName, edidbytes::kRangeLimits, edidbytes::kName,
                                                  edidbytes::kName}, 0);
    none[35] = none[36] = 0;
    edidbytes::FixChecksum(none, 0);
    QVERIFY(testsupport::WriteFile(Edid("notimings.bin"), Bytes(none)));
    QVERIFY(QDir(m_edids.path()).mkpath("folder.png"));
}

QString TestCliInProcess::Example(const std::function<void(sQIVSettingInfo2&)>& edit) {
    m_files.push_back(std::make_unique<testsupport::SettingsFile>([&](sQIVSettingInfo2& r) {
        testsupport::SetExample(r);
        if (edit) edit(r);
    }));
    if (!m_files.back()->Written()) qFatal("cannot write a settings file");
    return m_files.back()->path;
}

void TestCliInProcess::modesOnTheExample() {
    // The example is YUV4:2:2 8bit on 4 lanes at 800 Mbps: VIC 16 at a
    // 74.25 MHz PCLK, 67.5 % of the line.
    const QString example = Example();
    const Result text = RunCli({"modes", example});
    QCOMPARE(text.status, 0);
    QVERIFY2(text.out.startsWith("YUV4:2:2 8bit (2 pixels per PCLK); 4 lanes at 800 Mbps, continuous clock\n"),
             qPrintable(text.out));
    QVERIFY2(text.out.contains(QRegularExpression("\nTIMING +ASPECT +CLOCK MHz +PCLK MHz  LINK\n")),
             qPrintable(text.out));
    QVERIFY2(text.out.contains(QRegularExpression("\nVIC 16 1920x1080p60 +16:9 +148.5 +74.25  67.5 % ok\n")),
             qPrintable(text.out));
    // VIC 16 and VIC 76 share every count and clock: the ratio tells them apart.
    QVERIFY2(text.out.contains(QRegularExpression("\nVIC 76 1920x1080p60 +64:27 +148.5 +74.25  67.5 % ok\n")),
             qPrintable(text.out));
    QVERIFY(!text.out.contains("VIC 5 ") && !text.out.contains("cannot"));

    const QJsonArray rows = ModesJson(RunCli({"modes", example, "--json"}));
    QCOMPARE(rows.size(), text.out.count('\n') - 2);  // the line of the link and the heading
    for (const QJsonValue& row : rows) QVERIFY(row["makeable"].toBool());
    const QJsonObject vic16 = Named(rows, "VIC 16");
    const QJsonObject expected{{"name", "VIC 16"}, {"source", "cta"}, {"vic", 16}, {"timing", "1920x1080p60"},
                               {"aspect", "16:9"}, {"hactive", 1920}, {"hfront", 88}, {"hsync", 44}, {"hback", 148}, {"htotal", 2200},
                               {"vactive", 1080}, {"vfront", 4}, {"vsync", 5}, {"vback", 36}, {"vtotal", 1125},
                               {"pixel_clock_khz", 148500}, {"refresh_hz", 60}, {"interlaced", false},
                               {"hsync_positive", true}, {"vsync_positive", true}, {"pclk_mhz", 74.25},
                               {"makeable", true}, {"utilisation", vic16["utilisation"]}, {"verdict", "ok"}};
    QCOMPARE(vic16, expected);
    QVERIFY(std::abs(vic16["utilisation"].toDouble() - 0.6752) < 0.00005);

    // --all adds the interlaced and unmakeable ones with their reasons.
    const QJsonArray all = ModesJson(RunCli({"modes", example, "--all", "--json"}));
    QCOMPARE(all.size(), 242);
    const QJsonObject vic5 = Named(all, "VIC 5");
    QCOMPARE(vic5["makeable"].toBool(true), false);
    QVERIFY(vic5["reason"].toString().startsWith("interlaced"));
    QVERIFY(!vic5.contains("utilisation") && !vic5.contains("verdict"));
    const QJsonObject dmt04 = Named(all, "DMT 0x04");
    QCOMPARE(dmt04["dmt_id"].toInt(), 4);
    QCOMPARE(dmt04["reason"].toString(), QStringLiteral("PCLK 12.5875 MHz is not one of the device's pixel clocks "
                                                         "(RGB888 would give 25.175 MHz)"));
    // Only the clock is refused: the link figures are there.
    QVERIFY(dmt04.contains("verdict"));
    // A DMT mode has the ratio its standard names it by, not one reduced from
    // its size (1366x768 would reduce to 683:384).
    QCOMPARE(dmt04["aspect"].toString(), QStringLiteral("4:3"));
    QCOMPARE(Named(all, "DMT 0x51")["aspect"].toString(), QStringLiteral("16:9"));
    QCOMPARE(Named(all, "DMT 0x16")["aspect"].toString(), QStringLiteral("5:3"));
    QCOMPARE(Named(all, "VIC 219")["aspect"].toString(), QStringLiteral("256:135"));

    // Options override the file; without a file the defaults are the example's link.
    const QJsonObject rgb2 = Named(ModesJson(RunCli({"modes", example, "--format", "rgb888", "--lanes", "2", "--json"})),
                                   "VIC 16");
    QCOMPARE(rgb2["pclk_mhz"].toDouble(), 148.5);
    QCOMPARE(rgb2["verdict"].toString(), QStringLiteral("over"));
    QCOMPARE(Named(ModesJson(RunCli({"modes", "--json"})), "VIC 16"), vic16);
    const QJsonObject slow = Named(ModesJson(RunCli({"modes", "--rate", "400", "--noncontinuous", "--json"})), "VIC 16");
    QVERIFY(slow["utilisation"].toDouble() > 1.0);
}

void TestCliInProcess::modesOfAnEdid() {
    // Every timing of the EDID in its order, makeable or not.
    const Result r = RunCli({"modes", "--edid", Edid("tv.bin"), "--json"});
    QCOMPARE(r.status, 0);
    const QJsonArray rows = ModesJson(r);
    QStringList names, sources;
    for (const QJsonValue& row : rows) {
        names << row["name"].toString();
        sources << row["source"].toString();
        QVERIFY(row["makeable"].toBool() || !row["reason"].toString().isEmpty());
    }
    QCOMPARE(names, (QStringList{"EDID DTD 1", "EDID DTD 2", "EDID DTD 3", "VIC 16", "VIC 4", "VIC 5", "VIC 95",
                                 "VIC 193", "VIC 230", "DMT 0x04", "DMT 0x09", "DMT 0x10"}));
    QCOMPARE(sources, (QStringList{"edid-dtd", "edid-dtd", "edid-dtd", "edid-vic", "edid-vic", "edid-vic", "edid-vic",
                                   "edid-vic", "edid-vic", "edid-established", "edid-established",
                                   "edid-established"}));
    QCOMPARE(rows[9]["dmt_id"].toInt(), 4);
    QVERIFY(rows[3]["native"].toBool());
    // A detailed timing states no ratio; a VIC or DMT mode the EDID names keeps
    // the catalogue's.
    QVERIFY(!rows[0].toObject().contains("aspect"));
    QCOMPARE(rows[3]["aspect"].toString(), QStringLiteral("16:9"));
    QCOMPARE(rows[9]["aspect"].toString(), QStringLiteral("4:3"));
    QVERIFY(!rows[8].toObject().contains("aspect"));
    QCOMPARE(rows[8].toObject().value("reason").toString(),
             QStringLiteral("VIC 230 is not in the catalogue: its timing is unknown"));
    QVERIFY(!rows[8].toObject().contains("hactive"));

    const Result text = RunCli({"modes", "--edid", Edid("tv.bin")});
    QVERIFY2(text.out.contains("\nEDID DTD 3 1920x1080i60 ") && text.out.contains("cannot: interlaced"),
             qPrintable(text.out));

    // A damaged extension block: the rest listed, a warning naming the block,
    // the same kind of output.
    const QString warning = "orvane-cli: " + Edid("damaged.bin") +
                            ": warning: block 1 (CTA-861) skipped: wrong checksum (its bytes sum to 0x01 modulo 256, "
                            "not 0)\n";
    const Result damaged = RunCli({"modes", "--edid", Edid("damaged.bin"), "--json"});
    QCOMPARE(damaged.status, 0);
    QCOMPARE(damaged.err, warning);
    QStringList damagedNames;
    for (const QJsonValue& row : ModesJson(damaged)) damagedNames << row["name"].toString();
    QCOMPARE(damagedNames, (QStringList{"EDID DTD 1", "EDID DTD 2", "DMT 0x04", "DMT 0x09", "DMT 0x10"}));
    const Result generated =
        RunCli({"generate", Example(), "--edid", Edid("damaged.bin"), "--timing", "3", "--format", "rgb888"});
    QCOMPARE(generated.status, 0);
    QCOMPARE(generated.err, warning);

    // A DisplayID timing keeps its preferred flag.
    const QJsonArray displayId = ModesJson(RunCli({"modes", "--edid", Edid("displayid.bin"), "--json"}));
    const QJsonObject preferred = displayId[4].toObject();
    QCOMPARE(preferred["name"].toString(), QStringLiteral("DisplayID"));
    QCOMPARE(preferred["source"].toString(), QStringLiteral("edid-displayid"));
    QCOMPARE(preferred["timing"].toString(), QStringLiteral("2560x1440p144"));
    QVERIFY(preferred["preferred"].toBool());
    QVERIFY(!displayId[5].toObject().contains("preferred"));

    const Result broken = RunCli({"modes", "--edid", Edid("broken.bin")});
    QCOMPARE(broken.status, int(kExitMalformed));
    QVERIFY2(broken.err.contains("not a usable EDID: block 0: wrong checksum"), qPrintable(broken.err));
    QVERIFY(broken.out.isEmpty());
    QCOMPARE(RunCli({"modes", "--edid", Edid("missing.bin")}).status, int(kExitLoadFailed));
}

void TestCliInProcess::modesOfAFormula_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("timing");
    // hfront hsync hback htotal vfront vsync vback vtotal; empty: no timing
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<int>("clockKhz");
    QTest::addColumn<double>("pclk");  // for YUV4:2:2 8bit (2 pixels per PCLK) unless --format says otherwise
    QTest::addColumn<QString>("reason");  // its start; empty: makeable
    const QString unlisted = "is not one of the device's pixel clocks";
    // The worked examples of the formulas, each listed though the device
    // cannot make its clock.
    QTest::newRow("CVT-RB2 1920x1080p60") << QStringList{"--cvt", "1920x1080@60", "--rb", "2"} << "CVT-RB2"
                                          << "1920x1080p60" << QList<int>{8, 32, 40, 2000, 17, 8, 6, 1111} << 133320
                                          << 66.66 << "PCLK 66.66 MHz " + unlisted;
    QTest::newRow("CVT 1920x1080p60") << QStringList{"--cvt", "1920x1080@60"} << "CVT" << "1920x1080p60"
                                      << QList<int>{128, 200, 328, 2576, 3, 5, 32, 1120} << 173000 << 86.5
                                      << "PCLK 86.5 MHz " + unlisted;
    QTest::newRow("CVT-RB 1920x1080p60") << QStringList{"--cvt", "1920x1080@60", "--rb", "1"} << "CVT-RB"
                                         << "1920x1080p60" << QList<int>{48, 32, 80, 2080, 3, 5, 23, 1111} << 138500
                                         << 69.25 << "PCLK 69.25 MHz " + unlisted;
    QTest::newRow("GTF 1280x960p75") << QStringList{"--gtf", "1280x960@75"} << "GTF" << "1280x960p75"
                                     << QList<int>{88, 136, 224, 1728, 1, 3, 38, 1002} << 129859 << 64.9295
                                     << "PCLK 64.9295 MHz " + unlisted;
    QTest::newRow("--rb 0 is standard blanking; --all changes nothing")
        << QStringList{"--cvt", "1920x1080@60", "--rb", "0", "--all"} << "CVT" << "1920x1080p60"
        << QList<int>{128, 200, 328, 2576, 3, 5, 32, 1120} << 173000 << 86.5 << "PCLK 86.5 MHz " + unlisted;
    const QList<int> rb1600{48, 32, 80, 1760, 3, 4, 22, 1229};
    QTest::newRow("a timing the device makes") << QStringList{"--cvt", "1600x1200@50", "--rb", "1"} << "CVT-RB"
                                               << "1600x1200p50" << rb1600 << 108000 << 54.0 << "";
    QTest::newRow("--format") << QStringList{"--cvt", "1600x1200@50", "--rb", "1", "--format", "rgb888"} << "CVT-RB"
                              << "1600x1200p50" << rb1600 << 108000 << 108.0 << "";
    // No timing: the row names what was asked and why.
    QTest::newRow("width not whole cells") << QStringList{"--cvt", "1921x1080@60"} << "CVT" << "1921x1080p60"
                                           << QList<int>{} << 0 << 0.0
                                           << "width 1921 is not a multiple of 8: CVT counts the line in cells of 8 "
                                              "pixels (1920 and 1928 are; CVT-RB2 takes any width)";
    QTest::newRow("a rate that is not whole, as asked") << QStringList{"--gtf", "1922x1080@59.94"} << "GTF"
                                                        << "1922x1080p59.94" << QList<int>{} << 0 << 0.0
                                                        << "width 1922 is not a multiple of 8";
    QTest::newRow("GTF: a negative front porch")
        << QStringList{"--gtf", "1280x720@24"} << "GTF" << "1280x720p24" << QList<int>{} << 0 << 0.0
        << "GTF 1280x720 at 24 Hz gives a horizontal front porch of -24 pixels";
    QTest::newRow("CVT-RB2: a frame shorter than its blanking")
        << QStringList{"--cvt", "1920x1080@3000", "--rb", "2"} << "CVT-RB2" << "1920x1080p3000" << QList<int>{} << 0
        << 0.0 << "CVT-RB2 at 3000 Hz: a frame of 333.33 µs leaves no room for the 460 µs of vertical blanking";
}

void TestCliInProcess::modesOfAFormula() {
    QFETCH(QStringList, options);
    QFETCH(QString, name);
    QFETCH(QString, timing);
    QFETCH(QList<int>, counts);
    QFETCH(int, clockKhz);
    QFETCH(double, pclk);
    QFETCH(QString, reason);
    // The one timing, always listed, with or without a file.
    const Result json = RunCli(QStringList{"modes"} + options + QStringList{"--json"});
    QCOMPARE(json.status, 0);
    QVERIFY2(json.err.isEmpty(), qPrintable(json.err));
    const QJsonArray rows = ModesJson(json);
    QCOMPARE(rows.size(), 1);
    const QJsonObject row = rows[0].toObject();
    QCOMPARE(row["name"].toString(), name);
    QCOMPARE(row["source"].toString(), name.startsWith("GTF") ? QStringLiteral("gtf") : QStringLiteral("cvt"));
    QCOMPARE(row["timing"].toString(), timing);
    QCOMPARE(row["makeable"].toBool(), reason.isEmpty());
    if (reason.isEmpty())
        QVERIFY(!row.contains("reason"));
    else
        QVERIFY2(row["reason"].toString().startsWith(reason), qPrintable(row["reason"].toString()));
    if (counts.isEmpty()) {
        QVERIFY(!row.contains("hactive") && !row.contains("pixel_clock_khz") && !row.contains("pclk_mhz"));
    } else {
        QList<int> got;
        for (const char* key : {"hfront", "hsync", "hback", "htotal", "vfront", "vsync", "vback", "vtotal"})
            got << row[QLatin1String(key)].toInt();
        QCOMPARE(got, counts);
        QCOMPARE(row["pixel_clock_khz"].toInt(), clockKhz);
        QCOMPARE(row["pclk_mhz"].toDouble(), pclk);
        QVERIFY(!row["interlaced"].toBool());
    }
    QCOMPARE(row.contains("verdict"), reason.isEmpty() || reason.startsWith("PCLK"));

    // The text lists the same row: its clocks, or why it cannot be made.
    const Result text = RunCli(QStringList{"modes", Example()} + options);
    QCOMPARE(text.status, 0);
    const QStringList lines = text.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);  // the link, the heading, the row
    QVERIFY(!row.contains("aspect"));  // a formula's timing states no ratio
    const QString clocks = counts.isEmpty()
                               ? QStringLiteral(" +- +- +-  ")
                               : " +- +" + QString::number(clockKhz / 1000.0) + " +" + QString::number(pclk) + "  ";
    QVERIFY2(lines[2].contains(QRegularExpression("^" + QRegularExpression::escape(name + " " + timing) + clocks)),
             qPrintable(lines[2]));
    QVERIFY2(reason.isEmpty() ? lines[2].endsWith(" % ok") : lines[2].contains("  cannot: " + reason),
             qPrintable(lines[2]));
}

void TestCliInProcess::generateStandard_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QList<int>>("values");  // DEPP DEPR HSPR, then the pixel-format code
    QTest::addColumn<double>("pclk");
    QTest::addColumn<QStringList>("lint");   // the lint findings afterwards
    // The file holds Raw10 (code 2, 2 pixels per PCLK) until --format says otherwise.
    QTest::newRow("S1: VIC 16, the file's format kept") << QStringList{"--vic", "16"}
                                                        << QList<int>{960, 1080, 1125, 2} << 74.25 << QStringList{};
    QTest::newRow("S2: VIC 16 RGB888, tight") << QStringList{"--vic", "16", "--format", "rgb888"}
                                              << QList<int>{1920, 1080, 1125, 1} << 148.5 << QStringList{"link-tight"};
    QTest::newRow("S3: VIC 4 RGB888") << QStringList{"--vic", "4", "--format", "1"} << QList<int>{1280, 720, 750, 1}
                                      << 74.25 << QStringList{};
    QTest::newRow("S4: DMT 0x04 RGB888") << QStringList{"--dmt", "0x04", "--format", "RGB888"}
                                         << QList<int>{640, 480, 525, 1} << 25.175 << QStringList{};
    QTest::newRow("DMT id in decimal") << QStringList{"--dmt", "82", "--format", "1"} << QList<int>{1920, 1080, 1125, 1}
                                       << 148.5 << QStringList{"link-tight"};
    QTest::newRow("DMT id in hexadecimal with h") << QStringList{"--dmt", "52h", "--format", "1"}
                                                  << QList<int>{1920, 1080, 1125, 1} << 148.5 << QStringList{"link-tight"};
    QTest::newRow("DMT id with 0X") << QStringList{"--dmt", "0X04", "--format", "1"} << QList<int>{640, 480, 525, 1}
                                    << 25.175 << QStringList{};
    QTest::newRow("DMT id with H") << QStringList{"--dmt", "4H", "--format", "1"} << QList<int>{640, 480, 525, 1}
                                   << 25.175 << QStringList{};
    QTest::newRow("modeline of VIC 16") << QStringList{"--modeline",
                                                       "Modeline \"tv\" 148.5 1920 2008 2052 2200 1080 1084 1089 1125 "
                                                       "+hsync +vsync",
                                                       "--format", "0"}
                                        << QList<int>{960, 1080, 1125, 0} << 74.25 << QStringList{};
    QTest::newRow("EDID: the preferred timing") << QStringList{"--edid", "%EDID%/tv.bin", "--format", "0"}
                                                << QList<int>{960, 1080, 1125, 0} << 74.25 << QStringList{};
    QTest::newRow("EDID: --timing 2") << QStringList{"--edid", "%EDID%/tv.bin", "--timing", "2", "--format", "rgb888"}
                                      << QList<int>{1280, 720, 750, 1} << 74.25 << QStringList{};
    QTest::newRow("EDID: --timing 5, a VIC") << QStringList{"--edid", "%EDID%/tv.bin", "--timing", "5", "--format", "1"}
                                             << QList<int>{1280, 720, 750, 1} << 74.25 << QStringList{};
    QTest::newRow("CVT-RB 1600x1200p50") << QStringList{"--cvt", "1600x1200@50", "--rb", "1"}
                                         << QList<int>{800, 1200, 1229, 2} << 54.0 << QStringList{};
    QTest::newRow("GTF with --any-clock") << QStringList{"--gtf", "1280x960@75", "--any-clock"}
                                          << QList<int>{640, 960, 1002, 2} << 64.9295
                                          << QStringList{"clock-unlisted"};
    QTest::newRow("--any-clock: an unlisted PCLK, and lint warns")
        << QStringList{"--vic", "4", "--any-clock"} << QList<int>{640, 720, 750, 2} << 37.125
        << QStringList{"clock-unlisted"};
}

void TestCliInProcess::generateStandard() {
    QFETCH(QStringList, options);
    QFETCH(QList<int>, values);
    QFETCH(double, pclk);
    QFETCH(QStringList, lint);
    options.replaceInStrings("%EDID%", m_edids.path());
    const QString file = Example([](sQIVSettingInfo2& r) {
        r.nPixelFormat = 2;
        r.nBusBits = 16;
        r.nWordBits = 32;
    });
    CQIVSettingHelper before;
    QCOMPARE(before.LoadFrom(testsupport::Name(file).constData(), nullptr, CQIVSettingHelper::kLoadAlone), 0);

    const Result r = RunCli(QStringList{"generate", file} + options);
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QVERIFY(r.out.isEmpty() && r.err.isEmpty());
    CQIVSettingHelper after;
    QCOMPARE(after.LoadFrom(testsupport::Name(file).constData(), nullptr, CQIVSettingHelper::kLoadAlone), 0);
    QCOMPARE((QList<int>{after.nDEPP, after.nDEPR, after.nHSPR, after.nPixelFormat}), values);
    QCOMPARE(after.dPclkMHz, pclk);
    QCOMPARE(after.nActiveWidth, after.nDEPP);
    QCOMPARE(after.nActiveHeight, after.nDEPR);
    QCOMPARE(after.nFrameHeight, after.nVSSP + after.nVSPP);
    // The link settings and the rest of the file as they were.
    QCOMPARE(after.nLaneIndex, before.nLaneIndex);
    QCOMPARE(after.dDataRateMbps, before.dDataRateMbps);
    QCOMPARE(after.nExtSyncMode, before.nExtSyncMode);
    if (values[3] == before.nPixelFormat) QCOMPARE(after.nBusBits, before.nBusBits);
    // A standard timing's frame ends with the last HS pulse: no overrun.
    QCOMPARE(LintCodes(file), lint);
}

void TestCliInProcess::generateStandardRefusals_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("loads");  // the settings file loads
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    const QString vic16 = "148.5 1920 2008 2052 2200 1080 1084 1089 1125";
    QTest::newRow("interlaced VIC") << QStringList{"--vic", "5"} << true << 1
                                    << "cannot make VIC 5 1920x1080i60: interlaced";
    QTest::newRow("S5: unlisted PCLK") << QStringList{"--vic", "4"} << true << 1
        << "cannot make VIC 4 1280x720p60: PCLK 37.125 MHz is not one of the device's pixel clocks (RGB888 would give "
           "74.25 MHz)";
    QTest::newRow("not a whole number of PCLK") << QStringList{"--dmt", "0x51", "--format", "0"} << true << 1
        << "horizontal sync 143 is not a whole number of PCLK at 2 pixels per PCLK";
    QTest::newRow("interlaced modeline") << QStringList{"--modeline", vic16 + " Interlace"} << true << 1
                                         << "cannot make Modeline 1920x1080i120: interlaced";
    QTest::newRow("value beyond 32 bits") << QStringList{"--modeline", "148.5 1920 2008 2052 2200 1080 1084 1089 3000000"}
                                          << true << 1 << "VSPP 3299994500 does not fit in 32 bits";
    QTest::newRow("EDID timing with sync 0") << QStringList{"--edid", "%EDID%/sync0.bin", "--format", "1"} << true << 1
                                             << "horizontal sync 0 is not positive";
    QTest::newRow("EDID's unknown VIC") << QStringList{"--edid", "%EDID%/tv.bin", "--timing", "9"} << true << 1
                                        << "VIC 230 is not in the catalogue";
    QTest::newRow("malformed modeline") << QStringList{"--modeline", "148.5 1920 2008 2052 2200 1080 1084 1089"}
                                        << true << 65 << "--modeline: too few numbers: 8 of 9";
    QTest::newRow("modeline flag") << QStringList{"--modeline", vic16 + " +CSync"} << true << 65
                                   << "--modeline: unknown flag \"+CSync\"";
    QTest::newRow("EDID checksum") << QStringList{"--edid", "%EDID%/broken.bin"} << true << 65
                                   << "not a usable EDID: block 0: wrong checksum";
    QTest::newRow("EDID truncated") << QStringList{"--edid", "%EDID%/short.bin"} << true << 65
                                    << "not a usable EDID: truncated: 100 bytes";
    QTest::newRow("EDID missing") << QStringList{"--edid", "%EDID%/missing.bin"} << true << 2 << "cannot read EDID";
    QTest::newRow("--timing beyond the EDID's list") << QStringList{"--edid", "%EDID%/tv.bin", "--timing", "13"}
                                                     << true << 64 << "--timing 13: the EDID holds 12 timings";
    QTest::newRow("CVT: unlisted PCLK") << QStringList{"--cvt", "1920x1080@60"} << true << 1
        << "cannot make CVT 1920x1080p60: PCLK 86.5 MHz is not one of the device's pixel clocks";
    QTest::newRow("CVT: the formula gives none") << QStringList{"--cvt", "1921x1080@60", "--any-clock"} << true << 1
        << "cannot make CVT 1921x1080p60: width 1921 is not a multiple of 8";
    QTest::newRow("GTF: the formula gives none") << QStringList{"--gtf", "1280x720@24"} << true << 1
        << "cannot make GTF 1280x720p24: GTF 1280x720 at 24 Hz gives a horizontal front porch of -24 pixels";
    QTest::newRow("formula: the file first") << QStringList{"--gtf", "1280x720@24"} << false << 2 << "unknown key";
    QTest::newRow("malformed WxH@RATE") << QStringList{"--cvt", "1920x1080@"} << true << 64
                                        << "--cvt rate: \"\" is not a finite decimal number";
    QTest::newRow("unknown VIC") << QStringList{"--vic", "300"} << true << 64 << "--vic: no VIC 300";
    QTest::newRow("settings file does not load") << QStringList{"--vic", "16"} << false << 2 << "unknown key";
}

void TestCliInProcess::generateStandardRefusals() {
    QFETCH(QStringList, options);
    QFETCH(bool, loads);
    QFETCH(int, status);
    QFETCH(QString, error);
    options.replaceInStrings("%EDID%", m_edids.path());
    const QString file = Example();
    if (!loads) QVERIFY(testsupport::WriteFile(file, "[File]\nFormat = 1\nColour = blue\n"));
    const QByteArray before = testsupport::ReadAll(file);
    const QStringList entries = testsupport::FolderEntries(QFileInfo(file).path());

    const Result r = RunCli(QStringList{"generate", file} + options);
    QCOMPARE(r.status, status);
    QVERIFY2(r.err.contains(error), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
    // The file byte for byte as it was, and nothing beside it.
    QCOMPARE(testsupport::ReadAll(file), before);
    QCOMPARE(testsupport::FolderEntries(QFileInfo(file).path()), entries);
}

void TestCliInProcess::messages_data() {
    // A command line, its exit status and a part of what it writes (empty:
    // nothing): to standard output when `stream` is "out", else to standard
    // error, which holds the usage text exactly when `usage` is set.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("stream");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("usage");

    // A refusal says which bound failed: at a PCLK asked for, the pixels
    // alone need a longer line than the frame leaves.
    QTest::newRow("fit --pclk 54: no line long enough for the pixels")
        << (QStringList{"fit", "--pclk", "54"} + kFit1080p60) << int(kExitRefused) << "err"
        << "fit refused [line]: PCLK 54 MHz gives no line long enough for the pixels within a frame of 1090 "
           "lines: a line needs at least 1000 PCLK (960 active and 40 blanking) but PCLK 54 MHz leaves 825 PCLK "
           "a line at 60 fps; no listed data rate or lane count helps\n"
        << false;
    QTest::newRow("fit --pclk 25.175 --json: the same reason")
        << (QStringList{"fit", "--pclk", "25.175", "--json"} + kFit1080p60) << int(kExitRefused) << "out"
        << "\"reason\": \"PCLK 25.175 MHz gives no line long enough for the pixels within a frame of 1090 lines"
        << false;
    QTest::newRow("fit --pclk 74.25 on one lane: no line long enough for the link")
        << (QStringList{"fit", "--pclk", "74.25", "--lanes", "1", "--rate", "400"} + kFit1080p60)
        << int(kExitRefused) << "err"
        << "PCLK 74.25 MHz gives no line long enough for the link within a frame of 1090 lines: the link is busy "
        << false;

    // lint names the data rate it judged at: the file's, even one that is
    // not a device rate (the settings page would show 800 Mbps).
    const QString at750 = Example([](sQIVSettingInfo2& r) { r.dDataRateMbps = 750; });
    QTest::newRow("lint: the data rate after the lanes")
        << QStringList{"lint", at750} << 0 << "out" << "  Lanes                 4\n  Data rate             750 Mbps\n"
        << false;
    QTest::newRow("lint --json: data_rate_mbps in link")
        << QStringList{"lint", at750, "--json"} << 0 << "out" << "\"data_rate_mbps\": 750," << false;

    // --rate alike in every command: 1 to 10000 Mbps, with a note when the
    // device does not list the rate; anything else a usage error.
    const QString unlisted750 = "orvane-cli: note: --rate 750 Mbps is not one of the device's data rates (400 600 800 "
                                "1000 1200 1500 2000 2500 Mbps); the settings page would store 800 Mbps\n";
    for (const QString& command : {QStringLiteral("fit"), QStringLiteral("modes")}) {
        const QStringList base = command == "fit" ? QStringList{"fit"} + kFit1080p60 : QStringList{"modes"};
        for (const char* rate : {"0", "-800", "1e308", "10000.5", "nan", "0.999"})
            QTest::addRow("%s --rate %s: a usage error", qPrintable(command), rate)
                << (base + QStringList{"--rate", rate}) << int(kExitUsage) << "err"
                << "--rate: \"" + QString::fromLatin1(rate) + "\" is not a data rate from 1 to 10000 Mbps\n" << true;
        QTest::addRow("%s --rate 750: taken, with a note", qPrintable(command))
            << (base + QStringList{"--rate", "750"}) << 0 << "err" << unlisted750 << false;
        QTest::addRow("%s --rate 1.5e3: listed, no note", qPrintable(command))
            << (base + QStringList{"--rate", "1.5e3"}) << 0 << "err" << "" << false;
    }

    // A modeline's clock: 0.001 to 100000 MHz, exponents included; anything
    // else is malformed, with the range.
    const QString vic16 = " 1920 2008 2052 2200 1080 1084 1089 1125";
    for (const char* clock : {"0.0000001", "0", "99999999999", "100000.5", "1e6", "-1e3", "0x10"})
        QTest::addRow("modeline clock %s: malformed", clock)
            << QStringList{"generate", Example(), "--modeline", clock + vic16} << int(kExitMalformed) << "err"
            << "orvane-cli: --modeline: CLOCK: \"" + QString::fromLatin1(clock) +
                   "\" is not a clock from 0.001 to 100000 MHz\n"
            << false;
    QTest::newRow("modeline clock 1.485e2: VIC 16") << QStringList{"generate", Example(), "--modeline", "1.485e2" + vic16}
                                                   << 0 << "err" << "" << false;
    QTest::newRow("modeline clock 1e3: taken, then judged as a clock")
        << QStringList{"generate", Example(), "--modeline", "1e3" + vic16} << int(kExitRefused) << "err"
        << "orvane-cli: cannot make Modeline 1920x1080p" << false;
    QTest::newRow("modeline clock 0.001 with --any-clock")
        << QStringList{"generate", Example(), "--modeline", "0.001" + vic16, "--any-clock"} << 0 << "err" << "" << false;

    // An empty file name is a usage error; a folder where a file goes is
    // named one way by every command (with the status of its own failure).
    const QString empty = "orvane-cli: FILE: the file name is empty\n";
    QTest::newRow("lint \"\"") << QStringList{"lint", ""} << int(kExitUsage) << "err" << empty << true;
    QTest::newRow("modes \"\"") << QStringList{"modes", ""} << int(kExitUsage) << "err" << empty << true;
    QTest::newRow("generate \"\" --vic 16") << QStringList{"generate", "", "--vic", "16"} << int(kExitUsage) << "err"
                                          << empty << true;
    QTest::newRow("modes --edid \"\"") << QStringList{"modes", "--edid", ""} << int(kExitUsage) << "err"
                                     << "orvane-cli: --edid: the file name is empty\n" << true;
    QTest::newRow("generate --edid \"\"") << QStringList{"generate", Example(), "--edid", ""} << int(kExitUsage)
                                        << "err" << "orvane-cli: --edid: the file name is empty\n" << true;
    QTest::newRow("draw -o \"\"") << QStringList{"draw", Example(), "-o", ""} << int(kExitUsage) << "err"
                                << "orvane-cli: -o: the file name is empty\n" << true;
    const QString folder = Edid("folder.png");
    const QString isFolder = "orvane-cli: " + folder + ": is a folder, not a file\n";
    QTest::newRow("lint FOLDER") << QStringList{"lint", folder} << int(kExitLoadFailed) << "err" << isFolder << false;
    QTest::newRow("generate FOLDER --vic 16") << QStringList{"generate", folder, "--vic", "16"} << int(kExitLoadFailed)
                                              << "err" << isFolder << false;
    QTest::newRow("modes --edid FOLDER") << QStringList{"modes", "--edid", folder} << int(kExitLoadFailed) << "err"
                                         << isFolder << false;
    QTest::newRow("draw -o FOLDER") << QStringList{"draw", Example(), "-o", folder} << int(kExitIoError) << "err"
                                    << isFolder << false;

    // An EDID that lists no timing this reader knows: malformed, whether or
    // not --timing was given, and no usage text.
    QTest::newRow("generate --edid: no timing read")
        << QStringList{"generate", Example(), "--edid", Edid("notimings.bin")} << int(kExitMalformed) << "err"
        << "notimings.bin: the EDID lists no timing Orvane reads\n" << false;
    QTest::newRow("generate --edid --timing 2: no timing read")
        << QStringList{"generate", Example(), "--edid", Edid("notimings.bin"), "--timing", "2"}
        << int(kExitMalformed) << "err" << "the EDID lists no timing Orvane reads\n" << false;
}

void TestCliInProcess::messages() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, stream);
    QFETCH(QString, text);
    QFETCH(bool, usage);
    const Result r = RunCli(arguments);
    const QString context = "status " + QString::number(r.status) + "\nout: " + r.out + "\nerr: " + r.err;
    QVERIFY2(r.status == status, qPrintable(context));
    // An empty text: nothing at all on that stream.
    const QString& written = stream == "out" ? r.out : r.err;
    QVERIFY2(text.isEmpty() ? written.isEmpty() : written.contains(text), qPrintable(context));
    QVERIFY2(r.err.contains("Try 'orvane-cli --help'") == usage, qPrintable(context));
}

QTEST_MAIN(TestCliInProcess)
#include "tst_cli_inprocess.moc"
