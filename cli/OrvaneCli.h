// orvane-cli: create, inspect and check settings files without a display.
//
// The commands run against the streams they are given, so the whole tool can
// be run in-process (the tests do) as well as from main().
#pragma once

#include <QStringList>

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace orvanecli {

// Exit statuses; --help lists them too.
enum ExitStatus : int {
    kExitOk = 0,
    kExitRefused = 1,       // the synthesis or the fit refused the input; lint: an error finding;
                            // export: no lane count or data rate to export; generate:
                            // a standard timing the device cannot make
    kExitLoadFailed = 2,    // the settings file (or an EDID file) could not be loaded, or a receiver
                            // profile file could not be opened
    kExitSaveFailed = 3,    // the settings file could not be saved
    kExitUsage = 64,        // unknown command or option, missing or malformed value
    kExitBadBatch = 65,     // synth --batch or fit --batch read at least one malformed line
    kExitMalformed = 65,    // a malformed modeline, EDID or receiver profile
    kExitIoError = 74,      // standard input or output could not be read or written
};

// Where a command reads its input (synth --batch and fit --batch only) and
// writes its output and its messages.
struct Streams {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
};

// The errno of the first write to `out` that failed during Run; 0 when none
// did or the system gave no reason.
int OutputErrno();

// Runs one command line (arguments[0] is the program) and returns the exit
// status. `out` is not flushed: the caller flushes it and reports a failure
// with kExitIoError. `draw` needs a QGuiApplication; every other command runs
// with a QCoreApplication or none.
int Run(const QStringList& arguments, Streams io);

// The whole --help text, and the usage lines of one command ("Usage: ..."),
// or of all commands when `command` is empty or names none.
std::string HelpText();
std::string UsageText(std::string_view command);

// What the command and option rows say the tool accepts, from which the
// build writes the bash completion; the parsers are built from the same rows.
struct OptionDescription {
    std::vector<std::string> names;  // with their dashes: {"-o", "--output"}
    std::string valueName;           // "OUT"; empty for an option without a value
    std::string valueKind;           // one of CliDescription::valueKinds: "switch", "file", ...
};
// One form of a command: its usage line (empty when the line of the form
// before it shows it too), the options that choose it (none for the form a
// line without them takes) and every option it takes, by their long names
// with dashes ("--fit").
struct FormDescription {
    std::string usage;
    std::vector<std::string> selectors;
    std::vector<std::string> options;
};
struct CommandDescription {
    std::string name;
    std::vector<OptionDescription> options;  // of every form, each once, and --help
    std::vector<FormDescription> forms;      // in the order of the usage
    // The one argument besides the options (FILE), by its name in the usage
    // and its value kind; empty names for none.
    std::string argument;
    std::string argumentKind;
};
// What an option's value is, as the completion offers it: file names or not,
// the words it can be, and the arguments of orvane-cli whose output lines it
// can be too (run when completing; empty: none).
struct ValueKindDescription {
    std::string name;
    bool files = false;
    std::vector<std::string> words;
    std::vector<std::string> lister;
};
struct CliDescription {
    std::vector<OptionDescription> options;    // those before any command: --help, --version
    std::vector<CommandDescription> commands;  // in the order of the help
    std::vector<ValueKindDescription> valueKinds;
};
CliDescription Describe();

// Whether a command line runs `draw`, which needs a GUI application object
// (for fonts) where every other command makes do with a console one.
bool NeedsGuiApplication(int argc, char** argv);

}  // namespace orvanecli
