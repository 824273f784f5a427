#include "Findings.h"

#include <cstddef>

namespace qiv {
namespace {

using enum FindingCode;
using enum FindingFamily;

// One row per code, in the order of FindingCode.
constexpr FindingKind kFindingKinds[] = {
    {NonPositive, "nonpositive", Severity::Error, Settings, "Not a frame"},
    {ClockInvalid, "clock-invalid", Severity::Error, Settings, "No usable clock"},
    {DeOverrun, "de-overrun", Severity::Error, Settings, "Active lines end after the frame"},
    {HsOverrun, "hs-overrun", Severity::Error, Settings, "HS pulses end after the frame"},
    {LinkOver, "link-over", Severity::Error, Load, "Link over"},
    {LinkTight, "link-tight", Severity::Warning, Load, "Link tight"},
    {LineMismatch, "line-mismatch", Severity::Warning, Settings, ""},
    {LanesUnset, "lanes-unset", Severity::Warning, Settings, "No lane count"},
    {ClockUnlisted, "clock-unlisted", Severity::Warning, Settings, ""},
    {SizeMismatch, "size-mismatch", Severity::Info, Record, ""},
    {FrameStale, "frame-stale", Severity::Info, Record, ""},
    {FormNormalises, "form-normalises", Severity::Info, Record, ""},
    {RxLanes, "rx-lanes", Severity::Error, Receiver, ""},
    {RxRate, "rx-rate", Severity::Error, Receiver, ""},
    {RxFormat, "rx-format", Severity::Error, Receiver, ""},
    {RxClock, "rx-clock", Severity::Error, Receiver, ""},
    {RxSize, "rx-size", Severity::Error, Receiver, ""},
    {RxAlign, "rx-align", Severity::Error, Receiver, ""},
    {RxLineBytes, "rx-line-bytes", Severity::Error, Receiver, ""},
    {RxPixelRate, "rx-pixel-rate", Severity::Error, Receiver, ""},
};

constexpr bool RowsInCodeOrder() {
    for (std::size_t i = 0; i < std::size(kFindingKinds); ++i)
        if (static_cast<std::size_t>(kFindingKinds[i].code) != i) return false;
    return true;
}
static_assert(RowsInCodeOrder(), "kFindingKinds holds one row per FindingCode, in its order");
static_assert(std::size(kFindingKinds) == static_cast<std::size_t>(RxPixelRate) + 1,
              "every FindingCode has its row");

}  // namespace

const FindingKind& KindOf(FindingCode code) { return kFindingKinds[static_cast<std::size_t>(code)]; }

const FindingValue* FindingValues::Find(std::string_view name) const {
    for (const FindingValue& v : values)
        if (v.name == name) return &v;
    return nullptr;
}

std::int64_t FindingValues::Count(std::string_view name) const {
    const FindingValue* v = Find(name);
    const auto* count = v ? std::get_if<std::int64_t>(&v->value) : nullptr;
    return count ? *count : 0;
}

double FindingValues::Real(std::string_view name) const {
    const FindingValue* v = Find(name);
    const auto* real = v ? std::get_if<double>(&v->value) : nullptr;
    return real ? *real : 0.0;
}

std::string_view FindingValues::Text(std::string_view name) const {
    const FindingValue* v = Find(name);
    const auto* text = v ? std::get_if<std::string>(&v->value) : nullptr;
    return text ? std::string_view(*text) : std::string_view();
}

}  // namespace qiv
