// Fitting a timing to the CSI-2 link: the picture (width, height, frame rate,
// pixel format) and the link (lanes, data rate, clock mode) in; a timing at
// one of the device's listed pixel clocks out, or the bound that fails and
// the listed data rate or lane count that would make a timing fit.
//
// The rule, with W the width, H the height, f the frame rate, p the pixels
// per PCLK and n the time the link is busy with one line of W pixels (burst
// and transition overhead, as the link check figures them):
//   for each listed PCLK from the smallest (or only the one asked for):
//     F      = round(PCLK x 10^6 / f), halves up: the frame in PCLK
//     L_min  = max(W / p + 40, the shortest line L whose load
//              n / (L x 1000 / PCLK) is within the load limit, and with a
//              receiver that has a pixel rate, the shortest L whose rate
//              X x 1000 / (L x 1000 / PCLK) is within it, X being the
//              receiver's pixels of a line)
//     L_max  = floor(F / (H + 10)): a frame holds at least H + 10 lines
//     the clock fits when L_min <= L_max (and F fits in 32 bits); the line L
//     is the smallest divisor of F in L_min..min(L_max, L_min + L_min / 4)
//     (a frame of whole lines, a line at most a quarter longer than the
//     shortest), or L_min when none divides F.
// With a receiver, the fit is refused at once, naming the first rx- finding,
// when the picture and the link alone break its limits: the lane count, the
// rate, the data type, the clock mode, the size, the alignment or the line
// bytes; and its ways out name only lane counts and rates it takes.
// The timing has the shape of a standard timing with an HS sync and back
// porch of 16 PCLK each and a VS sync and back porch of 4 lines each:
//   VSSP 4 L          VSPP F - 4 L      HSSP 16          HSPP L - 16
//   HSIP 16           HSPR floor(F / L) DESP 8 L + 32    DEPP W / p
//   DEIP L - W / p    DEPR H
// When L does not divide F, the last HS idle runs past the frame end; the
// last pulse never does.
//
// All counts are taken in 64 bits; the work for any input is bounded: at most
// the listed clocks (and, for a refusal, the listed data rates and the lane
// counts) times a constant, and for a fit one factorisation of F by trial
// division up to its square root (at most 4,792 primes), its divisors (at
// most 1,600) put in order, and should the estimate of the shortest line for
// the link be off by more than rounding explains, a search in halves.
#pragma once

#include "LinkCheck.h"
#include "TimingModel.h"
#include "numtext.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qiv {

// The blanking of the fitted timing, in PCLK: the least blanking of a line
// beyond its active PCLK, and the HS start and pulse; and the lines a frame
// holds beyond the active ones.
inline constexpr std::int64_t kFitLineBlankingPclk = 40;
inline constexpr std::int64_t kFitBlankingLines = 10;

// The load limits a fit takes: above 0 and at most kLoadOkLimit (a lower
// limit leaves more margin). LoadLimitRangeText says it in words.
constexpr bool IsLoadLimit(double limit) { return limit > 0.0 && limit <= kLoadOkLimit; }

struct FitRequest {
    std::int32_t nWidth = 0;         // active width in pixels
    std::int32_t nHeight = 0;        // active height in lines
    double dFrameRate = 0.0;         // frames per second
    int nPixelFormatIndex = 0;       // list index 0..6
    // The link; by default a new settings file's (4 lanes at 800 Mbps).
    int nLanes = kInitialLaneIndex + 1;  // 1..kMaxLanes
    double dDataRateMbps = kDefaultDataRateMbps;
    bool bContinuousClock = true;
    // Only this clock; it must be one of the device's pixel clocks (compared
    // as the list's texts).
    std::optional<double> pclkMHz;
    // The highest load the fit accepts (IsLoadLimit).
    double dLoadLimit = kLoadOkLimit;
    // The receiver the timing is for, when one is chosen (not owned).
    const ReceiverProfile* receiver = nullptr;
};

// Which bound a refusal failed.
enum class FitBound {
    Picture,    // width or height not positive, or a pixel format index outside 0..6
    WholePclk,  // the width is not a whole number of PCLK
    FrameRate,  // the frame rate is 0, negative, not a number or infinite
    Link,       // lanes outside 1..kMaxLanes, or a data rate that is not positive and finite
    LoadLimit,  // the load limit is outside (0, 0.9]
    Clock,      // the PCLK asked for is not listed, or the list holds no usable clock
    Line,       // no listed clock gives a line long enough for the pixels, or for
                // the link's load, within a frame of H + 10 lines
    Frame,      // the frame does not fit in 32 bits at any listed clock
    Receiver,   // the receiver refuses the picture or the link, whatever the timing
};

// "picture", "whole-pclk", "frame-rate", "link", "load-limit", "clock",
// "line", "frame", "receiver".
const char* FitBoundName(FitBound bound);

struct LinkFit {
    bool bFits = false;

    // A fit: the ten values, the clock (the list's own entry), the frame and
    // line in PCLK, the frame rate they give (PCLK / frame) and the link check
    // of a record that took the timing with the request's link.
    TimingValues timing;
    double dPclkMHz = 0.0;
    std::int64_t nFramePclk = 0;
    std::int64_t nLinePclk = 0;
    double dFrameRate = 0.0;
    LinkReport check;

    // A refusal: the bound, a reason that names it and the values involved
    // (one sentence without commas, so that it stays one field of a batch
    // line), and the ways out with the request's load limit: the smallest
    // listed data rate with the same lanes, and the fewest lanes at the same
    // rate, with which a clock would fit. Ways out are only looked for when
    // the bound is Line.
    FitBound bound = FitBound::Line;
    std::string reason;
    std::optional<double> minListedRateMbps;
    std::optional<int> minLanes;
    // Bound Receiver: the rx- finding the reason words.
    std::optional<FindingCode> receiverFinding;
};

// The fit of `request` against the device's clocks (`clocks.pclkMHz` for the
// clocks to try, `clocks.dataRateMbps` for the ways out and the check).
LinkFit FitToLink(const FitRequest& request, const DeviceClocks& clocks);

// Which sentence a refusal's reason is.
enum class FitRefusal : unsigned char {
    NoPixels,             // Picture
    NoPixelFormat,        // Picture
    WholePclk,            // WholePclk
    FrameRateNotANumber,  // FrameRate
    FrameRateNotPositive, // FrameRate
    FrameRateNotFinite,   // FrameRate
    Lanes,                // Link
    DataRate,             // Link
    LoadLimit,            // LoadLimit
    ClockUnlisted,        // Clock
    NoClock,              // Clock
    Frame,                // Frame
    LineForLink,          // Line: at some clock the link needs the longer line
    LineForPixels,        // Line: at every clock the pixels alone need it
    LineForReceiver,      // Line: at some clock the link fits but the receiver's pixel rate needs a longer line
    Receiver,             // Receiver: the picture or the link breaks a limit of the receiver
};

FitBound FitBoundOf(FitRefusal refusal);

// A fit in numbers: what FitToLink finds, without the link check of the
// record and without the reason's text (LinkFitter::AppendReason writes it).
// Enough for a batch line.
struct FitNumbers {
    bool bFits = false;

    // A fit: the ten values, the clock (the list's own entry, and its place
    // among the fitter's clocks), the frame and line in PCLK and the load of
    // the line: the link check's utilisation of a record that took the fit.
    TimingValues timing;
    double dPclkMHz = 0.0;
    int nClock = 0;
    std::int64_t nFramePclk = 0;
    std::int64_t nLinePclk = 0;
    double dLoad = 0.0;

    // A refusal: its sentence and ways out (as in LinkFit), and what the
    // sentence names besides the request: the link's busy time, the slowest
    // clock tried, the fastest one whose frame fits in 32 bits with its
    // longest line, whether a clock gave a frame beyond 32 bits, and the
    // receiver's pixels of a line. (Refusal Receiver: the fitter's
    // ReceiverFinding holds what it refused.)
    FitRefusal refusal = FitRefusal::LineForLink;
    std::optional<double> minListedRateMbps;
    std::optional<int> minLanes;
    double dBusyNs = 0.0;
    int nFirstClock = 0;
    int nLastClock = 0;
    std::int64_t nLastLineMax = 0;
    bool bFrameTooLongAtSomeClock = false;
    std::int64_t nReceiverPixels = 0;
};

// The device's clocks made ready for many fits: the usable pixel clocks in
// ascending order with their texts, and the usable data rates, ascending,
// with the figures every line at that rate shares. FitToLink makes one for
// each call; a batch makes one for all its cases and lets it remember the
// divisors of the frames it has met (a sweep meets the same few frames again
// and again), in a table of a fixed number of frames. One thread at a time:
// it keeps the texts it wrote last.
class LinkFitter {
public:
    explicit LinkFitter(const DeviceClocks& clocks, bool rememberFrames = false);

    FitNumbers Fit(const FitRequest& request);

    // The refusal's reason (LinkFit::reason) appended to `out`.
    void AppendReason(numtext::TextBuffer& out, const FitRequest& request, const FitNumbers& numbers) const;

    // The shortest text of the fitter's clock `index` (FitNumbers::nClock).
    const std::string& PclkText(int index) const { return m_pclkTexts[static_cast<std::size_t>(index)]; }

    // What the receiver refused in the last fit refused with
    // FitRefusal::Receiver.
    const Finding& ReceiverFinding() const { return m_receiverFinding; }

private:
    // The line to fit: its active PCLK and payload, the request's rate and
    // the time the link is busy with the line at it.
    struct FitLine {
        std::int64_t activePclk = 0;
        std::int64_t payloadBytes = 0;
        LinkRate rate;
        double busyNs = 0.0;
        // The receiver's pixels of the line and its highest pixel rate, when
        // it has one.
        std::int64_t receiverPixels = 0;
        std::optional<double> pixelRateMax;
    };
    // What the search over the clocks found besides a fit: whether the frame
    // fits in 32 bits at some clock, whether at such a clock the link needs a
    // longer line than the pixels, and the longest line time of the clocks
    // that failed on the load alone.
    struct ClockSearch {
        bool frameFits = false;
        bool linkTooLong = false;
        double longestNs = 0.0;
        // At some clock the link fitted the longest line but the receiver's
        // pixel rate did not.
        bool pixelRateTooHigh = false;
    };
    // Tries the clocks first..end - 1, smallest first; the first that fits
    // sets the fit in `n`, the others what a refusal names.
    ClockSearch FirstClockThatFits(const FitRequest& r, const FitLine& line, int first, int end, FitNumbers& n);

    void AppendFps(numtext::TextBuffer& out, const FitRequest& r) const;
    void AppendFrameReason(numtext::TextBuffer& out, const FitRequest& r, const FitNumbers& n) const;
    // "no listed PCLK gives a line long enough for <forWhat> within a frame
    // of N lines: ", or "PCLK X MHz gives no line ..." for the one asked for.
    void AppendNoLine(numtext::TextBuffer& out, const FitRequest& r, const FitNumbers& n,
                      std::string_view forWhat) const;
    // " ns but N lines at F fps leave T ns": what a frame of the picture's
    // lines leaves a line, after the line time a bound needs.
    void AppendLinesLeave(numtext::TextBuffer& out, const FitRequest& r) const;
    void AppendLineReason(numtext::TextBuffer& out, const FitRequest& r, const FitNumbers& n) const;
    void AppendReceiverLineReason(numtext::TextBuffer& out, const FitRequest& r, const FitNumbers& n) const;

    // The divisors of a frame, ascending.
    struct FrameDivisors {
        std::uint32_t frame = 0;  // 0: an empty memo entry
        std::vector<std::uint32_t> divisors;
    };
    const FrameDivisors& DivisorsOf(std::uint32_t frame);
    std::int64_t LineOfFrame(std::int64_t frame, std::int64_t lineMin, std::int64_t lineMax);

    std::vector<double> m_pclks;    // usable, ascending
    std::vector<double> m_pclkHz;   // the same x 10^6, as the frame takes them
    std::vector<std::string> m_pclkTexts;
    LinkChoices m_choices;          // every lane count and the usable rates, ascending
    std::vector<FrameDivisors> m_memo;  // empty unless frames are remembered
    FrameDivisors m_divisors;
    Finding m_receiverFinding{FindingCode::RxLanes};

    // The texts a refusal repeats: the shortest texts of the reals it names
    // (frame rates), by their bits, and the load limit's.
    static constexpr int kRealTextBits = 8;
    struct RealText {
        std::uint64_t bits = 0;
        std::size_t length = 0;  // 0: empty
        char text[numtext::kShortestBytes] = {};
    };
    std::string_view TextOf(double value) const;
    mutable RealText m_realTexts[std::size_t{1} << kRealTextBits];
    mutable double m_loadLimit = std::numeric_limits<double>::quiet_NaN();
    mutable numtext::TextBuffer m_loadLimitText;
};

}  // namespace qiv
