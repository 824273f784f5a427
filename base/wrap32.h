// 32-bit two's-complement arithmetic that wraps instead of overflowing.
//
// The device's timing values are int32 and their sums are defined to wrap, as
// they do in the device's own arithmetic. Signed overflow is undefined in C++,
// so every such sum goes through unsigned arithmetic here.
#pragma once

#include <cstdint>
#include <optional>

namespace wrap32 {

constexpr std::int32_t Add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

constexpr std::int32_t Sub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

constexpr std::int32_t Mul(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// Division truncating toward zero; no value when the divisor is 0 or the
// quotient does not fit (INT32_MIN / -1).
constexpr std::optional<std::int32_t> Div(std::int32_t a, std::int32_t b) {
    if (b == 0 || (a == INT32_MIN && b == -1)) return std::nullopt;
    return a / b;
}

}  // namespace wrap32
