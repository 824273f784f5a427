#include "LinkCheck.h"

#include "ReceiverCheck.h"
#include "numtext.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

namespace qiv {

namespace {

// A long packet adds a 4-byte header and a 2-byte footer to the payload.
constexpr std::int64_t kPacketOverheadBytes = 6;

// D-PHY minimum times of one burst, as the D-PHY standard's global
// operation timing table gives them: a part in ns and a part in unit
// intervals (UI, one bit on one lane) each, added in LineOverheadNs.
// Data lane: LPX; HS-PREPARE + HS-ZERO, 145 ns + 10 UI; the sync byte,
// 8 UI; HS-TRAIL, the longer of 8 UI and 60 ns + 4 UI; HS-EXIT.
constexpr double kLpxNs = 50.0;
constexpr double kHsPrepareZeroNs = 145.0;
constexpr double kHsPrepareZeroUi = 10.0;
constexpr double kSyncByteUi = 8.0;
constexpr double kHsTrailMinUi = 8.0;
constexpr double kHsTrailNs = 60.0;
constexpr double kHsTrailUi = 4.0;
constexpr double kHsExitNs = 100.0;
// Clock lane, only without continuous clock: LPX; CLK-PREPARE + CLK-ZERO;
// CLK-PRE, 8 UI; CLK-POST, 60 ns + 52 UI; CLK-TRAIL; HS-EXIT.
constexpr double kClkPrepareZeroNs = 300.0;
constexpr double kClkPreUi = 8.0;
constexpr double kClkPostNs = 60.0;
constexpr double kClkPostUi = 52.0;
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

// One UI (a bit on one lane) at `rateMbps`, in ns.
double UiNs(double rateMbps) { return 1000.0 / rateMbps; }

double LaneBurstNs(std::int64_t laneBytes, double uiNs) { return static_cast<double>(laneBytes) * 8.0 * uiNs; }

// The value a clock list's store gives back for `value`: the text its entry
// shows, read back.
double AsListShows(double value, int decimals) { return numtext::ToDouble(numtext::FormatFixed(value, decimals)); }

// Whether a note about a value still holds: the value needs a change
// (`loaded` != `written`) and what the page would store now is the loaded
// value or the written one.
template <typename T>
bool StillChanges(const T& loaded, const T& written, const T& now) {
    return loaded != written && (now == loaded || now == written);
}

// --- the figures -----------------------------------------------------------------

// The ways out to a load of 1.0 and to ok, from the line's payload and time.
void AddWaysOut(const LinkInputs& in, LinkFigures& link) {
    if (!link.payloadBytes || !link.lineNs) return;
    const bool rateOk = IsUsable(in.dDataRateMbps);
    LineOnLink line;
    line.payloadBytes = *link.payloadBytes;
    line.lineNs = *link.lineNs;
    line.continuousClock = in.bContinuousClock;
    line.lanes = link.lanes;
    if (rateOk) line.rate = LinkRateOf(in.dDataRateMbps);
    LinkChoices allowed = DeviceLinkChoices(in.dataRateListMbps);
    if (in.receiver) {
        allowed = ReceiverLinkChoices(std::move(allowed), *in.receiver);
        // A rate the receiver refuses is refused whatever the lane count: no
        // lane count is a way out at it, as no rate is at a refused lane
        // count.
        if (!ReceiverTakesRate(*in.receiver, in.dDataRateMbps)) line.rate.reset();
    }
    const WaysOut fits = FindWaysOut(line, kLoadTightLimit, allowed);
    WaysOut ok = FindWaysOut(line, kLoadOkLimit, allowed);
    // The way out to ok is never what is already chosen (a rate compared as
    // the list shows it).
    if (ok.rateMbps && rateOk && IsListedClock(in.dDataRateMbps, {*ok.rateMbps}, kDataRateDecimals))
        ok.rateMbps.reset();
    if (ok.lanes && link.lanes && *ok.lanes == *link.lanes) ok.lanes.reset();
    link.minListedRateMbps = fits.rateMbps;
    link.minLanes = fits.lanes;
    link.okRateMbps = ok.rateMbps;
    link.okLanes = ok.lanes;
}

LinkFigures MeasureLink(const LinkInputs& in) {
    LinkFigures link;
    const TimingValues& t = in.timing;
    const int format = NormalisedFormatIndex(in.nPixelFormatIndex);
    link.pixelsPerLine = std::int64_t{t.nDEPP} * PixelsPerPclk(format);
    link.bitsPerPixel = BitsPerPixel(format);
    if (link.pixelsPerLine >= 0) link.payloadBytes = LinePayloadBytes(link.pixelsPerLine, format);
    link.lanes = LanesOfIndex(in.nLaneIndex);
    link.dataRateMbps = in.dDataRateMbps;

    const std::int64_t linePclk = LineLength(t);
    if (IsUsable(in.dPclkMHz) && linePclk > 0) {
        const double lineNs = LineTimeNs(linePclk, in.dPclkMHz);
        if (IsUsable(lineNs)) link.lineNs = lineNs;
    }
    if (IsUsable(in.dDataRateMbps)) {
        // A rate so small that one UI overflows has no figures.
        const double overhead = LineOverheadNs(in.dDataRateMbps, in.bContinuousClock);
        if (IsUsable(overhead)) link.overheadNs = overhead;
        const double hz = std::round(in.dDataRateMbps * 1e6 / 2.0);
        if (hz < 9.2e18) link.linkFrequencyHz = static_cast<std::int64_t>(hz);
    }
    if (link.payloadBytes && link.lanes) {
        link.laneBytes = LaneBytesOf(*link.payloadBytes, *link.lanes);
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
    AddWaysOut(in, link);
    return link;
}

// --- the checks --------------------------------------------------------------------

// What the checks judge: the inputs and their figures, and for CheckRecord
// the record as the file holds it with the device's clocks.
struct CheckSubject {
    const LinkInputs& in;
    const LinkFigures& link;
    const sQIVSettingInfo2* record = nullptr;
    const DeviceClocks* clocks = nullptr;
};

// One check: adds the findings it makes to `found`, which holds what the
// checks before it found.
using Check = void (*)(const CheckSubject& subject, std::vector<Finding>& found);

bool Found(const std::vector<Finding>& found, FindingCode code) {
    return std::any_of(found.begin(), found.end(), [code](const Finding& f) { return f.code == code; });
}

void AddIfAny(std::vector<Finding>& found, Finding&& finding) {
    if (!finding.values.empty() || !finding.notes.empty()) found.push_back(std::move(finding));
}

// nonpositive: the seven counts must be positive, the three start positions
// not negative.
void CheckCounts(const CheckSubject& s, std::vector<Finding>& found) {
    Finding f(FindingCode::NonPositive);
    for (const TimingField& field : kTimingFields) {
        const bool start = field.value == &TimingValues::nVSSP || field.value == &TimingValues::nHSSP ||
                           field.value == &TimingValues::nDESP;
        const std::int32_t value = s.in.timing.*field.value;
        if (start ? value < 0 : value <= 0) f.Add(field.name, value);
    }
    AddIfAny(found, std::move(f));
}

// clock-invalid: the PCLK and the data rate must be positive and finite.
void CheckClocks(const CheckSubject& s, std::vector<Finding>& found) {
    Finding f(FindingCode::ClockInvalid);
    if (!IsUsable(s.in.dPclkMHz)) f.AddReal("PCLK", s.in.dPclkMHz);
    if (!IsUsable(s.in.dDataRateMbps)) f.AddReal("data rate", s.in.dDataRateMbps);
    AddIfAny(found, std::move(f));
}

// de-overrun, hs-overrun: where the last pulse of a train ends, against the
// frame. The idle after it may run past the frame end, where the signal is
// low anyway (a standard timing's last HS idle is the next frame's first
// sync).
void CheckTrainEnds(const CheckSubject& s, std::vector<Finding>& found) {
    const TimingValues& t = s.in.timing;
    const std::int64_t frame = FrameLength(t);
    const auto train = [&](FindingCode code, const char* start, std::int32_t startPclk, const char* repeats,
                           std::int32_t count, const char* first, std::int32_t firstPclk, const char* second,
                           std::int32_t secondPclk, std::int32_t pulsePclk) {
        const std::int64_t end = SatAdd(
            SatAdd(startPclk, SatMul(std::int64_t{count} - 1, std::int64_t{firstPclk} + secondPclk)), pulsePclk);
        if (end <= frame) return;
        Finding f(code);
        f.Add(start, startPclk);
        f.Add(repeats, count);
        f.Add(first, firstPclk);
        f.Add(second, secondPclk);
        f.Add("end", end);
        f.Add("VSSP", t.nVSSP);
        f.Add("VSPP", t.nVSPP);
        f.Add("frame", frame);
        found.push_back(std::move(f));
    };
    train(FindingCode::DeOverrun, "DESP", t.nDESP, "DEPR", t.nDEPR, "DEPP", t.nDEPP, "DEIP", t.nDEIP, t.nDEPP);
    train(FindingCode::HsOverrun, "HSSP", t.nHSSP, "HSPR", t.nHSPR, "HSIP", t.nHSIP, "HSPP", t.nHSPP, t.nHSPP);
}

// link-over, link-tight: the verdict, unless the values or the clocks make
// no frame to judge.
void CheckLoad(const CheckSubject& s, std::vector<Finding>& found) {
    const LinkFigures& link = s.link;
    if (Found(found, FindingCode::NonPositive) || Found(found, FindingCode::ClockInvalid)) return;
    if (!link.verdict || *link.verdict == Verdict::Ok) return;
    Finding f(*link.verdict == Verdict::Over ? FindingCode::LinkOver : FindingCode::LinkTight);
    f.AddReal("busy", *link.burstNs + *link.overheadNs);
    f.AddReal("line", *link.lineNs);
    f.AddReal("load", *link.utilisation);
    f.AddReal("data rate", s.in.dDataRateMbps);
    f.Add("lanes", *link.lanes);
    found.push_back(std::move(f));
}

// line-mismatch: HS and DE lines of one length.
void CheckLineLengths(const CheckSubject& s, std::vector<Finding>& found) {
    const TimingValues& t = s.in.timing;
    const std::int64_t hsLine = LineLength(t);
    const std::int64_t deLine = std::int64_t{t.nDEPP} + t.nDEIP;
    if (hsLine == deLine) return;
    Finding f(FindingCode::LineMismatch);
    f.Add("HSIP", t.nHSIP);
    f.Add("HSPP", t.nHSPP);
    f.Add("HS line", hsLine);
    f.Add("DEPP", t.nDEPP);
    f.Add("DEIP", t.nDEIP);
    f.Add("DE line", deLine);
    found.push_back(std::move(f));
}

// lanes-unset: a lane index that names a lane count.
void CheckLanes(const CheckSubject& s, std::vector<Finding>& found) {
    if (s.link.lanes) return;
    Finding f(FindingCode::LanesUnset);
    f.Add("lane index", s.in.nLaneIndex);
    found.push_back(std::move(f));
}

// clock-unlisted: a usable PCLK and data rate are entries of the device's
// lists.
void CheckListedClocks(const CheckSubject& s, std::vector<Finding>& found) {
    const LinkInputs& in = s.in;
    const auto listed = [&found](const char* name, double value, const std::vector<double>& list, int decimals) {
        if (!IsUsable(value) || IsListedClock(value, list, decimals)) return;
        Finding f(FindingCode::ClockUnlisted);
        f.AddReal(name, value);
        found.push_back(std::move(f));
    };
    listed("PCLK", in.dPclkMHz, in.pclkListMHz, kPclkDecimals);
    listed("data rate", in.dDataRateMbps, in.dataRateListMbps, kDataRateDecimals);
}

// size-mismatch: Width and Height as DEPP and DEPR.
void CheckSizes(const CheckSubject& s, std::vector<Finding>& found) {
    const LinkInputs& in = s.in;
    Finding f(FindingCode::SizeMismatch);
    if (in.nActiveWidth != in.timing.nDEPP) {
        f.Add("Width", in.nActiveWidth);
        f.Add("DEPP", in.timing.nDEPP);
    }
    if (in.nActiveHeight != in.timing.nDEPR) {
        f.Add("Height", in.nActiveHeight);
        f.Add("DEPR", in.timing.nDEPR);
    }
    AddIfAny(found, std::move(f));
}

// frame-stale: the record's frame size as the page makes it, 32-bit sums of
// the timing values.
void CheckFrameSums(const CheckSubject& s, std::vector<Finding>& found) {
    if (!s.record) return;
    const sQIVSettingInfo2& info = *s.record;
    const std::int32_t width = FrameWidth(info.nHSIP, info.nHSPP);
    const std::int32_t height = FrameHeight(info.nVSSP, info.nVSPP);
    Finding f(FindingCode::FrameStale);
    if (info.nFrameWidth != width) {
        f.Add("FrameWidth", info.nFrameWidth);
        f.Add("HSIP + HSPP", width);
    }
    if (info.nFrameHeight != height) {
        f.Add("FrameHeight", info.nFrameHeight);
        f.Add("VSSP + VSPP", height);
    }
    AddIfAny(found, std::move(f));
}

// form-normalises: the record's values that the settings page's form
// cannot show, in one finding.
void CheckFormValues(const CheckSubject& s, std::vector<Finding>& found) {
    if (!s.record || !s.clocks) return;
    Finding f(FindingCode::FormNormalises);
    f.notes = FormNormalisations(*s.record, *s.record, *s.clocks);
    AddIfAny(found, std::move(f));
}

// rx-: what the chosen receiver refuses; the frame's figures only when
// there is a frame and a clock to judge.
void CheckReceiver(const CheckSubject& s, std::vector<Finding>& found) {
    if (!s.in.receiver) return;
    const bool frame = !Found(found, FindingCode::NonPositive) && !Found(found, FindingCode::ClockInvalid);
    AddReceiverFindings(s.in, s.link, frame, found);
}

// The checks in the order they run.
constexpr Check kChecks[] = {
    CheckCounts,       CheckClocks, CheckTrainEnds, CheckLoad,       CheckLineLengths, CheckLanes,
    CheckListedClocks, CheckSizes,  CheckFrameSums, CheckFormValues, CheckReceiver,
};

LinkReport RunChecks(const LinkInputs& in, const sQIVSettingInfo2* record, const DeviceClocks* clocks) {
    LinkReport report;
    report.link = MeasureLink(in);
    const CheckSubject subject{in, report.link, record, clocks};
    for (const Check check : kChecks) check(subject, report.findings);
    std::stable_sort(report.findings.begin(), report.findings.end(), [](const Finding& a, const Finding& b) {
        return SeverityOf(a.code) < SeverityOf(b.code);
    });
    return report;
}

}  // namespace

std::optional<std::size_t> ListedIndex(double value, const std::vector<double>& list, int decimals) {
    const std::string text = numtext::FormatFixed(value, decimals);
    for (std::size_t i = 0; i < list.size(); ++i)
        if (numtext::FormatFixed(list[i], decimals) == text) return i;
    return std::nullopt;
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

std::int64_t LinePayloadBytes(std::int64_t pixelsPerLine, int formatIndex) {
    return CeilDiv(pixelsPerLine * BitsPerPixel(formatIndex), 8);
}

std::int64_t LaneBytesOf(std::int64_t payloadBytes, int lanes) {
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

std::int64_t LineLaneBytes(std::int64_t pixelsPerLine, int formatIndex, int lanes) {
    return LaneBytesOf(LinePayloadBytes(pixelsPerLine, formatIndex), lanes);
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

double LineOverheadNs(double rateMbps, bool continuousClock) {
    const double ui = UiNs(rateMbps);
    double ns = kLpxNs + kHsPrepareZeroNs + kHsPrepareZeroUi * ui + kSyncByteUi * ui +
                std::max(kHsTrailMinUi * ui, kHsTrailNs + kHsTrailUi * ui) + kHsExitNs;
    if (!continuousClock)
        ns += kLpxNs + kClkPrepareZeroNs + kClkPreUi * ui + kClkPostNs + kClkPostUi * ui + kClkTrailNs + kHsExitNs;
    return ns;
}

LinkChoices DeviceLinkChoices(const std::vector<double>& dataRateListMbps) {
    LinkChoices choices;
    for (int lanes = 1; lanes <= kMaxLanes; ++lanes) choices.lanes.push_back(lanes);
    std::vector<double> rates;
    for (double rate : dataRateListMbps)
        if (IsUsable(rate)) rates.push_back(rate);
    std::sort(rates.begin(), rates.end());
    for (double rate : rates) choices.rates.push_back(LinkRateOf(rate));
    return choices;
}

bool ReceiverTakesLanes(const ReceiverProfile& receiver, int lanes) {
    return !receiver.lanes || std::find(receiver.lanes->begin(), receiver.lanes->end(), lanes) != receiver.lanes->end();
}

bool ReceiverTakesRate(const ReceiverProfile& receiver, double rateMbps) {
    return !receiver.rateMbps || (std::isfinite(rateMbps) && receiver.rateMbps->Contains(rateMbps));
}

LinkChoices ReceiverLinkChoices(LinkChoices device, const ReceiverProfile& receiver) {
    std::erase_if(device.lanes, [&](int lanes) { return !ReceiverTakesLanes(receiver, lanes); });
    std::erase_if(device.rates, [&](const LinkRate& rate) { return !ReceiverTakesRate(receiver, rate.rateMbps); });
    return device;
}

WaysOut FindWaysOut(const LineOnLink& line, double loadLimit, const LinkChoices& allowed) {
    WaysOut ways;
    if (!(line.lineNs > 0.0)) return ways;
    const auto fits = [&](int lanes, const LinkRate& rate) {
        const double busy = LineBusyNs(LaneBytesOf(line.payloadBytes, lanes), rate, line.continuousClock);
        return LineLoad(busy, line.lineNs) <= loadLimit;
    };
    // The link is busy the shorter, the faster the rate and the more the
    // lanes: when the fastest rate does not fit, none does.
    const bool lanesAllowed =
        line.lanes && std::find(allowed.lanes.begin(), allowed.lanes.end(), *line.lanes) != allowed.lanes.end();
    if (lanesAllowed && !allowed.rates.empty() && fits(*line.lanes, allowed.rates.back())) {
        for (const LinkRate& rate : allowed.rates) {
            if (fits(*line.lanes, rate)) {
                ways.rateMbps = rate.rateMbps;
                break;
            }
        }
    }
    if (line.rate) {
        for (int lanes : allowed.lanes) {
            if (fits(lanes, *line.rate)) {
                ways.lanes = lanes;
                break;
            }
        }
    }
    return ways;
}

const Finding* LinkReport::FirstProblem() const {
    for (const Finding& f : findings)
        if (SeverityOf(f.code) != Severity::Info) return &f;
    return nullptr;
}

bool LinkReport::HasError() const {
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding& f) { return SeverityOf(f.code) == Severity::Error; });
}

bool LinkReport::HasWarning() const {
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding& f) { return SeverityOf(f.code) == Severity::Warning; });
}

std::size_t LinkReport::ReceiverFindings() const {
    return static_cast<std::size_t>(std::count_if(findings.begin(), findings.end(), [](const Finding& f) {
        return FamilyOf(f.code) == FindingFamily::Receiver;
    }));
}

LinkReport CheckLink(const LinkInputs& in) { return RunChecks(in, nullptr, nullptr); }

LinkReport CheckRecord(const sQIVSettingInfo2& info, const DeviceClocks& clocks, const ReceiverProfile* receiver) {
    LinkInputs in = LinkInputsOf(info);
    in.receiver = receiver;
    in.pclkListMHz = clocks.pclkMHz;
    in.dataRateListMbps = clocks.dataRateMbps;
    return RunChecks(in, &info, &clocks);
}

std::vector<ApplyNote> FormNormalisations(const sQIVSettingInfo2& loaded, const sQIVSettingInfo2& now,
                                          const DeviceClocks& clocks) {
    std::vector<ApplyNote> notes;
    const auto note = [&notes](NoteCode code, auto held, auto written) -> ApplyNote& {
        ApplyNote& n = notes.emplace_back(code);
        if constexpr (std::is_floating_point_v<decltype(held)>) {
            n.AddReal("held", held);
            n.AddReal("written", written);
        } else {
            n.Add("held", held);
            n.Add("written", written);
        }
        return n;
    };

    // The data-rate list shows a listed rate by its entry and stores the
    // entry's text; without an entry the store writes 800 Mbps.
    const bool rateListed = IsListedClock(loaded.dDataRateMbps, clocks.dataRateMbps, kDataRateDecimals);
    const double rateWritten =
        rateListed ? AsListShows(loaded.dDataRateMbps, kDataRateDecimals) : kDefaultDataRateMbps;
    if (StillChanges(loaded.dDataRateMbps, rateWritten, now.dDataRateMbps))
        note(rateListed ? NoteCode::DataRateRounded : NoteCode::DataRateUnlisted, loaded.dDataRateMbps, rateWritten);
    // A PCLK without an entry stays as it is; one with an entry is stored as
    // the entry's text.
    if (IsListedClock(loaded.dPclkMHz, clocks.pclkMHz, kPclkDecimals)) {
        const double pclkWritten = AsListShows(loaded.dPclkMHz, kPclkDecimals);
        if (StillChanges(loaded.dPclkMHz, pclkWritten, now.dPclkMHz))
            note(NoteCode::PclkRounded, loaded.dPclkMHz, pclkWritten);
    }
    const std::int32_t lanes = LaneIndexForList(loaded.nLaneIndex);
    if (StillChanges(loaded.nLaneIndex, lanes, now.nLaneIndex)) note(NoteCode::LaneIndex, loaded.nLaneIndex, lanes);
    const std::int32_t byteSwap = ByteSwapIndexForList(loaded.nByteSwap);
    if (StillChanges(loaded.nByteSwap, byteSwap, now.nByteSwap)) note(NoteCode::ByteSwap, loaded.nByteSwap, byteSwap);
    const int format = PixelFormatIndexFromCode(loaded.nPixelFormat);
    const std::int32_t code = PixelFormatCodeFromIndex(format);
    if (StillChanges(loaded.nPixelFormat, code, now.nPixelFormat))
        note(NoteCode::PixelFormatCode, loaded.nPixelFormat, code).Add("format", format);
    const std::pair<std::int32_t, std::int32_t> bits{loaded.nBusBits, loaded.nWordBits};
    const std::pair<std::int32_t, std::int32_t> bitsWritten{BusBitsFromIndex(format), WordBitsFromIndex(format)};
    if (StillChanges(bits, bitsWritten, {now.nBusBits, now.nWordBits})) {
        ApplyNote& n = notes.emplace_back(NoteCode::FormatBits);
        n.Add("BusBits", bits.first);
        n.Add("WordBits", bits.second);
        n.Add("BusBits written", bitsWritten.first);
        n.Add("WordBits written", bitsWritten.second);
        n.Add("format", format);
    }
    const std::int32_t sync = PackExtSync(UnpackExtSync(loaded.nExtSyncMode));
    if (StillChanges(loaded.nExtSyncMode, sync, now.nExtSyncMode))
        note(NoteCode::ExtSyncMode, loaded.nExtSyncMode, sync);
    const std::int32_t clock = loaded.bContinuousClock != 0 ? 1 : 0;
    if (StillChanges(loaded.bContinuousClock, clock, now.bContinuousClock))
        note(NoteCode::ContinuousClock, loaded.bContinuousClock, clock);
    return notes;
}

std::vector<ApplyNote> SizeNormalisations(const sQIVSettingInfo2& loaded, const sQIVSettingInfo2& now) {
    std::vector<ApplyNote> notes;
    const auto note = [&notes](NoteCode code, std::int32_t held, std::int32_t written, std::int32_t shown) {
        if (!StillChanges(held, written, shown)) return;
        ApplyNote& n = notes.emplace_back(code);
        n.Add("held", held);
        n.Add("written", written);
    };
    note(NoteCode::Width, loaded.nActiveWidth, loaded.nDEPP, now.nActiveWidth);
    note(NoteCode::Height, loaded.nActiveHeight, loaded.nDEPR, now.nActiveHeight);
    note(NoteCode::FrameWidth, loaded.nFrameWidth, FrameWidth(loaded.nHSIP, loaded.nHSPP), now.nFrameWidth);
    note(NoteCode::FrameHeight, loaded.nFrameHeight, FrameHeight(loaded.nVSSP, loaded.nVSPP), now.nFrameHeight);
    return notes;
}

}  // namespace qiv
