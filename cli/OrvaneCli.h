// orvane-cli: create, inspect and check settings files without a display.
#pragma once

#include <QStringList>

namespace orvanecli {

// Exit statuses; --help lists them too.
enum ExitStatus : int {
    kExitOk = 0,
    kExitRefused = 1,       // the synthesis refused the input; lint: an error finding;
                            // export: no lane count or data rate to export
    kExitLoadFailed = 2,    // the settings file could not be loaded
    kExitSaveFailed = 3,    // the settings file could not be saved
    kExitUsage = 64,        // unknown command or option, missing or malformed value
    kExitBadBatch = 65,     // synth --batch read at least one malformed line
    kExitIoError = 74,      // standard input or output could not be read or written
};

// Runs one command line (arguments[0] is the program) against the standard
// streams and returns the exit status. Output written to standard output is
// buffered: the caller flushes it and reports a failure with kExitIoError.
int Run(const QStringList& arguments);

}  // namespace orvanecli
