// EDIDs built byte by byte, shaped like a real monitor's: a base block and a
// CTA-861 extension block, from the detailed timing descriptors that the
// standards print for 1080p60, 720p60 and 1080i60. Header-only and standard
// C++, for the tests and for writing the fuzzer's seeds.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace edidbytes {

using Bytes = std::vector<std::uint8_t>;
using Descriptor = std::array<std::uint8_t, 18>;

// 1920x1080 at 60 Hz, 148.5 MHz: blanking 280 (front porch 88, sync 44) and
// 45 lines (front porch 4, sync 5); positive syncs; 16:9 image size.
inline constexpr Descriptor kDtd1080p60 = {0x02, 0x3A, 0x80, 0x18, 0x71, 0x38, 0x2D, 0x40, 0x58,
                                           0x2C, 0x45, 0x00, 0xC4, 0x8E, 0x21, 0x00, 0x00, 0x1E};
// 1280x720 at 60 Hz, 74.25 MHz: blanking 370 (110, 40) and 30 lines (5, 5).
inline constexpr Descriptor kDtd720p60 = {0x01, 0x1D, 0x00, 0x72, 0x51, 0xD0, 0x1E, 0x20, 0x6E,
                                          0x28, 0x55, 0x00, 0xC4, 0x8E, 0x21, 0x00, 0x00, 0x1E};
// 1920x1080 interlaced at 60 fields, 74.25 MHz: 540 lines a field, blanking
// 22 lines (2, 5).
inline constexpr Descriptor kDtd1080i60 = {0x01, 0x1D, 0x80, 0x18, 0x71, 0x1C, 0x16, 0x20, 0x58,
                                           0x2C, 0x25, 0x00, 0xC4, 0x8E, 0x21, 0x00, 0x00, 0x9E};
// Display descriptors (pixel clock 0): the range limits and the name.
inline constexpr Descriptor kRangeLimits = {0x00, 0x00, 0x00, 0xFD, 0x00, 0x38, 0x4B, 0x1E, 0x53,
                                            0x11, 0x00, 0x0A, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20};
inline constexpr Descriptor kName = {0x00, 0x00, 0x00, 0xFC, 0x00, 'O',  'R',  'V',  'A',
                                     'N',  'E',  ' ',  'T',  'E',  'S',  'T',  0x0A, 0x20};

// Makes block `block`'s bytes sum to 0 modulo 256.
inline void FixChecksum(Bytes& edid, std::size_t block) {
    const std::size_t start = block * 128;
    unsigned sum = 0;
    for (std::size_t i = start; i < start + 127; ++i) sum += edid[i];
    edid[start + 127] = static_cast<std::uint8_t>((256 - sum % 256) % 256);
}

// A version 1.3 base block of a digital display with these four
// descriptors, announcing `extensions` extension blocks.
inline Bytes BaseBlock(const std::array<Descriptor, 4>& descriptors, std::uint8_t extensions) {
    Bytes b(128, 0);
    const std::uint8_t header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    for (std::size_t i = 0; i < 8; ++i) b[i] = header[i];
    b[8] = 0x3E;  // manufacturer "ORV"
    b[9] = 0x56;
    b[10] = 0x01;  // product code
    b[16] = 1;     // week
    b[17] = 34;    // year 2024
    b[18] = 1;     // EDID 1.3
    b[19] = 3;
    b[20] = 0x80;  // digital input
    b[21] = 60;    // 60 x 34 cm
    b[22] = 34;
    b[23] = 120;   // gamma 2.2
    b[24] = 0x0A;  // RGB, preferred timing is native
    b[35] = 0x21;  // established timings: 640x480 at 60 Hz, 800x600 at 60 Hz
    b[36] = 0x08;
    for (std::size_t i = 38; i < 54; ++i) b[i] = 0x01;  // no standard timings
    for (std::size_t d = 0; d < 4; ++d)
        for (std::size_t i = 0; i < 18; ++i) b[54 + 18 * d + i] = descriptors[d][i];
    b[126] = extensions;
    FixChecksum(b, 0);
    return b;
}

// A CTA-861 revision 3 block: the data block collection, then the detailed
// timings, then zero padding.
inline Bytes CtaBlock(const Bytes& dataBlocks, const std::vector<Descriptor>& timings) {
    Bytes b(128, 0);
    b[0] = 0x02;
    b[1] = 0x03;
    b[2] = static_cast<std::uint8_t>(4 + dataBlocks.size());
    b[3] = 0xF0 | static_cast<std::uint8_t>(timings.size());  // underscan, audio, YCbCr 4:4:4 and 4:2:2
    std::size_t at = 4;
    for (std::uint8_t byte : dataBlocks) b[at++] = byte;
    for (const Descriptor& d : timings)
        for (std::uint8_t byte : d) b[at++] = byte;
    return b;
}

// Video data block naming 1080p60 (native), 720p60, 1080i60, 2160p30,
// reserved 0 and 128, 5120x2160p120 and the unknown 230; an audio data block
// (2-channel LPCM) and a speaker allocation data block.
inline Bytes TvDataBlocks() {
    return {0x48, 0x90, 0x04, 0x05, 0x5F, 0x00, 0x80, 0xC1, 0xE6,  // video
            0x23, 0x09, 0x07, 0x07,                                // audio
            0x83, 0x01, 0x00, 0x00};                               // speakers
}

// The two-block EDID of a television: 1080p60 preferred, 720p60, range
// limits and name in the base block; 1080i60 in the CTA-861 block.
inline Bytes Television() {
    Bytes edid = BaseBlock({kDtd1080p60, kDtd720p60, kRangeLimits, kName}, 1);
    Bytes cta = CtaBlock(TvDataBlocks(), {kDtd1080i60});
    edid.insert(edid.end(), cta.begin(), cta.end());
    FixChecksum(edid, 1);
    return edid;
}

// A one-block EDID of a monitor: 720p60 preferred, name, range limits.
inline Bytes Monitor() { return BaseBlock({kDtd720p60, kName, kRangeLimits, kName}, 0); }

}  // namespace edidbytes
