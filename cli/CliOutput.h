// What orvane-cli writes: synthesis results, settings records, and the record
// update of `generate`. Numbers are written without regard to the locale.
#pragma once

#include "QIVSettingInfo.h"
#include "TimingSynthesis.h"

#include <string>

namespace orvanecli {

// The easy timing generator followed by Apply: the ten values and the frame
// size as the generator stores them, then what the page's store takes up from
// the form the generator left behind (Width and Height following DEPP and
// DEPR, the chosen pixel format with its bus and word widths, the 148.5 MHz
// parallel PCLK). Every other field keeps its value. `timing` must be a
// success.
void ApplyTimingToRecord(const TimingSynthesisResult& timing, int pixelFormatIndex,
                         sQIVSettingInfo2& record);

// The ten values and the frame width and height, one "NAME = value" line each
// under the settings file's key names, or one JSON object with the same keys.
std::string FormatTimingText(const TimingSynthesisResult& timing);
std::string FormatTimingJson(const TimingSynthesisResult& timing);

// One batch output line without its line break:
// "ok,VSSP,VSPP,HSSP,HSIP,HSPP,HSPR,DESP,DEPP,DEPR,DEIP" or "refused".
std::string FormatBatchResult(const TimingSynthesisResult& timing);

// Every field of the record under the settings file's section and key names,
// then a [Readable] section with the values as the dialog shows them: lane
// count, pixel format, external sync and byte order texts, frame rate. The
// JSON form has one object per section.
std::string FormatRecordText(const sQIVSettingInfo2& record);
std::string FormatRecordJson(const sQIVSettingInfo2& record);

}  // namespace orvanecli
