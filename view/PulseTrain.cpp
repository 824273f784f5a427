#include "PulseTrain.h"

#include <algorithm>

namespace timingview {

PulseTrain PulseTrain::Single(std::int64_t start, std::int64_t width) {
    PulseTrain t;
    if (width <= 0 || start > kReach || start < -2 * kReach) return t;
    t.m_start = start;
    t.m_width = std::min(width, 3 * kReach);
    t.m_period = 1;
    t.m_count = 1;
    return t;
}

PulseTrain PulseTrain::FromTiming(std::int64_t sp, std::int64_t pp, std::int64_t ip, std::int64_t pr) {
    if (pp <= 0 || pr <= 0 || sp > kReach || sp < -kReach || pp > kReach) return {};
    std::int64_t period = pp + ip;
    if (period == 0 || pr == 1) return Single(sp, pp);
    std::int64_t count = pr;
    if (period < 0) {
        // Each pulse starts before the one before it: the same set of pulses
        // counted upwards from the lowest start. Pulses that would start below
        // -kReach are left out.
        period = -period;
        count = std::min(count, (sp + kReach) / period + 1);
        sp -= (count - 1) * period;
    }
    // Pulses that would start beyond kReach are left out.
    count = std::min(count, (kReach - sp) / period + 1);
    if (pp >= period) return Single(sp, (count - 1) * period + pp);  // they touch: one long pulse
    PulseTrain t;
    t.m_start = sp;
    t.m_width = pp;
    t.m_period = period;
    t.m_count = count;
    return t;
}

std::int64_t PulseTrain::LastStartingBefore(std::int64_t b) const {
    if (m_count == 0 || b <= m_start) return -1;
    return std::min(m_count - 1, FloorDiv(b - 1 - m_start, m_period));
}

std::int64_t PulseTrain::FirstEndingAfter(std::int64_t a) const {
    if (m_count == 0) return 0;
    const std::int64_t k = std::max<std::int64_t>(0, FloorDiv(a - m_width - m_start, m_period) + 1);
    return std::min(k, m_count);
}

bool PulseTrain::AnyHigh(std::int64_t a, std::int64_t b) const {
    // Pulses are sorted and apart: only the last one starting before b can
    // reach into [a, b).
    const std::int64_t k = LastStartingBefore(b);
    return k >= 0 && Start(k) + m_width > a;
}

bool PulseTrain::AllHigh(std::int64_t a, std::int64_t b) const {
    if (m_count == 0 || a < m_start) return false;
    const std::int64_t k = FloorDiv(a - m_start, m_period);
    if (k >= m_count) return false;
    return b <= Start(k) + m_width;
}

std::int64_t ColumnFrom(std::int64_t span, int columns, int x) { return FloorDiv(x * span, columns); }

std::int64_t ColumnTo(std::int64_t span, int columns, int x) {
    return FloorDiv((std::int64_t{x} + 1) * span + columns - 1, columns);
}

void CoverColumns(const PulseTrain& train, std::int64_t from, std::int64_t span, int columns,
                  std::vector<Cover>& out) {
    out.assign(static_cast<std::size_t>(std::max(columns, 0)), Cover::Low);
    if (train.Empty() || columns <= 0 || columns > (1 << 16) || span <= 0 || span > 2 * kReach ||
        from < -2 * kReach || from > 2 * kReach)
        return;
    const std::int64_t to = from + span;
    const std::int64_t first = train.FirstEndingAfter(from);
    const std::int64_t last = train.LastStartingBefore(to);
    if (last < first) return;
    const std::int64_t c = columns;
    if (last - first < c) {
        // Few pulses: mark the columns each one touches and those it fills.
        for (std::int64_t k = first; k <= last; ++k) {
            const std::int64_t s = std::max(train.Start(k), from) - from;
            const std::int64_t e = std::min(train.Start(k) + train.Width(), to) - from;
            const std::int64_t touchFrom = s * c / span;
            const std::int64_t touchTo = std::min(c - 1, (e * c + span - 1) / span - 1);
            const std::int64_t fillFrom = (s * c + span - 1) / span;
            const std::int64_t fillTo = e * c / span - 1;
            for (std::int64_t x = touchFrom; x <= touchTo; ++x) {
                Cover& cell = out[static_cast<std::size_t>(x)];
                if (x >= fillFrom && x <= fillTo)
                    cell = Cover::High;
                else if (cell == Cover::Low)
                    cell = Cover::Mixed;
            }
        }
        return;
    }
    // More pulses than columns: ask each column.
    for (int x = 0; x < columns; ++x) {
        const std::int64_t a = from + ColumnFrom(span, columns, x);
        const std::int64_t b = from + ColumnTo(span, columns, x);
        if (!train.AnyHigh(a, b)) continue;
        out[static_cast<std::size_t>(x)] = train.AllHigh(a, b) ? Cover::High : Cover::Mixed;
    }
}

}  // namespace timingview
