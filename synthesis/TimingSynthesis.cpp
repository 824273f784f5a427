#include "TimingSynthesis.h"

#include "numtext.h"
#include "wrap32.h"

#include <cmath>
#include <limits>
#include <optional>

using namespace synthesis;

// Step 2 relies on IEEE division: a frame rate of 0 gives an infinite
// quotient, NaN stays NaN, and both are refused as not finite.
static_assert(std::numeric_limits<double>::is_iec559);

namespace {

// Step 2 as a function: the frame period minus the V-blank, truncated toward
// zero with its lowest bit cleared. No value when the difference is not a
// finite number or its truncation does not fit in 32 bits (a frame rate of 0,
// NaN, or one so small that the frame period overflows).
std::optional<std::int32_t> VerticalPeriod(double frameRate, std::int32_t vBlank) {
    const double remaining = kPixelClockHz / frameRate - static_cast<double>(vBlank);
    if (!std::isfinite(remaining)) return std::nullopt;
    const double truncated = std::trunc(remaining);
    // Both bounds are exact doubles, so the comparison decides the range
    // before the conversion, which would be undefined outside it.
    if (truncated < static_cast<double>(INT32_MIN) || truncated > static_cast<double>(INT32_MAX))
        return std::nullopt;
    // Clearing bit 0 rounds toward minus infinity to an even value; for a
    // negative odd value (-3 becomes -4) that is harmless, step 8 refuses it.
    return static_cast<std::int32_t>(truncated) & ~std::int32_t{1};
}

}  // namespace

TimingSynthesisResult SynthesizeTiming(std::int32_t width, std::int32_t height, double frameRate,
                                       std::int32_t vBlank, bool separateHsDe,
                                       std::int32_t pixelFormatIndex) {
    TimingSynthesisResult refused;  // bSuccess false, no values

    // 1. Vertical sync start: the V-blank as entered.
    const std::int32_t vssp = vBlank;

    // 2. Vertical period: what is left of the frame period after the V-blank.
    const std::optional<std::int32_t> vsppValue = VerticalPeriod(frameRate, vBlank);
    if (!vsppValue) return refused;
    const std::int32_t vspp = *vsppValue;

    // 3. DE start: after the V-blank, a fixed offset and the width in pixels
    //    as entered (not DEPP, also for the non-24-bit formats).
    const std::int32_t desp = wrap32::Add(wrap32::Add(vBlank, kDeStartOffset), width);

    // 4. Line period: the rest of the frame spread over the active lines plus
    //    the spare lines. A zero divisor (height -4) or a quotient outside
    //    32 bits (height -5 with a difference of INT32_MIN) has no line period.
    const std::optional<std::int32_t> linePeriod =
        wrap32::Div(wrap32::Sub(vspp, desp), wrap32::Add(height, kSpareLines));
    if (!linePeriod) return refused;
    const std::int32_t line = *linePeriod;

    // 5. DE active period: one PCLK per pixel for the 24-bit formats, one per
    //    two pixels for the others (no selection counts as the others).
    const bool is24Bit = qiv::IsPixelFormat24Bit(pixelFormatIndex);
    const std::int32_t depp = is24Bit ? width : *wrap32::Div(width, 2);

    // 6. DE idle period and DE repeat.
    const std::int32_t deip = wrap32::Sub(line, depp);
    const std::int32_t depr = height;

    // 7. HS timing: equal to DE, or with S set a short HS idle period before
    //    the DE start.
    std::int32_t hssp = desp;
    std::int32_t hspp = depp;
    std::int32_t hsip = deip;
    std::int32_t hspr = height;
    if (separateHsDe) {
        hsip = deip >= kHsipThreshold ? kHsipCap : *wrap32::Div(deip, 2);
        hspp = wrap32::Sub(line, hsip);
        hssp = wrap32::Sub(desp, hsip);
    }

    // 8. Refuse a timing without a vertical period, an HS idle period or a
    //    DE idle period: the frame rate is too high for the size.
    if (vspp <= 0 || hsip <= 0 || deip <= 0) return refused;

    // 9. With S set, bring HSSP into the first line period, counting every
    //    line period taken off as one more HS repeat. Only a positive line
    //    period can do that; any other (a negative width) is refused.
    if (separateHsDe) {
        if (line <= 0) return refused;
        if (hssp > line) {
            // hssp > line > 0, so neither the subtraction nor the product
            // leaves 32 bits; HSSP ends in 1..L.
            const std::int32_t periods = *wrap32::Div(wrap32::Sub(hssp, 1), line);
            hssp = wrap32::Sub(hssp, wrap32::Mul(periods, line));
            hspr = wrap32::Add(height, periods);
        }
    }

    // 10. Success with the ten values.
    TimingSynthesisResult result;
    result.bSuccess = true;
    result.nVSSP = vssp;
    result.nVSPP = vspp;
    result.nHSSP = hssp;
    result.nHSIP = hsip;
    result.nHSPP = hspp;
    result.nHSPR = hspr;
    result.nDESP = desp;
    result.nDEPP = depp;
    result.nDEPR = depr;
    result.nDEIP = deip;
    return result;
}

qiv::TimingTake GeneratorTake(const TimingSynthesisResult& timing, int pixelFormatIndex) {
    return {timing, synthesis::kPixelClockHz / 1e6, pixelFormatIndex};
}

std::string SynthesisRefusalReason(std::int32_t width, std::int32_t height, double frameRate,
                                   std::int32_t vBlank, bool separateHsDe, std::int32_t pixelFormatIndex) {
    if (SynthesizeTiming(width, height, frameRate, vBlank, separateHsDe, pixelFormatIndex).bSuccess) return {};
    using numtext::FormatInt;
    using numtext::FormatShortest;
    // A count of PCLK written out (up to three decimals), not in exponent form.
    const auto count = [](double value) {
        if (!(std::fabs(value) < 1e15)) return FormatShortest(value);
        std::string text = numtext::FormatFixed(value, 3);
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
        return text;
    };
    const std::string rate = FormatShortest(frameRate);
    const std::string clock = count(kPixelClockHz);

    // Step 2: the frame period less the V-blank, as a 32-bit count.
    if (!(frameRate > 0.0)) return "The frame rate must be above 0: " + rate + " fps gives no frame period.";
    const double period = kPixelClockHz / frameRate;
    const std::string periodText = clock + " / " + rate + " = " + count(period) + " PCLK";
    const std::optional<std::int32_t> vsppValue = VerticalPeriod(frameRate, vBlank);
    if (!vsppValue) {
        return "The frame rate is too low: the frame period " + periodText + " less the V-blank of " +
               FormatInt(vBlank) + " PCLK does not fit in 32 bits (at most " + FormatInt(INT32_MAX) + " PCLK).";
    }
    const std::int32_t vspp = *vsppValue;
    if (vspp <= 0) {
        return "The frame rate is too high: the V-blank of " + FormatInt(vBlank) +
               " PCLK leaves no room in the frame period " + periodText + " (VSPP " + FormatInt(vspp) + ").";
    }

    // Steps 3 to 7: the line period and the idle periods in it.
    const std::int32_t desp = wrap32::Add(wrap32::Add(vBlank, kDeStartOffset), width);
    const std::int32_t divisor = wrap32::Add(height, kSpareLines);
    const std::optional<std::int32_t> linePeriod = wrap32::Div(wrap32::Sub(vspp, desp), divisor);
    if (!linePeriod) return "The height " + FormatInt(height) + " gives no line period.";
    const std::int32_t line = *linePeriod;
    const std::string lineText = "the line period (VSPP - DESP) / (height + " + FormatInt(kSpareLines) + ") = (" +
                                 FormatInt(vspp) + " - " + FormatInt(desp) + ") / " + FormatInt(divisor) + " = " +
                                 FormatInt(line) + " PCLK";
    const bool is24Bit = qiv::IsPixelFormat24Bit(pixelFormatIndex);
    const std::int32_t depp = is24Bit ? width : *wrap32::Div(width, 2);
    const std::int32_t deip = wrap32::Sub(line, depp);
    if (deip <= 0) {
        return "The frame rate is too high for this size: " + lineText + " leaves no idle PCLK after DEPP " +
               FormatInt(depp) + " (DEIP " + FormatInt(deip) + ").";
    }
    if (separateHsDe && deip < kHsipThreshold && *wrap32::Div(deip, 2) <= 0) {
        return "The frame rate is too high for this size: " + lineText + " leaves DEIP " + FormatInt(deip) +
               ", too short for a separate HS idle period (HSIP " + FormatInt(*wrap32::Div(deip, 2)) + ").";
    }
    if (separateHsDe && line <= 0)
        return "The line period " + FormatInt(line) + " PCLK is not positive: the width " + FormatInt(width) +
               " leaves no line.";
    return "The inputs give no usable timing.";
}
