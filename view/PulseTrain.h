// A signal as a pulse train counted in PCLK, and which pixel columns of a
// window it covers.
//
// Pure 64-bit integer arithmetic that takes any int32 timing values without
// overflow. The work for a window is bounded by its number of pixel columns,
// never by the number of pulses or PCLK in it, so a frame of 2^31 PCLK draws
// as fast as a small one.
#pragma once

#include <cstdint>
#include <vector>

namespace timingview {

// Positions further than this from the frame start never matter to a picture
// (a frame is at most 2^32 PCLK long); trains are cut there so that no sum of
// start, count and period can overflow.
inline constexpr std::int64_t kReach = std::int64_t{1} << 40;

// a / b rounded towards minus infinity; b > 0.
constexpr std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// High on [Start(k), Start(k) + Width()) for k in [0, Count()), low elsewhere.
// Kept normalised: Width() >= 1, Count() >= 1, and a train of more than one
// pulse has Width() < Period(), so that every two pulses are separated by at
// least one low PCLK. A default train is never high.
class PulseTrain {
public:
    PulseTrain() = default;

    // The train the record's values describe: from `sp`, `pr` times a pulse of
    // `pp` followed by `ip` idle. Pulses that touch or overlap merge into one;
    // a negative period counts the pulses backwards from `sp`. No pulse when
    // pp or pr is not positive.
    static PulseTrain FromTiming(std::int64_t sp, std::int64_t pp, std::int64_t ip, std::int64_t pr);
    // One pulse of `width` from `start`; none when width is not positive.
    static PulseTrain Single(std::int64_t start, std::int64_t width);

    bool Empty() const { return m_count == 0; }
    std::int64_t Count() const { return m_count; }
    std::int64_t Width() const { return m_width; }
    std::int64_t Period() const { return m_period; }
    std::int64_t Start(std::int64_t k) const { return m_start + k * m_period; }
    std::int64_t First() const { return m_start; }
    // Where the last pulse ends.
    std::int64_t End() const { return Start(m_count - 1) + m_width; }

    // Whether the signal is high somewhere in / everywhere in [a, b); a < b.
    bool AnyHigh(std::int64_t a, std::int64_t b) const;
    bool AllHigh(std::int64_t a, std::int64_t b) const;
    // The first pulse that ends after `a`; Count() when there is none.
    std::int64_t FirstEndingAfter(std::int64_t a) const;
    // The last pulse that starts before `b`; -1 when there is none.
    std::int64_t LastStartingBefore(std::int64_t b) const;

private:
    std::int64_t m_start = 0;
    std::int64_t m_width = 0;
    std::int64_t m_period = 1;
    std::int64_t m_count = 0;
};

enum class Cover : std::uint8_t { Low = 0, Mixed = 1, High = 2 };

// Splits the window [from, from + span) evenly into `columns` pixel columns
// and says for each whether the train is low all through it, high all through
// it, or both. A column stands for the PCLK that overlap its share of the
// window. Needs 0 < span <= 2^41 and columns <= 2^16; otherwise every column
// is Low.
void CoverColumns(const PulseTrain& train, std::int64_t from, std::int64_t span, int columns,
                  std::vector<Cover>& out);

// The first and last PCLK of a window of `span` split into `columns` that
// column `x` stands for: [ColumnFrom, ColumnTo).
std::int64_t ColumnFrom(std::int64_t span, int columns, int x);
std::int64_t ColumnTo(std::int64_t span, int columns, int x);

}  // namespace timingview
