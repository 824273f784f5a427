#include "numtext.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace numtext {
namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the decimal real number at the start of `s` (sign, digits, one
// point, exponent only when digits follow it); 0 when there is none.
std::size_t RealPrefixLength(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < s.size() && IsDigit(s[i])) { ++i; ++digits; }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) { ++i; ++digits; }
    }
    if (digits == 0) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < s.size() && IsDigit(s[j])) {
            while (j < s.size() && IsDigit(s[j])) ++j;
            i = j;
        }
    }
    return i;
}

// Power of ten of the leading significant digit, plus one: 1.5e300 gives 301,
// 0.002 gives -2. Only used to tell overflow from underflow.
long DecimalMagnitude(std::string_view body) {
    long magnitude = 0;
    std::size_t i = 0;
    bool significant = false;
    for (; i < body.size() && IsDigit(body[i]); ++i) {
        if (body[i] != '0') significant = true;
        if (significant) ++magnitude;
    }
    if (i < body.size() && body[i] == '.') {
        for (++i; i < body.size() && IsDigit(body[i]); ++i) {
            if (significant) break;
            if (body[i] != '0') { significant = true; break; }
            --magnitude;
        }
        while (i < body.size() && IsDigit(body[i])) ++i;
    }
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) negative = body[i++] == '-';
        long exponent = 0;
        for (; i < body.size() && IsDigit(body[i]); ++i)
            if (exponent < 100000) exponent = exponent * 10 + (body[i] - '0');
        magnitude += negative ? -exponent : exponent;
    }
    return magnitude;
}

// Converts a text that RealPrefixLength accepted in full.
double ConvertReal(std::string_view s) {
    bool negative = false;
    std::string_view body = s;
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    double value = 0.0;
    auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), value,
                                     std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone on range errors: decide from the
        // decimal magnitude whether the number was too large or too small.
        value = DecimalMagnitude(body) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    (void)ptr;
    return negative ? -value : value;
}

}  // namespace

std::int32_t ToInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulate in 64 bits and stop growing once past the int32 range.
    std::int64_t magnitude = 0;
    constexpr std::int64_t limit = std::int64_t{INT32_MAX} + 1;
    while (i < text.size() && IsDigit(text[i])) {
        if (magnitude <= limit) magnitude = magnitude * 10 + (text[i] - '0');
        ++i;
    }
    if (negative) {
        magnitude = -magnitude;
        return magnitude < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(magnitude);
    }
    return magnitude > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(magnitude);
}

double ToDouble(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    text.remove_prefix(i);
    std::size_t n = RealPrefixLength(text);
    if (n == 0) return 0.0;
    return ConvertReal(text.substr(0, n));
}

std::optional<std::int32_t> ParseInt32(std::string_view text) {
    // Most texts are a few digits with at most a sign: up to 9 digits always
    // fit, so they are read here at once; everything else goes the long way.
    {
        std::size_t i = 0;
        const bool negative = !text.empty() && text[0] == '-';
        if (!text.empty() && (text[0] == '+' || text[0] == '-')) i = 1;
        const std::size_t digits = text.size() - i;
        if (digits >= 1 && digits <= 9) {
            std::int32_t value = 0;
            for (; i < text.size() && IsDigit(text[i]); ++i) value = value * 10 + (text[i] - '0');
            if (i == text.size()) return negative ? -value : value;
        }
    }
    std::string_view body = text;
    // from_chars takes a '-' but no '+'; after a '+' only digits may follow.
    const bool plus = !body.empty() && body[0] == '+';
    if (plus) body.remove_prefix(1);
    if (body.empty() || body[0] == '+' || (plus && body[0] == '-')) return std::nullopt;
    std::int32_t value = 0;
    auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), value, 10);
    if (ec != std::errc{} || ptr != body.data() + body.size()) return std::nullopt;
    return value;
}

std::optional<double> ParseFiniteDouble(std::string_view text) {
    // Digits with at most one point between digits and at most 15 digits in
    // all ("29.97", "60"): the digits as an integer below 2^53 and the power
    // of ten up to 10^15 are both exact doubles, so their quotient is the
    // correctly rounded value, the same that from_chars gives.
    if (!text.empty() && text.size() <= 16 && IsDigit(text.front()) && IsDigit(text.back())) {
        std::int64_t digits = 0;
        std::int64_t scale = 1;
        bool point = false;
        bool plain = true;
        for (char c : text) {
            if (IsDigit(c)) {
                digits = digits * 10 + (c - '0');
                if (point) scale *= 10;
            } else if (c == '.' && !point) {
                point = true;
            } else {
                plain = false;
                break;
            }
        }
        if (plain && text.size() - (point ? 1 : 0) <= 15)
            return static_cast<double>(digits) / static_cast<double>(scale);
    }
    if (text.empty() || RealPrefixLength(text) != text.size()) return std::nullopt;
    double value = ConvertReal(text);
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

std::string FormatInt(std::int32_t value) {
    std::array<char, 16> buf{};
    auto [ptr, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    (void)ec;
    return std::string(buf.data(), ptr);
}

std::string FormatInt64(std::int64_t value) {
    std::array<char, 24> buf{};
    auto [ptr, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    (void)ec;
    return std::string(buf.data(), ptr);
}

void AppendInt(std::string& out, std::int32_t value) {
    std::array<char, 16> buf{};
    auto [ptr, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    (void)ec;
    out.append(buf.data(), ptr);
}

void AppendShortest(std::string& out, double value) {
    std::array<char, 32> buf{};
    auto [ptr, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    if (ec != std::errc{}) return;
    out.append(buf.data(), ptr);
}

std::string FormatFixed(double value, int decimals) {
    // Room for the largest double in fixed notation (309 digits) plus decimals.
    std::array<char, 400> buf{};
    auto [ptr, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value,
                                   std::chars_format::fixed, decimals);
    if (ec != std::errc{}) return {};
    return std::string(buf.data(), ptr);
}

std::string FormatShortest(double value) {
    std::array<char, 32> buf{};
    auto [ptr, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    if (ec != std::errc{}) return {};
    return std::string(buf.data(), ptr);
}

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

bool IsDecimalInteger(std::string_view s) {
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
    if (s.empty()) return false;
    for (char c : s)
        if (!IsDigit(c)) return false;
    return true;
}

std::string Quoted(std::string_view text) {
    std::size_t shown = text.size();
    if (shown > kMaxQuotedBytes) {
        // Back up over continuation bytes so that no character is split.
        shown = kMaxQuotedBytes;
        while (shown > 0 && (static_cast<unsigned char>(text[shown]) & 0xC0) == 0x80) --shown;
    }
    // Appended into one reserved string: prepending to a temporary makes
    // GCC 12 at -O3 report a false -Wrestrict overlap inside std::string.
    std::string out;
    out.reserve(shown + 5);
    out += '"';
    for (char c : text.substr(0, shown)) {
        const auto byte = static_cast<unsigned char>(c);
        out += (byte < 0x20 || byte == 0x7F) ? '?' : c;
    }
    if (shown < text.size()) out += "...";
    out += '"';
    return out;
}

}  // namespace numtext
