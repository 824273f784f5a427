// The commands of orvane-cli, in the order --help lists them: each one's
// forms (usage line, options, the selectors that choose it, the function that
// runs it) and its paragraph of the help. The parsers, the dispatch, the
// usage in every usage error, --help, the manual page and the completion all
// come from these rows.
//
// A new option of a command is its row in the option table (CliOptions.cpp)
// and its id in the options of each form that takes it; a new command is a
// row here with its forms and their run functions.
#include "CliCommandLine.h"
#include "CliCommon.h"

#include <iterator>

namespace orvanecli {
namespace {

constexpr std::string_view kBatchOnly = "--batch reads every input from standard input and takes no other option";

constexpr Form kSynth[] = {
    {"synth --width W --height H --fps F --vblank B [--format FMT] [--separate] [--json]",
     {Opt::Width, Opt::Height, Opt::Fps, Opt::VBlank, Opt::Format, Opt::Separate, Opt::Json}, {}, {}, RunSynth},
    {"synth --batch < CASES", {Opt::Batch}, {Opt::Batch}, kBatchOnly, RunSynthBatch},
};
constexpr Form kShow[] = {{"show FILE [--json]", {Opt::Json}, {}, {}, RunShow}};
constexpr Form kCheck[] = {{"check FILE", {}, {}, {}, RunCheck}};
constexpr Form kLint[] = {
    {"lint FILE [--receiver ID|FILE.toml] [--json] [--strict]", {Opt::Receiver, Opt::Json, Opt::Strict}, {}, {}, RunLint}};
constexpr Form kExport[] = {
    {"export FILE --dt [--receiver ID|FILE.toml] [--json]", {Opt::Dt, Opt::Receiver, Opt::Json}, {}, {}, RunExport}};
constexpr Form kReceivers[] = {
    {"receivers [ID | FILE.toml] [--json | --ids]", {Opt::Json}, {}, {}, RunReceivers},
    {{}, {Opt::Ids}, {Opt::Ids}, {}, RunReceivers},
};
constexpr Form kModes[] = {
    {"modes [FILE] [--edid EDID] [--format FMT] [--lanes N] [--rate MBPS] [--noncontinuous] "
     "[--receiver ID|FILE.toml] [--all] [--json]",
     {Opt::Edid, Opt::Format, Opt::Lanes, Opt::Rate, Opt::Noncontinuous, Opt::Receiver, Opt::All, Opt::Json}, {}, {},
     RunModes},
    // One timing that a formula gives: a form each, under one usage line.
    {"modes [FILE] (--cvt WxH@RATE [--rb N] | --gtf WxH@RATE) [--format FMT] [--lanes N] [--rate MBPS] "
     "[--noncontinuous] [--receiver ID|FILE.toml] [--all] [--json]",
     {Opt::Cvt, Opt::Rb, Opt::Format, Opt::Lanes, Opt::Rate, Opt::Noncontinuous, Opt::Receiver, Opt::All, Opt::Json},
     {Opt::Cvt}, {}, RunModes},
    {{},
     {Opt::Gtf, Opt::Format, Opt::Lanes, Opt::Rate, Opt::Noncontinuous, Opt::Receiver, Opt::All, Opt::Json},
     {Opt::Gtf}, {}, RunModes},
};
constexpr Form kGenerate[] = {
    {"generate FILE --width W --height H --fps F --vblank B [--format FMT] [--separate]",
     {Opt::Width, Opt::Height, Opt::Fps, Opt::VBlank, Opt::Format, Opt::Separate}, {}, {}, RunGenerateSynth},
    // A standard timing from one source: a form each, under one usage line.
    {"generate FILE (--vic N | --dmt ID | --modeline TEXT | --edid EDID [--timing K]) [--format FMT] [--any-clock]",
     {Opt::Vic, Opt::Format, Opt::AnyClock}, {Opt::Vic}, {}, RunGenerateStandard},
    {{}, {Opt::Dmt, Opt::Format, Opt::AnyClock}, {Opt::Dmt}, {}, RunGenerateStandard},
    {{}, {Opt::Modeline, Opt::Format, Opt::AnyClock}, {Opt::Modeline}, {}, RunGenerateStandard},
    {{}, {Opt::Edid, Opt::Timing, Opt::Format, Opt::AnyClock}, {Opt::Edid}, {}, RunGenerateStandard},
    {"generate FILE (--cvt WxH@RATE [--rb N] | --gtf WxH@RATE) [--format FMT] [--any-clock]",
     {Opt::Cvt, Opt::Rb, Opt::Format, Opt::AnyClock}, {Opt::Cvt}, {}, RunGenerateStandard},
    {{}, {Opt::Gtf, Opt::Format, Opt::AnyClock}, {Opt::Gtf}, {}, RunGenerateStandard},
    {"generate FILE --fit --width W --height H --fps F [--format FMT] [--max-load X] [--receiver ID|FILE.toml]",
     {Opt::Fit, Opt::Width, Opt::Height, Opt::Fps, Opt::Format, Opt::MaxLoad, Opt::Receiver}, {Opt::Fit}, {},
     RunGenerateFit},
};
constexpr Form kFit[] = {
    {"fit --width W --height H --fps F [--format FMT] [--lanes N] [--rate MBPS] [--noncontinuous] [--pclk MHZ] "
     "[--max-load X] [--receiver ID|FILE.toml] [--json]",
     {Opt::Width, Opt::Height, Opt::Fps, Opt::Format, Opt::Lanes, Opt::Rate, Opt::Noncontinuous, Opt::Pclk,
      Opt::MaxLoad, Opt::Receiver, Opt::Json},
     {}, {}, RunFit},
    {"fit --batch < CASES", {Opt::Batch}, {Opt::Batch}, kBatchOnly, RunFitBatch},
};
constexpr Form kDraw[] = {{"draw FILE -o OUT.svg|OUT.png [--size WxH] [--receiver ID|FILE.toml]",
                            {Opt::Output, Opt::Size, Opt::Receiver}, {}, {}, RunDraw}};

constexpr Command kCommands[] = {
    {"synth", kNoArgument, kSynth,
     "  synth      Synthesise the timing for a {synthesis-pclk} MHz pixel clock, as the Easy\n"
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
     "             out of range.\n"},
    {"show", kFile, kShow,
     "  show       Print every field of a settings file under its section and key\n"
     "             names, then a [Readable] section with the lane count, pixel\n"
     "             format, external sync and byte order as the dialog shows them\n"
     "             and the frame rate it shows (from the timing values, whatever\n"
     "             FrameHeight holds). With --json also the \"link\" object of lint.\n"},
    {"check", kFile, kCheck, "  check      Load a settings file; say why when it does not load.\n"},
    {"lint", kFile, kLint,
     "  lint       Check whether the timing describes a frame and whether each\n"
     "             line fits the CSI-2 link in one line time: print the link\n"
     "             figures (load, verdict, smallest listed data rate and fewest\n"
     "             lanes that fit, link frequency) and the findings, each with\n"
     "             its severity (error, warning, info) and code. The infos\n"
     "             frame-stale and form-normalises name what opening the file in\n"
     "             the dialog and pressing Apply would change. With --receiver, also\n"
     "             what that receiver refuses (the rx- findings, errors) and its\n"
     "             verdict, takes or refuses.\n"
     "               orvane-cli lint QIVGenerator.qiv --json\n"
     "               orvane-cli lint QIVGenerator.qiv --receiver stm32mp25-csi\n"},
    {"export", kFile, kExport,
     "  export     Print what a receiver needs to take this stream: with --dt the\n"
     "             device-tree endpoint (bus type CSI-2 D-PHY, data-lanes,\n"
     "             clock-noncontinuous, link-frequencies in Hz); with --json the\n"
     "             same facts and the V4L2 pixel rate (link frequency x 2 x lanes /\n"
     "             bits per pixel). With --receiver, also whether that receiver\n"
     "             takes the stream: a comment line with its verdict (with --json a\n"
     "             \"receiver\" object); link-frequencies stays the file's.\n"
     "               orvane-cli export QIVGenerator.qiv --dt\n"
     "               orvane-cli export QIVGenerator.qiv --dt --receiver imx8mp-csis\n"},
    {"receivers", kReceiverArgument, kReceivers,
     "  receivers  List the receiver profiles, built-in and the user's own (files\n"
     "             *.toml in $XDG_CONFIG_HOME/Orvane/receivers, by default\n"
     "             ~/.config/Orvane/receivers), sorted by id: id, name, lane counts,\n"
     "             lane rate window, data types and origin; a limit the profile\n"
     "             leaves out shows as -. The user's files that do not load are\n"
     "             named on standard error with line and reason (with --json in\n"
     "             \"not_loaded\"); the others still load. With ID, that profile in\n"
     "             full: every limit, the note and the source. With FILE.toml (a\n"
     "             name that holds / or ends in .toml), that file checked and\n"
     "             shown in full.\n"
     "               orvane-cli receivers stm32mp25-csi\n"},
    {"modes", kOptionalFile, kModes,
     "  modes      List the standard timings (every CTA-861 video format and VESA\n"
     "             DMT mode, or with --edid the timings of an EDID file): name,\n"
     "             size and refresh, the aspect ratio the standard states (- for\n"
     "             none), pixel clock, the device PCLK for the pixel format, and\n"
     "             the link load and verdict, or why the device cannot make it.\n"
     "             Format, lanes, rate and clock mode come from FILE, else\n"
     "             {initial-format-name}, {default-lanes} lanes, {default-rate} Mbps, continuous; options override.\n"
     "             Only the makeable timings unless --all (an EDID's are all listed).\n"
     "             With --receiver, a RECEIVER column: takes, or the first rx- code\n"
     "             with its limit (rx-lanes 1-2); without --all only the timings\n"
     "             that receiver takes too.\n"
     "             With --cvt or --gtf the one timing that VESA's formula gives for\n"
     "             the size and rate, always; when the formula gives none, why.\n"
     "               orvane-cli modes QIVGenerator.qiv --format rgb888\n"
     "               orvane-cli modes --cvt 1920x1080@60 --rb 2\n"},
    {"generate", kFile, kGenerate,
     "  generate   Apply a synthesised timing to an existing settings file, as the\n"
     "             Easy Timing Generator followed by Apply does: the ten values, the\n"
     "             frame size, Width/Height = DEPP/DEPR, the pixel format and\n"
     "             PCLK {synthesis-pclk} MHz; every other field is kept. The file is replaced\n"
     "             atomically; a refusal writes nothing.\n"
     "\n"
     "             With --vic, --dmt, --modeline, --edid, --cvt or --gtf: write\n"
     "             that standard timing instead (the ten values, frame size,\n"
     "             Width/Height, its PCLK, and the pixel format when --format is\n"
     "             given; without it the file's format is used and kept). Refused\n"
     "             with the reason: interlaced, a count of 0 or less, not a whole\n"
     "             number of PCLK, a value beyond 32 bits, a PCLK the device does\n"
     "             not list, a size or rate that CVT or GTF does not take.\n"
     "               orvane-cli generate QIVGenerator.qiv --vic 16 --format rgb888\n"
     "               orvane-cli generate QIVGenerator.qiv --dmt 0x04 --format rgb888\n"
     "               orvane-cli generate QIVGenerator.qiv --edid monitor.bin --timing 2\n"
     "               orvane-cli generate QIVGenerator.qiv --cvt 1600x1200@50 --rb 1\n"
     "               orvane-cli generate QIVGenerator.qiv --modeline\n"
     "                 \"148.5 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync\"\n"
     "  generate --fit\n"
     "             Apply the timing that fit finds for the link the file sets\n"
     "             (lanes, data rate, clock mode and, without --format, pixel\n"
     "             format): the ten values, the frame size, Width/Height, the PCLK\n"
     "             and, with --format, the pixel format. A file without a lane\n"
     "             count or a positive data rate is refused like a fit.\n"},
    {"fit", kNoArgument, kFit,
     "  fit        Fit a timing to the CSI-2 link: the first listed PCLK, slowest\n"
     "             first, whose line the link carries within a frame of height + {fit-blanking-lines}\n"
     "             lines, in the shape of a standard timing. Print the timing as\n"
     "             synth does, the PCLK, the frame rate, the load and the verdict\n"
     "             (or JSON). A refusal names the bound that failed and the\n"
     "             smallest listed data rate and fewest lanes that would fit:\n"
     "               orvane-cli fit --width 1920 --height 1080 --fps 60\n"
     "             gives HSPR = 1125 lines of 1100 PCLK at 74.25 MHz, load 67.5 %.\n"
     "             With --receiver (also for generate --fit), a fit the receiver\n"
     "             takes: refused at once (bound receiver) when the picture or the\n"
     "             link breaks its limits, the line long enough for its pixel rate,\n"
     "             and only rates and lane counts it takes named as ways out.\n"
     "  fit --batch\n"
     "             Read cases from standard input, one per line:\n"
     "               width,height,fps,format_index,lanes,rate,continuous\n"
     "             (continuous is 0 or 1; blank lines and lines starting with # are\n"
     "             skipped) and print one line per case:\n"
     "               ok,PCLK,VSSP,VSPP,HSSP,HSIP,HSPP,HSPR,DESP,DEPP,DEPR,DEIP,load\n"
     "             or refused,<reason>, or error,<reason> for a malformed line.\n"},
    {"draw", kFile, kDraw,
     "  draw       Draw the timing picture of a settings file, as the dialog's\n"
     "             Timing tab shows it: the frame map, VS, HS and DE over the frame\n"
     "             and over the first active line, the link load and the findings.\n"
     "             The format follows the name of OUT (.svg or .png); the file is\n"
     "             written whole or not at all. With --receiver, the findings\n"
     "             include what that receiver refuses (the rx- ones).\n"},
};

}  // namespace

OptionSet Command::Options() const {
    OptionSet options;
    for (const Form& form : forms) options |= form.options;
    return options;
}

std::span<const Command> Commands() { return kCommands; }

const Command* FindCommand(std::string_view name) {
    for (const Command& command : kCommands)
        if (command.name == name) return &command;
    return nullptr;
}

}  // namespace orvanecli
