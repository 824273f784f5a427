#include "StandardTiming.h"

#include "numtext.h"

#include <cstdio>
#include <limits>

namespace qiv {
namespace {

constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

std::string Int(std::int64_t v) { return std::to_string(v); }

// A clock in MHz from whole hertz, exactly as far as a double goes.
double MHz(std::int64_t hz, int pixelsPerPclk = 1) {
    return static_cast<double>(hz) / (static_cast<double>(pixelsPerPclk) * 1e6);
}

const char* FormatName(int formatIndex) { return kPixelFormatNames[NormalisedFormatIndex(formatIndex)]; }

struct NamedCount {
    const char* name;
    std::int64_t value;
    bool horizontal;
    bool mustBePositive;  // active and sync; porches may be 0
};

std::vector<NamedCount> Counts(const StandardTiming& t) {
    return {
        {"horizontal active", t.hactive, true, true}, {"horizontal front porch", t.hfront, true, false},
        {"horizontal sync", t.hsync, true, true},     {"horizontal back porch", t.hback, true, false},
        {"vertical active", t.vactive, false, true},  {"vertical front porch", t.vfront, false, false},
        {"vertical sync", t.vsync, false, true},      {"vertical back porch", t.vback, false, false},
    };
}

// The ten values for p pixels per PCLK, or the reason why the timing has no
// such shape (a count out of range, not a whole number of PCLK, a value
// beyond 32 bits). The clock is not judged here.
std::optional<TimingValues> Shape(const StandardTiming& t, int formatIndex, std::string& reason) {
    const int p = PixelsPerPclk(formatIndex);
    for (const NamedCount& c : Counts(t)) {
        if (c.mustBePositive && c.value <= 0) {
            reason = std::string(c.name) + " " + Int(c.value) + " is not positive";
            return std::nullopt;
        }
        if (c.value < 0) {
            reason = std::string(c.name) + " " + Int(c.value) + " is negative";
            return std::nullopt;
        }
        // Every product below then stays far inside 64 bits.
        if (c.value > kInt32Max) {
            reason = std::string(c.name) + " " + Int(c.value) + " does not fit in 32 bits";
            return std::nullopt;
        }
    }
    if (t.pixelClockHz <= 0) {
        reason = "pixel clock " + Int(t.pixelClockHz) + " Hz is not positive";
        return std::nullopt;
    }
    for (const NamedCount& c : Counts(t)) {
        if (c.horizontal && c.value % p != 0) {
            reason = std::string(c.name) + " " + Int(c.value) + " is not a whole number of PCLK at " + Int(p) +
                     " pixels per PCLK (" + FormatName(formatIndex) + ")";
            return std::nullopt;
        }
    }
    FrameShape shape;
    shape.linePclk = t.HTotal() / p;
    shape.hsyncPclk = t.hsync / p;
    shape.hbackPclk = t.hback / p;
    shape.activePclk = t.hactive / p;
    shape.framePclk = t.VTotal() * shape.linePclk;
    shape.vsyncLines = t.vsync;
    shape.vbackLines = t.vback;
    shape.activeLines = t.vactive;
    const WideTiming values = TimingOfShape(shape);
    const auto fits = [&reason](const char* name, std::int64_t value) {
        if (value <= kInt32Max) return true;
        reason = std::string(name) + " " + Int(value) + " does not fit in 32 bits";
        return false;
    };
    for (std::size_t i = 0; i < kTimingValueCount; ++i)
        if (!fits(kTimingFields[i].name, values[i])) return std::nullopt;
    if (!fits("HSIP + HSPP (one line)", shape.linePclk) || !fits("VSSP + VSPP (one frame)", shape.framePclk))
        return std::nullopt;
    return NarrowTiming(values);
}

std::string DmtName(int dmtId) {
    char text[16];
    std::snprintf(text, sizeof text, "DMT 0x%02X", static_cast<unsigned>(dmtId) & 0xFFu);
    return text;
}

std::string CvtName(int reducedBlanking) {
    if (reducedBlanking == 0) return "CVT";
    return reducedBlanking == 1 ? "CVT-RB" : "CVT-RB" + Int(reducedBlanking);
}

}  // namespace

const char* SourceName(TimingSource source) {
    switch (source) {
    case TimingSource::Cta: return "cta";
    case TimingSource::Dmt: return "dmt";
    case TimingSource::EdidDtd: return "edid-dtd";
    case TimingSource::EdidVic: return "edid-vic";
    case TimingSource::Modeline: return "modeline";
    case TimingSource::Cvt: return "cvt";
    case TimingSource::Gtf: return "gtf";
    case TimingSource::EdidEstablished: return "edid-established";
    case TimingSource::EdidStandard: return "edid-standard";
    case TimingSource::EdidCvt: return "edid-cvt";
    case TimingSource::EdidDisplayId: return "edid-displayid";
    }
    return "modeline";
}

double RefreshHz(const StandardTiming& t) {
    const std::int64_t htotal = t.HTotal();
    const std::int64_t vtotal = t.VTotal();
    if (htotal <= 0 || vtotal <= 0 || t.pixelClockHz <= 0) return 0.0;
    double lines = static_cast<double>(vtotal);
    if (t.interlaced && !t.wholeLineFields) lines += 0.5;
    if (t.doubleScan) lines *= 2.0;
    return static_cast<double>(t.pixelClockHz) / (static_cast<double>(htotal) * lines);
}

std::string TimingName(const StandardTiming& t) {
    switch (t.source) {
    case TimingSource::Cta:
    case TimingSource::EdidVic: return "VIC " + Int(t.vic);
    case TimingSource::Dmt: return DmtName(t.dmtId);
    case TimingSource::EdidDtd: return "EDID DTD " + Int(t.dtdNumber);
    case TimingSource::Modeline: return t.label.empty() ? "Modeline" : "Modeline \"" + t.label + "\"";
    case TimingSource::Cvt: return CvtName(t.reducedBlanking);
    case TimingSource::Gtf: return "GTF";
    case TimingSource::EdidEstablished:
    case TimingSource::EdidStandard:
    case TimingSource::EdidCvt:
        // Named by what gave the numbers.
        if (t.madeBy == TimingSource::Dmt) return DmtName(t.dmtId);
        if (t.madeBy == TimingSource::Cvt) return CvtName(t.reducedBlanking);
        if (t.madeBy == TimingSource::Gtf) return "GTF";
        return "EST";
    case TimingSource::EdidDisplayId: return "DisplayID";
    }
    return {};
}

std::string RateText(double hz) {
    std::string text = numtext::FormatFixed(hz, 2);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}

std::string SizeText(const StandardTiming& t) {
    if (!t.known) return "unknown";
    const std::int64_t lines = t.interlaced ? 2 * t.vactive : t.vactive;
    const std::string rate = t.nominalHz > 0 ? Int(t.nominalHz) : RateText(RefreshHz(t));
    return Int(t.hactive) + "x" + Int(lines) + (t.interlaced ? "i" : "p") + rate;
}

std::string FullName(const StandardTiming& t) { return TimingName(t) + " " + SizeText(t); }

TimingMapping MapTiming(const StandardTiming& t, int formatIndex, const std::vector<double>& pclkListMHz,
                        bool anyClock) {
    TimingMapping m;
    if (!t.known) {
        m.reason = "VIC " + Int(t.vic) + " is not in the catalogue: its timing is unknown";
        return m;
    }
    if (t.interlaced) {
        m.reason = "interlaced: the generator makes one VS pulse per frame";
        return m;
    }
    if (t.doubleScan) {
        m.reason = "double scan: the generator sends each line once";
        return m;
    }
    const auto values = Shape(t, formatIndex, m.reason);
    if (!values) return m;

    const double pclk = MHz(t.pixelClockHz, PixelsPerPclk(formatIndex));
    m.take = TimingTake{*values, pclk, NormalisedFormatIndex(formatIndex)};
    m.clockListed = IsListedClock(pclk, pclkListMHz, kPclkDecimals);
    m.makeable = m.clockListed || anyClock;
    if (m.clockListed) return m;

    m.reason = "PCLK " + numtext::FormatShortest(pclk) + " MHz is not one of the device's pixel clocks";
    // A format that moves a different number of pixels per PCLK may give a
    // listed clock: name the first one in the list that does.
    for (int other = 0; other < kPixelFormatCount; ++other) {
        if (PixelsPerPclk(other) == PixelsPerPclk(formatIndex)) continue;
        std::string ignored;
        const double otherPclk = MHz(t.pixelClockHz, PixelsPerPclk(other));
        if (Shape(t, other, ignored) && IsListedClock(otherPclk, pclkListMHz, kPclkDecimals)) {
            m.reason += " (" + std::string(FormatName(other)) + " would give " + numtext::FormatShortest(otherPclk) +
                        " MHz)";
            break;
        }
    }
    if (anyClock) m.reason.clear();
    return m;
}

TimingRow EvaluateTiming(const StandardTiming& t, const sQIVSettingInfo2& base, int formatIndex,
                         const DeviceClocks& clocks, bool anyClock, const ReceiverProfile* receiver) {
    TimingRow row;
    row.timing = t;
    row.name = TimingName(t);
    row.sizeText = SizeText(t);
    if (t.known) {
        row.refreshHz = RefreshHz(t);
        row.pixelClockMHz = MHz(t.pixelClockHz);
        if (t.pixelClockHz > 0) row.devicePclkMHz = MHz(t.pixelClockHz, PixelsPerPclk(formatIndex));
    }
    const TimingMapping m = MapTiming(t, formatIndex, clocks.pclkMHz, anyClock);
    row.makeable = m.makeable;
    row.reason = m.reason;
    if (m.take) {
        sQIVSettingInfo2 record = base;
        TakeTiming(record, *m.take);
        row.link = CheckRecord(record, clocks, receiver);
        row.record = record;
    }
    return row;
}

}  // namespace qiv
