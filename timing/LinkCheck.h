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
//                     header and a 2-byte footer; needs lanes 1..kMaxLanes
//   burst             lane bytes x 8 x UI, UI = 1000 / data rate ns
//   overhead          the D-PHY minimum times of one line's burst (data lane,
//                     plus the clock lane without continuous clock)
//   line time         (HSIP + HSPP) x 1000 / PCLK MHz ns; needs a positive line
//   load              (burst + overhead) / line time: ok <= 0.9 < tight <= 1.0
//                     < over
//   smallest rate     the smallest listed data rate whose load <= 1.0
//   fewest lanes      the fewest lanes whose load <= 1.0 at the rate
//   way out to ok     the same two with load <= 0.9, when not the current one
//   link frequency    rate x 10^6 / 2 Hz (D-PHY carries two bits per clock)
//
// The findings (Findings.h) come from a list of small checks, each judging
// one thing and adding the findings it makes with the values involved; they
// are worded in LinkWords.h.
#pragma once

#include "Findings.h"
#include "ReceiverProfile.h"
#include "TimingModel.h"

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
    int nLaneIndex = -1;        // lanes - 1 (0..kMaxLanes - 1); anything else: no lanes
    double dDataRateMbps = 0.0;
    bool bContinuousClock = true;
    std::int32_t nActiveWidth = 0;
    std::int32_t nActiveHeight = 0;
    std::vector<double> pclkListMHz;     // the device's parallel pixel clocks
    std::vector<double> dataRateListMbps;  // the device's MIPI data rates
    // The receiver the stream goes to, when one is chosen: the check adds
    // what it refuses (the rx- findings) and the ways out keep to what it
    // takes. Not owned; null for none, and then every figure and finding is
    // the link's alone.
    const ReceiverProfile* receiver = nullptr;
};

// The inputs of a record (pixel format code turned into its list index).
// The device lists are left empty for the caller to fill.
LinkInputs LinkInputsOf(const sQIVSettingInfo2& info);

enum class Verdict { Ok, Tight, Over };

struct LinkFigures {
    std::int64_t pixelsPerLine = 0;
    int bitsPerPixel = 0;
    std::optional<std::int64_t> payloadBytes;
    std::optional<int> lanes;
    double dataRateMbps = 0.0;  // the rate the figures are at: the inputs' own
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

struct LinkReport {
    LinkFigures link;
    std::vector<Finding> findings;  // errors first, then warnings, then infos

    // The first error or warning; null when there is none.
    const Finding* FirstProblem() const;
    bool HasError() const;
    bool HasWarning() const;
    // The findings of the chosen receiver (the rx- codes): the receiver
    // takes the stream when there are none.
    std::size_t ReceiverFindings() const;
};

// The checks, in the order they run (kChecks in LinkCheck.cpp), each adding
// the findings of one family of faults; a check may read what the checks
// before it found. The findings are then put errors first, then warnings,
// then infos, each severity in the order found:
//   the counts (nonpositive), the clocks (clock-invalid), the pulse trains'
//   ends (de-overrun, hs-overrun), the load (link-over, link-tight, not with
//   nonpositive or clock-invalid), the line lengths (line-mismatch), the
//   lanes (lanes-unset), the listed clocks (clock-unlisted), Width and
//   Height (size-mismatch); for a record, its frame sums (frame-stale) and
//   the values the form changes (form-normalises); with a receiver, what
//   it refuses (rx-lanes, rx-rate, rx-format, rx-clock, and unless
//   nonpositive or clock-invalid stands rx-size, rx-align, rx-line-bytes,
//   rx-pixel-rate).
// A new family is one more check in the list, with its codes in Findings.h.
LinkReport CheckLink(const LinkInputs& in);

// The check of a record (as a file holds it) against the device's clocks:
// CheckLink, and what opening the record in the settings page and pressing
// Apply would change besides Width and Height (already "size-mismatch"):
// "frame-stale" when FrameWidth or FrameHeight differs from the sums of the
// timing values, "form-normalises" when a value has no place in the page's
// form (FormNormalisations), both infos.
// With `receiver`, also what that receiver refuses, as CheckLink judges it.
LinkReport CheckRecord(const sQIVSettingInfo2& info, const DeviceClocks& clocks,
                       const ReceiverProfile* receiver = nullptr);

// The values of `loaded` that the settings page cannot show as they are and
// that the next store therefore changes, one note each naming the value and
// what Apply writes: a data rate that is no entry of the device's list
// (Apply writes 800 Mbps) or one that an entry shows rounded, a PCLK that an
// entry shows rounded, a lane index outside 0..3 (-1), a byte swap outside
// 0..3 (0), a pixel format code without an entry of its own (entry 0's
// code), bus and word bits that do not follow the pixel format, ExtSyncMode
// bits outside its three fields (cleared), a ContinuousClock other than 0 or
// 1 (1). A note stays only while `now` (what the page would store now)
// still holds the loaded value or what Apply writes for it: a value the
// operator has changed since is the operator's own.
std::vector<ApplyNote> FormNormalisations(const sQIVSettingInfo2& loaded, const sQIVSettingInfo2& now,
                                          const DeviceClocks& clocks);

// The same for what the page shows from the timing values instead of the
// record: Width and Height follow DEPP and DEPR, FrameWidth and FrameHeight
// are the sums of the timing values.
std::vector<ApplyNote> SizeNormalisations(const sQIVSettingInfo2& loaded, const sQIVSettingInfo2& now);

// Which entry of `list` shows `value`, the two compared as their texts with
// `decimals` decimals (kPclkDecimals, kDataRateDecimals): the one test of
// whether a clock is listed. The first such entry's position; none when no
// entry shows it.
std::optional<std::size_t> ListedIndex(double value, const std::vector<double>& list, int decimals);
inline bool IsListedClock(double value, const std::vector<double>& list, int decimals) {
    return ListedIndex(value, list, decimals).has_value();
}

// The D-PHY transition overhead of one line's burst, in ns, at `rateMbps`.
double LineOverheadNs(double rateMbps, bool continuousClock);

// How long the link is busy with one line of `pixelsPerLine` pixels of the
// pixel format (list index) on `lanes` lanes at `rateMbps`: the burst plus
// the transition overhead, in ns, as the check figures it. lanes 1..kMaxLanes,
// rateMbps positive, pixelsPerLine not negative.
double LineBusyNs(std::int64_t pixelsPerLine, int formatIndex, int lanes, double rateMbps, bool continuousClock);

// The same figure in parts, for many lines at a few rates: the payload of
// the line, the bytes each lane carries for it (its long packet split over
// the lanes), and what every line at one data rate shares (the UI and the
// overhead in either clock mode). LineBusyNs(LineLaneBytes(p, f, l),
// LinkRateOf(r), c) is LineBusyNs(p, f, l, r, c), to the last bit.
std::int64_t LinePayloadBytes(std::int64_t pixelsPerLine, int formatIndex);
std::int64_t LaneBytesOf(std::int64_t payloadBytes, int lanes);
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

// --- the ways out -------------------------------------------------------------
//
// When a line does not fit, which data rate (with the lanes it has) or which
// lane count (at the rate it has) would make it fit: for the check's figures
// and for the fit's refusals alike.

// What a way out may pick from: the lane counts and the data rates allowed.
// The device allows every lane count 1..kMaxLanes and its listed rates; a
// receiver narrows both to what it takes.
struct LinkChoices {
    std::vector<int> lanes;       // ascending, each 1..kMaxLanes
    std::vector<LinkRate> rates;  // usable (positive, finite), ascending
};

// Every lane count, and the usable entries of the device's data-rate list.
LinkChoices DeviceLinkChoices(const std::vector<double>& dataRateListMbps);

// Whether a receiver takes a lane count, and a data rate (a rate that is
// not finite it never takes); a limit the profile leaves out takes all.
bool ReceiverTakesLanes(const ReceiverProfile& receiver, int lanes);
bool ReceiverTakesRate(const ReceiverProfile& receiver, double rateMbps);

// What `receiver` refuses of a picture on a link, before there is a timing:
// a line of `width` pixels as the link counts them and `height` active
// lines in the pixel format (list index 0..6), on `lanes` lanes (1..4) at
// `rateMbps`: the rx- findings the check would make, without the ways out
// and without rx-pixel-rate, which needs a line time.
std::vector<Finding> ReceiverPictureFindings(const ReceiverProfile& receiver, std::int64_t width, std::int32_t height,
                                             int formatIndex, int lanes, double rateMbps, bool continuousClock);

// `device` narrowed to what `receiver` takes: its lane counts, and the
// rates inside its window.
LinkChoices ReceiverLinkChoices(LinkChoices device, const ReceiverProfile& receiver);

// A line on the link, and the link a way out starts from.
struct LineOnLink {
    std::int64_t payloadBytes = 0;
    double lineNs = 0.0;  // the time the line may take; nothing fits in none
    bool continuousClock = true;
    // The lanes the line has: a rate is offered only for lanes the choices
    // allow, and none without lanes.
    std::optional<int> lanes;
    // The rate the line has: no lane count is offered without one.
    std::optional<LinkRate> rate;
};

struct WaysOut {
    std::optional<double> rateMbps;  // the smallest allowed rate that fits with the line's lanes
    std::optional<int> lanes;        // the fewest allowed lanes that fit at the line's rate
};

// The ways out within `loadLimit`: a choice fits when the line's burst and
// overhead with it take at most loadLimit of the line time.
WaysOut FindWaysOut(const LineOnLink& line, double loadLimit, const LinkChoices& allowed);

}  // namespace qiv
