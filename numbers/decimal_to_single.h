// Rounding a decimal number to single precision, correctly (to nearest, ties to even), the same
// way for both readings of the text: in one step, through double precision, or exactly.
#pragma once

#include <bit>
#include <cfloat>
#include <cstddef>
#include <cstdint>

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

// whole * 10^exponent, for an exponent from -Powers to Powers, in one multiplication and one
// division, of which one is exact (by 1 or -1), from two look-ups instead of a branch on the
// exponent's sign: for exponent e, the factor of place 2 * (e + Powers) + negative is
// (-1 if negative) * 10^e, or the sign alone for e <= 0; the divisor of place e + Powers is
// 10^-e, or 1 for e >= 0. The sign goes on in the multiplication, exactly: rounding to nearest is
// symmetric, and -0 stays -0. Signs are data; a branch on them would be mispredicted.
template <class Real, std::int64_t Powers>
struct DecimalScales {
    static constexpr auto kMiddle = static_cast<std::size_t>(Powers);
    Real factors[2 * (2 * kMiddle + 1)] = {};
    Real divisors[2 * kMiddle + 1] = {};
    constexpr DecimalScales() {
        Real power = 1;
        for (std::size_t e = 0; e <= kMiddle; ++e, power *= 10) {
            factors[2 * (kMiddle + e)] = power;
            factors[2 * (kMiddle + e) + 1] = -power;
            factors[2 * (kMiddle - e)] = 1;
            factors[2 * (kMiddle - e) + 1] = -1;
            divisors[kMiddle + e] = 1;
            divisors[kMiddle - e] = power;
        }
    }
    // Whether `exponent` lies in the range, as one unsigned comparison.
    static constexpr bool holds(std::int64_t exponent) {
        return static_cast<std::uint64_t>(exponent + Powers) <= 2 * Powers;
    }
    // The value, rounded once: each power of ten in the tables is exact.
    Real scale(Real whole, std::int64_t exponent, bool negative) const {
        const auto place = static_cast<std::size_t>(exponent + Powers);
        return whole * factors[2 * place + negative] / divisors[place];
    }
};

// Single precision holds every whole number up to 2^24 and every power of ten up to 10^10, so for
// such digits (most coordinates) one multiplication or division, rounded once, is correct.
static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must round to float at every step");
inline constexpr std::uint32_t kExactWholeLimit = std::uint32_t{1} << 24;
inline constexpr DecimalScales<float, 10> kSingleScales;

// Whether whole * 10^exponent rounds correctly in one step.
inline bool roundsInOneStep(std::uint64_t whole, std::int64_t exponent) {
    return whole <= kExactWholeLimit && kSingleScales.holds(exponent);
}

// (-1 if negative) * whole * 10^exponent where roundsInOneStep holds.
inline float roundInOneStep(std::uint32_t whole, std::int64_t exponent, bool negative) {
    return kSingleScales.scale(static_cast<float>(whole), exponent, negative);
}

// Double precision holds every whole number below 2^53 and every power of ten up to 10^22.
inline constexpr std::uint64_t kExactDoubleWholeLimit = std::uint64_t{1} << 53;
inline constexpr DecimalScales<double, 22> kDoubleScales;
// The 29 bits of a double's significand below single precision's 24, where a double that lies
// halfway between two floats of the normal range holds a 1 and 28 zeros.
inline constexpr std::uint64_t kBelowSingle = (std::uint64_t{1} << 29) - 1;
inline constexpr std::uint64_t kHalfBelowSingle = std::uint64_t{1} << 28;

// (-1 if negative) * whole * 10^exponent rounded through double precision, where that is exact;
// false, leaving `value` alone, when it cannot tell. A whole below 2^53 times a power of ten up to
// 10^22 is rounded once, correctly, to double, and lies within single precision's normal range
// (from 10^-22 to below 2^53 * 10^22, about 9e37), or is zero. Rounding that double to single is
// rounding twice, which is correct unless the double lies exactly halfway between two floats: the
// first rounding may have moved a value just above or below the halfway point onto it, and the
// second then goes to the even neighbour, which may be the wrong side (double rounding). That
// case is left to the exact conversion.
inline bool roundThroughDouble(std::uint64_t whole, std::int64_t exponent, bool negative,
                               float& value) {
    if (whole >= kExactDoubleWholeLimit || !kDoubleScales.holds(exponent)) {
        return false;
    }
    const double rounded = kDoubleScales.scale(static_cast<double>(whole), exponent, negative);
    if ((std::bit_cast<std::uint64_t>(rounded) & kBelowSingle) == kHalfBelowSingle) {
        return false; // a tie in double precision
    }
    value = static_cast<float>(rounded);
    return true;
}

// The most significant digits whose whole number a 64-bit word always holds.
inline constexpr std::size_t kExactLeadingDigits = 19;
// The whole of digits that are more than that: no number of kExactLeadingDigits digits, and too
// large for either quick step, so that it goes to the exact conversion with no test of its own.
inline constexpr std::uint64_t kLostDigits = UINT64_MAX;

// The one order of rounding: (-1 if negative) * whole * 10^exponent in one step, else through
// double precision, else by `exact()` (the number's text), to which a `whole` of kLostDigits goes.
template <class Exact>
inline ScannedFloat roundDecimal(std::uint64_t whole, std::int64_t exponent, bool negative,
                                 Exact exact) {
    if (roundsInOneStep(whole, exponent)) {
        return {NumberStatus::Value,
                roundInOneStep(static_cast<std::uint32_t>(whole), exponent, negative)};
    }
    if (float value; roundThroughDouble(whole, exponent, negative, value)) {
        return {NumberStatus::Value, value};
    }
    return exact();
}

// The value of the text from `first` to `last`, a number's digits, point and exponent part without
// its sign, by the standard library's exact conversion. OutOfRange when the value lies outside
// single precision's range, too large or rounding to zero, which the text alone does not tell.
ScannedFloat roundTextExactly(const char* first, const char* last, bool negative);

// Exponents larger than this give zero or overflow whatever the digits; they saturate there.
inline constexpr std::int64_t kExponentCap = 1'000'000'000;

// An exponent's value with one more digit.
constexpr std::int64_t withExponentDigit(std::int64_t value, int digit) {
    return value < kExponentCap ? value * 10 + digit : kExponentCap;
}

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
