// X modelines: reading one into a standard timing and writing one back.
#include "StandardTiming.h"

#include "numtext.h"

#include <array>
#include <charconv>
#include <cmath>

namespace qiv {
namespace {

constexpr std::array<const char*, 9> kFields = {"CLOCK",   "HDISP", "HSYNCSTART", "HSYNCEND", "HTOTAL",
                                                "VDISP",   "VSYNCSTART", "VSYNCEND", "VTOTAL"};
constexpr const char* kFieldList = "CLOCK HDISP HSYNCSTART HSYNCEND HTOTAL VDISP VSYNCSTART VSYNCEND VTOTAL";

// The flags after the numbers (case ignored when read), and what each sets.
enum class FlagSets { HSync, VSync, Interlace, DoubleScan };
struct ModelineFlag {
    const char* text;
    FlagSets sets;
    bool positive;  // HSync and VSync: the polarity
};
constexpr ModelineFlag kFlags[] = {
    {"+hsync", FlagSets::HSync, true},          {"-hsync", FlagSets::HSync, false},
    {"+vsync", FlagSets::VSync, true},          {"-vsync", FlagSets::VSync, false},
    {"Interlace", FlagSets::Interlace, false},  {"DoubleScan", FlagSets::DoubleScan, false},
};

// "+hsync -hsync +vsync -vsync Interlace DoubleScan"
std::string FlagList() {
    std::string list;
    for (const ModelineFlag& flag : kFlags) numtext::AppendPieces(list, list.empty() ? "" : " ", flag.text);
    return list;
}

// The flag `text` names, case ignored; null when it names none.
const ModelineFlag* FlagNamed(std::string_view text) {
    for (const ModelineFlag& flag : kFlags)
        if (numtext::EqualsIgnoreCase(text, flag.text)) return &flag;
    return nullptr;
}

// The flag's text as a modeline writes it.
const char* FlagText(FlagSets sets, bool positive = false) {
    for (const ModelineFlag& flag : kFlags)
        if (flag.sets == sets && flag.positive == positive) return flag.text;
    return "";
}

// The clocks a modeline may give, in MHz: from a kilohertz, the least a
// modeline writes with its three decimals, to 100 GHz, far beyond any video
// clock, so that every figure made from it stays a plain number.
constexpr double kMinClockMHz = 0.001;
constexpr double kMaxClockMHz = 100000.0;
constexpr const char* kClockRangeText = "from 0.001 to 100000 MHz";

struct Token {
    std::string text;
    bool quoted = false;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Splits at blanks; a double-quoted part is one token (a modeline's name).
bool Tokenize(std::string_view text, std::vector<Token>& tokens, std::string& reason) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (IsBlank(text[i])) {
            ++i;
            continue;
        }
        Token token;
        if (text[i] == '"') {
            const std::size_t end = text.find('"', i + 1);
            if (end == std::string_view::npos) {
                reason = "the name's closing quote is missing";
                return false;
            }
            token.text = std::string(text.substr(i + 1, end - i - 1));
            token.quoted = true;
            i = end + 1;
        } else {
            const std::size_t start = i;
            while (i < text.size() && !IsBlank(text[i]) && text[i] != '"') ++i;
            token.text = std::string(text.substr(start, i - start));
        }
        tokens.push_back(std::move(token));
    }
    return true;
}

// After the numbers, whatever does not start like a number is taken for a
// flag.
bool LooksLikeNumber(const std::string& s) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
    if (i < s.size() && s[i] == '.') ++i;
    return i < s.size() && digit(s[i]);
}

// "148.5" MHz in whole hertz, a fraction of a hertz rounded: any decimal
// number (exponents included, "1.485e2") from kMinClockMHz to kMaxClockMHz;
// anything else is refused with that range.
std::optional<std::int64_t> ParseClockHz(const std::string& text, std::string& reason) {
    const std::optional<double> mhz = numtext::ParseFiniteDouble(text);
    if (!mhz || !(*mhz >= kMinClockMHz && *mhz <= kMaxClockMHz)) {
        reason = std::string("CLOCK: ") + numtext::Quoted(text) + " is not a clock " + kClockRangeText;
        return std::nullopt;
    }
    return std::llround(*mhz * 1e6);
}

std::optional<std::int64_t> ParseCount(const char* field, const std::string& text, std::string& reason) {
    std::int64_t value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (!text.empty() && text[0] == '+') ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error == std::errc() && end == last && first != last) {
        if (value >= 0) return value;
        reason = std::string(field) + " " + text + " is negative";
        return std::nullopt;
    }
    reason = std::string(field) + ": " + numtext::Quoted(text) +
             (numtext::IsDecimalInteger(text) ? " does not fit in 64 bits" : " is not a whole number");
    return std::nullopt;
}

// The sync of one direction (fields first, first + 1, ... first + 3: display,
// sync start, sync end, total) lies inside the line or frame.
bool SyncInside(const std::array<std::int64_t, 9>& v, std::size_t first, std::string& reason) {
    const auto named = [&](std::size_t i) { return std::string(kFields[i]) + " " + std::to_string(v[i]); };
    if (v[first + 1] < v[first])
        reason = named(first + 1) + " is before " + named(first) + " (the sync starts before the display ends)";
    else if (v[first + 2] < v[first + 1])
        reason = named(first + 2) + " is before " + named(first + 1) + " (the sync ends before it starts)";
    else if (v[first + 2] > v[first + 3])
        reason = named(first + 2) + " is after " + named(first + 3) + " (the sync ends after the total)";
    else
        return true;
    return false;
}

}  // namespace

std::optional<StandardTiming> ParseModeline(std::string_view text, std::string& reason) {
    std::vector<Token> tokens;
    if (!Tokenize(text, tokens, reason)) return std::nullopt;
    std::size_t at = 0;
    StandardTiming t;
    t.source = TimingSource::Modeline;
    t.known = true;
    if (at < tokens.size() && !tokens[at].quoted && numtext::EqualsIgnoreCase(tokens[at].text, "Modeline")) ++at;
    if (at < tokens.size() && tokens[at].quoted) t.label = tokens[at++].text;

    std::array<std::int64_t, 9> v{};
    for (std::size_t field = 0; field < kFields.size(); ++field, ++at) {
        if (at >= tokens.size() || tokens[at].quoted || FlagNamed(tokens[at].text)) {
            reason = "too few numbers: " + std::to_string(field) + " of 9 (" + kFieldList + ")";
            return std::nullopt;
        }
        const std::string& token = tokens[at].text;
        const auto value = field == 0 ? ParseClockHz(token, reason) : ParseCount(kFields[field], token, reason);
        if (!value) return std::nullopt;
        v[field] = *value;
    }

    std::optional<bool> hsync, vsync;
    for (; at < tokens.size(); ++at) {
        const Token& token = tokens[at];
        if (!token.quoted && LooksLikeNumber(token.text)) {
            reason = "too many numbers: " + numtext::Quoted(token.text) + " after VTOTAL (" + kFieldList + ")";
            return std::nullopt;
        }
        const ModelineFlag* flag = token.quoted ? nullptr : FlagNamed(token.text);
        if (!flag) {
            reason = "unknown flag " + numtext::Quoted(token.text) + " (the flags are " + FlagList() + ")";
            return std::nullopt;
        }
        std::optional<bool>* sync = nullptr;
        switch (flag->sets) {
        case FlagSets::HSync: sync = &hsync; break;
        case FlagSets::VSync: sync = &vsync; break;
        case FlagSets::Interlace: t.interlaced = true; break;
        case FlagSets::DoubleScan: t.doubleScan = true; break;
        }
        if (sync) {
            if (sync->has_value() && **sync != flag->positive) {
                reason = std::string("both polarities of ") + (sync == &hsync ? "hsync" : "vsync") + " given";
                return std::nullopt;
            }
            *sync = flag->positive;
        }
    }

    if (!SyncInside(v, 1, reason) || !SyncInside(v, 5, reason)) return std::nullopt;

    t.pixelClockHz = v[0];
    t.hactive = v[1];
    t.hfront = v[2] - v[1];
    t.hsync = v[3] - v[2];
    t.hback = v[4] - v[3];
    // An interlaced modeline counts lines per frame; a field has half.
    const std::int64_t d = t.interlaced ? 2 : 1;
    t.vactive = v[5] / d;
    t.vfront = (v[6] - v[5]) / d;
    t.vsync = (v[7] - v[6]) / d;
    t.vback = (v[8] - v[7]) / d;
    t.hsyncPositive = hsync.value_or(false);
    t.vsyncPositive = vsync.value_or(false);
    return t;
}

std::string FormatModeline(const StandardTiming& t) {
    const std::int64_t hz = t.pixelClockHz;
    std::string clock = std::to_string(hz / 1000000);
    std::string fraction = std::to_string(1000000 + hz % 1000000).substr(1);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (!fraction.empty()) clock += "." + fraction;
    const std::int64_t d = t.interlaced ? 2 : 1;
    const std::int64_t vss = d * (t.vactive + t.vfront);
    const std::int64_t vse = vss + d * t.vsync;
    std::string text = "Modeline ";
    if (!t.label.empty()) {
        text += '"';
        text += t.label;
        text += "\" ";
    }
    text += clock;
    for (std::int64_t value : {t.hactive, t.hactive + t.hfront, t.hactive + t.hfront + t.hsync, t.HTotal(),
                               d * t.vactive, vss, vse, vse + d * t.vback})
        numtext::AppendPieces(text, ' ', std::to_string(value));
    numtext::AppendPieces(text, ' ', FlagText(FlagSets::HSync, t.hsyncPositive), ' ',
                          FlagText(FlagSets::VSync, t.vsyncPositive));
    if (t.interlaced) numtext::AppendPieces(text, ' ', FlagText(FlagSets::Interlace));
    if (t.doubleScan) numtext::AppendPieces(text, ' ', FlagText(FlagSets::DoubleScan));
    return text;
}

}  // namespace qiv
