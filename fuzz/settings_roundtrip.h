// The properties every input of the settings parser must have, shared by the
// fuzzer and the test that replays its corpus and regression files:
//
//  - a refused text leaves the record exactly as it was and says why;
//  - an accepted text, written back with FormatSettings, is accepted again and
//    gives the same 384 record bytes, and writing that record gives the same
//    text once more.
#pragma once

#include "QIVSettingHelper.h"

#include <cstring>
#include <string>
#include <string_view>

namespace fuzzcheck {

// A record no parse produces: every byte, library-owned ones too, is 0xA5.
inline void Mark(sQIVSettingInfo2& record) { std::memset(static_cast<void*>(&record), 0xA5, sizeof record); }

inline bool IsMarked(const sQIVSettingInfo2& record) {
    sQIVSettingInfo2 marked;
    Mark(marked);
    return std::memcmp(&record, &marked, sizeof record) == 0;
}

// Empty when `text` has the properties above, otherwise what went wrong.
inline std::string CheckRoundTrip(std::string_view text) {
    sQIVSettingInfo2 first;
    Mark(first);
    std::string error;
    if (!CQIVSettingHelper::ParseSettings(text, "input", first, error)) {
        if (error.empty()) return "refused without a message";
        if (!IsMarked(first)) return "refused but changed the record: " + error;
        return {};
    }

    const std::string written = CQIVSettingHelper::FormatSettings(first);
    sQIVSettingInfo2 second;
    Mark(second);
    std::string rereadError;
    if (!CQIVSettingHelper::ParseSettings(written, "written", second, rereadError))
        return "its own output is refused: " + rereadError + "\n--- output ---\n" + written;
    if (std::memcmp(&first, &second, sizeof first) != 0)
        return "the record changed on the way through a file\n--- output ---\n" + written;
    if (CQIVSettingHelper::FormatSettings(second) != written)
        return "writing the re-read record gives another text\n--- output ---\n" + written;
    return {};
}

}  // namespace fuzzcheck
