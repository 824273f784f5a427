// orvane-cli's command parsing and output, run in-process against string
// streams: the usage errors of every command, the batch reader, the timing
// and record output and the help. tst_cli runs the real program for exit
// statuses, files and the standard streams themselves.
#include "OrvaneCli.h"
#include "QIVSettingHelper.h"
#include "SettingFields.h"
#include "TestFiles.h"
#include "TimingPicture.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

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

}  // namespace

class TestCliInProcess : public QObject {
    Q_OBJECT

private slots:
    void usageErrors_data();
    void usageErrors();
    void everyCommandInTheHelpRuns();
    void batch_data();
    void batch();
    void synthPrintsTheTimingFieldsOfTheFile();
    void refusalReasons_data();
    void refusalReasons();
    void drawSmallestSize();
    void showJsonHoldsEveryFieldOfTheTable();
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
    QTest::newRow("draw: no output") << QStringList{"draw", "a"} << "draw" << "missing -o OUT";
    QTest::newRow("draw: unknown picture type") << QStringList{"draw", "a", "-o", "a.bmp"} << "draw"
                                                << "-o: \"a.bmp\" must end in .svg or .png";
    QTest::newRow("draw: size too small") << QStringList{"draw", "a", "-o", "a.png", "--size", "63x100"} << "draw"
                                          << "--size: \"63x100\" is too small for the picture's text: at least ";
    QTest::newRow("draw: size not WxH") << QStringList{"draw", "a", "-o", "a.png", "--size", "63"} << "draw"
                                        << "--size: \"63\" is not WxH";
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
    QCOMPARE(commands, (QSet<QString>{"synth", "show", "check", "lint", "export", "generate", "draw"}));
    for (const QString& command : commands) {
        const Result r = RunCli({command, "--help"});
        QVERIFY2(r.status == kExitOk && r.out == help, qPrintable(command + ": " + r.err));
        QVERIFY2(help.contains("\n  " + command + " "), qPrintable(command + " has no paragraph in the help"));
    }
}

void TestCliInProcess::batch_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("status");

    const QString ok1080 = "ok,45,4949954,1945,64,4500,1080,2009,960,1080,3604\n";
    QTest::newRow("one case") << "1920,1080,30,45,1,0\n" << ok1080 << 0;
    QTest::newRow("blanks, CRLF, comments and empty lines") << "# sweep\r\n\r\n 1920 , 1080 ,30, 45,1 ,0\r\n"
                                                            << ok1080 << 0;
    QTest::newRow("no final line break") << "1920,1080,30,45,1,0" << ok1080 << 0;
    QTest::newRow("refused") << "1920,1080,1e9,45,1,0\n" << "refused\n" << 0;
    QTest::newRow("malformed lines go on, numbered")
        << "1920,1080,30,45,1\n1920,1080,30,45,2,0\n1920,1080,30,45,1,0,9\n1920,1080,30,45,1,0\n"
        << "error,line 1: 5 fields; expected 6: width height fps vblank separate format_index\n"
           "error,line 2: separate: \"2\" is not 0 or 1\n"
           "error,line 3: more than 6 fields; expected 6: width height fps vblank separate format_index\n" +
               ok1080
        << int(kExitBadBatch);
    QTest::newRow("width beyond 32 bits") << "4294967296,1080,30,45,1,0\n"
                                          << "error,line 1: width: \"4294967296\" does not fit in 32 bits\n"
                                          << int(kExitBadBatch);
    QTest::newRow("empty input") << "" << "" << 0;
    QTest::newRow("sizes out of range")
        << "-1920,1080,30,45,1,0\n1,1080,30,45,1,0\n1,1080,30,45,1,1\n1920,0,30,45,1,0\n1920,1080,30,-45,1,0\n"
        << "error,line 1: width: -1920 is out of range: at least 1 pixel\n"
           "error,line 2: width: 1 is out of range: at least 2 pixels in YUV4:2:2 8bit (2 pixels per PCLK; a "
           "width of 1 gives DEPP 0)\n"
           "ok,45,4949954,26,64,4502,1080,90,1,1080,4565\n"
           "error,line 4: height: 0 is out of range: at least 1 line\n"
           "error,line 5: vblank: -45 is out of range: at least 0 PCLK\n"
        << int(kExitBadBatch);
}

void TestCliInProcess::batch() {
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(int, status);
    const Result r = RunCli({"synth", "--batch"}, input.toStdString());
    QCOMPARE(r.out, output);
    QCOMPARE(r.status, status);
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));

    // Input that cannot be read ends with the I/O status and a message.
    const Result bad = RunCli({"synth", "--batch"}, input.toStdString(), true);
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

QTEST_MAIN(TestCliInProcess)
#include "tst_cli_inprocess.moc"
