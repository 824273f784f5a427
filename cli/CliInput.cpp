#include "CliInput.h"

#include "CliCommon.h"
#include "LinkCheck.h"
#include "LinkWords.h"
#include "QIVSettingInfo.h"
#include "TimingModel.h"
#include "numtext.h"

#include <array>

namespace orvanecli {
namespace {

using numtext::EqualsIgnoreCase;
using numtext::TrimBlanks;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool LooksLikeInteger(std::string_view s) { return numtext::IsDecimalInteger(s); }

std::string Label(std::string_view name, std::string_view text) {
    return std::string(name) + ": " + Quoted(text);
}

}  // namespace

std::optional<std::int32_t> ParseInt(std::string_view name, std::string_view text, std::string& reason) {
    if (const auto value = numtext::ParseInt32(text)) return value;
    reason = Label(name, text) + (LooksLikeInteger(text) ? " does not fit in 32 bits" : " is not a decimal integer");
    return std::nullopt;
}

std::optional<double> ParseFrameRate(std::string_view name, std::string_view text, std::string& reason) {
    if (const auto value = numtext::ParseFiniteDouble(text)) return value;
    reason = Label(name, text) + " is not a finite decimal number";
    return std::nullopt;
}

std::optional<int> ParsePixelFormat(std::string_view name, std::string_view text, std::string& reason) {
    if (const auto index = numtext::ParseInt32(text)) {
        if (*index >= 0 && *index < qiv::kPixelFormatCount) return static_cast<int>(*index);
    } else {
        for (int i = 0; i < qiv::kPixelFormatCount; ++i)
            if (EqualsIgnoreCase(text, qiv::kPixelFormatNames[i])) return i;
    }
    reason = Label(name, text) + " is not a pixel format index 0.." + numtext::FormatInt(qiv::kPixelFormatCount - 1) +
             " or name";
    return std::nullopt;
}

std::optional<double> ParseDataRate(std::string_view name, std::string_view text, std::string& reason) {
    if (const auto value = numtext::ParseFiniteDouble(text); value && IsDataRate(*value)) return value;
    reason = Label(name, text) + " is not a data rate from " + numtext::FormatShortest(kMinDataRateMbps) + " to " +
             numtext::FormatShortest(kMaxDataRateMbps) + " Mbps";
    return std::nullopt;
}

std::string UnlistedRateNote(std::string_view name, double mbps, const std::vector<double>& listed) {
    if (qiv::IsListedClock(mbps, listed, qiv::kDataRateDecimals)) return {};
    std::string rates;
    for (double entry : listed) numtext::AppendPieces(rates, rates.empty() ? "" : " ", numtext::FormatShortest(entry));
    return std::string(name) + " " + numtext::FormatShortest(mbps) + " Mbps is not one of the device's data rates (" +
           rates + " Mbps); the settings page would store " + numtext::FormatShortest(qiv::kDefaultDataRateMbps) +
           " Mbps";
}

std::optional<int> ParseLanes(std::string_view name, std::string_view text, std::string& reason) {
    const auto lanes = ParseInt(name, text, reason);
    if (!lanes) return std::nullopt;
    if (qiv::IsLaneCount(*lanes)) return static_cast<int>(*lanes);
    reason = Label(name, text) + " is not " + qiv::LaneRangeText();
    return std::nullopt;
}

bool CheckSynthRanges(const SynthInputs& inputs, std::string_view prefix, std::string& reason) {
    const auto refuse = [&](std::string_view name, std::int32_t value, std::string_view range) {
        reason = std::string(prefix) + std::string(name) + ": " + numtext::FormatInt(value) + " is out of range: " +
                 std::string(range);
        return false;
    };
    if (inputs.nWidth < 1) return refuse("width", inputs.nWidth, "at least 1 pixel");
    // The formats that move two pixels per PCLK give DEPP = width / 2.
    const int format = inputs.nPixelFormatIndex >= 0 && inputs.nPixelFormatIndex < qiv::kPixelFormatCount
                           ? inputs.nPixelFormatIndex
                           : 0;
    if (!qiv::IsPixelFormat24Bit(format) && inputs.nWidth < 2) {
        return refuse("width", inputs.nWidth,
                      std::string("at least 2 pixels in ") + qiv::kPixelFormatNames[format] +
                          " (2 pixels per PCLK; a width of 1 gives DEPP 0)");
    }
    if (inputs.nHeight < 1) return refuse("height", inputs.nHeight, "at least 1 line");
    if (inputs.nVBlank < 0) return refuse("vblank", inputs.nVBlank, "at least 0 PCLK");
    return true;
}

std::optional<SizeAtRate> ParseSizeAtRate(std::string_view name, std::string_view text, std::string& reason) {
    const std::size_t at = text.find('@');
    const std::size_t x = text.substr(0, at).find_first_of("xX");
    if (at == std::string_view::npos || x == std::string_view::npos) {
        reason = Label(name, text) + " is not WxH@RATE: a width and a height in pixels and a frame rate in Hz, as in "
                                     "1920x1080@60";
        return std::nullopt;
    }
    const std::string part = std::string(name) + " ";
    const auto width = ParseInt(part + "width", text.substr(0, x), reason);
    if (!width) return std::nullopt;
    const auto height = ParseInt(part + "height", text.substr(x + 1, at - x - 1), reason);
    if (!height) return std::nullopt;
    const auto rate = ParseFrameRate(part + "rate", text.substr(at + 1), reason);
    if (!rate) return std::nullopt;
    return SizeAtRate{*width, *height, *rate};
}

std::optional<int> ParseReducedBlanking(std::string_view name, std::string_view text, std::string& reason) {
    const auto version = numtext::ParseInt32(text);
    if (version && *version >= 0 && *version <= kMaxReducedBlanking) return static_cast<int>(*version);
    reason = Label(name, text) + " is not 0 (standard blanking) or a version of reduced blanking, 1 to " +
             numtext::FormatInt(kMaxReducedBlanking);
    return std::nullopt;
}

std::optional<bool> ParseZeroOrOne(std::string_view name, std::string_view text, std::string& reason) {
    if (text == "0" || text == "1") return text == "1";
    reason = Label(name, text) + " is not 0 or 1";
    return std::nullopt;
}

BatchLine SplitBatchLine(std::string_view line, std::span<std::string_view> fields, std::string_view names,
                         std::string& reason) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // CRLF input
    const std::string_view content = TrimBlanks(line);
    if (content.empty() || content.front() == '#') return BatchLine::Skip;

    // Commas never occur inside a field, and the reasons avoid them too, so
    // that "error,<reason>" stays two fields. One pass over the line: a batch
    // splits a line per case.
    const std::size_t expected = fields.size();
    std::size_t count = 0;
    const char* at = content.data();
    const char* const stop = at + content.size();
    while (true) {
        while (at < stop && IsBlank(*at)) ++at;
        const char* fieldEnd = at;
        while (fieldEnd < stop && *fieldEnd != ',') ++fieldEnd;
        const char* last = fieldEnd;
        while (last > at && IsBlank(last[-1])) --last;
        if (count < expected) fields[count] = std::string_view(at, static_cast<std::size_t>(last - at));
        ++count;
        if (fieldEnd == stop || count > expected) break;
        at = fieldEnd + 1;
    }
    if (count != expected) {
        const std::string wanted = numtext::FormatInt(static_cast<std::int32_t>(expected));
        reason = (count > expected ? "more than " + wanted : numtext::FormatInt(static_cast<std::int32_t>(count))) +
                 (count == 1 ? " field; expected " : " fields; expected ") + wanted + ": " + std::string(names);
        return BatchLine::Malformed;
    }
    return BatchLine::Case;
}

namespace {

// Reads the plain field at `at`, up to `stop` or a comma; false when the
// field is not plain.
bool ReadPlainField(const char*& at, const char* stop, PlainField& field) {
    const char* const start = at;
    std::uint64_t digits = 0;
    for (unsigned digit = 0; at < stop && (digit = static_cast<unsigned>(*at - '0')) < 10; ++at)
        digits = digits * 10 + digit;
    const auto whole = static_cast<int>(at - start);
    int decimals = 0;
    if (at < stop && *at == '.') {
        const char* const point = ++at;
        for (unsigned digit = 0; at < stop && (digit = static_cast<unsigned>(*at - '0')) < 10; ++at)
            digits = digits * 10 + digit;
        decimals = static_cast<int>(at - point);
        if (decimals == 0) return false;
    }
    if (at < stop && *at != ',') return false;
    field.digits = digits;
    field.count = whole + decimals;
    field.decimals = decimals;
    return whole >= 1 && field.count <= 15;
}

// A synth batch line of plain fields whose values the field parsers would
// take as they stand; false sends the line to them.
bool ReadPlainSynthLine(std::string_view line, SynthInputs& inputs) {
    std::array<PlainField, 6> fields;
    if (!ReadPlainFields(line, fields)) return false;
    const PlainField& format = fields[5];
    if (!fields[0].IsInt() || !fields[1].IsInt() || !fields[3].IsInt() || !fields[4].IsZeroOrOne() ||
        !format.IsInt() || format.digits >= static_cast<std::uint64_t>(qiv::kPixelFormatCount))
        return false;
    inputs.nWidth = static_cast<std::int32_t>(fields[0].digits);
    inputs.nHeight = static_cast<std::int32_t>(fields[1].digits);
    inputs.dFrameRate = fields[2].Real();
    inputs.nVBlank = static_cast<std::int32_t>(fields[3].digits);
    inputs.bSeparateHsDe = fields[4].digits == 1;
    inputs.nPixelFormatIndex = static_cast<int>(format.digits);
    return true;
}

}  // namespace

bool ReadPlainFields(std::string_view line, std::span<PlainField> fields) {
    const char* at = line.data();
    const char* const stop = at + line.size();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            if (at == stop || *at != ',') return false;
            ++at;
        }
        if (!ReadPlainField(at, stop, fields[i])) return false;
    }
    return at == stop;
}

BatchLine ParseBatchLine(std::string_view line, SynthInputs& inputs, std::string& reason) {
    SynthInputs plain;
    if (ReadPlainSynthLine(line, plain)) {
        if (!CheckSynthRanges(plain, "", reason)) return BatchLine::Malformed;
        inputs = plain;
        return BatchLine::Case;
    }
    std::array<std::string_view, 6> fields;
    const BatchLine kind = SplitBatchLine(line, fields, "width height fps vblank separate format_index", reason);
    if (kind != BatchLine::Case) return kind;

    SynthInputs parsed;
    const auto width = ParseInt("width", fields[0], reason);
    if (!width) return BatchLine::Malformed;
    const auto height = ParseInt("height", fields[1], reason);
    if (!height) return BatchLine::Malformed;
    const auto fps = ParseFrameRate("fps", fields[2], reason);
    if (!fps) return BatchLine::Malformed;
    const auto vblank = ParseInt("vblank", fields[3], reason);
    if (!vblank) return BatchLine::Malformed;
    const auto separate = ParseZeroOrOne("separate", fields[4], reason);
    if (!separate) return BatchLine::Malformed;
    const auto format = ParsePixelFormat("format_index", fields[5], reason);
    if (!format) return BatchLine::Malformed;

    parsed.nWidth = *width;
    parsed.nHeight = *height;
    parsed.dFrameRate = *fps;
    parsed.nVBlank = *vblank;
    parsed.bSeparateHsDe = *separate;
    parsed.nPixelFormatIndex = *format;
    if (!CheckSynthRanges(parsed, "", reason)) return BatchLine::Malformed;
    inputs = parsed;
    return BatchLine::Case;
}

}  // namespace orvanecli
