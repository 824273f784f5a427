// The options of orvane-cli's commands and the exit statuses, as the parsers
// take them and as --help lists them: one table each, so that the help names
// what the parsers accept and the limits and formats the code uses.
#include "CliOptions.h"

#include "CliCommon.h"
#include "LinkCheck.h"
#include "LinkFit.h"
#include "SettingFields.h"
#include "TimingModel.h"
#include "TimingSynthesis.h"
#include "numtext.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace orvanecli {
namespace {

// In the order of Opt, which is the order --help lists them.
constexpr OptionRow kOptions[] = {
    {Opt::Width, "", "width", "W", ValueKind::Text,
     "active width in pixels: at least 1, and at least 2 in the formats that move 2 pixels per PCLK (all but "
     "{one-pixel-formats})"},
    {Opt::Height, "", "height", "H", ValueKind::Text, "active height in lines, at least 1"},
    {Opt::Fps, "", "fps", "F", ValueKind::Text, "frame rate in frames per second (decimal, exponent allowed)"},
    {Opt::VBlank, "", "vblank", "B", ValueKind::Text,
     "vertical blanking in PCLK periods at {synthesis-pclk} MHz, at least 0"},
    {Opt::Format, "", "format", "FMT", ValueKind::Format,
     "pixel format, a list index or its name (case ignored): {formats}; default {default-format} (a standard "
     "timing and modes with FILE: the file's)"},
    {Opt::Separate, "", "separate", "", ValueKind::Switch, "separate HS/DE"},
    {Opt::Vic, "", "vic", "N", ValueKind::Text, "generate: a CTA-861 video format by its VIC"},
    {Opt::Dmt, "", "dmt", "ID", ValueKind::Text, "generate: a VESA DMT mode by its id, 0x52 or 52h or 82 (bare digits are "
     "decimal and take no leading 0)"},
    {Opt::Modeline, "", "modeline", "TEXT", ValueKind::Text,
     "generate: an X modeline, [Modeline \"name\"] CLOCK_MHZ HDISP HSYNCSTART HSYNCEND HTOTAL VDISP VSYNCSTART "
     "VSYNCEND VTOTAL [+hsync|-hsync] [+vsync|-vsync] [Interlace] [DoubleScan]"},
    {Opt::Edid, "", "edid", "EDID", ValueKind::File, "generate, modes: the timings of an EDID file"},
    {Opt::Timing, "", "timing", "K", ValueKind::Text,
     "generate: the K-th timing of the EDID's list, in the order modes --edid lists them; default 1, the "
     "preferred one"},
    {Opt::Cvt, "", "cvt", "WxH@RATE", ValueKind::Text,
     "modes, generate: the timing that VESA's Coordinated Video Timings give for W x H pixels at RATE frames per "
     "second (1920x1080@60); W a multiple of 8 unless --rb 2"},
    {Opt::Rb, "", "rb", "N", ValueKind::Blanking,
     "with --cvt: 0 standard blanking (the default), 1 or 2 reduced blanking of that version"},
    {Opt::Gtf, "", "gtf", "WxH@RATE", ValueKind::Text,
     "modes, generate: the timing that VESA's Generalized Timing Formula (its default curve) gives for W x H "
     "pixels at RATE frames per second; W a multiple of 8"},
    {Opt::AnyClock, "", "any-clock", "", ValueKind::Switch, "generate: also write a PCLK that the device does not list"},
    {Opt::Lanes, "", "lanes", "N", ValueKind::Text, "fit, modes: CSI-2 data lanes, 1 to {max-lanes}; default {default-lanes}"},
    {Opt::Rate, "", "rate", "MBPS", ValueKind::Text, "fit, modes: data rate per lane, 1 to 10000 Mbps (a note when the device does not list it); "
     "default {default-rate}"},
    {Opt::Noncontinuous, "", "noncontinuous", "", ValueKind::Switch,
     "fit, modes: the clock lane stops between lines (default: continuous)"},
    {Opt::All, "", "all", "", ValueKind::Switch, "modes: also the timings the device cannot make"},
    {Opt::Pclk, "", "pclk", "MHZ", ValueKind::Text, "fit: try only this pixel clock; it must be a listed one"},
    {Opt::MaxLoad, "", "max-load", "X", ValueKind::Text,
     "fit, generate --fit: the highest link load to accept, above 0 and at most {max-load}; default "
     "{default-load}"},
    {Opt::Fit, "", "fit", "", ValueKind::Switch, "generate: fit the timing to the file's link"},
    {Opt::Receiver, "", "receiver", "ID|FILE.toml", ValueKind::Receiver,
     "lint, modes, fit, generate --fit, export, draw: judge the timing also against a receiver profile: an id "
     "that 'orvane-cli receivers' lists, or a profile file (a name holding '/' or ending in .toml)"},
    {Opt::Json, "", "json", "", ValueKind::Switch, "print JSON: one object (modes: an array of objects)"},
    {Opt::Ids, "", "ids", "", ValueKind::Switch,
     "receivers: print only the ids, one a line (the bash completion offers them)"},
    {Opt::Strict, "", "strict", "", ValueKind::Switch, "lint: a warning fails too (exit status {refused})"},
    {Opt::Dt, "", "dt", "", ValueKind::Switch, "export: print the device-tree endpoint fragment"},
    {Opt::Batch, "", "batch", "", ValueKind::Switch, "read the cases from standard input"},
    {Opt::Output, "o", "output", "OUT", ValueKind::File, "draw: the picture to write, OUT.svg or OUT.png"},
    {Opt::Size, "", "size", "WxH", ValueKind::Text,
     "draw: the picture's size in pixels, up to {max-side} a side and at least what the picture's text needs (a "
     "smaller size is a usage error that names it); default {default-size}"},
    {Opt::Help, "h", "help", "", ValueKind::Switch, "print this help and exit"},
    {Opt::Version, "v", "version", "", ValueKind::Switch, "print the version and exit"},
};
static_assert(std::size(kOptions) == kOptionCount, "a row for every option");
constexpr bool InOrder() {
    for (std::size_t i = 0; i < std::size(kOptions); ++i)
        if (static_cast<std::size_t>(kOptions[i].id) != i) return false;
    return true;
}
static_assert(InOrder(), "the rows in the order of Opt");

std::vector<std::string> PixelFormatNames() {
    return {std::begin(qiv::kPixelFormatNames), std::end(qiv::kPixelFormatNames)};
}

std::vector<std::string> BlankingVersions() {
    std::vector<std::string> versions;
    for (int version = 0; version <= kMaxReducedBlanking; ++version) versions.push_back(std::to_string(version));
    return versions;
}

constexpr ValueKindRow kValueKinds[] = {
    {ValueKind::Switch, "switch", false, nullptr, {}},
    {ValueKind::Text, "value", false, nullptr, {}},
    {ValueKind::File, "file", true, nullptr, {}},
    {ValueKind::Format, "format", false, &PixelFormatNames, {}},
    // The user's own profiles come and go without a new build: their ids are
    // asked for when completing.
    {ValueKind::Receiver, "receiver", true, nullptr, "receivers --ids"},
    {ValueKind::Blanking, "blanking", false, &BlankingVersions, {}},
};

constexpr std::string_view kOptionsFooter =
    "Options go after the command. Integers are decimal and must fit in 32 bits.\n"
    "Numbers never depend on the locale: the decimal separator is always a point.\n";

// The exit statuses, each with its paragraph in --help (lines after the
// first are indented under it).
struct ExitRow {
    int status;
    std::string_view help;
};

constexpr ExitRow kExitStatuses[] = {
    {kExitOk, "success"},
    {kExitRefused,
     "the synthesis refused the input (\"Error: Input FPS too fast.\" and a\n"
     "line with the reason); fit or generate --fit refused: no timing\n"
     "fits; lint found an error (with --strict, also a warning); export:\n"
     "the lane index names no lane count or the data rate is not positive;\n"
     "generate: the device cannot make the standard timing, or CVT or GTF\n"
     "gives none for the size and rate (the reason is printed, nothing is\n"
     "written)"},
    {kExitLoadFailed,
     "the settings file or the EDID file could not be loaded, or a receiver\n"
     "profile file could not be opened"},
    {kExitSaveFailed, "the settings file could not be saved"},
    {kExitUsage,
     "usage error: unknown command or option, an option before the command\n"
     "or one that does not go with the others, a missing, malformed or\n"
     "out-of-range value, an empty file name, a VIC or DMT id the catalogue\n"
     "does not hold, --timing beyond the EDID's list, a receiver id no\n"
     "profile has"},
    {kExitBadBatch,
     "synth --batch or fit --batch read at least one malformed line; a\n"
     "malformed modeline, EDID or receiver profile; an EDID that lists no\n"
     "timing Orvane reads"},
    {kExitIoError,
     "standard input or output could not be read or written, or draw could\n"
     "not write its picture"},
};
static_assert(kExitMalformed == kExitBadBatch, "the help gives both one paragraph");

// Where an option's paragraph starts, and the width it is wrapped to.
constexpr std::size_t kHelpColumn = 17;
constexpr std::size_t kHelpWidth = 78;

std::string Join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : std::string(separator)) + part;
    return text;
}

// `text` broken at spaces into lines that end by kHelpWidth when they start
// at kHelpColumn, each after `indent` but the first.
std::string Wrapped(const std::string& text, std::string_view indent) {
    std::string out;
    std::string line;
    std::size_t from = 0;
    while (from <= text.size()) {
        std::size_t end = text.find(' ', from);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(from, end - from);
        if (!line.empty() && kHelpColumn + line.size() + 1 + word.size() > kHelpWidth) {
            out += line + "\n" + std::string(indent);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        from = end + 1;
    }
    out += line;
    std::replace(out.begin(), out.end(), kNoBreak, ' ');
    return out;
}

std::string OptionLine(const OptionRow& row) {
    std::string names;
    if (!row.shortName.empty()) numtext::AppendPieces(names, '-', row.shortName, ", ");
    numtext::AppendPieces(names, "--", row.name);
    if (!row.value.empty()) numtext::AppendPieces(names, ' ', row.value);
    const std::string indent(kHelpColumn, ' ');
    std::string text = "  " + names;
    if (text.size() + 2 <= kHelpColumn)
        text += std::string(kHelpColumn - text.size(), ' ');
    else
        text += "\n" + indent;
    return text + Wrapped(Filled(row.help), indent) + "\n";
}

QString Latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// "--name" or "-n" (numtext::AppendPieces: the note there).
std::string DashedName(std::string_view dashes, std::string_view name) {
    std::string text;
    numtext::AppendPieces(text, dashes, name);
    return text;
}

}  // namespace

std::vector<Opt> OptionSet::Members() const {
    std::vector<Opt> members;
    for (int i = 0; i < kOptionCount; ++i)
        if (Has(static_cast<Opt>(i))) members.push_back(static_cast<Opt>(i));
    return members;
}

const OptionRow& RowOf(Opt option) { return kOptions[static_cast<std::size_t>(option)]; }

std::span<const OptionRow> OptionRows() { return kOptions; }

std::span<const ValueKindRow> ValueKindRows() { return kValueKinds; }

std::string ShownName(Opt option) {
    const OptionRow& row = RowOf(option);
    return row.shortName.empty() ? DashedName("--", row.name) : DashedName("-", row.shortName);
}

std::vector<std::string> NamesOf(Opt option) {
    const OptionRow& row = RowOf(option);
    std::vector<std::string> names;
    if (!row.shortName.empty()) names.push_back(DashedName("-", row.shortName));
    names.push_back(DashedName("--", row.name));
    return names;
}

bool FindOption(std::string_view name, Opt& option) {
    for (const OptionRow& row : kOptions)
        if (row.name == name || (!row.shortName.empty() && row.shortName == name)) {
            option = row.id;
            return true;
        }
    return false;
}

QCommandLineOption QtOption(Opt option) {
    const OptionRow& row = RowOf(option);
    QStringList names;
    if (!row.shortName.empty()) names << Latin1(row.shortName);
    names << Latin1(row.name);
    return QCommandLineOption(names, QString::fromStdString(FilledPlain(row.help)), Latin1(row.value));
}

std::string Filled(std::string_view help) {
    std::vector<std::string> formats;
    std::vector<std::string> onePixel;
    for (int i = 0; i < static_cast<int>(std::size(qiv::kPixelFormatNames)); ++i) {
        std::string item = std::to_string(i) + kNoBreak + qiv::kPixelFormatNames[i];
        std::replace(item.begin(), item.end(), ' ', kNoBreak);
        formats.push_back(item);
        if (qiv::PixelsPerPclk(i) == 1) onePixel.push_back(qiv::kPixelFormatNames[i]);
    }
    const qiv::FitRequest fit;
    const std::pair<std::string_view, std::string> figures[] = {
        {"{formats}", Join(formats, ", ")},
        {"{one-pixel-formats}", Join(onePixel, ", ")},
        {"{default-format}", std::to_string(SynthInputs{}.nPixelFormatIndex)},
        {"{initial-format-name}", qiv::kPixelFormatNames[qiv::fields::kInitialFormatIndex]},
        {"{synthesis-pclk}", numtext::FormatShortest(synthesis::kPixelClockHz / 1e6)},
        {"{max-lanes}", std::to_string(qiv::kMaxLanes)},
        {"{default-lanes}", std::to_string(kDefaultLanes)},
        {"{default-rate}", numtext::FormatShortest(kDefaultRateMbps)},
        {"{max-load}", numtext::FormatShortest(qiv::kLoadOkLimit)},
        {"{default-load}", numtext::FormatShortest(fit.dLoadLimit)},
        {"{fit-blanking-lines}", std::to_string(qiv::kFitBlankingLines)},
        {"{max-side}", std::to_string(kMaxPictureSide)},
        {"{default-size}", std::to_string(kDefaultPictureSize.width()) + "x" +
                               std::to_string(kDefaultPictureSize.height())},
        {"{refused}", std::to_string(kExitRefused)},
    };
    std::string text(help);
    for (const auto& [key, figure] : figures)
        for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + figure.size()))
            text.replace(at, key.size(), figure);
    return text;
}

std::string FilledPlain(std::string_view text) {
    std::string filled = Filled(text);
    std::replace(filled.begin(), filled.end(), kNoBreak, ' ');
    return filled;
}

std::string OptionsHelp() {
    std::string text = "\nOptions:\n";
    for (const OptionRow& row : kOptions) text += OptionLine(row);
    text += kOptionsFooter;
    text += "\nExit status:\n";
    for (const ExitRow& row : kExitStatuses) {
        std::string code = std::to_string(row.status);
        code.resize(std::max<std::size_t>(code.size() + 1, 4), ' ');
        std::string help(row.help);
        for (std::size_t at = help.find('\n'); at != std::string::npos; at = help.find('\n', at + 1))
            help.insert(at + 1, 6, ' ');
        text += "  " + code + help + "\n";
    }
    return text;
}

}  // namespace orvanecli
