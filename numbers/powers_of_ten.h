// The powers of ten that 64 bits hold, for the reading and the writing of numbers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace talverin {

inline constexpr int kLargestPowerOfTen = 19;
inline constexpr auto kPowersOfTen = [] {
    std::array<std::uint64_t, kLargestPowerOfTen + 1> powers{1};
    for (std::size_t i = 1; i < powers.size(); ++i) {
        powers[i] = powers[i - 1] * 10;
    }
    return powers;
}();

// 10^power, for a power from 0 to kLargestPowerOfTen.
constexpr std::uint64_t tenTo(int power) {
    return kPowersOfTen[static_cast<std::size_t>(power)];
}

} // namespace talverin
