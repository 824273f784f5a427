#include "LinkWords.h"

#include <cmath>
#include <initializer_list>

namespace qiv {
namespace {

std::string Int(std::int64_t v) { return numtext::FormatInt64(v); }
std::string Real(double v) { return numtext::FormatShortest(v); }
std::string Ns(double v) { return numtext::FormatFixed(v, 1); }

// "less than 10 % to spare": the room between the two load limits.
std::string SpareText() {
    return "less than " + Int(std::llround((kLoadTightLimit - kLoadOkLimit) * 100.0)) + " % to spare";
}

// "the line needs 10002.5 ns of 30734.0 ns (32.5 %) at 800 Mbps on 4 lanes"
std::string NeedText(double busyNs, double lineNs, double load, double rateMbps, int lanes) {
    return "the line needs " + Ns(busyNs) + " ns of " + Ns(lineNs) + " ns (" + LoadText(load) + ") at " +
           Real(rateMbps) + " Mbps on " + LanesText(lanes);
}

// "a + b": a sum of two named counts of the finding.
std::string SumOf(const Finding& f, const char* a, const char* b) { return Int(f.Count(a)) + " + " + Int(f.Count(b)); }

// The frame a pulse train must end in: "VSSP + VSPP = 45 + 4949954 = 4949999 PCLK".
std::string FrameText(const Finding& f) {
    return "VSSP + VSPP = " + SumOf(f, "VSSP", "VSPP") + " = " + Int(f.Count("frame")) + " PCLK";
}

// Where the last pulse of a train ends, against the frame: start + (repeats
// - 1) x (pulse + idle) + pulse, each named.
std::string TrainEndText(const Finding& f, const char* start, const char* repeats, const char* first,
                         const char* second, const char* pulse) {
    return std::string(start) + " + (" + repeats + " - 1) x (" + first + " + " + second + ") + " + pulse + " = " +
           Int(f.Count(start)) + " + " + Int(f.Count(repeats) - 1) + " x (" + SumOf(f, first, second) + ") + " +
           Int(f.Count(pulse)) + " = " + Int(f.Count("end")) + " PCLK > " + FrameText(f);
}

// Each value of the finding as "NAME value", `separator` between them.
std::string NamedCounts(const Finding& f, const char* separator) {
    std::string list;
    for (const FindingValue& v : f.values) {
        if (!list.empty()) list += separator;
        numtext::AppendPieces(list, v.name, ' ', Int(std::get<std::int64_t>(v.value)));
    }
    return list;
}

// A value as held beside the value it should be: "Width 1920 differs from
// DEPP 960", for each of the two that the finding names.
struct Difference {
    const char* held;
    const char* joiner;
    const char* shown;
};
std::string Differences(const Finding& f, const Difference (&pair)[2]) {
    std::string text;
    for (const Difference& d : pair) {
        if (!f.Has(d.held)) continue;
        if (!text.empty()) text += ", ";
        text += std::string(d.held) + " " + Int(f.Count(d.held)) + d.joiner + Int(f.Count(d.shown));
    }
    return text;
}
constexpr Difference kSizeDifferences[2] = {{"Width", " differs from DEPP ", "DEPP"},
                                            {"Height", " differs from DEPR ", "DEPR"}};
constexpr Difference kFrameDifferences[2] = {{"FrameWidth", " differs from HSIP + HSPP = ", "HSIP + HSPP"},
                                             {"FrameHeight", " differs from VSSP + VSPP = ", "VSSP + VSPP"}};

// "a", "a or b", "a, b or c".
std::string OrList(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += i + 1 == items.size() ? " or " : ", ";
        text += items[i];
    }
    return text;
}

// The bits of `mask` as their positions, each named by `name`.
template <typename Name>
std::string MaskText(std::int64_t mask, int bits, Name name) {
    std::vector<std::string> items;
    for (int i = 0; i < bits; ++i)
        if (mask & (std::int64_t{1} << i)) items.push_back(name(i));
    return OrList(items);
}

// A range of a limit: "80 to 1500", "at most 1500" when its min is 0, the
// one value when min and max are one.
template <typename T, typename Text>
std::string RangeText(T min, T max, Text text) {
    if (min == max) return text(max);
    if (min == T{}) return "at most " + text(max);
    return text(min) + " to " + text(max);
}

// "; needs 2 lanes (load 63.8 %)": the way out an rx-lanes or rx-rate
// finding names, when it has one.
std::string ReceiverWayOut(const Finding& f) {
    WaysOut ways;
    if (f.Has("needs lanes")) ways.lanes = static_cast<int>(f.Count("needs lanes"));
    else if (f.Has("needs rate")) ways.rateMbps = f.Real("needs rate");
    else return {};
    std::string text = "; " + WaysOutText(ways);
    if (f.Has("needs load")) text += " (load " + LoadText(f.Real("needs load")) + ")";
    return text;
}

// The receiver's side of a size or alignment finding, each part the finding
// names, ", and " between them.
struct ReceiverPart {
    const char* value;
    const char* words;  // before the limit
    const char* unit;   // after the limit
};
std::string ReceiverParts(const Finding& f, std::initializer_list<ReceiverPart> parts, bool multiple) {
    std::string text;
    for (const ReceiverPart& p : parts) {
        if (!f.Has(p.value)) continue;
        if (!text.empty()) text += ", and ";
        const std::string name(p.value);
        const std::string limit = multiple ? Int(f.Count(name + " multiple"))
                                           : RangeText(f.Count(name + " min"), f.Count(name + " max"), Int);
        text += p.words + limit + p.unit + ", not " + Int(f.Count(p.value));
    }
    return text;
}

// A range of a limit in few words: "80-2500", "max 2500" when its min is 0,
// the one value when min and max are one.
template <typename T, typename Text>
std::string ShortRangeText(T min, T max, Text text) {
    if (min == max) return text(max);
    if (min == T{}) return "max " + text(max);
    return text(min) + "-" + text(max);
}

// The lane counts of a mask, runs of two or more as "first-last": "1-2",
// "1-2,4", "4".
std::string LaneRunsText(std::int64_t mask) {
    std::string text;
    for (int lane = 1; lane <= kMaxLanes;) {
        if (!(mask & (std::int64_t{1} << (lane - 1)))) {
            ++lane;
            continue;
        }
        int last = lane;
        while (last < kMaxLanes && (mask & (std::int64_t{1} << last))) ++last;
        if (!text.empty()) text += ',';
        text += Int(lane);
        if (last > lane) text += "-" + Int(last);
        lane = last + 1;
    }
    return text;
}

// The parts of a size or alignment finding in few words, ", " between them.
std::string ShortParts(const Finding& f, std::initializer_list<ReceiverPart> parts, bool multiple) {
    std::string text;
    for (const ReceiverPart& p : parts) {
        if (!f.Has(p.value)) continue;
        if (!text.empty()) text += ", ";
        const std::string name(p.value);
        text += multiple ? "multiple of " + Int(f.Count(name + " multiple"))
                         : ShortRangeText(f.Count(name + " min"), f.Count(name + " max"), Int);
        text += p.unit;
    }
    return text;
}

std::string Body(const Finding& f) {
    switch (f.code) {
    case FindingCode::NonPositive:
        return NamedCounts(f, ", ") + " (counts must be positive, start positions not negative)";
    case FindingCode::ClockInvalid: {
        std::string clocks;
        if (f.Has("PCLK")) clocks = "PCLK " + Real(f.Real("PCLK")) + " MHz";
        if (f.Has("data rate"))
            clocks += (clocks.empty() ? "" : " and ") + ("data rate " + Real(f.Real("data rate")) + " Mbps");
        return clocks + " (must be positive)";
    }
    case FindingCode::DeOverrun: return TrainEndText(f, "DESP", "DEPR", "DEPP", "DEIP", "DEPP");
    case FindingCode::HsOverrun: return TrainEndText(f, "HSSP", "HSPR", "HSIP", "HSPP", "HSPP");
    case FindingCode::LinkOver:
    case FindingCode::LinkTight: {
        std::string need = NeedText(f.Real("busy"), f.Real("line"), f.Real("load"), f.Real("data rate"),
                                    static_cast<int>(f.Count("lanes")));
        if (f.code == FindingCode::LinkTight) need += ", " + SpareText();
        return need;
    }
    case FindingCode::LineMismatch:
        return "HS line HSIP + HSPP = " + SumOf(f, "HSIP", "HSPP") + " = " + Int(f.Count("HS line")) +
               " PCLK differs from DE line DEPP + DEIP = " + SumOf(f, "DEPP", "DEIP") + " = " +
               Int(f.Count("DE line")) + " PCLK";
    case FindingCode::LanesUnset:
        return "lane index " + Int(f.Count("lane index")) + " names none of " + LaneRangeText() + " lanes";
    case FindingCode::ClockUnlisted:
        if (f.Has("PCLK")) return "PCLK " + Real(f.Real("PCLK")) + " MHz is not one of the device's pixel clocks";
        return "Data rate " + Real(f.Real("data rate")) + " Mbps is not one of the device's data rates";
    case FindingCode::SizeMismatch: return Differences(f, kSizeDifferences);
    case FindingCode::FrameStale:
        return Differences(f, kFrameDifferences) + "; the dialog shows and the next Apply writes the sums";
    case FindingCode::FormNormalises: return NotesText(f.notes);
    case FindingCode::RxLanes:
    case FindingCode::RxRate:
    case FindingCode::RxFormat:
    case FindingCode::RxClock:
    case FindingCode::RxSize:
    case FindingCode::RxAlign:
    case FindingCode::RxLineBytes:
    case FindingCode::RxPixelRate: return std::string(f.Text("receiver")) + " " + ReceiverReasonText(f);
    }
    return {};
}

// "; Apply writes 800 Mbps" and the like: what Apply writes for a note.
std::string Writes(const std::string& value) { return "; Apply writes " + value; }

}  // namespace

const char* VerdictName(Verdict verdict) {
    switch (verdict) {
    case Verdict::Ok: return "ok";
    case Verdict::Tight: return "tight";
    case Verdict::Over: return "over";
    }
    return "over";
}

const char* SeverityName(Severity severity) {
    switch (severity) {
    case Severity::Error: return "error";
    case Severity::Warning: return "warning";
    case Severity::Info: return "info";
    }
    return "info";
}

const char* VerdictWord(Verdict verdict) {
    switch (verdict) {
    case Verdict::Ok: return "OK";
    case Verdict::Tight: return "Tight";
    case Verdict::Over: return "Over";
    }
    return "Over";
}

const char* SeverityWord(Severity severity) {
    switch (severity) {
    case Severity::Error: return "Error";
    case Severity::Warning: return "Warning";
    case Severity::Info: return "Note";
    }
    return "Note";
}

std::string FindingText(const Finding& finding) {
    const std::string lead = KindOf(finding.code).lead;
    return lead.empty() ? Body(finding) : lead + ": " + Body(finding);
}

std::string FindingLine(const Finding& finding) {
    return std::string(SeverityWord(SeverityOf(finding.code))) + ": " + FindingText(finding);
}

namespace {

// The note's sentence; with `figuresAtWritten`, a data rate that is not a
// device rate names the rate the figures beside it were judged at.
std::string NoteSentence(const ApplyNote& note, bool figuresAtWritten) {
    const auto held = [&note] { return Int(note.Count("held")); };
    const auto written = [&note] { return Int(note.Count("written")); };
    const auto formatName = [&note] {
        return std::string(kPixelFormatNames[NormalisedFormatIndex(static_cast<int>(note.Count("format")))]);
    };
    switch (note.code) {
    case NoteCode::DataRateUnlisted:
        if (figuresAtWritten)
            return "Data rate " + Real(note.Real("held")) + " Mbps is not a device rate; the figures are at " +
                   Real(note.Real("written")) + " Mbps, what Apply writes";
        return "Data rate " + Real(note.Real("held")) + " Mbps is not a device rate" +
               Writes(Real(note.Real("written")) + " Mbps");
    case NoteCode::DataRateRounded:
        return "Data rate " + Real(note.Real("held")) + " Mbps shows as " +
               numtext::FormatFixed(note.Real("held"), kDataRateDecimals) + Writes(Real(note.Real("written")) + " Mbps");
    case NoteCode::PclkRounded:
        return "PCLK " + Real(note.Real("held")) + " MHz shows as " +
               numtext::FormatFixed(note.Real("held"), kPclkDecimals) + Writes(Real(note.Real("written")) + " MHz");
    case NoteCode::LaneIndex: return "Lane index " + held() + " names no lane count" + Writes(written() + " (no lanes)");
    case NoteCode::ByteSwap: {
        const int order = ByteSwapIndexForList(static_cast<std::int32_t>(note.Count("written")));
        return "Byte swap " + held() + " is not a byte order" + Writes(written() + " (" + kByteSwapNames[order] + ")");
    }
    case NoteCode::PixelFormatCode:
        return "Pixel format code " + held() + " has no entry" + Writes(written() + " (" + formatName() + ")");
    case NoteCode::FormatBits:
        return "BusBits " + Int(note.Count("BusBits")) + " and WordBits " + Int(note.Count("WordBits")) +
               " do not match " + formatName() +
               Writes(Int(note.Count("BusBits written")) + " and " + Int(note.Count("WordBits written")));
    case NoteCode::ExtSyncMode:
        return "ExtSyncMode " + held() + " has bits outside mode, polarity and stretch" + Writes(written());
    case NoteCode::ContinuousClock: return "ContinuousClock " + held() + " is neither 0 nor 1" + Writes(written());
    case NoteCode::Width: return "Width " + held() + " differs from DEPP " + written() + Writes(written());
    case NoteCode::Height: return "Height " + held() + " differs from DEPR " + written() + Writes(written());
    case NoteCode::FrameWidth: return "FrameWidth " + held() + " differs from HSIP + HSPP = " + written() + Writes(written());
    case NoteCode::FrameHeight:
        return "FrameHeight " + held() + " differs from VSSP + VSPP = " + written() + Writes(written());
    }
    return {};
}

std::string JoinedNotes(const std::vector<ApplyNote>& notes, bool figuresAtWritten) {
    std::string text;
    for (const ApplyNote& note : notes) {
        if (!text.empty()) text += ". ";
        text += NoteSentence(note, figuresAtWritten);
    }
    return text;
}

}  // namespace

std::string NoteText(const ApplyNote& note) { return NoteSentence(note, false); }

std::string NotesText(const std::vector<ApplyNote>& notes) { return JoinedNotes(notes, false); }

std::string PanelNoteText(const ApplyNote& note) { return NoteSentence(note, true); }

std::string PanelNotesText(const std::vector<ApplyNote>& notes) { return JoinedNotes(notes, true); }

std::string FrameLinesText(std::int64_t frame, std::int64_t line) {
    if (line <= 0) return {};
    if (frame % line == 0) return Int(frame / line);
    return numtext::FormatFixed(static_cast<double>(frame) / static_cast<double>(line), 1);
}

std::string LanesText(int lanes) {
    numtext::TextBuffer text;
    AppendLanesText(text, lanes);
    return std::string(text.View());
}

void AppendLanesText(numtext::TextBuffer& out, int lanes) {
    numtext::AppendInt(out, lanes);
    out.Append(lanes == 1 ? " lane" : " lanes");
}

std::string LaneRangeText() { return "1 to " + Int(kMaxLanes); }

std::string WaysOutText(const WaysOut& ways) {
    numtext::TextBuffer text;
    AppendWaysOutText(text, ways);
    return std::string(text.View());
}

void AppendWaysOutText(numtext::TextBuffer& out, const WaysOut& ways) {
    if (!ways.rateMbps && !ways.lanes) {
        out.Append("no listed data rate or lane count helps");
        return;
    }
    out.Append("needs ");
    if (ways.rateMbps) {
        numtext::AppendShortest(out, *ways.rateMbps);
        out.Append(" Mbps");
        if (ways.lanes) out.Append(" or ");
    }
    if (ways.lanes) AppendLanesText(out, *ways.lanes);
}

std::string LineNeedText(const LinkFigures& link, double rateMbps) {
    if (!link.utilisation || !link.burstNs || !link.overheadNs || !link.lineNs || !link.lanes) return {};
    return NeedText(*link.burstNs + *link.overheadNs, *link.lineNs, *link.utilisation, rateMbps, *link.lanes);
}

std::string VerdictText(const LinkFigures& link) {
    if (!link.verdict) return "No link figures";
    switch (*link.verdict) {
    case Verdict::Ok: return VerdictWord(Verdict::Ok);
    case Verdict::Tight: return std::string(VerdictWord(Verdict::Tight)) + ": " + SpareText();
    case Verdict::Over: break;
    }
    return std::string(VerdictWord(Verdict::Over)) + ": " + WaysOutText({link.minListedRateMbps, link.minLanes});
}

std::string LoadText(double utilisation) {
    numtext::TextBuffer text;
    AppendLoadText(text, utilisation);
    return std::string(text.View());
}

void AppendLoadText(numtext::TextBuffer& out, double utilisation) {
    const double percent = utilisation * 100.0;
    if (!(percent < 100000.0)) {
        out.Append("> 99999 %");
        return;
    }
    numtext::AppendFixed(out, percent, 1);
    out.Append(" %");
}

std::string ReceiverReasonText(const Finding& f) {
    const auto mbps = [](double v) { return Real(v) + " Mbps"; };
    switch (f.code) {
    case FindingCode::RxLanes:
        return "takes " + MaskText(f.Count("taken"), kMaxLanes, [](int i) { return Int(i + 1); }) +
               (f.Count("taken") == 1 ? " lane" : " lanes") + ", not " + Int(f.Count("lanes")) + ReceiverWayOut(f);
    case FindingCode::RxRate:
        return "takes " + RangeText(f.Real("min"), f.Real("max"), Real) + " Mbps a lane, not " + mbps(f.Real("data rate")) +
               ReceiverWayOut(f);
    case FindingCode::RxFormat:
        return "takes " +
               MaskText(f.Count("taken"), kCsi2DataTypeCount,
                        [](int i) { return std::string(Csi2DataTypeName(static_cast<Csi2DataType>(i))); }) +
               ", not " + Csi2DataTypeName(static_cast<Csi2DataType>(f.Count("type")));
    case FindingCode::RxClock:
        return f.Count("continuous") ? "takes a non-continuous clock, not a continuous one"
                                     : "takes a continuous clock, not a non-continuous one";
    case FindingCode::RxSize:
        return "takes " + ReceiverParts(f, {{"pixels", "lines of ", " pixels"}, {"lines", "", " lines"}}, false);
    case FindingCode::RxAlign:
        return "takes " + ReceiverParts(f,
                                        {{"pixels", "lines of a multiple of ", " pixels"},
                                         {"lines", "a multiple of ", " lines"},
                                         {"payload", "a line payload of a multiple of ", " bytes"}},
                                        true);
    case FindingCode::RxLineBytes:
        return "takes at most " + Int(f.Count("max")) + " bytes a line, not " + Int(f.Count("payload"));
    case FindingCode::RxPixelRate:
        return "takes at most " + Real(f.Real("max")) + " Mpixel/s, not " + numtext::FormatFixed(f.Real("rate"), 1) +
               " (" + Int(f.Count("pixels")) + " pixels in " + Ns(f.Real("line")) + " ns)";
    default: return {};
    }
}

std::string ReceiverLimitText(const Finding& f) {
    std::string limit;
    switch (f.code) {
    case FindingCode::RxLanes: limit = LaneRunsText(f.Count("taken")); break;
    case FindingCode::RxRate: limit = ShortRangeText(f.Real("min"), f.Real("max"), Real) + " Mbps"; break;
    case FindingCode::RxFormat:
        for (int i = 0; i < kCsi2DataTypeCount; ++i) {
            if (!(f.Count("taken") & (std::int64_t{1} << i))) continue;
            if (!limit.empty()) limit += ',';
            limit += Csi2DataTypeName(static_cast<Csi2DataType>(i));
        }
        break;
    case FindingCode::RxClock: limit = f.Count("continuous") ? "non-continuous" : "continuous"; break;
    case FindingCode::RxSize: limit = ShortParts(f, {{"pixels", "", " pixels"}, {"lines", "", " lines"}}, false); break;
    case FindingCode::RxAlign:
        limit = ShortParts(f, {{"pixels", "", " pixels"}, {"lines", "", " lines"}, {"payload", "", " bytes"}}, true);
        break;
    case FindingCode::RxLineBytes: limit = "max " + Int(f.Count("max")) + " bytes"; break;
    case FindingCode::RxPixelRate: limit = "max " + Real(f.Real("max")) + " Mpixel/s"; break;
    default: return {};
    }
    return std::string(CodeName(f.code)) + " " + limit;
}

const char* ReceiverVerdictName(bool takes) { return takes ? "takes" : "refuses"; }

std::string ReceiverVerdictText(std::string_view name, std::size_t findings) {
    std::string text(name);
    text += ": ";
    text += ReceiverVerdictName(findings == 0);
    if (findings > 0) text += " (" + Int(static_cast<std::int64_t>(findings)) + (findings == 1 ? " finding)" : " findings)");
    return text;
}

std::string LoadLimitRangeText() { return "above 0 and at most " + Real(kLoadOkLimit); }

}  // namespace qiv
