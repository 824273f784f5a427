// The CSI-2 link check and the timing findings.
//
// Does the line that the generator produces leave over the CSI-2 link within
// one line time, and do the ten timing values describe a frame at all? The
// check works on the values a form shows or a file holds and changes nothing.
// Standard C++ only; no input crashes, hangs or divides by zero, and sums that
// could overflow 32 bits are taken in 64 bits.
//
// Figures (absent where an input they need is missing or not positive):
//   pixels per line   DEPP x pixels per PCLK (1 for RGB888 and Raw20, else 2)
//   payload           ceil(pixels per line x bits per pixel / 8) bytes
//   lane bytes        ceil((payload + 6) / lanes): a long packet adds a 4-byte
//                     header and a 2-byte footer; needs lanes 1..4
//   burst             lane bytes x 8 x UI, UI = 1000 / data rate ns
//   overhead          the D-PHY minimum times of one line's burst (data lane,
//                     plus the clock lane without continuous clock)
//   line time         (HSIP + HSPP) x 1000 / PCLK MHz ns; needs a positive line
//   load              (burst + overhead) / line time: ok <= 0.9 < tight <= 1.0
//                     < over
//   smallest rate     the smallest listed data rate whose load <= 1.0
//   fewest lanes      the fewest lanes 1..4 whose load <= 1.0 at the rate
//   way out to ok     the same two with load <= 0.9, when not the current one
//   link frequency    rate x 10^6 / 2 Hz (D-PHY carries two bits per clock)
#pragma once

#include "TimingModel.h"
#include "numtext.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qiv {

// The verdict's load limits: ok up to kLoadOkLimit, tight up to
// kLoadTightLimit, over above.
inline constexpr double kLoadOkLimit = 0.9;
inline constexpr double kLoadTightLimit = 1.0;

// The device's selectable clocks, as the settings library lists them.
struct DeviceClocks {
    std::vector<double> pclkMHz;
    std::vector<double> dataRateMbps;
};

struct LinkInputs {
    TimingValues timing;
    double dPclkMHz = 0.0;
    int nPixelFormatIndex = 0;  // list index 0..6; anything else counts as 0
    int nLaneIndex = -1;        // 0..3 for 1..4 lanes; anything else: no lanes
    double dDataRateMbps = 0.0;
    bool bContinuousClock = true;
    std::int32_t nActiveWidth = 0;
    std::int32_t nActiveHeight = 0;
    std::vector<double> pclkListMHz;     // the device's parallel pixel clocks
    std::vector<double> dataRateListMbps;  // the device's MIPI data rates
};

// The inputs of a record (pixel format code turned into its list index).
// The device lists are left empty for the caller to fill.
LinkInputs LinkInputsOf(const sQIVSettingInfo2& info);

enum class Verdict { Ok, Tight, Over };
enum class Severity { Error, Warning, Info };

// "ok", "tight", "over"; "error", "warning", "info".
const char* VerdictName(Verdict verdict);
const char* SeverityName(Severity severity);

struct LinkFigures {
    std::int64_t pixelsPerLine = 0;
    int bitsPerPixel = 0;
    std::optional<std::int64_t> payloadBytes;
    std::optional<int> lanes;
    std::optional<std::int64_t> laneBytes;
    std::optional<double> burstNs;
    std::optional<double> overheadNs;
    std::optional<double> lineNs;
    std::optional<double> utilisation;
    std::optional<Verdict> verdict;
    std::optional<double> minListedRateMbps;
    std::optional<int> minLanes;
    // The way out to ok: the smallest listed rate (with these lanes) and the
    // fewest lanes (at this rate) whose load is at most kLoadOkLimit; absent
    // when none is, or when it is the current rate or lane count.
    std::optional<double> okRateMbps;
    std::optional<int> okLanes;
    std::optional<std::int64_t> linkFrequencyHz;
};

struct Finding {
    Severity severity = Severity::Info;
    std::string code;     // stable: "nonpositive", "de-overrun", "link-over", ...
    std::string message;  // names the values involved
};

struct LinkReport {
    LinkFigures link;
    std::vector<Finding> findings;  // errors first, then warnings, then infos

    // The first error or warning; null when there is none.
    const Finding* FirstProblem() const;
    bool HasError() const;
    bool HasWarning() const;
};

LinkReport CheckLink(const LinkInputs& in);

// The check of a record (as a file holds it) against the device's clocks:
// CheckLink, and what opening the record in the settings page and pressing
// Apply would change besides Width and Height (already "size-mismatch"):
// "frame-stale" when FrameWidth or FrameHeight differs from the sums of the
// timing values, "form-normalises" when a value has no place in the page's
// form (FormNormalisations), both infos.
LinkReport CheckRecord(const sQIVSettingInfo2& info, const DeviceClocks& clocks);

// The values of `loaded` that the settings page cannot show as they are and
// that the next store therefore changes, one sentence each naming the value
// and what Apply writes: a data rate that is no entry of the device's list
// (Apply writes 800 Mbps) or one that an entry shows rounded, a PCLK that an
// entry shows rounded, a lane index outside 0..3 (-1), a byte swap outside
// 0..3 (0), a pixel format code without an entry of its own (entry 0's
// code), bus and word bits that do not follow the pixel format, ExtSyncMode
// bits outside its three fields (cleared), a ContinuousClock other than 0 or
// 1 (1). A sentence stays only while `now` (what the page would store now)
// still holds the loaded value or what Apply writes for it: a value the
// operator has changed since is the operator's own.
std::vector<std::string> FormNormalisations(const sQIVSettingInfo2& loaded, const sQIVSettingInfo2& now,
                                            const DeviceClocks& clocks);

// The same for what the page shows from the timing values instead of the
// record: Width and Height follow DEPP and DEPR, FrameWidth and FrameHeight
// are the sums of the timing values.
std::vector<std::string> SizeNormalisations(const sQIVSettingInfo2& loaded, const sQIVSettingInfo2& now);

// Sentences joined into one text, ". " between them.
std::string JoinSentences(const std::vector<std::string>& sentences);

// Whether `value` is one of `list`'s entries, compared as their texts with
// `decimals` decimals (kPclkDecimals, kDataRateDecimals).
bool IsListedClock(double value, const std::vector<double>& list, int decimals);

// The D-PHY transition overhead of one line's burst, in ns, at `rateMbps`.
double LineOverheadNs(double rateMbps, bool continuousClock);

// How long the link is busy with one line of `pixelsPerLine` pixels of the
// pixel format (list index) on `lanes` lanes at `rateMbps`: the burst plus
// the transition overhead, in ns, as the check figures it. lanes 1..4,
// rateMbps positive, pixelsPerLine not negative.
double LineBusyNs(std::int64_t pixelsPerLine, int formatIndex, int lanes, double rateMbps, bool continuousClock);

// The same figure in two parts, for many lines at a few rates: the bytes
// each lane carries for the line (its long packet split over the lanes), and
// what every line at one data rate shares (the UI and the overhead in either
// clock mode). LineBusyNs(LineLaneBytes(p, f, l), LinkRateOf(r), c) is
// LineBusyNs(p, f, l, r, c), to the last bit.
std::int64_t LineLaneBytes(std::int64_t pixelsPerLine, int formatIndex, int lanes);

struct LinkRate {
    double rateMbps = 0.0;
    double uiNs = 0.0;
    double overheadNs[2] = {0.0, 0.0};  // without, with continuous clock
};

LinkRate LinkRateOf(double rateMbps);
double LineBusyNs(std::int64_t laneBytes, const LinkRate& rate, bool continuousClock);

// The time of a line of `linePclk` PCLK at `pclkMHz`, in ns, and the load of
// a link busy `busyNs` of it: the check's line time and load.
inline double LineTimeNs(std::int64_t linePclk, double pclkMHz) { return static_cast<double>(linePclk) * 1000.0 / pclkMHz; }
inline double LineLoad(double busyNs, double lineNs) { return busyNs / lineNs; }

// --- the link's words, for the page, the picture and the command line -------

// "OK", "Tight", "Over".
const char* VerdictWord(Verdict verdict);

// "Error", "Warning", "Note".
const char* SeverityWord(Severity severity);

// A finding as one line: "Error: Not a frame: HSPP 0 (...)".
std::string FindingLine(const Finding& finding);

// What is said when the check finds nothing.
inline constexpr const char* kNoFindingsText = "No findings: the timing describes a frame and the line fits the link.";

// How much of one line time the link takes: "the line needs 10002.5 ns of
// 30734.0 ns (32.5 %) at 800 Mbps on 4 lanes"; empty when there is no load.
std::string LineNeedText(const LinkFigures& link, double rateMbps);

// The verdict in words, with the way out when the line does not fit: "OK",
// "Tight: less than 10 % to spare", "Over: needs 1000 Mbps or 4 lanes";
// "No link figures" when there is no load.
std::string VerdictText(const LinkFigures& link);

// "32.5 %" for a load of 0.325.
std::string LoadText(double utilisation);
void AppendLoadText(numtext::TextBuffer& out, double utilisation);

}  // namespace qiv
