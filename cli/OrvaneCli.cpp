#include "OrvaneCli.h"

#include "CliCommon.h"
#include "CliInput.h"
#include "CliModes.h"
#include "CliOutput.h"
#include "QIVSettingHelper.h"
#include "TimingSynthesis.h"
#include "numtext.h"

#include <QByteArray>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFile>
#include <QString>

#include <cstring>
#include <istream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#ifndef ORVANE_VERSION
#error "ORVANE_VERSION must be defined by the build"
#endif

namespace orvanecli {
namespace {

int RunSynth(const QStringList& arguments, Streams& io);
int RunShow(const QStringList& arguments, Streams& io);
int RunCheck(const QStringList& arguments, Streams& io);
int RunLint(const QStringList& arguments, Streams& io);
int RunExport(const QStringList& arguments, Streams& io);
int RunGenerate(const QStringList& arguments, Streams& io);

// The commands, in the order --help lists them: each one's name, usage lines
// (after "orvane-cli "), paragraph of the help and the function that runs it
// with its own arguments (the program name first). The dispatch, the usage
// in every usage error, the usage block of --help and the command list all
// come from here.
struct Command {
    std::string_view name;
    std::string_view usage;  // one or more lines, each ending in '\n'
    std::string_view help;   // the paragraph under "Commands:", starting at its name
    int (*run)(const QStringList& arguments, Streams& io);
};

constexpr Command kCommands[] = {
    {"synth",
     "synth --width W --height H --fps F --vblank B [--format FMT] [--separate] [--json]\n"
     "synth --batch < CASES\n",
     "  synth      Synthesise the timing for a 148.5 MHz pixel clock, as the Easy\n"
     "             Timing Generator does, and print the ten timing values and the\n"
     "             frame width and height as NAME = value lines (or JSON). When\n"
     "             the generator refuses, its message is followed by a line with\n"
     "             the reason: the frame rate too low for a 32-bit frame period,\n"
     "             or too high for the V-blank or for the size.\n"
     "  synth --batch\n"
     "             Read cases from standard input, one per line:\n"
     "               width,height,fps,vblank,separate,format_index\n"
     "             (separate is 0 or 1; blank lines and lines starting with # are\n"
     "             skipped) and print one line per case:\n"
     "               ok,VSSP,VSPP,HSSP,HSIP,HSPP,HSPR,DESP,DEPP,DEPR,DEIP\n"
     "             or refused, or error,<reason> for a malformed line or a size\n"
     "             out of range.\n",
     RunSynth},
    {"show", "show FILE [--json]\n",
     "  show       Print every field of a settings file under its section and key\n"
     "             names, then a [Readable] section with the lane count, pixel\n"
     "             format, external sync and byte order as the dialog shows them\n"
     "             and the frame rate it shows (from the timing values, whatever\n"
     "             FrameHeight holds). With --json also the \"link\" object of lint.\n",
     RunShow},
    {"check", "check FILE\n", "  check      Load a settings file; say why when it does not load.\n",
     RunCheck},
    {"lint", "lint FILE [--json] [--strict]\n",
     "  lint       Check whether the timing describes a frame and whether each\n"
     "             line fits the CSI-2 link in one line time: print the link\n"
     "             figures (load, verdict, smallest listed data rate and fewest\n"
     "             lanes that fit, link frequency) and the findings, each with\n"
     "             its severity (error, warning, info) and code. The infos\n"
     "             frame-stale and form-normalises name what opening the file in\n"
     "             the dialog and pressing Apply would change.\n"
     "               orvane-cli lint QIVGenerator.qiv --json\n",
     RunLint},
    {"export", "export FILE --dt [--json]\n",
     "  export     Print what a receiver needs to take this stream: with --dt the\n"
     "             device-tree endpoint (bus type CSI-2 D-PHY, data-lanes,\n"
     "             clock-noncontinuous, link-frequencies in Hz); with --json the\n"
     "             same facts and the V4L2 pixel rate (link frequency x 2 x lanes /\n"
     "             bits per pixel).\n"
     "               orvane-cli export QIVGenerator.qiv --dt\n",
     RunExport},
    {"modes",
     "modes [FILE] [--edid EDID] [--format FMT] [--lanes N] [--rate MBPS] [--noncontinuous] [--all] [--json]\n",
     "  modes      List the standard timings (every CTA-861 video format and VESA\n"
     "             DMT mode, or with --edid the timings of an EDID file): name,\n"
     "             size and refresh, pixel clock, the device PCLK for the pixel\n"
     "             format, and the link load and verdict, or why the device cannot\n"
     "             make it. Format, lanes, rate and clock mode come from FILE, else\n"
     "             YUV4:2:2 8bit, 4 lanes, 800 Mbps, continuous; options override.\n"
     "             Only the makeable timings unless --all (an EDID's are all listed).\n"
     "               orvane-cli modes QIVGenerator.qiv --format rgb888\n",
     RunModes},
    {"generate",
     "generate FILE --width W --height H --fps F --vblank B [--format FMT] [--separate]\n"
     "generate FILE (--vic N | --dmt ID | --modeline TEXT | --edid EDID [--timing K]) [--format FMT] [--any-clock]\n"
     "generate FILE --fit --width W --height H --fps F [--format FMT] [--max-load X]\n",
     "  generate   Apply a synthesised timing to an existing settings file, as the\n"
     "             Easy Timing Generator followed by Apply does: the ten values, the\n"
     "             frame size, Width/Height = DEPP/DEPR, the pixel format and\n"
     "             PCLK 148.5 MHz; every other field is kept. The file is replaced\n"
     "             atomically; a refusal writes nothing.\n"
     "             With --vic, --dmt, --modeline or --edid: write that standard\n"
     "             timing instead (the ten values, frame size, Width/Height, its\n"
     "             PCLK, and the pixel format when --format is given; without it\n"
     "             the file's format is used and kept). Refused with the reason:\n"
     "             interlaced, a count of 0 or less, not a whole number of PCLK, a\n"
     "             value beyond 32 bits, a PCLK the device does not list.\n"
     "               orvane-cli generate QIVGenerator.qiv --vic 16 --format rgb888\n"
     "               orvane-cli generate QIVGenerator.qiv --dmt 0x04 --format rgb888\n"
     "               orvane-cli generate QIVGenerator.qiv --edid monitor.bin --timing 2\n"
     "               orvane-cli generate QIVGenerator.qiv --modeline\n"
     "                 \"148.5 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync\"\n"
     "  generate --fit\n"
     "             Apply the timing that fit finds for the link the file sets\n"
     "             (lanes, data rate, clock mode and, without --format, pixel\n"
     "             format): the ten values, the frame size, Width/Height, the PCLK\n"
     "             and, with --format, the pixel format. A file without a lane\n"
     "             count or a positive data rate is refused like a fit.\n",
     RunGenerate},
    {"fit",
     "fit --width W --height H --fps F [--format FMT] [--lanes N] [--rate MBPS] [--noncontinuous] [--pclk MHZ] "
     "[--max-load X] [--json]\n"
     "fit --batch < CASES\n",
     "  fit        Fit a timing to the CSI-2 link: the first listed PCLK, slowest\n"
     "             first, whose line the link carries within a frame of height + 10\n"
     "             lines, in the shape of a standard timing. Print the timing as\n"
     "             synth does, the PCLK, the frame rate, the load and the verdict\n"
     "             (or JSON). A refusal names the bound that failed and the\n"
     "             smallest listed data rate and fewest lanes that would fit:\n"
     "               orvane-cli fit --width 1920 --height 1080 --fps 60\n"
     "             gives HSPR = 1125 lines of 1100 PCLK at 74.25 MHz, load 67.5 %.\n"
     "  fit --batch\n"
     "             Read cases from standard input, one per line:\n"
     "               width,height,fps,format_index,lanes,rate,continuous\n"
     "             (continuous is 0 or 1; blank lines and lines starting with # are\n"
     "             skipped) and print one line per case:\n"
     "               ok,PCLK,VSSP,VSPP,HSSP,HSIP,HSPP,HSPR,DESP,DEPP,DEPR,DEIP,load\n"
     "             or refused,<reason>, or error,<reason> for a malformed line.\n",
     RunFit},
    {"draw", "draw FILE -o OUT.svg|OUT.png [--size WxH]\n",
     "  draw       Draw the timing picture of a settings file, as the dialog's\n"
     "             Timing tab shows it: the frame map, VS, HS and DE over the frame\n"
     "             and over the first active line, the link load and the findings.\n"
     "             The format follows the name of OUT (.svg or .png); the file is\n"
     "             written whole or not at all.\n",
     RunDraw},
};

// The usage lines that follow the commands' own in the full usage.
constexpr std::string_view kGeneralUsage = "--help | --version\n";

constexpr std::string_view kHelpIntro = "\nCreates, inspects and checks Orvane settings files without a display.\n\nCommands:\n";

const Command* FindCommand(std::string_view name) {
    for (const Command& command : kCommands)
        if (command.name == name) return &command;
    return nullptr;
}

// Appends usage lines, the first after "Usage: orvane-cli ", the others
// aligned under it.
void AppendUsage(std::string& text, std::string_view lines, bool& first) {
    while (!lines.empty()) {
        const std::size_t end = lines.find('\n');
        text += first ? "Usage: orvane-cli " : "       orvane-cli ";
        first = false;
        text += lines.substr(0, end);
        text += '\n';
        lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
    }
}

constexpr std::string_view kRefusal = "Error: Input FPS too fast.\n";

// A word as a shell reads it back: plain when it holds only characters that
// need no quoting, otherwise in single quotes; control characters show as '?'.
std::string ShellWord(const QString& word) {
    std::string text = word.toStdString();
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) c = '?';
    }
    constexpr std::string_view kPlain =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./:=,+@%-";
    if (!text.empty() && text.find_first_not_of(kPlain) == std::string::npos) return text;
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// "orvane-cli --json lint FILE": options of a command given before it. The
// command line as it should read, with those options moved after the
// command's own arguments; nothing when no command follows them or the
// arguments before it are the program's own (--help, --version).
std::optional<std::string> MovedOptions(const QStringList& arguments, std::string_view& command) {
    int at = -1;
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i].startsWith(QLatin1Char('-'))) continue;
        if (FindCommand(arguments[i].toStdString())) {
            at = i;
            break;
        }
    }
    if (at < 2) return std::nullopt;
    static const QStringList kProgramOptions = {"-h", "--help", "-v", "--version"};
    const QString& first = arguments[1];
    if (!first.startsWith(QLatin1Char('-')) || kProgramOptions.contains(first)) return std::nullopt;
    command = FindCommand(arguments[at].toStdString())->name;
    std::string line = "orvane-cli";
    for (const QStringList& part : {arguments.mid(at), arguments.mid(1, at - 1)})
        for (const QString& word : part) line += ' ' + ShellWord(word);
    return line;
}

// While Describe() runs, ParseCommand records each parser it is handed here
// and ends the command instead of parsing.
struct Recording {
    std::vector<OptionDescription> options;
    bool takesFile = false;
};
thread_local Recording* tRecording = nullptr;

// The options of a parser, read from its help text, where Qt lists each
// option on a line of its own, two blanks in: the names separated by ", ",
// then the value name in angle brackets ("  -o, --output <OUT>  The ...").
// An option already recorded (a second form of the command) is not added
// again.
void RecordOptions(const QCommandLineParser& parser, std::vector<OptionDescription>& options) {
    const QStringList lines = parser.helpText().split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (!line.startsWith(QLatin1String("  -"))) continue;
        OptionDescription option;
        qsizetype at = 2;
        while (at < line.size() && line.at(at) == QLatin1Char('-')) {
            qsizetype end = at;
            while (end < line.size() && line.at(end) != QLatin1Char(' ') && line.at(end) != QLatin1Char(','))
                ++end;
            option.names.push_back(line.mid(at, end - at).toStdString());
            at = end;
            if (line.mid(at, 3) != QLatin1String(", -")) break;
            at += 2;
        }
        if (line.mid(at, 2) == QLatin1String(" <")) {
            const qsizetype close = line.indexOf(QLatin1Char('>'), at);
            if (close > at) option.valueName = line.mid(at + 2, close - at - 2).toStdString();
        }
        bool known = false;
        for (const OptionDescription& each : options) known = known || each.names == option.names;
        if (!known) options.push_back(std::move(option));
    }
}

int Help(Streams& io) {
    Out(io, HelpText());
    return kExitOk;
}

}  // namespace

bool ParseCommand(Streams& io, QCommandLineParser& parser, const QStringList& arguments,
                  std::string_view command, int& status) {
    const QCommandLineOption help = CliOption("help");
    parser.addOption(help);
    NoteAcceptedOptions(parser);
    if (tRecording) {
        RecordOptions(parser, tRecording->options);
        status = kExitOk;
        return false;
    }
    if (!parser.parse(arguments)) {
        status = UsageError(io, parser.errorText().toStdString(), command);
        return false;
    }
    if (parser.isSet(help)) {
        status = Help(io);
        return false;
    }
    return true;
}

bool ParseFileCommand(Streams& io, QCommandLineParser& parser, const QStringList& arguments,
                      std::string_view command, QString& file, int& status, FileArgument need) {
    if (tRecording) tRecording->takesFile = true;
    if (!ParseCommand(io, parser, arguments, command, status)) return false;
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) {
        if (need == FileArgument::Optional) {
            file.clear();
            return true;
        }
        status = UsageError(io, "missing FILE", command);
        return false;
    }
    if (positional.size() > 1) {
        status = UsageError(io, "unexpected argument " + Quoted(positional.at(1).toStdString()), command);
        return false;
    }
    file = positional.front();
    return true;
}

bool Load(Streams& io, const QString& file, CQIVSettingHelper& setting) {
    const QByteArray path = QFile::encodeName(file);
    if (setting.LoadFrom(path.constData(), nullptr, CQIVSettingHelper::kLoadAlone) == 0) return true;
    Err(io, "orvane-cli: " + CQIVSettingHelper::LastError() + "\n");
    return false;
}

bool OptionValue(const QCommandLineParser& parser, const QCommandLineOption& option, bool required,
                 std::string& text, std::string& reason) {
    const QString name = "--" + option.names().front();
    const QStringList values = parser.values(option);
    if (values.isEmpty()) {
        if (required) reason = "missing " + name.toStdString();
        text.clear();
        return !required;
    }
    if (values.size() > 1) {
        reason = name.toStdString() + " given more than once";
        return false;
    }
    text = values.front().toStdString();
    return true;
}

int RunBatch(Streams& io, const BatchHandler& handle) {
    // Cases stream through: the input is read a block at a time and split
    // into lines in place, and the output lines gather in one buffer that is
    // written whenever it holds a block. A sweep of any length needs no more
    // memory than a block and its longest line.
    constexpr std::size_t kBlock = std::size_t{1} << 16;
    std::string input(kBlock, '\0');
    std::size_t begin = 0;  // the first byte of the line being read
    std::size_t end = 0;    // the end of what was read
    std::size_t scan = 0;   // where to look for the line break
    bool atEnd = false;

    std::string out;
    out.reserve(2 * kBlock);
    std::string reason;
    bool allWellFormed = true;
    std::int32_t lineNumber = 0;
    const auto takeLine = [&](std::string_view line) {
        if (lineNumber < INT32_MAX) ++lineNumber;
        switch (handle(line, out, reason)) {
        case BatchLine::Skip:
            break;
        case BatchLine::Malformed:
            allWellFormed = false;
            out += "error,line ";
            numtext::AppendInt(out, lineNumber);
            out += ": ";
            out += reason;
            out += '\n';
            reason.clear();
            break;
        case BatchLine::Case:
            out += '\n';
            break;
        }
        if (out.size() >= kBlock) {
            Out(io, out);
            out.clear();
        }
    };

    while (true) {
        const void* lineBreak = std::memchr(input.data() + scan, '\n', end - scan);
        if (lineBreak != nullptr) {
            const auto at = static_cast<std::size_t>(static_cast<const char*>(lineBreak) - input.data());
            takeLine(std::string_view(input.data() + begin, at - begin));
            begin = scan = at + 1;
            continue;
        }
        if (atEnd) {
            // The last line without a line break counts too, unless reading
            // failed within it.
            if (begin < end && !io.in.bad()) takeLine(std::string_view(input.data() + begin, end - begin));
            break;
        }
        // Keep the unfinished line at the front and fill the rest; a line as
        // long as the buffer makes it grow.
        if (begin > 0) {
            std::memmove(input.data(), input.data() + begin, end - begin);
            end -= begin;
            begin = 0;
        }
        if (end == input.size()) input.resize(input.size() * 2);
        scan = end;
        io.in.read(input.data() + end, static_cast<std::streamsize>(input.size() - end));
        end += static_cast<std::size_t>(io.in.gcount());
        atEnd = !io.in;
    }
    Out(io, out);
    if (io.in.bad()) {
        Err(io, "orvane-cli: cannot read standard input\n");
        return kExitIoError;
    }
    return allWellFormed ? kExitOk : kExitBadBatch;
}

namespace {

// The synthesis options shared by synth and generate.
struct SynthOptions {
    QCommandLineOption width = CliOption("width");
    QCommandLineOption height = CliOption("height");
    QCommandLineOption fps = CliOption("fps");
    QCommandLineOption vblank = CliOption("vblank");
    QCommandLineOption format = CliOption("format");
    QCommandLineOption separate = CliOption("separate");

    void AddTo(QCommandLineParser& parser) const {
        parser.addOptions({width, height, fps, vblank, format, separate});
    }

    bool AnySet(const QCommandLineParser& parser) const { return AnyShapeSet(parser) || parser.isSet(format); }

    // The options that shape the synthesised timing: all but --format.
    bool AnyShapeSet(const QCommandLineParser& parser) const {
        return parser.isSet(width) || parser.isSet(height) || parser.isSet(fps) || parser.isSet(vblank) ||
               parser.isSet(separate);
    }

    // Reads the options into `inputs`; on failure `reason` says why.
    bool Read(const QCommandLineParser& parser, SynthInputs& inputs, std::string& reason) const {
        SynthInputs read;
        const auto value = [&](const QCommandLineOption& option, bool required, std::string& text) {
            return OptionValue(parser, option, required, text, reason);
        };
        std::string text;
        if (!value(width, true, text)) return false;
        const auto w = ParseInt("--width", text, reason);
        if (!w) return false;
        if (!value(height, true, text)) return false;
        const auto h = ParseInt("--height", text, reason);
        if (!h) return false;
        if (!value(fps, true, text)) return false;
        const auto f = ParseFrameRate("--fps", text, reason);
        if (!f) return false;
        if (!value(vblank, true, text)) return false;
        const auto b = ParseInt("--vblank", text, reason);
        if (!b) return false;
        if (!value(format, false, text)) return false;
        if (parser.isSet(format)) {
            const auto p = ParsePixelFormat("--format", text, reason);
            if (!p) return false;
            read.nPixelFormatIndex = *p;
        }
        read.nWidth = *w;
        read.nHeight = *h;
        read.dFrameRate = *f;
        read.nVBlank = *b;
        read.bSeparateHsDe = parser.isSet(separate);
        if (!CheckSynthRanges(read, "--", reason)) return false;
        inputs = read;
        return true;
    }
};

TimingSynthesisResult Synthesize(const SynthInputs& in) {
    return SynthesizeTiming(in.nWidth, in.nHeight, in.dFrameRate, in.nVBlank, in.bSeparateHsDe,
                            in.nPixelFormatIndex);
}

// The generator's own refusal, then a line that says what is really wrong:
// the same words cover a frame rate that is too low.
int Refuse(Streams& io, const SynthInputs& in) {
    const std::string reason = SynthesisRefusalReason(in.nWidth, in.nHeight, in.dFrameRate, in.nVBlank,
                                                      in.bSeparateHsDe, in.nPixelFormatIndex);
    Err(io, std::string(kRefusal) + reason + "\n");
    return kExitRefused;
}

int RunSynthBatch(Streams& io) {
    return RunBatch(io, [](std::string_view line, std::string& out, std::string& reason) {
        SynthInputs inputs;
        const BatchLine kind = ParseBatchLine(line, inputs, reason);
        if (kind == BatchLine::Case) AppendBatchResult(out, Synthesize(inputs));
        return kind;
    });
}

int RunSynth(const QStringList& arguments, Streams& io) {
    QCommandLineParser parser;
    const SynthOptions synth;
    const QCommandLineOption json = CliOption("json");
    const QCommandLineOption batch = CliOption("batch");
    synth.AddTo(parser);
    parser.addOptions({json, batch});
    int status = kExitOk;
    if (!ParseCommand(io, parser, arguments, "synth", status)) return status;
    if (!parser.positionalArguments().isEmpty())
        return UsageError(io, "unexpected argument " + Quoted(parser.positionalArguments().front().toStdString()),
                          "synth");

    if (parser.isSet(batch)) {
        if (synth.AnySet(parser) || parser.isSet(json))
            return UsageError(io, "--batch reads every input from standard input and takes no other option",
                              "synth");
        return RunSynthBatch(io);
    }

    SynthInputs inputs;
    std::string reason;
    if (!synth.Read(parser, inputs, reason)) return UsageError(io, reason, "synth");
    const TimingSynthesisResult timing = Synthesize(inputs);
    if (!timing.bSuccess) return Refuse(io, inputs);
    Out(io, parser.isSet(json) ? FormatTimingJson(timing) : FormatTimingText(timing));
    return kExitOk;
}

int RunShow(const QStringList& arguments, Streams& io) {
    QCommandLineParser parser;
    const QCommandLineOption json = CliOption("json");
    parser.addOption(json);
    int status = kExitOk;
    QString file;
    if (!ParseFileCommand(io, parser, arguments, "show", file, status)) return status;

    CQIVSettingHelper setting;
    if (!Load(io, file, setting)) return kExitLoadFailed;
    Out(io, parser.isSet(json) ? FormatRecordJson(setting, CheckRecordLink(setting).link) : FormatRecordText(setting));
    return kExitOk;
}

int RunLint(const QStringList& arguments, Streams& io) {
    QCommandLineParser parser;
    const QCommandLineOption json = CliOption("json");
    const QCommandLineOption strict = CliOption("strict");
    parser.addOptions({json, strict});
    int status = kExitOk;
    QString file;
    if (!ParseFileCommand(io, parser, arguments, "lint", file, status)) return status;

    CQIVSettingHelper setting;
    if (!Load(io, file, setting)) return kExitLoadFailed;
    const qiv::LinkReport report = CheckRecordLink(setting);
    const std::string name = file.toStdString();
    Out(io, parser.isSet(json) ? FormatLintJson(name, report) : FormatLintText(name, report));
    const bool failed = report.HasError() || (parser.isSet(strict) && report.HasWarning());
    return failed ? kExitRefused : kExitOk;
}

int RunExport(const QStringList& arguments, Streams& io) {
    QCommandLineParser parser;
    const QCommandLineOption dt = CliOption("dt");
    const QCommandLineOption json = CliOption("json");
    parser.addOptions({dt, json});
    int status = kExitOk;
    QString file;
    if (!ParseFileCommand(io, parser, arguments, "export", file, status)) return status;
    // The device-tree fragment is the one export so far: --dt names it, and
    // --json (alone or with --dt) prints its facts as JSON.
    if (!parser.isSet(dt) && !parser.isSet(json))
        return UsageError(io, "missing --dt or --json", "export");

    CQIVSettingHelper setting;
    if (!Load(io, file, setting)) return kExitLoadFailed;
    const ReceiverEndpoint endpoint = ReceiverEndpointOf(setting, CheckRecordLink(setting));
    if (!endpoint.reason.empty()) {
        Err(io, "orvane-cli: " + file.toStdString() + ": nothing to export: " + endpoint.reason + "\n");
        return kExitRefused;
    }
    Out(io, parser.isSet(json) ? FormatEndpointJson(file.toStdString(), endpoint) : FormatEndpointDt(endpoint));
    return kExitOk;
}

int RunCheck(const QStringList& arguments, Streams& io) {
    QCommandLineParser parser;
    int status = kExitOk;
    QString file;
    if (!ParseFileCommand(io, parser, arguments, "check", file, status)) return status;

    CQIVSettingHelper setting;
    if (!Load(io, file, setting)) return kExitLoadFailed;
    Out(io, file.toStdString() + ": OK\n");
    return kExitOk;
}

int RunGenerate(const QStringList& arguments, Streams& io) {
    // The fit form has a parser of its own: a description takes both.
    if (tRecording) RunGenerateFit(arguments, io);
    if (RequestsFit(arguments)) return RunGenerateFit(arguments, io);
    QCommandLineParser parser;
    const SynthOptions synth;
    synth.AddTo(parser);
    const StandardTimingOptions standard;
    standard.AddTo(parser);
    int status = kExitOk;
    QString file;
    if (!ParseFileCommand(io, parser, arguments, "generate", file, status)) return status;
    if (standard.AnySet(parser)) {
        if (synth.AnyShapeSet(parser))
            return UsageError(io,
                              "--vic, --dmt, --modeline and --edid do not mix with --width, --height, --fps, "
                              "--vblank and --separate",
                              "generate");
        return RunGenerateStandard(parser, standard, synth.format, file, io);
    }
    SynthInputs inputs;
    std::string reason;
    if (!synth.Read(parser, inputs, reason)) return UsageError(io, reason, "generate");

    CQIVSettingHelper setting;
    if (!Load(io, file, setting)) return kExitLoadFailed;
    const TimingSynthesisResult timing = Synthesize(inputs);
    if (!timing.bSuccess) return Refuse(io, inputs);
    qiv::TakeTiming(setting, GeneratorTake(timing, inputs.nPixelFormatIndex));
    if (setting.SaveTo(QFile::encodeName(file).constData()) != 0) {
        Err(io, "orvane-cli: " + CQIVSettingHelper::LastError() + "\n");
        return kExitSaveFailed;
    }
    return kExitOk;
}

}  // namespace

int Run(const QStringList& arguments, Streams io) {
    // The first positional argument names the command; everything after it,
    // options included, belongs to that command's own parser.
    QCommandLineParser parser;
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption version = CliOption("version");
    parser.addOption(version);
    std::string_view misplacedFor;
    if (const auto moved = MovedOptions(arguments, misplacedFor))
        return UsageError(io, "options go after the command: " + *moved, misplacedFor);
    int status = kExitOk;
    if (!ParseCommand(io, parser, arguments, "", status)) return status;
    if (parser.isSet(version)) {
        Out(io, "orvane-cli " ORVANE_VERSION "\n");
        return kExitOk;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) return UsageError(io, "missing command", "");

    const QString command = positional.front();
    QStringList commandArguments = positional.mid(1);
    commandArguments.prepend(arguments.isEmpty() ? QStringLiteral("orvane-cli") : arguments.front());
    if (const Command* found = FindCommand(command.toStdString())) return found->run(commandArguments, io);
    if (command == QLatin1String("help")) return Help(io);
    return UsageError(io, "unknown command " + Quoted(command.toStdString()), "");
}

void Out(Streams& io, std::string_view text) { io.out.write(text.data(), static_cast<std::streamsize>(text.size())); }

void Err(Streams& io, std::string_view text) {
    io.err.write(text.data(), static_cast<std::streamsize>(text.size()));
    io.err.flush();
}

int UsageError(Streams& io, std::string_view reason, std::string_view command) {
    std::string message = "orvane-cli: ";
    message += reason;
    message += '\n';
    message += UsageText(command);
    message += "Try 'orvane-cli --help' for more information.\n";
    Err(io, message);
    return kExitUsage;
}

std::string UsageText(std::string_view command) {
    std::string text;
    bool first = true;
    if (const Command* help = FindCommand(command)) {
        AppendUsage(text, help->usage, first);
        return text;
    }
    for (const Command& each : kCommands) AppendUsage(text, each.usage, first);
    AppendUsage(text, kGeneralUsage, first);
    return text;
}

CliDescription Describe() {
    // Each command is run without arguments; ParseCommand records its parser
    // and ends it before anything is parsed, read or written.
    struct Guard {
        ~Guard() { tRecording = nullptr; }
    } guard;
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    const QStringList program{QStringLiteral("orvane-cli")};
    CliDescription description;
    Recording top;
    tRecording = &top;
    Run(program, {in, out, err});
    description.options = std::move(top.options);
    Streams io{in, out, err};
    for (const Command& command : kCommands) {
        Recording recording;
        tRecording = &recording;
        command.run(program, io);
        description.commands.push_back(
            {std::string(command.name), std::move(recording.options), recording.takesFile});
    }
    return description;
}

std::string HelpText() {
    std::string text = UsageText({});
    text += kHelpIntro;
    for (const Command& command : kCommands) text += command.help;
    text += OptionsHelp();
    return text;
}

}  // namespace orvanecli
