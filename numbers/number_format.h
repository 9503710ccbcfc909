// Writing numbers as C's printf "%g" writes a single-precision value widened to double: six
// significant digits, trailing zeros and point dropped, the exponent form (at least two exponent
// digits) when the decimal exponent is below -4 or at least 6.
#pragma once

#include <cstddef>
#include <cstdint>

namespace talverin {

// The significant digits of every number written.
inline constexpr int kDigitsWritten = 6;

// The room formatNumber needs: the longest text is 12 characters ("-1.17549e-38"), and it may use
// the rest as scratch space.
inline constexpr std::size_t kMaxFormattedLength = 20;

// Writes `value` at `out`, which has room for kMaxFormattedLength characters; returns the end.
char* formatNumber(char* out, float value);

// The decimal that formatNumber writes for a finite value: (-1 if negative) * digits *
// 10^exponent, of at most six digits, trailing zeros included or not.
struct WrittenDecimal {
    std::uint32_t digits = 0;
    int exponent = 0;
    bool negative = false;
};
// formatNumber, which also gives the decimal that its text writes.
char* formatNumber(char* out, float value, WrittenDecimal& written);

} // namespace talverin
