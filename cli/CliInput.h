// Reading the synthesis inputs of orvane-cli from option values and from the
// lines of a batch. Numbers are read as the settings file reads them: the whole
// text must be one number, integers must fit in 32 bits, a frame rate may carry
// an exponent and must be finite. Nothing here depends on the locale.
#pragma once

#include "numtext.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// A pixel-format list index (0..6), or an item text of that list with case
// ignored ("rgb888").
std::optional<int> ParsePixelFormat(std::string_view name, std::string_view text, std::string& reason);

// A lane count, 1 to qiv::kMaxLanes.
std::optional<int> ParseLanes(std::string_view name, std::string_view text, std::string& reason);

// A data rate per lane as --rate and a batch's rate field take it, in every
// command alike: 1 to 10,000 Mbps, fractions and exponents allowed, whether
// or not the device lists it. Anything else (0, negative, not a number,
// infinite, above the range) is refused with the range named.
inline constexpr double kMinDataRateMbps = 1.0;
inline constexpr double kMaxDataRateMbps = 10000.0;
constexpr bool IsDataRate(double mbps) { return mbps >= kMinDataRateMbps && mbps <= kMaxDataRateMbps; }
std::optional<double> ParseDataRate(std::string_view name, std::string_view text, std::string& reason);

// For a rate the device does not list, the note a command prints on
// standard error: "--rate 750 Mbps is not one of the device's data rates
// (...); the settings page would store 800 Mbps". Empty for a listed rate.
std::string UnlistedRateNote(std::string_view name, double mbps, const std::vector<double>& listed);

// A size and a frame rate as --cvt and --gtf take them, "WxH@RATE"
// (1920x1080@60): a width and a height as decimal integers, a rate as a
// decimal number (an exponent allowed). Only the form is checked: whether a
// formula takes the values is for the formula to say.
struct SizeAtRate {
    std::int32_t width = 0;
    std::int32_t height = 0;
    double rateHz = 0.0;
};
std::optional<SizeAtRate> ParseSizeAtRate(std::string_view name, std::string_view text, std::string& reason);

// A version of CVT's reduced blanking, 0 (standard blanking) to
// kMaxReducedBlanking.
inline constexpr int kMaxReducedBlanking = 2;
std::optional<int> ParseReducedBlanking(std::string_view name, std::string_view text, std::string& reason);

// 0 or 1, as a batch writes a switch.
std::optional<bool> ParseZeroOrOne(std::string_view name, std::string_view text, std::string& reason);

// What one line of a batch holds.
enum class BatchLine {
    Skip,       // blank, or a comment starting with '#'
    Case,       // the line holds a case
    Malformed,  // `reason` says why
};

// The comma-separated fields of a batch line, with blanks around each field
// trimmed and a CR before the line end dropped: Case with exactly
// fields.size() fields, Skip for a blank or comment line, or Malformed with
// a reason that names the expected fields (`names`, blank-separated). The
// fields point into `line`.
BatchLine SplitBatchLine(std::string_view line, std::span<std::string_view> fields, std::string_view names,
                         std::string& reason);

// A field of a batch line that is plain: 1 to 15 digits with at most one
// point between digits, and nothing else (no blank, sign or exponent).
struct PlainField {
    std::uint64_t digits = 0;
    int count = 0;     // digits
    int decimals = 0;  // digits after the point

    // An integer the field parsers read as it stands: at most 9 digits, so
    // it fits in 32 bits.
    bool IsInt() const { return decimals == 0 && count <= 9; }
    // "0" or "1", as ParseZeroOrOne takes them.
    bool IsZeroOrOne() const { return count == 1 && decimals == 0 && digits <= 1; }
    // The value ParseFrameRate reads from the same text.
    double Real() const { return numtext::PlainDecimal(digits, decimals); }
};

// The common batch line, read in one pass: true when the whole line is
// exactly fields.size() plain fields separated by commas. Anything else
// (blanks, a CR before the line end, signs, exponents, names, long numbers,
// a comment) gives false, and the line goes to SplitBatchLine and the field
// parsers, which also word the errors; a batch reads most lines this way
// because splitting and parsing each field cost more than the work a case
// asks for.
bool ReadPlainFields(std::string_view line, std::span<PlainField> fields);

// One line of a synth batch: "width,height,fps,vblank,separate,format_index";
// separate is 0 or 1. On Case, `inputs` holds the case.
BatchLine ParseBatchLine(std::string_view line, SynthInputs& inputs, std::string& reason);

// Whether the inputs describe a picture at all: a width and a height of at
// least 1, a width that gives at least one PCLK of DE (DEPP) in its pixel
// format, and a V-blank that is not negative. Otherwise false, and `reason`
// names the input (`prefix` + "width", "height" or "vblank": "--width" on the
// command line, "width" in a batch) and its range, without a comma.
bool CheckSynthRanges(const SynthInputs& inputs, std::string_view prefix, std::string& reason);

// Outside text quoted back in a message.
using numtext::Quoted;

}  // namespace orvanecli
