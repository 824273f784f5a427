// Timing synthesis for a 148.5 MHz parallel pixel clock.
//
// Turns an active picture size, a frame rate, a vertical blanking length, the
// pixel format and the "Separate HS/DE" choice into the ten video timing
// values, or refuses. Pure: no state, no I/O, no Qt.
#pragma once

#include "TimingModel.h"

#include <cstdint>
#include <string>

// The ten timing values are valid only when bSuccess.
struct TimingSynthesisResult : qiv::TimingValues {
    bool bSuccess = false;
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

// What the easy timing generator's OK hands to the record: the synthesised
// timing at the clock the synthesis assumes (the generator selects it in the
// parallel PCLK list), in the pixel format chosen in the generator.
// `timing` must be a success.
qiv::TimingTake GeneratorTake(const TimingSynthesisResult& timing, int pixelFormatIndex);

// Why SynthesizeTiming refuses these inputs, in one sentence with the numbers:
// the frame period does not fit in 32 bits (the frame rate is too low), the
// V-blank leaves no vertical period, or the line period leaves no idle PCLK
// for this size (the frame rate is too high). Empty when it does not refuse.
std::string SynthesisRefusalReason(std::int32_t width, std::int32_t height, double frameRate,
                                   std::int32_t vBlank, bool separateHsDe, std::int32_t pixelFormatIndex);
