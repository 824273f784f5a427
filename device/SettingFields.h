// The settings file's fields, read-only: for each, its section and key, the
// record member it holds, its type and the value a new settings object
// starts with. One table drives the object's first values, the file's reader
// and writer and every tool that lists or prints the fields, so a field added
// here is read, written, defaulted and shown everywhere at once.
//
// File order: a section's keys stay together, since the writer starts a new
// section whenever the section name changes.
#pragma once

#include "QIVSettingInfo.h"

#include <cstdint>
#include <string_view>

namespace qiv {

// The file format this version reads and writes.
inline constexpr std::int32_t kSettingsFormatVersion = 1;

enum class FieldType {
    Format,  // [File] Format: the format version, not a record member
    Int,     // a 32-bit integer member
    Real,    // a double member, finite in a file
};

struct SettingField {
    std::string_view section;
    std::string_view key;
    FieldType type;
    std::int32_t sQIVSettingInfo2::*pInt = nullptr;  // FieldType::Int
    double sQIVSettingInfo2::*pReal = nullptr;       // FieldType::Real
    std::int32_t defaultInt = 0;                     // Format and Int
    double defaultReal = 0.0;                        // Real
};

namespace fields {

constexpr SettingField Int(std::string_view section, std::string_view key,
                           std::int32_t sQIVSettingInfo2::*member, std::int32_t initial) {
    return SettingField{section, key, FieldType::Int, member, nullptr, initial, 0.0};
}

constexpr SettingField Real(std::string_view section, std::string_view key,
                            double sQIVSettingInfo2::*member, double initial) {
    return SettingField{section, key, FieldType::Real, nullptr, member, 0, initial};
}

inline constexpr std::int32_t kInitialFormatIndex = 0;  // YUV4:2:2 8bit

}  // namespace fields

// The first values make a usable first start: 1920 x 1080 YUV 4:2:2 (two
// pixels per PCLK, so 960 PCLK per line) with separate HS and DE at 148.5 MHz,
// 148.5e6 / (45 + 4949954) = 30.000 fps, the values the timing synthesis gives
// for that mode; 800 Mbps on 4 lanes.
inline constexpr SettingField kSettingFields[] = {
    SettingField{"File", "Format", FieldType::Format, nullptr, nullptr, kSettingsFormatVersion, 0.0},

    fields::Int("ActiveVideo", "Width", &sQIVSettingInfo2::nActiveWidth, 960),
    fields::Int("ActiveVideo", "Height", &sQIVSettingInfo2::nActiveHeight, 1080),

    fields::Int("Timing", "VSSP", &sQIVSettingInfo2::nVSSP, 45),
    fields::Int("Timing", "VSPP", &sQIVSettingInfo2::nVSPP, 4949954),
    fields::Int("Timing", "HSSP", &sQIVSettingInfo2::nHSSP, 1945),
    fields::Int("Timing", "HSPP", &sQIVSettingInfo2::nHSPP, 4500),
    fields::Int("Timing", "HSIP", &sQIVSettingInfo2::nHSIP, 64),
    fields::Int("Timing", "HSPR", &sQIVSettingInfo2::nHSPR, 1080),
    fields::Int("Timing", "DESP", &sQIVSettingInfo2::nDESP, 2009),
    fields::Int("Timing", "DEPP", &sQIVSettingInfo2::nDEPP, 960),
    fields::Int("Timing", "DEIP", &sQIVSettingInfo2::nDEIP, 3604),
    fields::Int("Timing", "DEPR", &sQIVSettingInfo2::nDEPR, 1080),
    fields::Int("Timing", "FrameWidth", &sQIVSettingInfo2::nFrameWidth, 64 + 4500),      // HSIP + HSPP
    fields::Int("Timing", "FrameHeight", &sQIVSettingInfo2::nFrameHeight, 45 + 4949954), // VSSP + VSPP
    fields::Real("Timing", "PclkMHz", &sQIVSettingInfo2::dPclkMHz, 148.5),

    fields::Int("MIPI", "PixelFormat", &sQIVSettingInfo2::nPixelFormat,
                PixelFormatCodeFromIndex(fields::kInitialFormatIndex)),
    fields::Int("MIPI", "BusBits", &sQIVSettingInfo2::nBusBits, BusBitsFromIndex(fields::kInitialFormatIndex)),
    fields::Int("MIPI", "WordBits", &sQIVSettingInfo2::nWordBits, WordBitsFromIndex(fields::kInitialFormatIndex)),
    fields::Real("MIPI", "DataRateMbps", &sQIVSettingInfo2::dDataRateMbps, kDefaultDataRateMbps),
    fields::Int("MIPI", "LaneIndex", &sQIVSettingInfo2::nLaneIndex, kInitialLaneIndex),
    fields::Int("MIPI", "ContinuousClock", &sQIVSettingInfo2::bContinuousClock, 1),
    fields::Int("MIPI", "ExtSyncMode", &sQIVSettingInfo2::nExtSyncMode, 0),
    fields::Int("MIPI", "ByteSwap", &sQIVSettingInfo2::nByteSwap, 0),

    fields::Int("Window", "TabIndex", &sQIVSettingInfo2::nTabIndex, 0),
};

// The field under `section` and `key` (exact spelling), or null.
constexpr const SettingField* FindSettingField(std::string_view section, std::string_view key) {
    for (const SettingField& field : kSettingFields)
        if (field.section == section && field.key == key) return &field;
    return nullptr;
}

// A record holding every field's first value; the bytes the file does not
// name are zero.
constexpr sQIVSettingInfo2 InitialSettings() {
    sQIVSettingInfo2 record{};
    for (const SettingField& field : kSettingFields) {
        if (field.type == FieldType::Int) record.*field.pInt = field.defaultInt;
        if (field.type == FieldType::Real) record.*field.pReal = field.defaultReal;
    }
    return record;
}

}  // namespace qiv
