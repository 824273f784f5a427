// Reading the synthesis inputs of orvane-cli from option values and from the
// lines of a batch. Numbers are read as the settings file reads them: the whole
// text must be one number, integers must fit in 32 bits, a frame rate may carry
// an exponent and must be finite. Nothing here depends on the locale.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvanecli {

// The inputs of one synthesis, as the easy timing generator collects them.
struct SynthInputs {
    std::int32_t nWidth = 0;
    std::int32_t nHeight = 0;
    double dFrameRate = 0.0;
    std::int32_t nVBlank = 0;
    bool bSeparateHsDe = false;
    int nPixelFormatIndex = 0;
};

// Each parser returns the value, or no value and a reason that starts with
// `name` ("--width: ..." or "width: ...").
std::optional<std::int32_t> ParseInt(std::string_view name, std::string_view text, std::string& reason);
std::optional<double> ParseFrameRate(std::string_view name, std::string_view text, std::string& reason);

// A pixel-format list index 0..6, or an item text of that list with case
// ignored ("rgb888").
std::optional<int> ParsePixelFormat(std::string_view name, std::string_view text, std::string& reason);

// One line of a batch: "width,height,fps,vblank,separate,format_index", with
// blanks allowed around each field; separate is 0 or 1.
enum class BatchLine {
    Skip,       // blank, or a comment starting with '#'
    Case,       // `inputs` holds the case
    Malformed,  // `reason` says why
};
BatchLine ParseBatchLine(std::string_view line, SynthInputs& inputs, std::string& reason);

// Whether the inputs describe a picture at all: a width and a height of at
// least 1, a width that gives at least one PCLK of DE (DEPP) in its pixel
// format, and a V-blank that is not negative. Otherwise false, and `reason`
// names the input (`prefix` + "width", "height" or "vblank": "--width" on the
// command line, "width" in a batch) and its range, without a comma.
bool CheckSynthRanges(const SynthInputs& inputs, std::string_view prefix, std::string& reason);

// `text` in quotes for a message: control characters shown as '?', long texts
// cut short.
std::string Quoted(std::string_view text);

}  // namespace orvanecli
