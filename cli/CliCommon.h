// What the commands of orvane-cli share: writing to their streams, loading
// and saving a settings file, the batch reader, and the functions that run
// each form of a command (named in the command rows, CliCommands.cpp).
#pragma once

#include "CliCommandLine.h"
#include "CliInput.h"
#include "OrvaneCli.h"
#include "QIVSettingHelper.h"
#include "ReceiverRegistry.h"

#include <QSize>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanecli {

// The link that modes and fit assume without a file or option, a new
// settings file's.
inline constexpr int kDefaultLanes = qiv::kInitialLaneIndex + 1;
inline constexpr double kDefaultRateMbps = qiv::kDefaultDataRateMbps;

// A picture side in pixels: a PNG of at most 64 MiB in memory at the large
// end. At the small end the picture must hold every part's text
// (timingview::MinimumSize): a smaller one would leave parts out or be blank.
inline constexpr int kMaxPictureSide = 4096;
inline constexpr QSize kDefaultPictureSize(720, 840);

void Out(Streams& io, std::string_view text);
void Err(Streams& io, std::string_view text);

// "orvane-cli: note: --rate 750 Mbps is not one of the device's data rates
// ..." on standard error when the device does not list the rate --rate gave.
void NoteUnlistedRate(Streams& io, double mbps, const std::vector<double>& listed);

// "orvane-cli: <reason>", the usage of `command` (of all commands when it
// names none) and where to find more; returns kExitUsage.
int UsageError(Streams& io, std::string_view reason, std::string_view command);

// A folder given where a file goes: true, with "orvane-cli: PATH: is a
// folder, not a file" written, the words every command uses for it.
bool RefuseFolder(Streams& io, const QString& file);

// Loads `file` into `setting` alone; on failure prints the library's message.
bool Load(Streams& io, const QString& file, CQIVSettingHelper& setting);
// Saves `setting` to `file`, replacing it atomically: kExitOk, or
// kExitSaveFailed with the library's message printed.
int Save(Streams& io, const QString& file, CQIVSettingHelper& setting);

// A receiver named on the command line (--receiver, and the argument of
// `receivers`): a profile file when the text holds a '/' or ends in ".toml",
// otherwise the id of a built-in or a user's own profile.
struct NamedReceiver {
    qiv::ReceiverProfile profile;
    // Where it comes from: absent for a file named on the command line.
    std::optional<qiv::ProfileOrigin> origin;
    // The file as named, or the user's file as found; empty for a built-in.
    std::string file;
};
// Reads `text` as such a name; `what` names it in the messages
// ("--receiver"; empty for a command's argument). False when the command ends here, with its exit status in
// `status` and the message written: kExitUsage for an id no profile has (the
// message points to `orvane-cli receivers`), kExitLoadFailed for a file that
// cannot be opened, kExitMalformed for one that is no valid profile (each
// reason as FILE:LINE: reason).
bool ReadReceiver(const CommandLine& line, std::string_view what, const std::string& text, Streams& io,
                  NamedReceiver& receiver, int& status);
// The receiver --receiver names, read as ReadReceiver reads it; `receiver`
// stays empty when the option is not given. False when the command ends
// here (the option given twice is a usage error), with `status` set.
bool ReadReceiverOption(const CommandLine& line, Streams& io, std::optional<NamedReceiver>& receiver, int& status);

// A batch: reads standard input in large blocks, splits it into lines and
// hands each line to `handle`, which returns what the line holds. For a case
// it appends the case's output line (without its line break) to `out`; for
// a malformed line it sets `reason`, written as "error,line N: <reason>".
// Skipped lines write nothing. The output is gathered and written in large
// chunks. Returns kExitOk, kExitBadBatch when a line was malformed, or
// kExitIoError when standard input could not be read.
using BatchHandler = std::function<BatchLine(std::string_view line, std::string& out, std::string& reason)>;
int RunBatch(Streams& io, const BatchHandler& handle);

// The forms' run functions, by family.
// The synthesis (CliSynth.cpp): synth, synth --batch, generate FILE --width ...
int RunSynth(const CommandLine& line, Streams& io);
int RunSynthBatch(const CommandLine& line, Streams& io);
int RunGenerateSynth(const CommandLine& line, Streams& io);
// The settings file (CliFile.cpp): show, check, lint, export.
int RunShow(const CommandLine& line, Streams& io);
int RunCheck(const CommandLine& line, Streams& io);
int RunLint(const CommandLine& line, Streams& io);
int RunExport(const CommandLine& line, Streams& io);
// The standard timings (CliModes.cpp): modes, generate FILE --vic ...
int RunModes(const CommandLine& line, Streams& io);
int RunGenerateStandard(const CommandLine& line, Streams& io);
// The fit (CliFit.cpp): fit, fit --batch, generate FILE --fit ...
int RunFit(const CommandLine& line, Streams& io);
int RunFitBatch(const CommandLine& line, Streams& io);
int RunGenerateFit(const CommandLine& line, Streams& io);
// The receiver profiles (CliReceivers.cpp).
int RunReceivers(const CommandLine& line, Streams& io);
// The picture (CliDraw.cpp).
int RunDraw(const CommandLine& line, Streams& io);

}  // namespace orvanecli
