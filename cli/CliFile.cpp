// orvane-cli and one settings file: show, check, lint and export.
#include "CliCommon.h"
#include "CliOutput.h"
#include "QIVSettingHelper.h"

#include <optional>
#include <string>

namespace orvanecli {

int RunShow(const CommandLine& line, Streams& io) {
    CQIVSettingHelper setting;
    if (!Load(io, line.Argument(), setting)) return kExitLoadFailed;
    Out(io, line.IsSet(Opt::Json) ? FormatRecordJson(setting, CheckRecordLink(setting).link)
                                  : FormatRecordText(setting));
    return kExitOk;
}

int RunCheck(const CommandLine& line, Streams& io) {
    CQIVSettingHelper setting;
    if (!Load(io, line.Argument(), setting)) return kExitLoadFailed;
    Out(io, line.Argument().toStdString() + ": OK\n");
    return kExitOk;
}

int RunLint(const CommandLine& line, Streams& io) {
    std::optional<NamedReceiver> receiver;
    int status = kExitOk;
    if (!ReadReceiverOption(line, io, receiver, status)) return status;
    CQIVSettingHelper setting;
    if (!Load(io, line.Argument(), setting)) return kExitLoadFailed;
    const qiv::ReceiverProfile* profile = receiver ? &receiver->profile : nullptr;
    const qiv::LinkReport report = CheckRecordLink(setting, profile);
    const std::string name = line.Argument().toStdString();
    std::optional<LintReceiver> judged;
    if (profile) judged.emplace(LintReceiverOf(*profile, setting, report));
    const LintReceiver* rx = judged ? &*judged : nullptr;
    Out(io, line.IsSet(Opt::Json) ? FormatLintJson(name, report, rx) : FormatLintText(name, report, rx));
    const bool failed = report.HasError() || (line.IsSet(Opt::Strict) && report.HasWarning());
    return failed ? kExitRefused : kExitOk;
}

int RunExport(const CommandLine& line, Streams& io) {
    // The device-tree fragment is the one export so far: --dt names it, and
    // --json (alone or with --dt) prints its facts as JSON.
    if (!line.IsSet(Opt::Dt) && !line.IsSet(Opt::Json)) return line.UsageError(io, "missing --dt or --json");
    std::optional<NamedReceiver> receiver;
    int status = kExitOk;
    if (!ReadReceiverOption(line, io, receiver, status)) return status;

    CQIVSettingHelper setting;
    if (!Load(io, line.Argument(), setting)) return kExitLoadFailed;
    const std::string name = line.Argument().toStdString();
    // The endpoint is the link's alone, with or without a receiver.
    const ReceiverEndpoint endpoint = ReceiverEndpointOf(setting, CheckRecordLink(setting));
    if (!endpoint.reason.empty()) {
        Err(io, "orvane-cli: " + name + ": nothing to export: " + endpoint.reason + "\n");
        return kExitRefused;
    }
    // The verdict is printed, not obeyed: the exit status stays 0.
    std::optional<LintReceiver> judged;
    if (receiver)
        judged.emplace(LintReceiverOf(receiver->profile, setting, CheckRecordLink(setting, &receiver->profile)));
    const LintReceiver* rx = judged ? &*judged : nullptr;
    Out(io, line.IsSet(Opt::Json) ? FormatEndpointJson(name, endpoint, rx) : FormatEndpointDt(endpoint, rx));
    return kExitOk;
}

}  // namespace orvanecli
