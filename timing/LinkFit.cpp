#include "LinkFit.h"

#include "LinkWords.h"
#include "numtext.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace qiv {

namespace {

constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// The shape of the timing, a standard timing's (FrameShape): HS sync and
// back porch in PCLK, VS sync and back porch in lines.
constexpr std::int64_t kHSyncPclk = 16;
constexpr std::int64_t kHBackPclk = 16;
constexpr std::int64_t kVSyncLines = 4;
constexpr std::int64_t kVBackLines = 4;

// A line is at most a quarter longer than the shortest one that fits.
constexpr std::int64_t kLineStretchDivisor = 4;

// The shortest line for the link is estimated with one division; rounding
// puts the estimate at most a PCLK off, and a few steps settle it (a search
// over the whole range takes over should they not).
constexpr int kLineSettleSteps = 4;

// The frames whose divisors a batch remembers: a table of 2^12 entries, one
// frame each.
constexpr int kMemoBits = 12;

bool IsUsable(double value) { return std::isfinite(value) && value > 0.0; }

using numtext::TextBuffer;

void AppendReal(TextBuffer& out, double v) { numtext::AppendShortest(out, v); }

// One decimal where it reads well; the shortest form (with an exponent) for
// the times that only absurd clocks give.
void AppendNs(TextBuffer& out, double v) {
    if (v >= 0.1 && v < 1e12) numtext::AppendFixed(out, v, 1);
    else numtext::AppendShortest(out, v);
}

// Whether a line of `linePclk` PCLK at `pclkMHz` keeps the load of a link
// busy `busyNs` within `limit`, by the link check's own figures: its line
// time must be one the check can use (a clock so slow that the time
// overflows has none), and its load the check's expression. The line time
// grows with the line, so a line within the limit stays within it when it
// grows, as long as its time is usable.
bool Within(double busyNs, std::int64_t linePclk, double pclkMHz, double limit) {
    const double lineNs = LineTimeNs(linePclk, pclkMHz);
    return IsUsable(lineNs) && LineLoad(busyNs, lineNs) <= limit;
}

// The longest line up to `lineMax` whose time is usable at `pclkMHz`: the
// usable lines are 1 up to some length, since the time grows with the line
// and only overflows. 0 when not even one PCLK is.
std::int64_t LongestUsableLine(std::int64_t lineMax, double pclkMHz) {
    if (IsUsable(LineTimeNs(lineMax, pclkMHz))) return lineMax;
    if (!IsUsable(LineTimeNs(1, pclkMHz))) return 0;
    std::int64_t usable = 1, unusable = lineMax;
    while (unusable - usable > 1) {
        const std::int64_t mid = usable + (unusable - usable) / 2;
        (IsUsable(LineTimeNs(mid, pclkMHz)) ? usable : unusable) = mid;
    }
    return usable;
}

// The shortest line, in PCLK, whose load stays within `limit`, given that
// the line of `longest` PCLK does (and every line between them has a usable
// time).
std::int64_t ShortestLinkLine(double busyNs, double pclkMHz, double limit, std::int64_t longest) {
    const auto within = [&](std::int64_t line) { return Within(busyNs, line, pclkMHz, limit); };
    const double estimate = std::ceil(busyNs * pclkMHz / (1000.0 * limit));
    std::int64_t line = longest;
    if (estimate < static_cast<double>(longest)) line = std::max<std::int64_t>(1, static_cast<std::int64_t>(estimate));
    int steps = 0;
    while (!within(line) && steps++ < kLineSettleSteps) ++line;
    if (within(line)) {
        steps = 0;
        while (line > 1 && within(line - 1) && steps++ < kLineSettleSteps) --line;
        if (line == 1 || !within(line - 1)) return line;
    }
    // The estimate was further off than rounding explains: search.
    std::int64_t outside = 0, inside = longest;
    while (inside - outside > 1) {
        const std::int64_t mid = outside + (inside - outside) / 2;
        (within(mid) ? inside : outside) = mid;
    }
    return inside;
}

// Whether a line of `linePclk` PCLK at `pclkMHz` keeps `pixels` within a
// receiver's pixel rate `max` (Mpixel/s), by the receiver check's own
// figures; the rate falls as the line grows.
bool PixelRateWithin(std::int64_t pixels, std::int64_t linePclk, double pclkMHz, double max) {
    const double lineNs = LineTimeNs(linePclk, pclkMHz);
    return IsUsable(lineNs) && !(static_cast<double>(pixels) * 1000.0 / lineNs > max);
}

// The shortest line, in PCLK, whose pixel rate stays within `max`, given
// that the line of `longest` PCLK does.
std::int64_t ShortestPixelRateLine(std::int64_t pixels, double pclkMHz, double max, std::int64_t longest) {
    const auto within = [&](std::int64_t line) { return PixelRateWithin(pixels, line, pclkMHz, max); };
    std::int64_t outside = 0, inside = longest;
    // Start the search from the estimate X x PCLK / max when it brackets the
    // answer; rounding puts it at most a PCLK off.
    const double estimate = std::ceil(static_cast<double>(pixels) * pclkMHz / max);
    if (estimate >= 2.0 && estimate < static_cast<double>(longest)) {
        const auto guess = static_cast<std::int64_t>(estimate);
        if (within(guess + 1)) inside = guess + 1;
        if (!within(guess - 2)) outside = guess - 2;
    }
    while (inside - outside > 1) {
        const std::int64_t mid = outside + (inside - outside) / 2;
        (within(mid) ? inside : outside) = mid;
    }
    return inside;
}

// The ten values for a frame of `frame` PCLK in lines of `line` PCLK (the
// frame below 2^31, the line within it: every value fits in 32 bits).
TimingValues TimingOfFit(std::int64_t frame, std::int64_t line, std::int64_t activePclk, std::int32_t height) {
    FrameShape shape;
    shape.linePclk = line;
    shape.hsyncPclk = kHSyncPclk;
    shape.hbackPclk = kHBackPclk;
    shape.activePclk = activePclk;
    shape.framePclk = frame;
    shape.vsyncLines = kVSyncLines;
    shape.vbackLines = kVBackLines;
    shape.activeLines = height;
    return NarrowTiming(TimingOfShape(shape));
}

// The first input an operator would correct, in the order they would
// correct them; none when every input can be fitted.
std::optional<FitRefusal> RefusedInput(const FitRequest& r) {
    if (r.nWidth <= 0 || r.nHeight <= 0) return FitRefusal::NoPixels;
    if (r.nPixelFormatIndex < 0 || r.nPixelFormatIndex >= kPixelFormatCount) return FitRefusal::NoPixelFormat;
    if (r.nWidth % PixelsPerPclk(r.nPixelFormatIndex) != 0) return FitRefusal::WholePclk;
    if (std::isnan(r.dFrameRate)) return FitRefusal::FrameRateNotANumber;
    if (!(r.dFrameRate > 0.0)) return FitRefusal::FrameRateNotPositive;
    if (!std::isfinite(r.dFrameRate)) return FitRefusal::FrameRateNotFinite;
    if (!IsLaneCount(r.nLanes)) return FitRefusal::Lanes;
    if (!IsUsable(r.dDataRateMbps)) return FitRefusal::DataRate;
    if (!IsLoadLimit(r.dLoadLimit)) return FitRefusal::LoadLimit;
    return std::nullopt;
}

// The sentence of a refusal of the inputs or of the clocks asked for.
void AppendInputReason(TextBuffer& out, const FitRequest& r, FitRefusal refusal) {
    switch (refusal) {
    case FitRefusal::NoPixels:
        out.Append("the picture ");
        numtext::AppendInt(out, r.nWidth);
        out.Append(" x ");
        numtext::AppendInt(out, r.nHeight);
        out.Append(" has no pixels: width and height must be positive");
        return;
    case FitRefusal::NoPixelFormat:
        out.Append("pixel format index ");
        numtext::AppendInt(out, r.nPixelFormatIndex);
        out.Append(" names no pixel format (0 to 6)");
        return;
    case FitRefusal::WholePclk:
        out.Append("the width ");
        numtext::AppendInt(out, r.nWidth);
        out.Append(" is not a whole number of PCLK: ");
        out.Append(kPixelFormatNames[r.nPixelFormatIndex]);
        out.Append(" carries ");
        numtext::AppendInt(out, PixelsPerPclk(r.nPixelFormatIndex));
        out.Append(" pixels per PCLK");
        return;
    case FitRefusal::FrameRateNotANumber: out.Append("the frame rate is not a number"); return;
    case FitRefusal::FrameRateNotPositive:
        out.Append("the frame rate ");
        AppendReal(out, r.dFrameRate);
        out.Append(" is not positive");
        return;
    case FitRefusal::FrameRateNotFinite: out.Append("the frame rate is not finite"); return;
    case FitRefusal::Lanes:
        out.Append("the lane count ");
        numtext::AppendInt(out, r.nLanes);
        out.Append(" is not ");
        out.Append(LaneRangeText());
        return;
    case FitRefusal::DataRate:
        out.Append("the data rate ");
        AppendReal(out, r.dDataRateMbps);
        out.Append(" Mbps is not a positive finite number");
        return;
    case FitRefusal::LoadLimit:
        out.Append("the load limit ");
        AppendReal(out, r.dLoadLimit);
        out.Append(" is not ");
        out.Append(LoadLimitRangeText());
        return;
    case FitRefusal::ClockUnlisted:
        out.Append("PCLK ");
        AppendReal(out, r.pclkMHz.value_or(0.0));
        out.Append(" MHz is not one of the device's pixel clocks");
        return;
    case FitRefusal::NoClock: out.Append("the device lists no usable pixel clock"); return;
    case FitRefusal::Frame:
    case FitRefusal::LineForLink:
    case FitRefusal::LineForPixels:
    case FitRefusal::LineForReceiver:
    case FitRefusal::Receiver: return;
    }
}

// An odd prime with what tells its multiples without a division: n is a
// multiple of p exactly when n x inverse (mod 2^32) is at most limit, and
// that product is then n / p.
struct OddPrime {
    std::uint32_t prime;
    std::uint32_t inverse;  // prime x inverse = 1 (mod 2^32)
    std::uint32_t limit;    // (2^32 - 1) / prime
};

// The odd primes up to the square root of 2^31: enough to factor any frame.
const std::vector<OddPrime>& OddPrimes() {
    static const std::vector<OddPrime> primes = [] {
        constexpr std::uint32_t kLast = 46341;
        std::vector<bool> composite(kLast + 1, false);
        std::vector<OddPrime> list;
        for (std::uint32_t p = 3; p <= kLast; p += 2) {
            if (composite[p]) continue;
            for (std::uint64_t m = std::uint64_t{p} * p; m <= kLast; m += 2 * p) composite[m] = true;
            std::uint32_t inverse = p;  // right in 3 bits; each step doubles them
            for (int i = 0; i < 4; ++i) inverse *= 2 - p * inverse;
            list.push_back({p, inverse, 0xFFFFFFFFu / p});
        }
        return list;
    }();
    return primes;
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
    case FitBound::Receiver: return "receiver";
    }
    return "line";
}

FitBound FitBoundOf(FitRefusal refusal) {
    switch (refusal) {
    case FitRefusal::NoPixels:
    case FitRefusal::NoPixelFormat: return FitBound::Picture;
    case FitRefusal::WholePclk: return FitBound::WholePclk;
    case FitRefusal::FrameRateNotANumber:
    case FitRefusal::FrameRateNotPositive:
    case FitRefusal::FrameRateNotFinite: return FitBound::FrameRate;
    case FitRefusal::Lanes:
    case FitRefusal::DataRate: return FitBound::Link;
    case FitRefusal::LoadLimit: return FitBound::LoadLimit;
    case FitRefusal::ClockUnlisted:
    case FitRefusal::NoClock: return FitBound::Clock;
    case FitRefusal::Frame: return FitBound::Frame;
    case FitRefusal::LineForLink:
    case FitRefusal::LineForPixels:
    case FitRefusal::LineForReceiver: return FitBound::Line;
    case FitRefusal::Receiver: return FitBound::Receiver;
    }
    return FitBound::Line;
}

LinkFitter::LinkFitter(const DeviceClocks& clocks, bool rememberFrames)
    : m_choices(DeviceLinkChoices(clocks.dataRateMbps)) {
    for (double pclk : clocks.pclkMHz)
        if (IsUsable(pclk)) m_pclks.push_back(pclk);
    std::sort(m_pclks.begin(), m_pclks.end());
    for (double pclk : m_pclks) {
        m_pclkHz.push_back(pclk * 1e6);
        m_pclkTexts.push_back(numtext::FormatShortest(pclk));
    }
    if (rememberFrames) m_memo.resize(std::size_t{1} << kMemoBits);
}

const LinkFitter::FrameDivisors& LinkFitter::DivisorsOf(std::uint32_t frame) {
    FrameDivisors* entry = &m_divisors;
    if (!m_memo.empty()) {
        // Fibonacci hashing: the frame's top bits after one multiplication.
        entry = &m_memo[(frame * 2654435769u) >> (32 - kMemoBits)];
        if (entry->frame == frame) return *entry;
    }
    // The prime factors by trial division up to the square root of what is
    // left, and the divisors as the products of their powers.
    std::vector<std::uint32_t>& divisors = entry->divisors;
    entry->frame = frame;
    divisors.assign(1, 1);
    const auto multiply = [&divisors](std::uint32_t prime, int power) {
        const std::size_t count = divisors.size();
        std::uint32_t factor = 1;
        for (int k = 0; k < power; ++k) {
            factor *= prime;
            for (std::size_t i = 0; i < count; ++i) divisors.push_back(divisors[i] * factor);
        }
    };
    std::uint32_t rest = frame;
    if (const int twos = std::countr_zero(rest); twos > 0 && rest != 0) {
        multiply(2, twos);
        rest >>= twos;
    }
    for (const OddPrime& p : OddPrimes()) {
        if (std::uint64_t{p.prime} * p.prime > rest) break;
        std::uint32_t quotient = rest * p.inverse;
        if (quotient > p.limit) continue;
        int power = 0;
        do {
            rest = quotient;
            ++power;
            quotient = rest * p.inverse;
        } while (quotient <= p.limit);
        multiply(p.prime, power);
    }
    if (rest > 1) multiply(rest, 1);
    std::sort(divisors.begin(), divisors.end());
    return *entry;
}

std::int64_t LinkFitter::LineOfFrame(std::int64_t frame, std::int64_t lineMin, std::int64_t lineMax) {
    // The smallest divisor of the frame in lineMin..lineMax; lineMin when none
    // divides it.
    const std::vector<std::uint32_t>& divisors = DivisorsOf(static_cast<std::uint32_t>(frame)).divisors;
    const auto divisor = std::lower_bound(divisors.begin(), divisors.end(), static_cast<std::uint32_t>(lineMin));
    return divisor != divisors.end() && *divisor <= lineMax ? std::int64_t{*divisor} : lineMin;
}

FitNumbers LinkFitter::Fit(const FitRequest& r) {
    FitNumbers n;
    const auto refuse = [&n](FitRefusal refusal) {
        n.refusal = refusal;
        return n;
    };
    if (const std::optional<FitRefusal> refusal = RefusedInput(r)) return refuse(*refusal);
    // What the receiver refuses whatever the timing.
    if (r.receiver) {
        std::vector<Finding> refused = ReceiverPictureFindings(*r.receiver, r.nWidth, r.nHeight, r.nPixelFormatIndex,
                                                                r.nLanes, r.dDataRateMbps, r.bContinuousClock);
        if (!refused.empty()) {
            m_receiverFinding = std::move(refused.front());
            return refuse(FitRefusal::Receiver);
        }
    }

    // The clocks to try, smallest first: all, or the one asked for.
    int first = 0;
    int end = static_cast<int>(m_pclks.size());
    if (r.pclkMHz) {
        const std::optional<std::size_t> listed = ListedIndex(*r.pclkMHz, m_pclks, kPclkDecimals);
        if (!listed) return refuse(FitRefusal::ClockUnlisted);
        first = static_cast<int>(*listed);
        end = first + 1;
    }
    if (first == end) return refuse(FitRefusal::NoClock);

    const int format = r.nPixelFormatIndex;
    FitLine line;
    line.activePclk = r.nWidth / PixelsPerPclk(format);
    line.payloadBytes = LinePayloadBytes(r.nWidth, format);
    // The request's rate is most often a listed one, whose figures are ready.
    const auto listed = std::find_if(m_choices.rates.begin(), m_choices.rates.end(),
                                     [&](const LinkRate& rate) { return rate.rateMbps == r.dDataRateMbps; });
    line.rate = listed != m_choices.rates.end() ? *listed : LinkRateOf(r.dDataRateMbps);
    line.busyNs = LineBusyNs(LaneBytesOf(line.payloadBytes, r.nLanes), line.rate, r.bContinuousClock);
    if (r.receiver) {
        line.receiverPixels = ReceiverPixelsPerLine(r.nWidth, format);
        line.pixelRateMax = r.receiver->pixelRateMax;
    }
    n.dBusyNs = line.busyNs;
    n.nReceiverPixels = line.receiverPixels;
    n.nFirstClock = first;

    const ClockSearch search = FirstClockThatFits(r, line, first, end, n);
    if (n.bFits) return n;
    if (!search.frameFits) return refuse(FitRefusal::Frame);
    // The longest line of a frame lasts about as long at every clock: a
    // pixel rate too high at one is too high at all, and no rate or lane
    // count helps.
    if (search.pixelRateTooHigh) return refuse(FitRefusal::LineForReceiver);

    // The ways out: which listed rate (with these lanes) and which lane count
    // (at this rate) would let the longest line that failed on the load alone
    // carry the link.
    LineOnLink failed;
    failed.payloadBytes = line.payloadBytes;
    failed.lineNs = search.longestNs;
    failed.continuousClock = r.bContinuousClock;
    failed.lanes = r.nLanes;
    failed.rate = line.rate;
    const WaysOut ways =
        FindWaysOut(failed, r.dLoadLimit, r.receiver ? ReceiverLinkChoices(m_choices, *r.receiver) : m_choices);
    n.minListedRateMbps = ways.rateMbps;
    n.minLanes = ways.lanes;
    return refuse(search.linkTooLong ? FitRefusal::LineForLink : FitRefusal::LineForPixels);
}

LinkFitter::ClockSearch LinkFitter::FirstClockThatFits(const FitRequest& r, const FitLine& line, int first, int end,
                                                       FitNumbers& n) {
    // A clock fits when the frame fits in 32 bits, the pixels leave room in
    // the longest line, and the longest line's load is within the limit: the
    // load only falls as the line grows. Of the clocks that do not, the
    // longest line time among those that fail on the load alone tells which
    // other link would fit.
    const std::int64_t lines = std::int64_t{r.nHeight} + kFitBlankingLines;
    const std::int64_t pixelLine = line.activePclk + kFitLineBlankingPclk;
    ClockSearch search;
    for (int c = first; c < end; ++c) {
        const auto at = static_cast<std::size_t>(c);
        const double pclk = m_pclks[at];
        // F = round(PCLK x 10^6 / f), halves up, taken apart: the quotient is
        // positive, so its whole part and the rest are exact.
        const double quotient = m_pclkHz[at] / r.dFrameRate;
        if (!(quotient < static_cast<double>(kInt32Max) + 0.5)) {
            n.bFrameTooLongAtSomeClock = true;
            continue;
        }
        auto frame = static_cast<std::int64_t>(quotient);
        if (quotient - static_cast<double>(frame) >= 0.5) ++frame;
        // Both below 2^32: the 32-bit division is the quick one.
        const std::int64_t lineMax = static_cast<std::uint32_t>(frame) / static_cast<std::uint32_t>(lines);
        search.frameFits = true;
        n.nLastClock = c;
        n.nLastLineMax = lineMax;
        if (pixelLine > lineMax) continue;
        search.linkTooLong = true;
        const std::int64_t longest = LongestUsableLine(lineMax, pclk);
        if (longest == 0) continue;
        const double lineNs = LineTimeNs(longest, pclk);
        if (!(LineLoad(line.busyNs, lineNs) <= r.dLoadLimit)) {
            search.longestNs = std::max(search.longestNs, lineNs);
            continue;
        }
        if (line.pixelRateMax && !PixelRateWithin(line.receiverPixels, longest, pclk, *line.pixelRateMax)) {
            search.pixelRateTooHigh = true;
            continue;
        }

        std::int64_t lineMin = std::max(pixelLine, ShortestLinkLine(line.busyNs, pclk, r.dLoadLimit, longest));
        if (line.pixelRateMax)
            lineMin = std::max(lineMin, ShortestPixelRateLine(line.receiverPixels, pclk, *line.pixelRateMax, longest));
        const std::int64_t stretch = std::min(lineMax, lineMin + lineMin / kLineStretchDivisor);
        const std::int64_t fitted = LineOfFrame(frame, lineMin, stretch);
        n.bFits = true;
        n.timing = TimingOfFit(frame, fitted, line.activePclk, r.nHeight);
        n.dPclkMHz = pclk;
        n.nClock = c;
        n.nFramePclk = frame;
        n.nLinePclk = fitted;
        n.dLoad = LineLoad(line.busyNs, LineTimeNs(fitted, pclk));
        return search;
    }
    return search;
}

std::string_view LinkFitter::TextOf(double value) const {
    // A sweep names the same few frame rates again and again.
    const auto bits = std::bit_cast<std::uint64_t>(value);
    RealText& entry = m_realTexts[(bits * 0x9E3779B97F4A7C15ull) >> (64 - kRealTextBits)];
    if (entry.length == 0 || entry.bits != bits) {
        entry.bits = bits;
        entry.length = static_cast<std::size_t>(numtext::WriteShortest(entry.text, value) - entry.text);
    }
    return {entry.text, entry.length};
}

void LinkFitter::AppendReason(TextBuffer& out, const FitRequest& r, const FitNumbers& n) const {
    // Appended piece by piece into the buffer: a batch writes millions.
    switch (n.refusal) {
    case FitRefusal::Frame: AppendFrameReason(out, r, n); return;
    case FitRefusal::LineForLink:
    case FitRefusal::LineForPixels: AppendLineReason(out, r, n); return;
    case FitRefusal::LineForReceiver: AppendReceiverLineReason(out, r, n); return;
    case FitRefusal::Receiver: out.Append(FindingText(m_receiverFinding)); return;
    default: AppendInputReason(out, r, n.refusal); return;
    }
}

void LinkFitter::AppendFps(TextBuffer& out, const FitRequest& r) const {
    out.Append(TextOf(r.dFrameRate));
    out.Append(" fps");
}

void LinkFitter::AppendFrameReason(TextBuffer& out, const FitRequest& r, const FitNumbers& n) const {
    const double slowest = m_pclks[static_cast<std::size_t>(n.nFirstClock)];
    out.Append("the frame does not fit in 32 bits: ");
    AppendFps(out, r);
    out.Append(r.pclkMHz ? " at PCLK " : " at the slowest listed PCLK ");
    out.Append(PclkText(n.nFirstClock));
    out.Append(" MHz gives ");
    AppendReal(out, std::round(slowest * 1e6 / r.dFrameRate));
    out.Append(" PCLK (at most ");
    numtext::AppendInt64(out, kInt32Max);
    out.Append(")");
}

void LinkFitter::AppendNoLine(TextBuffer& out, const FitRequest& r, const FitNumbers& n, std::string_view forWhat) const {
    if (r.pclkMHz) {
        out.Append("PCLK ");
        out.Append(PclkText(n.nFirstClock));
        out.Append(" MHz gives no line");
    } else {
        out.Append("no listed PCLK gives a line");
    }
    out.Append(" long enough for ");
    out.Append(forWhat);
    out.Append(" within a frame of ");
    numtext::AppendInt64(out, std::int64_t{r.nHeight} + kFitBlankingLines);
    out.Append(" lines: ");
}

void LinkFitter::AppendLinesLeave(TextBuffer& out, const FitRequest& r) const {
    const std::int64_t lines = std::int64_t{r.nHeight} + kFitBlankingLines;
    out.Append(" ns but ");
    numtext::AppendInt64(out, lines);
    out.Append(" lines at ");
    AppendFps(out, r);
    out.Append(" leave ");
    AppendNs(out, 1e9 / (r.dFrameRate * static_cast<double>(lines)));
    out.Append(" ns");
}

void LinkFitter::AppendLineReason(TextBuffer& out, const FitRequest& r, const FitNumbers& n) const {
    // The bound that failed: the link's load, or the pixels and the least
    // blanking alone.
    AppendNoLine(out, r, n, n.refusal == FitRefusal::LineForLink ? "the link" : "the pixels");
    if (n.refusal == FitRefusal::LineForLink) {
        out.Append("the link is busy ");
        AppendNs(out, n.dBusyNs);
        out.Append(" ns a line and a load of at most ");
        if (!(m_loadLimit == r.dLoadLimit)) {
            m_loadLimit = r.dLoadLimit;
            m_loadLimitText.Clear();
            AppendLoadText(m_loadLimitText, r.dLoadLimit);
        }
        out.Append(m_loadLimitText.View());
        out.Append(" needs a line of ");
        AppendNs(out, n.dBusyNs / r.dLoadLimit);
        AppendLinesLeave(out, r);
    } else {
        const std::int64_t activePclk = r.nWidth / PixelsPerPclk(r.nPixelFormatIndex);
        out.Append("a line needs at least ");
        numtext::AppendInt64(out, activePclk + kFitLineBlankingPclk);
        out.Append(" PCLK (");
        numtext::AppendInt64(out, activePclk);
        out.Append(" active and ");
        numtext::AppendInt64(out, kFitLineBlankingPclk);
        out.Append(" blanking) but ");
        out.Append(r.pclkMHz ? "PCLK " : "the fastest listed PCLK ");
        out.Append(PclkText(n.nLastClock));
        out.Append(" MHz leaves ");
        numtext::AppendInt64(out, n.nLastLineMax);
        out.Append(" PCLK a line at ");
        AppendFps(out, r);
        if (n.bFrameTooLongAtSomeClock) out.Append(" (faster clocks give a frame beyond 32 bits)");
    }
    out.Append("; ");
    AppendWaysOutText(out, {n.minListedRateMbps, n.minLanes});
}

void LinkFitter::AppendReceiverLineReason(TextBuffer& out, const FitRequest& r, const FitNumbers& n) const {
    const double max = r.receiver && r.receiver->pixelRateMax ? *r.receiver->pixelRateMax : 0.0;
    AppendNoLine(out, r, n, r.receiver ? std::string_view(r.receiver->name) : std::string_view("the receiver"));
    numtext::AppendInt64(out, n.nReceiverPixels);
    out.Append(" pixels at most ");
    AppendReal(out, max);
    out.Append(" Mpixel/s need a line of ");
    AppendNs(out, static_cast<double>(n.nReceiverPixels) * 1000.0 / max);
    AppendLinesLeave(out, r);
    out.Append("; ");
    AppendWaysOutText(out, {});
}

LinkFit FitToLink(const FitRequest& request, const DeviceClocks& clocks) {
    LinkFitter fitter(clocks);
    const FitNumbers numbers = fitter.Fit(request);
    LinkFit fit;
    if (!numbers.bFits) {
        fit.bound = FitBoundOf(numbers.refusal);
        TextBuffer reason;
        fitter.AppendReason(reason, request, numbers);
        fit.reason = reason.View();
        fit.minListedRateMbps = numbers.minListedRateMbps;
        fit.minLanes = numbers.minLanes;
        if (numbers.refusal == FitRefusal::Receiver) fit.receiverFinding = fitter.ReceiverFinding().code;
        return fit;
    }
    fit.bFits = true;
    fit.timing = numbers.timing;
    fit.dPclkMHz = numbers.dPclkMHz;
    fit.nFramePclk = FrameLength(fit.timing);
    fit.nLinePclk = LineLength(fit.timing);
    fit.dFrameRate = FrameRateOf(numbers.dPclkMHz, fit.nFramePclk);

    sQIVSettingInfo2 record{};
    record.nLaneIndex = request.nLanes - 1;
    record.dDataRateMbps = request.dDataRateMbps;
    record.bContinuousClock = request.bContinuousClock ? 1 : 0;
    TakeTiming(record, TimingTake{fit.timing, numbers.dPclkMHz, request.nPixelFormatIndex});
    fit.check = CheckRecord(record, clocks, request.receiver);
    return fit;
}

}  // namespace qiv
