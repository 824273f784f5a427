// orvane-cli modes, and generate with a standard timing.
#include "CliCommon.h"
#include "CliInput.h"
#include "CliOutput.h"
#include "FormulaTiming.h"
#include "LinkWords.h"
#include "QIVSettingHelper.h"
#include "SettingFields.h"
#include "StandardTiming.h"
#include "numtext.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace orvanecli {
namespace {

// A DMT id as --dmt takes it: 0x52 or 52h (hexadecimal), or 82 (bare
// digits are decimal). Bare digits with a leading 0 ("052") read as either,
// so they are refused, as is any text that is no id. On failure `reason`
// says why, and names the forms that would be read.
std::optional<int> ParseDmtId(const std::string& text, std::string& reason) {
    std::string_view digits = text;
    int base = 10;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits.remove_prefix(2);
        base = 16;
    } else if (digits.size() > 1 && (digits.back() == 'h' || digits.back() == 'H')) {
        digits.remove_suffix(1);
        base = 16;
    }
    const auto isDigit = [base](char c) {
        return (c >= '0' && c <= '9') || (base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
    };
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isDigit)) {
        reason = "--dmt: " + Quoted(text) + " is malformed: a DMT id is written 0x52, 52h or 82";
        return std::nullopt;
    }
    if (base == 10 && digits.size() > 1 && digits[0] == '0') {
        // The id read as hexadecimal, as catalogue ids are written, in both
        // forms that say so ("052": 0x52 or 82); a long one with the example.
        std::string_view rest = digits.substr(digits.find_first_not_of('0') == std::string_view::npos
                                                  ? digits.size() - 1
                                                  : digits.find_first_not_of('0'));
        if (rest.size() > 4) rest = "52";
        unsigned hex = 0;
        std::from_chars(rest.data(), rest.data() + rest.size(), hex, 16);
        reason = "--dmt: " + Quoted(text) + " is ambiguous with its leading 0: write 0x" + std::string(rest) + " or " +
                 std::to_string(hex);
        return std::nullopt;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    // An id too large for an int is well formed and simply not in the
    // catalogue.
    if (error != std::errc()) return -1;
    return value;
}

// The timings of an EDID file; the exit status when it cannot be read (2)
// or is not an EDID (65), with the message written. A damaged extension
// block that was skipped is a warning on standard error.
int ReadEdid(Streams& io, const QString& path, std::vector<qiv::StandardTiming>& timings) {
    const std::string name = path.toStdString();
    if (RefuseFolder(io, path)) return kExitLoadFailed;
    qiv::EdidFile edid = qiv::ReadEdidFile(QFile::encodeName(path).toStdString());
    switch (edid.status) {
    case qiv::EdidFile::Status::Unreadable:
        Err(io, "orvane-cli: cannot read EDID " + name + ": " + edid.reason + "\n");
        return kExitLoadFailed;
    case qiv::EdidFile::Status::NotEdid:
        Err(io, "orvane-cli: " + name + ": not a usable EDID: " + edid.reason + "\n");
        return kExitMalformed;
    case qiv::EdidFile::Status::Read: break;
    }
    for (const std::string& warning : edid.warnings) Err(io, "orvane-cli: " + name + ": warning: " + warning + "\n");
    timings = std::move(edid.timings);
    return kExitOk;
}

// The timing that --cvt (with --rb) or --gtf asks for. The formula's
// timing, or, when it gives none, a timing that names what was asked
// (source, blanking, size and rate as text) and the formula's reason.
struct FormulaAsk {
    std::optional<qiv::StandardTiming> timing;
    qiv::StandardTiming asked;
    std::string sizeText;  // "1921x1080p60"
    std::string refusal;

    std::string FullName() const { return qiv::TimingName(asked) + " " + sizeText; }
};

// Reads --cvt, --rb and --gtf (the form holds --cvt or --gtf) and runs the
// formula; false with a usage reason when a value is malformed.
bool AskFormula(const CommandLine& line, FormulaAsk& ask, std::string& reason) {
    using Need = CommandLine::Need;
    const bool cvt = line.IsSet(Opt::Cvt);
    const Opt option = cvt ? Opt::Cvt : Opt::Gtf;
    std::string sizeText, rbText;
    if (!line.Value(option, Need::Required, sizeText, reason) || !line.Value(Opt::Rb, Need::Optional, rbText, reason))
        return false;
    const auto size = ParseSizeAtRate(ShownName(option), sizeText, reason);
    if (!size) return false;
    int blanking = 0;
    if (line.IsSet(Opt::Rb)) {
        const auto parsed = ParseReducedBlanking(ShownName(Opt::Rb), rbText, reason);
        if (!parsed) return false;
        blanking = *parsed;
    }
    ask.asked.source = cvt ? qiv::TimingSource::Cvt : qiv::TimingSource::Gtf;
    ask.asked.reducedBlanking = blanking;
    ask.asked.known = false;
    ask.sizeText = std::to_string(size->width) + "x" + std::to_string(size->height) + "p" +
                   numtext::FormatShortest(size->rateHz);
    ask.timing = cvt ? qiv::CvtTiming(size->width, size->height, size->rateHz, blanking, ask.refusal)
                     : qiv::GtfTiming(size->width, size->height, size->rateHz, ask.refusal);
    return true;
}

// The list's row of a formula that gives no timing: nothing but the name,
// the size asked for and why.
qiv::TimingRow RefusedRow(const FormulaAsk& ask) {
    qiv::TimingRow row;
    row.timing = ask.asked;
    row.name = qiv::TimingName(ask.asked);
    row.sizeText = ask.sizeText;
    row.reason = ask.refusal;
    return row;
}

std::string Pad(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

std::string PadLeft(std::string text, std::size_t width) {
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return text;
}

std::string Mhz(double value) { return numtext::FormatShortest(value); }

std::string LinkText(const qiv::TimingRow& row) {
    if (!row.link || !row.link->link.utilisation) return "-";
    return qiv::LoadText(*row.link->link.utilisation) + " " + qiv::VerdictName(*row.link->link.verdict);
}

// What the receiver refuses whatever the timing: the lane count, the data
// rate, the data type and the clock mode of the list's link. The check of a
// link with no counts judges these alone; a row without the ten values (an
// interlaced timing, say) shows them.
std::vector<qiv::Finding> LinkRefusals(const sQIVSettingInfo2& base, int formatIndex, const qiv::DeviceClocks& clocks,
                                       const qiv::ReceiverProfile& receiver) {
    qiv::LinkInputs in;
    in.nPixelFormatIndex = formatIndex;
    in.nLaneIndex = base.nLaneIndex;
    in.dDataRateMbps = base.dDataRateMbps;
    in.bContinuousClock = base.bContinuousClock != 0;
    in.pclkListMHz = clocks.pclkMHz;
    in.dataRateListMbps = clocks.dataRateMbps;
    in.receiver = &receiver;
    std::vector<qiv::Finding> found = qiv::CheckLink(in).findings;
    std::erase_if(found, [](const qiv::Finding& f) { return qiv::FamilyOf(f.code) != qiv::FindingFamily::Receiver; });
    return found;
}

// The rx- findings of a row: its link report's, or for a row without one
// the link's refusals.
std::vector<const qiv::Finding*> ReceiverFindingsOf(const qiv::TimingRow& row,
                                                    const std::vector<qiv::Finding>& linkRefusals) {
    std::vector<const qiv::Finding*> found;
    for (const qiv::Finding& f : row.link ? row.link->findings : linkRefusals)
        if (qiv::FamilyOf(f.code) == qiv::FindingFamily::Receiver) found.push_back(&f);
    return found;
}

// A row's RECEIVER cell: "takes", or the first rx- finding's code and
// limit ("rx-lanes 1-2"); "-" for a row without the ten values that the
// link's settings do not already refuse.
std::string ReceiverCell(const qiv::TimingRow& row, const std::vector<qiv::Finding>& linkRefusals) {
    const std::vector<const qiv::Finding*> found = ReceiverFindingsOf(row, linkRefusals);
    if (!found.empty()) return qiv::ReceiverLimitText(*found.front());
    return row.link ? qiv::ReceiverVerdictName(true) : "-";
}

// A row the receiver takes: one with a link report and no rx- finding.
bool ReceiverTakes(const qiv::TimingRow& row) { return row.link && row.link->ReceiverFindings() == 0; }

std::string FormatModesText(const std::vector<qiv::TimingRow>& rows, int formatIndex, const sQIVSettingInfo2& base,
                            bool all, const qiv::ReceiverProfile* receiver = nullptr,
                            const std::vector<qiv::Finding>& linkRefusals = {}) {
    const int p = qiv::PixelsPerPclk(formatIndex);
    std::string text = std::string(qiv::kPixelFormatNames[qiv::NormalisedFormatIndex(formatIndex)]) + " (" +
                       std::to_string(p) + (p == 1 ? " pixel" : " pixels") + " per PCLK); ";
    const std::optional<int> lanes = qiv::LanesOfIndex(base.nLaneIndex);
    text += lanes ? qiv::LanesText(*lanes) : "no lane count";
    text += " at " + numtext::FormatShortest(base.dDataRateMbps) + " Mbps, " +
            (base.bContinuousClock != 0 ? "continuous clock" : "non-continuous clock");
    if (receiver) text += "; receiver " + receiver->name;
    text += "\n";
    if (rows.empty()) {
        text += all        ? "No timings.\n"
                : receiver ? "None of the timings can be made and taken by " + receiver->name +
                                 " (--all lists them with the reasons).\n"
                           : "None of the timings can be made (--all lists them with the reasons).\n";
        return text;
    }
    // The RECEIVER column is as wide as its widest cell.
    std::vector<std::string> cells;
    std::size_t cellWidth = 0;
    if (receiver) {
        cells.push_back("RECEIVER");
        for (const qiv::TimingRow& row : rows) cells.push_back(ReceiverCell(row, linkRefusals));
        for (const std::string& cell : cells) cellWidth = std::max(cellWidth, cell.size());
    }
    const auto receiverCell = [&](std::size_t i) { return receiver ? "  " + Pad(cells[i], cellWidth) : std::string(); };
    text += Pad("TIMING", 28) + Pad("ASPECT", 7) + PadLeft("CLOCK MHz", 11) + PadLeft("PCLK MHz", 11) +
            receiverCell(0) + "  LINK\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const qiv::TimingRow& row = rows[i];
        const std::string timing = row.name + " " + row.sizeText;
        // A name as long as the column (a modeline's own) still stands apart.
        std::string line = Pad(timing, 28) + (timing.size() >= 28 ? " " : "");
        // The ratio the standard states; a timing no standard names has none.
        line += Pad(row.timing.aspect.empty() ? "-" : row.timing.aspect, 7);
        line += PadLeft(row.timing.known ? Mhz(row.pixelClockMHz) : "-", 11);
        line += PadLeft(row.devicePclkMHz ? Mhz(*row.devicePclkMHz) : "-", 11);
        line += receiverCell(i + 1);
        line += "  " + (row.makeable ? LinkText(row) : "cannot: " + row.reason);
        text += line + "\n";
    }
    return text;
}

// With a receiver, `linkRefusals` are what it refuses of the link alone.
std::string FormatModesJson(const std::vector<qiv::TimingRow>& rows, bool receiver = false,
                            const std::vector<qiv::Finding>& linkRefusals = {}) {
    QJsonArray array;
    for (const qiv::TimingRow& row : rows) {
        const qiv::StandardTiming& t = row.timing;
        QJsonObject o;
        o.insert("name", QString::fromStdString(row.name));
        o.insert("source", QString::fromLatin1(qiv::SourceName(t.source)));
        if (t.vic != 0) o.insert("vic", t.vic);
        if (t.dmtId != 0) o.insert("dmt_id", t.dmtId);
        if (t.native) o.insert("native", true);
        if (t.preferred) o.insert("preferred", true);
        // A formula's row names the size and rate asked for, also when the
        // formula gives no timing.
        const bool formula = t.source == qiv::TimingSource::Cvt || t.source == qiv::TimingSource::Gtf;
        if (t.known || formula) o.insert("timing", QString::fromStdString(row.sizeText));
        if (!t.aspect.empty()) o.insert("aspect", QString::fromStdString(t.aspect));
        if (t.known) {
            const std::pair<const char*, std::int64_t> counts[] = {
                {"hactive", t.hactive}, {"hfront", t.hfront}, {"hsync", t.hsync},     {"hback", t.hback},
                {"htotal", t.HTotal()}, {"vactive", t.vactive}, {"vfront", t.vfront}, {"vsync", t.vsync},
                {"vback", t.vback},     {"vtotal", t.VTotal()},
            };
            for (const auto& [key, value] : counts) o.insert(QLatin1String(key), qint64(value));
            o.insert("pixel_clock_khz", static_cast<double>(t.pixelClockHz) / 1000.0);
            o.insert("refresh_hz", row.refreshHz);
            o.insert("interlaced", t.interlaced);
            o.insert("hsync_positive", t.hsyncPositive);
            o.insert("vsync_positive", t.vsyncPositive);
        }
        if (row.devicePclkMHz) o.insert("pclk_mhz", *row.devicePclkMHz);
        o.insert("makeable", row.makeable);
        if (!row.makeable) o.insert("reason", QString::fromStdString(row.reason));
        if (row.link) {
            const qiv::LinkFigures& link = row.link->link;
            if (link.utilisation && std::isfinite(*link.utilisation)) o.insert("utilisation", *link.utilisation);
            if (link.verdict) o.insert("verdict", QString::fromLatin1(qiv::VerdictName(*link.verdict)));
        }
        // A row without the ten values has a verdict only when the link's
        // settings are refused already.
        const std::vector<const qiv::Finding*> found =
            receiver ? ReceiverFindingsOf(row, linkRefusals) : std::vector<const qiv::Finding*>{};
        if (receiver && (row.link || !found.empty())) {
            QJsonArray codes;
            for (const qiv::Finding* f : found) codes.append(QString::fromLatin1(qiv::CodeName(f->code)));
            o.insert("receiver_verdict", QString::fromLatin1(qiv::ReceiverVerdictName(found.empty())));
            o.insert("receiver_findings", codes);
        }
        array.append(o);
    }
    return ToJson(array);
}

}  // namespace

int RunModes(const CommandLine& line, Streams& io) {
    using Need = CommandLine::Need;
    const auto usage = [&](std::string_view reason) { return line.UsageError(io, reason); };
    std::string reason, edidPath, formatText, lanesText, rateText;
    if (!line.Value(Opt::Edid, Need::Optional, edidPath, reason) ||
        !line.Value(Opt::Format, Need::Optional, formatText, reason) ||
        !line.Value(Opt::Lanes, Need::Optional, lanesText, reason) ||
        !line.Value(Opt::Rate, Need::Optional, rateText, reason))
        return usage(reason);
    std::optional<int> formatIndex;
    if (line.IsSet(Opt::Format) && !(formatIndex = ParsePixelFormat("--format", formatText, reason)))
        return usage(reason);
    std::optional<int> laneCount;
    if (line.IsSet(Opt::Lanes) && !(laneCount = ParseLanes("--lanes", lanesText, reason))) return usage(reason);
    std::optional<double> rateMbps;
    if (line.IsSet(Opt::Rate)) {
        rateMbps = ParseDataRate("--rate", rateText, reason);
        if (!rateMbps) return usage(reason);
    }
    const bool formula = line.IsSet(Opt::Cvt) || line.IsSet(Opt::Gtf);
    FormulaAsk ask;
    if (formula && !AskFormula(line, ask, reason)) return usage(reason);
    std::optional<NamedReceiver> receiver;
    int rxStatus = kExitOk;
    if (!ReadReceiverOption(line, io, receiver, rxStatus)) return rxStatus;
    const qiv::ReceiverProfile* profile = receiver ? &receiver->profile : nullptr;

    // The link: from FILE, else a new settings file's; an option overrides.
    CQIVSettingHelper loaded;
    sQIVSettingInfo2 base = qiv::InitialSettings();
    if (line.HasArgument()) {  // FILE given, even as ""
        if (!Load(io, line.Argument(), loaded)) return kExitLoadFailed;
        base = loaded;
    }
    if (laneCount) base.nLaneIndex = *laneCount - 1;
    if (rateMbps) base.dDataRateMbps = *rateMbps;
    if (line.IsSet(Opt::Noncontinuous)) base.bContinuousClock = 0;
    const int index = formatIndex ? *formatIndex : qiv::PixelFormatIndexFromCode(base.nPixelFormat);

    const qiv::DeviceClocks clocks = CQIVSettingHelper::Clocks();
    if (rateMbps) NoteUnlistedRate(io, *rateMbps, clocks.dataRateMbps);
    const std::vector<qiv::Finding> refusals =
        profile ? LinkRefusals(base, index, clocks, *profile) : std::vector<qiv::Finding>{};
    const auto print = [&](const std::vector<qiv::TimingRow>& rows, bool every) {
        Out(io, line.IsSet(Opt::Json) ? FormatModesJson(rows, profile != nullptr, refusals)
                                      : FormatModesText(rows, index, base, every, profile, refusals));
    };
    std::vector<qiv::TimingRow> rows;
    if (formula) {
        // The one timing asked for is listed whatever it is.
        rows.push_back(ask.timing ? qiv::EvaluateTiming(*ask.timing, base, index, clocks, false, profile)
                                  : RefusedRow(ask));
        print(rows, true);
        return kExitOk;
    }

    std::vector<qiv::StandardTiming> edidTimings;
    if (line.IsSet(Opt::Edid)) {
        const int status = ReadEdid(io, QString::fromStdString(edidPath), edidTimings);
        if (status != kExitOk) return status;
    }
    const std::vector<qiv::StandardTiming>& timings = line.IsSet(Opt::Edid) ? edidTimings : qiv::Catalogue();
    // An EDID's timings are all listed, so that what it holds can be seen;
    // otherwise those the device makes and the receiver, if any, takes.
    const bool every = line.IsSet(Opt::All) || line.IsSet(Opt::Edid);
    for (const qiv::StandardTiming& t : timings) {
        qiv::TimingRow row = qiv::EvaluateTiming(t, base, index, clocks, false, profile);
        if (every || (row.makeable && (!profile || ReceiverTakes(row)))) rows.push_back(std::move(row));
    }
    print(rows, every);
    return kExitOk;
}

int RunGenerateStandard(const CommandLine& line, Streams& io) {
    using Need = CommandLine::Need;
    const auto usage = [&](std::string_view reason) { return line.UsageError(io, reason); };
    std::string reason, vicText, dmtText, modelineText, edidPath, timingText, formatText;
    if (!line.Value(Opt::Vic, Need::Optional, vicText, reason) ||
        !line.Value(Opt::Dmt, Need::Optional, dmtText, reason) ||
        !line.Value(Opt::Modeline, Need::Optional, modelineText, reason) ||
        !line.Value(Opt::Edid, Need::Optional, edidPath, reason) ||
        !line.Value(Opt::Timing, Need::Optional, timingText, reason) ||
        !line.Value(Opt::Format, Need::Optional, formatText, reason))
        return usage(reason);
    // The form holds one source: --vic, --dmt, --modeline, --edid (with
    // --timing), --cvt (with --rb) or --gtf.
    std::optional<int> formatIndex;
    if (line.IsSet(Opt::Format) && !(formatIndex = ParsePixelFormat("--format", formatText, reason)))
        return usage(reason);
    std::int32_t position = 1;
    if (line.IsSet(Opt::Timing)) {
        const auto k = ParseInt("--timing", timingText, reason);
        if (!k) return usage(reason);
        if (*k < 1) return usage("--timing: " + Quoted(timingText) + " is not a position 1 or more");
        position = *k;
    }

    FormulaAsk ask;
    if ((line.IsSet(Opt::Cvt) || line.IsSet(Opt::Gtf)) && !AskFormula(line, ask, reason)) return usage(reason);

    qiv::StandardTiming timing;
    if (line.IsSet(Opt::Vic)) {
        const auto vic = ParseInt("--vic", vicText, reason);
        if (!vic) return usage(reason);
        const qiv::StandardTiming* row = qiv::FindVic(*vic);
        if (!row) return usage("--vic: no VIC " + std::to_string(*vic) + " in the catalogue (1 to 127, 193 to 219)");
        timing = *row;
    } else if (line.IsSet(Opt::Dmt)) {
        const auto id = ParseDmtId(dmtText, reason);
        if (!id) return usage(reason);
        const qiv::StandardTiming* row = qiv::FindDmt(*id);
        if (!row) return usage("--dmt: no DMT id " + Quoted(dmtText) + " in the catalogue (0x01 to 0x58)");
        timing = *row;
    } else if (line.IsSet(Opt::Modeline)) {
        const auto parsed = qiv::ParseModeline(modelineText, reason);
        if (!parsed) {
            Err(io, "orvane-cli: --modeline: " + reason + "\n");
            return kExitMalformed;
        }
        timing = *parsed;
    }

    CQIVSettingHelper setting;
    if (!Load(io, line.Argument(), setting)) return kExitLoadFailed;
    if (line.IsSet(Opt::Edid)) {
        std::vector<qiv::StandardTiming> timings;
        const int status = ReadEdid(io, QString::fromStdString(edidPath), timings);
        if (status != kExitOk) return status;
        // An EDID that lists nothing this reader knows has no timing to
        // take, whichever position was asked for.
        if (timings.empty()) {
            Err(io, "orvane-cli: " + edidPath + ": the EDID lists no timing Orvane reads\n");
            return kExitMalformed;
        }
        if (static_cast<std::size_t>(position) > timings.size())
            return usage("--timing " + std::to_string(position) + ": the EDID holds " +
                         std::to_string(timings.size()) + (timings.size() == 1 ? " timing" : " timings"));
        timing = timings[static_cast<std::size_t>(position) - 1];
    }
    if (line.IsSet(Opt::Cvt) || line.IsSet(Opt::Gtf)) {
        if (!ask.timing) {
            Err(io, "orvane-cli: cannot make " + ask.FullName() + ": " + ask.refusal + "\n");
            return kExitRefused;
        }
        timing = *ask.timing;
    }

    const int index = formatIndex ? *formatIndex : qiv::PixelFormatIndexFromCode(setting.nPixelFormat);
    qiv::TimingMapping mapping =
        qiv::MapTiming(timing, index, CQIVSettingHelper::PclkFreqList(), line.IsSet(Opt::AnyClock));
    if (!mapping.makeable) {
        Err(io, "orvane-cli: cannot make " + qiv::FullName(timing) + ": " + mapping.reason + "\n");
        return kExitRefused;
    }
    // Without --format the file's pixel format stays as it is.
    if (!formatIndex) mapping.take->pixelFormatIndex.reset();
    qiv::TakeTiming(setting, *mapping.take);
    return Save(io, line.Argument(), setting);
}

}  // namespace orvanecli
