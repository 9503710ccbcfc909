#include "numbers/number_scan.h"

#include <bit>
#include <cfloat>
#include <charconv>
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

} // namespace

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
