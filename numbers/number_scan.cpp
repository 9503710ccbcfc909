#include "numbers/number_scan.h"

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <iterator>
#include <system_error>

namespace talverin {
namespace {

// Values at or above 10^39 overflow single precision (its largest value is about 3.4e38); values
// below 10^-46 are less than half its smallest subnormal (about 1.4e-45) and round to zero.
constexpr std::int64_t kOverflowMagnitude = 39;
constexpr std::int64_t kZeroMagnitude = -46;

bool roundExactly(const DecimalDigits& number, float& value) {
    if (number.count > DecimalDigits::kExactLeadingDigits ||
        !roundsInOneStep(number.leadingValue, number.exponent)) {
        return false;
    }
    value = roundInOneStep(static_cast<std::uint32_t>(number.leadingValue), number.exponent,
                           number.negative);
    return true;
}

// Powers of ten that double precision holds exactly.
constexpr double kExactDoublePowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr std::int64_t kExactDoublePowerCount = std::size(kExactDoublePowers) - 1;
constexpr std::uint64_t kExactDoubleWholeLimit = std::uint64_t{1} << 53;

} // namespace

// A whole number below 2^53 and a power of ten up to 10^22 are exact in double precision, so one
// multiplication or division rounds their product correctly to double. Rounding that again to
// single precision gives the single-precision value nearest the exact one, except where the
// double lies exactly halfway between two single-precision values: the first rounding may have
// moved it there from either side, so that case, like overflow and underflow, is left to the
// exact conversion.
bool roundThroughDouble(std::uint64_t whole, std::int64_t exponent, bool negative, float& value) {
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

ScannedFloat roundToFloat(const DecimalDigits& number) {
    const float zero = number.negative ? -0.0f : 0.0f;
    if (number.count == 0) {
        return {NumberStatus::Value, zero};
    }
    // The value lies in [10^(magnitude-1), 10^magnitude).
    const std::int64_t magnitude = number.exponent + static_cast<std::int64_t>(number.count);
    if (magnitude > kOverflowMagnitude) {
        return {NumberStatus::Overflow, 0.0f};
    }
    if (magnitude < kZeroMagnitude) {
        return {NumberStatus::Value, zero};
    }
    if (float exact; roundExactly(number, exact)) {
        return {NumberStatus::Value, exact};
    }
    if (float exact;
        number.count <= DecimalDigits::kExactLeadingDigits &&
        roundThroughDouble(number.leadingValue, number.exponent, number.negative, exact)) {
        return {NumberStatus::Value, exact};
    }

    // Canonical text: [-]digits[1]e<exponent>, where a final 1 stands for the nonzero digits that
    // were not kept; it rounds the same way because it lies strictly between the same two ties.
    char text[DecimalDigits::kKept + 32];
    char* end = text;
    if (number.negative) {
        *end++ = '-';
    }
    for (std::size_t i = 0; i < number.count; ++i) {
        *end++ = number.digits[i];
    }
    std::int64_t exponent = number.exponent;
    if (number.moreNonzero) {
        *end++ = '1';
        --exponent;
    }
    *end++ = 'e';
    end = std::to_chars(end, text + sizeof text, exponent).ptr;

    float value = 0.0f;
    auto [stop, error] = std::from_chars(text, end, value, std::chars_format::general);
    if (error == std::errc::result_out_of_range) {
        // Reported only for a result of zero or infinity.
        return magnitude > 0 ? ScannedFloat{NumberStatus::Overflow, 0.0f}
                             : ScannedFloat{NumberStatus::Value, zero};
    }
    return {NumberStatus::Value, value};
}

} // namespace talverin
