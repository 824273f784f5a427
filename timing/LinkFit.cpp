#include "LinkFit.h"

#include "numtext.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace qiv {

namespace {

constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// The shape of the timing: HS start and idle in PCLK, VS sync and back porch
// in lines (DE starts after both, one HS start and idle into its line).
constexpr std::int64_t kHsStartPclk = 16;
constexpr std::int64_t kHsIdlePclk = 16;
constexpr std::int64_t kVsSyncLines = 4;
constexpr std::int64_t kVsBackLines = 4;

// A line is at most a quarter longer than the shortest one that fits.
constexpr std::int64_t kLineStretchDivisor = 4;

// The shortest line for the link is estimated with one division; rounding
// puts the estimate at most a PCLK off, and a few steps settle it.
constexpr int kLineSettleSteps = 4;

bool IsUsable(double value) { return std::isfinite(value) && value > 0.0; }

std::string Int(std::int64_t v) { return std::to_string(v); }
std::string Real(double v) { return numtext::FormatShortest(v); }
// One decimal where it reads well; the shortest form (with an exponent) for
// the times that only absurd clocks give.
std::string Ns(double v) { return v >= 0.1 && v < 1e12 ? numtext::FormatFixed(v, 1) : numtext::FormatShortest(v); }

// Whether a line of `linePclk` PCLK at `pclkMHz` keeps the load of a link
// busy `busyNs` within `limit`, by the link check's own figures: its line
// time must be one the check can use (a clock so slow that the time
// overflows has none), and its load the check's expression.
bool Within(double busyNs, std::int64_t linePclk, double pclkMHz, double limit) {
    const double lineNs = static_cast<double>(linePclk) * 1000.0 / pclkMHz;
    return IsUsable(lineNs) && busyNs / lineNs <= limit;
}

// The shortest line, in PCLK, whose load stays within `limit`; cap + 1 when
// none up to `cap` does.
std::int64_t ShortestLinkLine(double busyNs, double pclkMHz, double limit, std::int64_t cap) {
    const double estimate = std::ceil(busyNs * pclkMHz / (1000.0 * limit));
    if (!(estimate <= static_cast<double>(cap + kLineSettleSteps))) return cap + 1;  // NaN too
    std::int64_t line = std::max<std::int64_t>(1, static_cast<std::int64_t>(estimate));
    for (int i = 0; i < kLineSettleSteps && line > 1 && Within(busyNs, line - 1, pclkMHz, limit); ++i) --line;
    for (int i = 0; i < kLineSettleSteps && !Within(busyNs, line, pclkMHz, limit); ++i) ++line;
    if (!Within(busyNs, line, pclkMHz, limit)) return cap + 1;
    return std::min(line, cap + 1);
}

std::int64_t SquareRootFloor(std::int64_t n) {
    auto r = static_cast<std::int64_t>(std::sqrt(static_cast<double>(n)));
    while (r > 0 && r * r > n) --r;
    while ((r + 1) * (r + 1) <= n) ++r;
    return r;
}

// The smallest divisor of `n` in lo..hi (lo >= 1), or none. Walks the range
// or the divisor pairs up to the square root of n, whichever is shorter.
std::optional<std::int64_t> SmallestDivisorIn(std::int64_t n, std::int64_t lo, std::int64_t hi) {
    const std::int64_t root = SquareRootFloor(n);
    if (hi - lo < root) {
        for (std::int64_t d = lo; d <= hi; ++d)
            if (n % d == 0) return d;
        return std::nullopt;
    }
    std::optional<std::int64_t> best;
    for (std::int64_t d = 1; d <= root; ++d) {
        if (n % d != 0) continue;
        for (const std::int64_t c : {d, n / d})
            if (c >= lo && c <= hi && (!best || c < *best)) best = c;
    }
    return best;
}

// What stays the same for every clock tried.
struct Shape {
    std::int64_t activePclk;  // W / p
    std::int64_t lines;       // H + 10
    double frameRate;
    double loadLimit;
};

enum class Outcome {
    Fits,
    FrameTooLong,  // the frame does not fit in 32 bits
    PixelsTooLong, // W / p + 40 PCLK is longer than the longest line
    LinkTooLong,   // the line the link needs is longer than the longest line
};

struct ClockTry {
    Outcome outcome = Outcome::LinkTooLong;
    std::int64_t frame = 0;    // F; not set when the frame is too long
    std::int64_t lineMin = 0;  // L_min; set when the clock fits
    std::int64_t lineMax = 0;  // L_max
};

ClockTry TryClock(const Shape& shape, double busyNs, double pclkMHz) {
    ClockTry t;
    const double frame = std::round(pclkMHz * 1e6 / shape.frameRate);
    if (!(frame <= static_cast<double>(kInt32Max))) {
        t.outcome = Outcome::FrameTooLong;
        return t;
    }
    t.frame = static_cast<std::int64_t>(frame);
    t.lineMax = t.frame / shape.lines;
    const std::int64_t pixelLine = shape.activePclk + kFitLineBlankingPclk;
    if (pixelLine > t.lineMax) {
        t.outcome = Outcome::PixelsTooLong;
        return t;
    }
    t.lineMin = std::max(pixelLine, ShortestLinkLine(busyNs, pclkMHz, shape.loadLimit, t.lineMax));
    t.outcome = t.lineMin <= t.lineMax ? Outcome::Fits : Outcome::LinkTooLong;
    return t;
}

// The ten values for a frame of `frame` PCLK in lines of `line` PCLK.
TimingValues TimingOfFit(std::int64_t frame, std::int64_t line, std::int64_t activePclk, std::int32_t height) {
    const auto i32 = [](std::int64_t v) { return static_cast<std::int32_t>(v); };
    TimingValues t;
    t.nVSSP = i32(kVsSyncLines * line);
    t.nVSPP = i32(frame - kVsSyncLines * line);
    t.nHSSP = i32(kHsStartPclk);
    t.nHSPP = i32(line - kHsIdlePclk);
    t.nHSIP = i32(kHsIdlePclk);
    t.nHSPR = i32(frame / line);
    t.nDESP = i32((kVsSyncLines + kVsBackLines) * line + kHsStartPclk + kHsIdlePclk);
    t.nDEPP = i32(activePclk);
    t.nDEIP = i32(line - activePclk);
    t.nDEPR = height;
    return t;
}

std::string WaysOut(const LinkFit& fit) {
    std::string ways;
    if (fit.minListedRateMbps) ways = Real(*fit.minListedRateMbps) + " Mbps";
    if (fit.minLanes) ways += (ways.empty() ? "" : " or ") + Int(*fit.minLanes) + (*fit.minLanes == 1 ? " lane" : " lanes");
    if (ways.empty()) return "no listed data rate or lane count helps";
    return "needs " + ways;
}

}  // namespace

const char* FitBoundName(FitBound bound) {
    switch (bound) {
    case FitBound::Picture: return "picture";
    case FitBound::WholePclk: return "whole-pclk";
    case FitBound::FrameRate: return "frame-rate";
    case FitBound::Link: return "link";
    case FitBound::LoadLimit: return "load-limit";
    case FitBound::Clock: return "clock";
    case FitBound::Line: return "line";
    case FitBound::Frame: return "frame";
    }
    return "line";
}

LinkFit FitToLink(const FitRequest& r, const DeviceClocks& clocks) {
    LinkFit fit;
    const auto refuse = [&fit](FitBound bound, std::string reason) {
        fit.bound = bound;
        fit.reason = std::move(reason);
        return fit;
    };

    // --- the inputs, in the order an operator would correct them ---------------
    if (r.nWidth <= 0 || r.nHeight <= 0)
        return refuse(FitBound::Picture, "the picture " + Int(r.nWidth) + " x " + Int(r.nHeight) +
                                             " has no pixels: width and height must be positive");
    if (r.nPixelFormatIndex < 0 || r.nPixelFormatIndex >= kPixelFormatCount)
        return refuse(FitBound::Picture,
                      "pixel format index " + Int(r.nPixelFormatIndex) + " names no pixel format (0 to 6)");
    const int format = r.nPixelFormatIndex;
    const int perPclk = PixelsPerPclk(format);
    if (r.nWidth % perPclk != 0)
        return refuse(FitBound::WholePclk, "the width " + Int(r.nWidth) + " is not a whole number of PCLK: " +
                                               kPixelFormatNames[format] + " carries " + Int(perPclk) +
                                               " pixels per PCLK");
    if (std::isnan(r.dFrameRate)) return refuse(FitBound::FrameRate, "the frame rate is not a number");
    if (!(r.dFrameRate > 0.0))
        return refuse(FitBound::FrameRate, "the frame rate " + Real(r.dFrameRate) + " is not positive");
    if (!std::isfinite(r.dFrameRate)) return refuse(FitBound::FrameRate, "the frame rate is not finite");
    if (r.nLanes < 1 || r.nLanes > 4)
        return refuse(FitBound::Link, "the lane count " + Int(r.nLanes) + " is not 1 to 4");
    if (!IsUsable(r.dDataRateMbps))
        return refuse(FitBound::Link,
                      "the data rate " + Real(r.dDataRateMbps) + " Mbps is not a positive finite number");
    if (!(r.dLoadLimit > 0.0 && r.dLoadLimit <= kLoadOkLimit))
        return refuse(FitBound::LoadLimit, "the load limit " + Real(r.dLoadLimit) + " is not above 0 and at most " +
                                               Real(kLoadOkLimit));

    // --- the clocks to try, smallest first ------------------------------------
    std::vector<double> pclks;
    for (double pclk : clocks.pclkMHz)
        if (IsUsable(pclk)) pclks.push_back(pclk);
    std::sort(pclks.begin(), pclks.end());
    if (r.pclkMHz) {
        const std::string wanted = numtext::FormatFixed(*r.pclkMHz, kPclkDecimals);
        const auto listed = std::find_if(pclks.begin(), pclks.end(), [&](double pclk) {
            return numtext::FormatFixed(pclk, kPclkDecimals) == wanted;
        });
        if (listed == pclks.end())
            return refuse(FitBound::Clock, "PCLK " + Real(*r.pclkMHz) + " MHz is not one of the device's pixel clocks");
        pclks = {*listed};
    }
    if (pclks.empty()) return refuse(FitBound::Clock, "the device lists no usable pixel clock");

    const Shape shape{r.nWidth / perPclk, std::int64_t{r.nHeight} + kFitBlankingLines, r.dFrameRate, r.dLoadLimit};
    const auto busyAt = [&](int lanes, double rateMbps) {
        return LineBusyNs(r.nWidth, format, lanes, rateMbps, r.bContinuousClock);
    };
    const double busyNs = busyAt(r.nLanes, r.dDataRateMbps);

    // --- the first clock that fits ----------------------------------------------
    bool frameFits = false;     // at some clock the frame fits in 32 bits
    bool linkTooLong = false;   // at some such clock the link needs the longer line
    bool frameTooLong = false;  // at some clock it does not
    ClockTry last;              // the fastest clock whose frame fits
    double lastPclk = 0.0;
    for (double pclk : pclks) {
        const ClockTry t = TryClock(shape, busyNs, pclk);
        if (t.outcome == Outcome::Fits) {
            const std::int64_t stretch = std::min(t.lineMax, t.lineMin + t.lineMin / kLineStretchDivisor);
            const std::int64_t line = SmallestDivisorIn(t.frame, t.lineMin, stretch).value_or(t.lineMin);
            fit.bFits = true;
            fit.timing = TimingOfFit(t.frame, line, shape.activePclk, r.nHeight);
            fit.dPclkMHz = pclk;
            fit.nFramePclk = FrameLength(fit.timing);
            fit.nLinePclk = LineLength(fit.timing);
            fit.dFrameRate = FrameRateOf(pclk, fit.nFramePclk);

            sQIVSettingInfo2 record{};
            record.nLaneIndex = r.nLanes - 1;
            record.dDataRateMbps = r.dDataRateMbps;
            record.bContinuousClock = r.bContinuousClock ? 1 : 0;
            TakeTiming(record, TimingTake{fit.timing, pclk, format});
            fit.check = CheckRecord(record, clocks);
            return fit;
        }
        if (t.outcome == Outcome::FrameTooLong) {
            frameTooLong = true;
            continue;
        }
        frameFits = true;
        linkTooLong = linkTooLong || t.outcome == Outcome::LinkTooLong;
        last = t;
        lastPclk = pclk;
    }

    // --- the refusal --------------------------------------------------------------
    const std::string lines = Int(shape.lines);
    const std::string fps = Real(r.dFrameRate) + " fps";
    if (!frameFits) {
        const double slowest = pclks.front();
        return refuse(FitBound::Frame, "the frame does not fit in 32 bits: " + fps + " at " +
                                           (r.pclkMHz ? "PCLK " : "the slowest listed PCLK ") + Real(slowest) +
                                           " MHz gives " + Real(std::round(slowest * 1e6 / r.dFrameRate)) +
                                           " PCLK (at most " + Int(kInt32Max) + ")");
    }

    // Which listed rate (with these lanes) and which lane count (at this rate)
    // would let a clock fit.
    const auto anyClockFits = [&](int lanes, double rateMbps) {
        const double busy = busyAt(lanes, rateMbps);
        return std::any_of(pclks.begin(), pclks.end(),
                           [&](double pclk) { return TryClock(shape, busy, pclk).outcome == Outcome::Fits; });
    };
    for (double rate : clocks.dataRateMbps)
        if (IsUsable(rate) && (!fit.minListedRateMbps || rate < *fit.minListedRateMbps) && anyClockFits(r.nLanes, rate))
            fit.minListedRateMbps = rate;
    for (int lanes = 1; lanes <= 4 && !fit.minLanes; ++lanes)
        if (anyClockFits(lanes, r.dDataRateMbps)) fit.minLanes = lanes;

    std::string reason = (r.pclkMHz ? "PCLK " + Real(pclks.front()) + " MHz gives" : std::string("no listed PCLK gives")) +
                         " a line long enough for the link within a frame of " + lines + " lines: ";
    if (linkTooLong) {
        reason += "the link is busy " + Ns(busyNs) + " ns a line and a load of at most " + LoadText(r.dLoadLimit) +
                  " needs a line of " + Ns(busyNs / r.dLoadLimit) + " ns but " + lines + " lines at " + fps +
                  " leave " + Ns(1e9 / (r.dFrameRate * static_cast<double>(shape.lines))) + " ns";
    } else {
        reason += "a line needs at least " + Int(shape.activePclk + kFitLineBlankingPclk) + " PCLK (" +
                  Int(shape.activePclk) + " active and " + Int(kFitLineBlankingPclk) + " blanking) but " +
                  (r.pclkMHz ? "PCLK " : "the fastest listed PCLK ") + Real(lastPclk) + " MHz leaves " +
                  Int(last.lineMax) + " PCLK a line at " + fps +
                  (frameTooLong ? " (faster clocks give a frame beyond 32 bits)" : "");
    }
    return refuse(FitBound::Line, reason + "; " + WaysOut(fit));
}

}  // namespace qiv
