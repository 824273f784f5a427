// Timing synthesis for a 148.5 MHz parallel pixel clock.
//
// Turns an active picture size, a frame rate, a vertical blanking length, the
// pixel format and the "Separate HS/DE" choice into the ten video timing
// values, or refuses. Pure: no state, no I/O, no Qt.
#pragma once

#include <cstdint>

struct TimingSynthesisResult {
    bool bSuccess = false;
    // Valid only when bSuccess.
    std::int32_t nVSSP = 0;
    std::int32_t nVSPP = 0;
    std::int32_t nHSSP = 0;
    std::int32_t nHSIP = 0;
    std::int32_t nHSPP = 0;
    std::int32_t nHSPR = 0;
    std::int32_t nDESP = 0;
    std::int32_t nDEPP = 0;
    std::int32_t nDEPR = 0;
    std::int32_t nDEIP = 0;
};

namespace synthesis {
inline constexpr double kPixelClockHz = 148500000.0;
inline constexpr std::int32_t kDeStartOffset = 44;  // PCLK, added to V-blank and width for DESP
inline constexpr std::int32_t kSpareLines = 4;      // lines, added to the height in the line-period division
inline constexpr std::int32_t kHsipThreshold = 128; // PCLK: with separate HS/DE, DEIP >= this gives the cap
inline constexpr std::int32_t kHsipCap = 64;        // PCLK: HSIP with separate HS/DE never exceeds this
}  // namespace synthesis

// width W (pixels), height H (lines), frameRate F (fps), vBlank B (PCLK),
// separateHsDe S, pixelFormatIndex P (list index 0..6, -1 for none).
// Every unusable input ends in a refusal (bSuccess false, no values).
TimingSynthesisResult SynthesizeTiming(std::int32_t width, std::int32_t height, double frameRate,
                                       std::int32_t vBlank, bool separateHsDe,
                                       std::int32_t pixelFormatIndex);
