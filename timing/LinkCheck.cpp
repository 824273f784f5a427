#include "LinkCheck.h"

#include "numtext.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace qiv {

namespace {

// A long packet adds a 4-byte header and a 2-byte footer to the payload.
constexpr std::int64_t kPacketOverheadBytes = 6;

// D-PHY minimum times, in ns; the UI-dependent parts are added in
// LineOverheadNs. Data lane: LPX, HS-PREPARE + HS-ZERO, HS-EXIT, and the
// fixed part of HS-TRAIL.
constexpr double kLpxNs = 50.0;
constexpr double kHsPrepareZeroNs = 145.0;
constexpr double kHsExitNs = 100.0;
constexpr double kHsTrailNs = 60.0;
// Clock lane, only without continuous clock: CLK-PREPARE + CLK-ZERO,
// CLK-POST and CLK-TRAIL.
constexpr double kClkPrepareZeroNs = 300.0;
constexpr double kClkPostNs = 60.0;
constexpr double kClkTrailNs = 60.0;


constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();

// 64-bit sums and products that saturate instead of overflowing: only the
// products of two extreme negative values can reach the limits.
std::int64_t SatAdd(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    if (__builtin_add_overflow(a, b, &r)) return b > 0 ? kInt64Max : kInt64Min;
    return r;
}

std::int64_t SatMul(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    if (__builtin_mul_overflow(a, b, &r)) return ((a < 0) != (b < 0)) ? kInt64Min : kInt64Max;
    return r;
}

std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return (a + b - 1) / b; }

bool IsUsable(double value) { return std::isfinite(value) && value > 0.0; }

std::string Int(std::int64_t v) { return numtext::FormatInt64(v); }
std::string Real(double v) { return numtext::FormatShortest(v); }
std::string Ns(double v) { return numtext::FormatFixed(v, 1); }

struct LoadInputs {
    std::int64_t payloadBytes;
    double lineNs;
    bool continuousClock;
};

// One UI (a bit on one lane) at `rateMbps`, in ns.
double UiNs(double rateMbps) { return 1000.0 / rateMbps; }

double LaneBurstNs(std::int64_t laneBytes, double uiNs) { return static_cast<double>(laneBytes) * 8.0 * uiNs; }

std::int64_t LaneBytes(std::int64_t payloadBytes, int lanes) {
    const std::int64_t bytes = payloadBytes + kPacketOverheadBytes;
    // A constant divisor for each lane count: a batch asks this for every line.
    switch (lanes) {
    case 1: return bytes;
    case 2: return CeilDiv(bytes, 2);
    case 3: return CeilDiv(bytes, 3);
    case 4: return CeilDiv(bytes, 4);
    default: return CeilDiv(bytes, lanes);
    }
}

double LoadAt(const LoadInputs& in, double rateMbps, int lanes) {
    const double busy = LaneBurstNs(LaneBytes(in.payloadBytes, lanes), UiNs(rateMbps)) +
                        LineOverheadNs(rateMbps, in.continuousClock);
    return LineLoad(busy, in.lineNs);
}

// Which of the seven counts that must be positive (and the three start
// positions that must not be negative) are not.
std::string NonPositiveValues(const TimingValues& t) {
    struct Named {
        const char* name;
        std::int32_t value;
        bool zeroAllowed;
    };
    const Named values[] = {
        {"VSSP", t.nVSSP, true},  {"VSPP", t.nVSPP, false}, {"HSSP", t.nHSSP, true},  {"HSIP", t.nHSIP, false},
        {"HSPP", t.nHSPP, false}, {"HSPR", t.nHSPR, false}, {"DESP", t.nDESP, true},  {"DEPP", t.nDEPP, false},
        {"DEPR", t.nDEPR, false}, {"DEIP", t.nDEIP, false},
    };
    std::string list;
    for (const Named& v : values) {
        const bool bad = v.zeroAllowed ? v.value < 0 : v.value <= 0;
        if (!bad) continue;
        if (!list.empty()) list += ", ";
        list += std::string(v.name) + " " + Int(v.value);
    }
    return list;
}


// "less than 10 % to spare": the room between the two load limits.
std::string SpareText() {
    return "less than " + Int(std::llround((kLoadTightLimit - kLoadOkLimit) * 100.0)) + " % to spare";
}

std::string LanesText(int lanes) { return Int(lanes) + (lanes == 1 ? " lane" : " lanes"); }

// The value a clock list's store gives back: the text of the entry that
// shows `value`, read back; `value` itself when no entry shows it.
std::optional<double> ListedValue(double value, const std::vector<double>& list, int decimals) {
    const std::string text = numtext::FormatFixed(value, decimals);
    for (double entry : list)
        if (numtext::FormatFixed(entry, decimals) == text) return numtext::ToDouble(text);
    return std::nullopt;
}

// Whether a note about a value still holds: the value needs a change
// (`loaded` != `written`) and what the page would store now is the loaded
// value or the written one.
template <typename T>
bool StillChanges(const T& loaded, const T& written, const T& now) {
    return loaded != written && (now == loaded || now == written);
}

void AddRecordFindings(const sQIVSettingInfo2& info, const DeviceClocks& clocks, LinkReport& report);

}  // namespace

bool IsListedClock(double value, const std::vector<double>& list, int decimals) {
    const std::string text = numtext::FormatFixed(value, decimals);
    return std::any_of(list.begin(), list.end(),
                       [&](double entry) { return numtext::FormatFixed(entry, decimals) == text; });
}

const char* VerdictName(Verdict verdict) {
    switch (verdict) {
    case Verdict::Ok: return "ok";
    case Verdict::Tight: return "tight";
    case Verdict::Over: return "over";
    }
    return "over";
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

std::string FindingLine(const Finding& finding) {
    return std::string(SeverityWord(finding.severity)) + ": " + finding.message;
}

std::string LineNeedText(const LinkFigures& link, double rateMbps) {
    if (!link.utilisation || !link.burstNs || !link.overheadNs || !link.lineNs || !link.lanes) return {};
    return "the line needs " + Ns(*link.burstNs + *link.overheadNs) + " ns of " + Ns(*link.lineNs) + " ns (" +
           LoadText(*link.utilisation) + ") at " + Real(rateMbps) + " Mbps on " + LanesText(*link.lanes);
}

const char* SeverityName(Severity severity) {
    switch (severity) {
    case Severity::Error: return "error";
    case Severity::Warning: return "warning";
    case Severity::Info: return "info";
    }
    return "info";
}

LinkInputs LinkInputsOf(const sQIVSettingInfo2& info) {
    LinkInputs in;
    in.timing = TimingOf(info);
    in.dPclkMHz = info.dPclkMHz;
    in.nPixelFormatIndex = PixelFormatIndexFromCode(info.nPixelFormat);
    in.nLaneIndex = info.nLaneIndex;
    in.dDataRateMbps = info.dDataRateMbps;
    in.bContinuousClock = info.bContinuousClock != 0;
    in.nActiveWidth = info.nActiveWidth;
    in.nActiveHeight = info.nActiveHeight;
    return in;
}

double LineBusyNs(std::int64_t pixelsPerLine, int formatIndex, int lanes, double rateMbps, bool continuousClock) {
    return LaneBurstNs(LineLaneBytes(pixelsPerLine, formatIndex, lanes), UiNs(rateMbps)) +
           LineOverheadNs(rateMbps, continuousClock);
}

std::int64_t LineLaneBytes(std::int64_t pixelsPerLine, int formatIndex, int lanes) {
    return LaneBytes(CeilDiv(pixelsPerLine * BitsPerPixel(formatIndex), 8), lanes);
}

LinkRate LinkRateOf(double rateMbps) {
    LinkRate rate;
    rate.rateMbps = rateMbps;
    rate.uiNs = UiNs(rateMbps);
    rate.overheadNs[0] = LineOverheadNs(rateMbps, false);
    rate.overheadNs[1] = LineOverheadNs(rateMbps, true);
    return rate;
}

double LineBusyNs(std::int64_t laneBytes, const LinkRate& rate, bool continuousClock) {
    return LaneBurstNs(laneBytes, rate.uiNs) + rate.overheadNs[continuousClock ? 1 : 0];
}

LinkReport CheckRecord(const sQIVSettingInfo2& info, const DeviceClocks& clocks) {
    LinkInputs in = LinkInputsOf(info);
    in.pclkListMHz = clocks.pclkMHz;
    in.dataRateListMbps = clocks.dataRateMbps;
    LinkReport report = CheckLink(in);
    AddRecordFindings(info, clocks, report);
    return report;
}

double LineOverheadNs(double rateMbps, bool continuousClock) {
    const double ui = UiNs(rateMbps);
    // LPX, HS-PREPARE + HS-ZERO + 10 UI, the sync byte, HS-TRAIL, HS-EXIT.
    double ns = kLpxNs + kHsPrepareZeroNs + 10.0 * ui + 8.0 * ui + std::max(8.0 * ui, kHsTrailNs + 4.0 * ui) + kHsExitNs;
    if (!continuousClock) {
        // LPX, CLK-PREPARE + CLK-ZERO, CLK-PRE, CLK-POST, CLK-TRAIL, HS-EXIT.
        ns += kLpxNs + kClkPrepareZeroNs + 8.0 * ui + kClkPostNs + 52.0 * ui + kClkTrailNs + kHsExitNs;
    }
    return ns;
}

const Finding* LinkReport::FirstProblem() const {
    for (const Finding& f : findings)
        if (f.severity != Severity::Info) return &f;
    return nullptr;
}

bool LinkReport::HasError() const {
    return std::any_of(findings.begin(), findings.end(), [](const Finding& f) { return f.severity == Severity::Error; });
}

bool LinkReport::HasWarning() const {
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding& f) { return f.severity == Severity::Warning; });
}

LinkReport CheckLink(const LinkInputs& in) {
    LinkReport report;
    LinkFigures& link = report.link;
    const TimingValues& t = in.timing;
    std::vector<Finding> errors, warnings, infos;

    // --- figures -------------------------------------------------------------
    const int format = NormalisedFormatIndex(in.nPixelFormatIndex);
    link.pixelsPerLine = std::int64_t{t.nDEPP} * PixelsPerPclk(format);
    link.bitsPerPixel = BitsPerPixel(format);
    if (link.pixelsPerLine >= 0) link.payloadBytes = CeilDiv(link.pixelsPerLine * link.bitsPerPixel, 8);
    if (in.nLaneIndex >= 0 && in.nLaneIndex <= 3) link.lanes = in.nLaneIndex + 1;

    const bool pclkOk = IsUsable(in.dPclkMHz);
    const bool rateOk = IsUsable(in.dDataRateMbps);
    const std::int64_t linePclk = LineLength(t);
    if (pclkOk && linePclk > 0) {
        const double lineNs = LineTimeNs(linePclk, in.dPclkMHz);
        if (IsUsable(lineNs)) link.lineNs = lineNs;
    }
    if (rateOk) {
        // A rate so small that one UI overflows has no figures.
        const double overhead = LineOverheadNs(in.dDataRateMbps, in.bContinuousClock);
        if (IsUsable(overhead)) link.overheadNs = overhead;
        const double hz = std::round(in.dDataRateMbps * 1e6 / 2.0);
        if (hz < 9.2e18) link.linkFrequencyHz = static_cast<std::int64_t>(hz);
    }
    if (link.payloadBytes && link.lanes) {
        link.laneBytes = LaneBytes(*link.payloadBytes, *link.lanes);
        if (link.overheadNs) {
            const double burst = LaneBurstNs(*link.laneBytes, UiNs(in.dDataRateMbps));
            if (std::isfinite(burst)) link.burstNs = burst;
        }
    }
    if (link.burstNs && link.overheadNs && link.lineNs) {
        link.utilisation = LineLoad(*link.burstNs + *link.overheadNs, *link.lineNs);
        const double load = *link.utilisation;
        link.verdict = load <= kLoadOkLimit ? Verdict::Ok : load <= kLoadTightLimit ? Verdict::Tight : Verdict::Over;
    }
    if (link.payloadBytes && link.lineNs) {
        const LoadInputs load{*link.payloadBytes, *link.lineNs, in.bContinuousClock};
        // The smallest listed rate with the chosen lanes, and the fewest lanes
        // at the chosen rate, whose load stays within `limit`.
        const auto smallestRate = [&](double limit) {
            std::optional<double> best;
            for (double rate : in.dataRateListMbps) {
                if (!IsUsable(rate) || LoadAt(load, rate, *link.lanes) > limit) continue;
                if (!best || rate < *best) best = rate;
            }
            return best;
        };
        const auto fewestLanes = [&](double limit) -> std::optional<int> {
            for (int lanes = 1; lanes <= 4; ++lanes)
                if (LoadAt(load, in.dDataRateMbps, lanes) <= limit) return lanes;
            return std::nullopt;
        };
        if (link.lanes) {
            link.minListedRateMbps = smallestRate(kLoadTightLimit);
            link.okRateMbps = smallestRate(kLoadOkLimit);
            // Never the entry already chosen (compared as the list shows it).
            if (link.okRateMbps && rateOk &&
                IsListedClock(in.dDataRateMbps, {*link.okRateMbps}, kDataRateDecimals))
                link.okRateMbps.reset();
        }
        if (rateOk) {
            link.minLanes = fewestLanes(kLoadTightLimit);
            link.okLanes = fewestLanes(kLoadOkLimit);
            if (link.okLanes && link.lanes && *link.okLanes == *link.lanes) link.okLanes.reset();
        }
    }

    // --- findings ------------------------------------------------------------
    const std::string nonPositive = NonPositiveValues(t);
    if (!nonPositive.empty())
        errors.push_back({Severity::Error, "nonpositive",
                          "Not a frame: " + nonPositive +
                              " (counts must be positive, start positions not negative)"});

    std::string badClocks;
    if (!pclkOk) badClocks = "PCLK " + Real(in.dPclkMHz) + " MHz";
    if (!rateOk) badClocks += (badClocks.empty() ? "" : " and ") + ("data rate " + Real(in.dDataRateMbps) + " Mbps");
    if (!badClocks.empty())
        errors.push_back({Severity::Error, "clock-invalid", "No usable clock: " + badClocks + " (must be positive)"});

    const std::int64_t frame = FrameLength(t);
    const std::string frameText = "VSSP + VSPP = " + Int(t.nVSSP) + " + " + Int(t.nVSPP) + " = " + Int(frame) + " PCLK";
    // Where the last pulse ends: the idle after it may run past the frame
    // end, where the signal is low anyway (a standard timing's last HS idle
    // is the next frame's first sync).
    const std::int64_t deEnd =
        SatAdd(SatAdd(t.nDESP, SatMul(std::int64_t{t.nDEPR} - 1, std::int64_t{t.nDEPP} + t.nDEIP)), t.nDEPP);
    if (deEnd > frame)
        errors.push_back({Severity::Error, "de-overrun",
                          "Active lines end after the frame: DESP + (DEPR - 1) x (DEPP + DEIP) + DEPP = " +
                              Int(t.nDESP) + " + " + Int(std::int64_t{t.nDEPR} - 1) + " x (" + Int(t.nDEPP) + " + " +
                              Int(t.nDEIP) + ") + " + Int(t.nDEPP) + " = " + Int(deEnd) + " PCLK > " + frameText});
    const std::int64_t hsEnd = SatAdd(SatAdd(t.nHSSP, SatMul(std::int64_t{t.nHSPR} - 1, linePclk)), t.nHSPP);
    if (hsEnd > frame)
        errors.push_back({Severity::Error, "hs-overrun",
                          "HS pulses end after the frame: HSSP + (HSPR - 1) x (HSIP + HSPP) + HSPP = " +
                              Int(t.nHSSP) + " + " + Int(std::int64_t{t.nHSPR} - 1) + " x (" + Int(t.nHSIP) + " + " +
                              Int(t.nHSPP) + ") + " + Int(t.nHSPP) + " = " + Int(hsEnd) + " PCLK > " + frameText});

    if (nonPositive.empty() && badClocks.empty() && link.verdict && *link.verdict != Verdict::Ok) {
        const std::string load = LineNeedText(link, in.dDataRateMbps);
        if (*link.verdict == Verdict::Over)
            errors.push_back({Severity::Error, "link-over", "Link over: " + load});
        else
            warnings.push_back({Severity::Warning, "link-tight", "Link tight: " + load + ", " + SpareText()});
    }

    const std::int64_t deLinePclk = std::int64_t{t.nDEPP} + t.nDEIP;
    if (linePclk != deLinePclk)
        warnings.push_back({Severity::Warning, "line-mismatch",
                            "HS line HSIP + HSPP = " + Int(t.nHSIP) + " + " + Int(t.nHSPP) + " = " + Int(linePclk) +
                                " PCLK differs from DE line DEPP + DEIP = " + Int(t.nDEPP) + " + " + Int(t.nDEIP) +
                                " = " + Int(deLinePclk) + " PCLK"});
    if (!link.lanes)
        warnings.push_back({Severity::Warning, "lanes-unset",
                            "No lane count: lane index " + Int(in.nLaneIndex) + " names none of 1 to 4 lanes"});
    if (pclkOk && !IsListedClock(in.dPclkMHz, in.pclkListMHz, kPclkDecimals))
        warnings.push_back({Severity::Warning, "clock-unlisted",
                            "PCLK " + Real(in.dPclkMHz) + " MHz is not one of the device's pixel clocks"});
    if (rateOk && !IsListedClock(in.dDataRateMbps, in.dataRateListMbps, kDataRateDecimals))
        warnings.push_back({Severity::Warning, "clock-unlisted",
                            "Data rate " + Real(in.dDataRateMbps) + " Mbps is not one of the device's data rates"});

    std::string sizes;
    if (in.nActiveWidth != t.nDEPP) sizes = "Width " + Int(in.nActiveWidth) + " differs from DEPP " + Int(t.nDEPP);
    if (in.nActiveHeight != t.nDEPR)
        sizes += (sizes.empty() ? "" : ", ") + ("Height " + Int(in.nActiveHeight) + " differs from DEPR " + Int(t.nDEPR));
    if (!sizes.empty()) infos.push_back({Severity::Info, "size-mismatch", sizes});

    report.findings = std::move(errors);
    report.findings.insert(report.findings.end(), warnings.begin(), warnings.end());
    report.findings.insert(report.findings.end(), infos.begin(), infos.end());
    return report;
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

std::string VerdictText(const LinkFigures& link) {
    if (!link.verdict) return "No link figures";
    switch (*link.verdict) {
    case Verdict::Ok: return VerdictWord(Verdict::Ok);
    case Verdict::Tight: return std::string(VerdictWord(Verdict::Tight)) + ": " + SpareText();
    case Verdict::Over: break;
    }
    std::string ways;
    if (link.minListedRateMbps) ways = Real(*link.minListedRateMbps) + " Mbps";
    if (link.minLanes) ways += (ways.empty() ? "" : " or ") + LanesText(*link.minLanes);
    const std::string over = VerdictWord(Verdict::Over);
    if (ways.empty()) return over + ": no listed rate or lane count fits";
    return over + ": needs " + ways;
}

}  // namespace qiv

namespace qiv {

std::vector<std::string> FormNormalisations(const sQIVSettingInfo2& loaded, const sQIVSettingInfo2& now,
                                            const DeviceClocks& clocks) {
    std::vector<std::string> notes;

    // The data-rate list shows a listed rate by its entry and stores the
    // entry's text; without an entry the store writes 800 Mbps.
    const std::optional<double> rate = ListedValue(loaded.dDataRateMbps, clocks.dataRateMbps, kDataRateDecimals);
    const double rateWritten = rate.value_or(kDefaultDataRateMbps);
    if (StillChanges(loaded.dDataRateMbps, rateWritten, now.dDataRateMbps)) {
        notes.push_back("Data rate " + Real(loaded.dDataRateMbps) +
                        (rate ? " Mbps shows as " + numtext::FormatFixed(loaded.dDataRateMbps, kDataRateDecimals)
                              : std::string(" Mbps is not a device rate")) +
                        "; Apply writes " + Real(rateWritten) + " Mbps");
    }
    // A PCLK without an entry stays as it is; one with an entry is stored as
    // the entry's text.
    if (const auto pclk = ListedValue(loaded.dPclkMHz, clocks.pclkMHz, kPclkDecimals);
        pclk && StillChanges(loaded.dPclkMHz, *pclk, now.dPclkMHz)) {
        notes.push_back("PCLK " + Real(loaded.dPclkMHz) + " MHz shows as " +
                        numtext::FormatFixed(loaded.dPclkMHz, kPclkDecimals) + "; Apply writes " + Real(*pclk) +
                        " MHz");
    }
    const std::int32_t lanes = LaneIndexForList(loaded.nLaneIndex);
    if (StillChanges(loaded.nLaneIndex, lanes, now.nLaneIndex))
        notes.push_back("Lane index " + Int(loaded.nLaneIndex) + " names no lane count; Apply writes -1 (no lanes)");
    const std::int32_t byteSwap = ByteSwapIndexForList(loaded.nByteSwap);
    if (StillChanges(loaded.nByteSwap, byteSwap, now.nByteSwap)) {
        notes.push_back("Byte swap " + Int(loaded.nByteSwap) + " is not a byte order; Apply writes " + Int(byteSwap) +
                        " (" + kByteSwapNames[byteSwap] + ")");
    }
    const int format = PixelFormatIndexFromCode(loaded.nPixelFormat);
    const std::int32_t code = PixelFormatCodeFromIndex(format);
    if (StillChanges(loaded.nPixelFormat, code, now.nPixelFormat)) {
        notes.push_back("Pixel format code " + Int(loaded.nPixelFormat) + " has no entry; Apply writes " + Int(code) +
                        " (" + kPixelFormatNames[format] + ")");
    }
    const std::pair<std::int32_t, std::int32_t> bits{loaded.nBusBits, loaded.nWordBits};
    const std::pair<std::int32_t, std::int32_t> bitsWritten{BusBitsFromIndex(format), WordBitsFromIndex(format)};
    if (StillChanges(bits, bitsWritten, {now.nBusBits, now.nWordBits})) {
        notes.push_back("BusBits " + Int(bits.first) + " and WordBits " + Int(bits.second) + " do not match " +
                        kPixelFormatNames[format] + "; Apply writes " + Int(bitsWritten.first) + " and " +
                        Int(bitsWritten.second));
    }
    const std::int32_t sync = PackExtSync(UnpackExtSync(loaded.nExtSyncMode));
    if (StillChanges(loaded.nExtSyncMode, sync, now.nExtSyncMode)) {
        notes.push_back("ExtSyncMode " + Int(loaded.nExtSyncMode) +
                        " has bits outside mode, polarity and stretch; Apply writes " + Int(sync));
    }
    const std::int32_t clock = loaded.bContinuousClock != 0 ? 1 : 0;
    if (StillChanges(loaded.bContinuousClock, clock, now.bContinuousClock))
        notes.push_back("ContinuousClock " + Int(loaded.bContinuousClock) + " is neither 0 nor 1; Apply writes 1");
    return notes;
}

std::vector<std::string> SizeNormalisations(const sQIVSettingInfo2& loaded, const sQIVSettingInfo2& now) {
    std::vector<std::string> notes;
    if (StillChanges(loaded.nActiveWidth, loaded.nDEPP, now.nActiveWidth)) {
        notes.push_back("Width " + Int(loaded.nActiveWidth) + " differs from DEPP " + Int(loaded.nDEPP) +
                        "; Apply writes " + Int(loaded.nDEPP));
    }
    if (StillChanges(loaded.nActiveHeight, loaded.nDEPR, now.nActiveHeight)) {
        notes.push_back("Height " + Int(loaded.nActiveHeight) + " differs from DEPR " + Int(loaded.nDEPR) +
                        "; Apply writes " + Int(loaded.nDEPR));
    }
    const std::int32_t width = FrameWidth(loaded.nHSIP, loaded.nHSPP);
    if (StillChanges(loaded.nFrameWidth, width, now.nFrameWidth)) {
        notes.push_back("FrameWidth " + Int(loaded.nFrameWidth) + " differs from HSIP + HSPP = " + Int(width) +
                        "; Apply writes " + Int(width));
    }
    const std::int32_t height = FrameHeight(loaded.nVSSP, loaded.nVSPP);
    if (StillChanges(loaded.nFrameHeight, height, now.nFrameHeight)) {
        notes.push_back("FrameHeight " + Int(loaded.nFrameHeight) + " differs from VSSP + VSPP = " + Int(height) +
                        "; Apply writes " + Int(height));
    }
    return notes;
}

std::string JoinSentences(const std::vector<std::string>& sentences) {
    std::string text;
    for (const std::string& sentence : sentences) {
        if (!text.empty()) text += ". ";
        text += sentence;
    }
    return text;
}

namespace {

void AddRecordFindings(const sQIVSettingInfo2& info, const DeviceClocks& clocks, LinkReport& report) {
    // The frame size as the page makes it: 32-bit sums of the timing values.
    std::string stale;
    const std::int32_t width = FrameWidth(info.nHSIP, info.nHSPP);
    const std::int32_t height = FrameHeight(info.nVSSP, info.nVSPP);
    if (info.nFrameWidth != width)
        stale = "FrameWidth " + Int(info.nFrameWidth) + " differs from HSIP + HSPP = " + Int(width);
    if (info.nFrameHeight != height) {
        stale += (stale.empty() ? "" : ", ") +
                 ("FrameHeight " + Int(info.nFrameHeight) + " differs from VSSP + VSPP = " + Int(height));
    }
    if (!stale.empty()) {
        report.findings.push_back(
            {Severity::Info, "frame-stale", stale + "; the dialog shows and the next Apply writes the sums"});
    }
    const std::vector<std::string> normalised = FormNormalisations(info, info, clocks);
    if (!normalised.empty())
        report.findings.push_back({Severity::Info, "form-normalises", JoinSentences(normalised)});
}

}  // namespace
}  // namespace qiv
