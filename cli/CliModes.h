// orvane-cli and the standard timings: `modes` lists them with what the
// device and the link make of them, and `generate` writes one into a
// settings file (--vic, --dmt, --modeline, --edid).
#pragma once

#include "CliCommon.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace orvanecli {

// The options of generate's standard-timing form.
struct StandardTimingOptions {
    QCommandLineOption vic = CliOption("vic");
    QCommandLineOption dmt = CliOption("dmt");
    QCommandLineOption modeline = CliOption("modeline");
    QCommandLineOption edid = CliOption("edid");
    QCommandLineOption timing = CliOption("timing");
    QCommandLineOption anyClock = CliOption("any-clock");

    void AddTo(QCommandLineParser& parser) const { parser.addOptions({vic, dmt, modeline, edid, timing, anyClock}); }
    bool AnySet(const QCommandLineParser& parser) const {
        return parser.isSet(vic) || parser.isSet(dmt) || parser.isSet(modeline) || parser.isSet(edid) ||
               parser.isSet(timing) || parser.isSet(anyClock);
    }
};

// generate FILE with a standard timing, after the parse; `format` is the
// --format option that the two forms share.
int RunGenerateStandard(const QCommandLineParser& parser, const StandardTimingOptions& options,
                        const QCommandLineOption& format, const QString& file, Streams& io);

// modes [FILE] [--edid EDID] [--format FMT] [--lanes N] [--rate MBPS]
//       [--noncontinuous] [--all] [--json]
int RunModes(const QStringList& arguments, Streams& io);

}  // namespace orvanecli
