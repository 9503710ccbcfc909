// Rounding a decimal number to single precision, correctly (to nearest, ties to even), the same
// way for both readings of the text: in one step, through double precision, or exactly.
#pragma once

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace talverin {

enum class NumberStatus {
    NoNumber,   // no number begins at the text at hand
    Value,      // a number, rounded to single precision
    Overflow,   // a number too large for single precision
    OutOfRange, // from roundTextExactly: too large, or rounding to zero; the text does not tell
};

struct ScannedFloat {
    NumberStatus status = NumberStatus::NoNumber;
    float value = 0.0f;
};

// Single precision holds every whole number up to 2^24 and every power of ten up to 10^10, so for
// such digits (most coordinates) one multiplication or division, rounded once, is correct.
static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must round to float at every step");
inline constexpr std::uint32_t kExactWholeLimit = std::uint32_t{1} << 24;
inline constexpr float kExactPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                              1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
inline constexpr std::int64_t kExactPowers = std::size(kExactPowersOfTen) - 1;

// Whether whole * 10^exponent rounds correctly in one step; the exponent's range as one unsigned
// comparison.
inline bool roundsInOneStep(std::uint64_t whole, std::int64_t exponent) {
    return whole <= kExactWholeLimit &&
           static_cast<std::uint64_t>(exponent + kExactPowers) <= 2 * kExactPowers;
}

// (-1 if negative) * whole * 10^exponent where roundsInOneStep holds. The sign goes on by its bit:
// signs are data, a branch on them would be mispredicted.
inline float roundInOneStep(std::uint32_t whole, std::int64_t exponent, bool negative) {
    const float magnitude = exponent > 0 ? static_cast<float>(whole) * kExactPowersOfTen[exponent]
                                         : static_cast<float>(whole) / kExactPowersOfTen[-exponent];
    const std::uint32_t signBit = static_cast<std::uint32_t>(negative) << 31;
    return std::bit_cast<float>(std::bit_cast<std::uint32_t>(magnitude) ^ signBit);
}

// Powers of ten that double precision holds exactly.
inline constexpr double kExactDoublePowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
inline constexpr std::int64_t kExactDoublePowerCount = std::size(kExactDoublePowers) - 1;
inline constexpr std::uint64_t kExactDoubleWholeLimit = std::uint64_t{1} << 53;

// (-1 if negative) * whole * 10^exponent rounded through double precision, where that is exact;
// false, leaving `value` alone, when it cannot tell. A whole below 2^53 times a power of ten up to
// 10^22 is rounded once, correctly, to double. Rounding that double to single is rounding twice,
// which is correct unless the double lies exactly halfway between two floats: the first rounding
// may have moved a value just above or below the halfway point onto it, and the second then goes
// to the even neighbour, which may be the wrong side (double rounding). That case, like overflow
// and underflow, is left to the exact conversion.
inline bool roundThroughDouble(std::uint64_t whole, std::int64_t exponent, bool negative,
                               float& value) {
    if (whole >= kExactDoubleWholeLimit || exponent < -kExactDoublePowerCount ||
        exponent > kExactDoublePowerCount) {
        return false;
    }
    const double exact = static_cast<double>(whole);
    const double rounded = exponent >= 0 ? exact * kExactDoublePowers[exponent]
                                         : exact / kExactDoublePowers[-exponent];
    const float single = static_cast<float>(rounded);
    if (std::isinf(single) || std::fabs(single) < FLT_MIN) {
        return false; // out of range, zero or subnormal
    }
    const double back = single;
    if (back != rounded) {
        // The single-precision neighbour on the exact value's side: a positive finite value's
        // neighbours have the next and previous encodings.
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(single);
        const float neighbour = std::bit_cast<float>(rounded > back ? bits + 1 : bits - 1);
        if ((back + static_cast<double>(neighbour)) / 2 == rounded) {
            return false; // a tie in double precision
        }
    }
    value = negative ? -single : single;
    return true;
}

// The most significant digits whose whole number a 64-bit word always holds.
inline constexpr std::size_t kExactLeadingDigits = 19;

// The one order of rounding: (-1 if negative) * whole * 10^exponent in one step, else through
// double precision, else by `exact()` (the number's text); at once by it when `whole` lost digits.
template <class Exact>
inline ScannedFloat roundDecimal(std::uint64_t whole, bool wholeExact, std::int64_t exponent,
                                 bool negative, Exact exact) {
    if (wholeExact) {
        if (roundsInOneStep(whole, exponent)) {
            return {NumberStatus::Value,
                    roundInOneStep(static_cast<std::uint32_t>(whole), exponent, negative)};
        }
        if (float value; roundThroughDouble(whole, exponent, negative, value)) {
            return {NumberStatus::Value, value};
        }
    }
    return exact();
}

// The value of the text from `first` to `last`, a number's digits, point and exponent part without
// its sign, by the standard library's exact conversion. OutOfRange when the value lies outside
// single precision's range, too large or rounding to zero, which the text alone does not tell.
ScannedFloat roundTextExactly(const char* first, const char* last, bool negative);

// The digits of a number as the character by character reading keeps them: (-1 if negative) *
// digits * 10^exponent; digits beyond what any tie needs count only as `moreNonzero`.
struct DecimalDigits {
    static constexpr std::size_t kKept = 200; // more than any single-precision tie needs
    char* digits;                             // room for kKept digits
    std::size_t count = 0;
    std::uint64_t leadingValue = 0; // the kept digits as a whole number, while count allows
    std::int64_t exponent = 0;
    bool negative = false;
    bool moreNonzero = false;
};

// The digits rounded to single precision (roundDecimal), with overflow and zero told apart.
ScannedFloat roundToFloat(const DecimalDigits& number);

} // namespace talverin
