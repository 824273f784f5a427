// Records the tests and the benchmarks draw, check and time. Header-only and
// needing nothing but the record's definition, so that the benchmarks can use
// it in a build without the tests.
#pragma once

#include "QIVSettingInfo.h"

#include <cstdint>

namespace testsupport {

// The bundled example file's values: 1920 x 1080 YUV at 30 fps on a 148.5 MHz
// PCLK, 4 lanes at 800 Mbps with continuous clock, as the easy timing
// generator makes it.
inline void SetExample(sQIVSettingInfo2& r) {
    r.nActiveWidth = 960;
    r.nActiveHeight = 1080;
    r.nVSSP = 45;
    r.nVSPP = 4949954;
    r.nHSSP = 1945;
    r.nHSPP = 4500;
    r.nHSIP = 64;
    r.nHSPR = 1080;
    r.nDESP = 2009;
    r.nDEPP = 960;
    r.nDEIP = 3604;
    r.nDEPR = 1080;
    r.nFrameWidth = 4564;
    r.nFrameHeight = 4949999;
    r.dPclkMHz = 148.5;
    r.nPixelFormat = 0;
    r.nBusBits = 16;
    r.nWordBits = 32;
    r.nLaneIndex = 3;
    r.dDataRateMbps = 800;
    r.bContinuousClock = 1;
}

// The example with the largest frame its timing fields can hold: VSSP and
// VSPP of 2^31 - 1 make a frame of 2^32 - 2 PCLK, beyond any int32; lines of
// 1 PCLK (HSIP 0 + HSPP 1) make it 2^32 - 2 lines; and 2^31 - 1 HS pulses and
// 2^31 - 1 DE pulses of 1 PCLK each, all from PCLK 0. Anything that walks the
// lines or the pulses one by one takes billions of steps here, and anything
// that sums them in int32 overflows. FrameWidth, FrameHeight
// and the link settings stay the example's.
inline void SetExtremeFrame(sQIVSettingInfo2& r) {
    SetExample(r);
    r.nVSSP = INT32_MAX;
    r.nVSPP = INT32_MAX;
    r.nHSSP = 0;
    r.nHSPP = 1;
    r.nHSIP = 0;
    r.nHSPR = INT32_MAX;
    r.nDESP = 0;
    r.nDEPP = 1;
    r.nDEIP = 1;
    r.nDEPR = INT32_MAX;
}

}  // namespace testsupport
