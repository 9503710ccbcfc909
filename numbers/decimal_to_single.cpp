#include "numbers/decimal_to_single.h"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace talverin {
namespace {

// Values at or above 10^39 overflow single precision (its largest value is about 3.4e38); values
// below 10^-46 are less than half its smallest subnormal (about 1.4e-45) and round to zero.
constexpr std::int64_t kOverflowMagnitude = 39;
constexpr std::int64_t kZeroMagnitude = -46;

} // namespace

ScannedFloat roundTextExactly(const char* first, const char* last, bool negative) {
    float value = 0.0f;
    const auto [stop, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (error != std::errc{} || stop != last) {
        return {NumberStatus::OutOfRange, 0.0f};
    }
    return {NumberStatus::Value, negative ? -value : value};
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
    const std::uint64_t whole =
        number.count <= kExactLeadingDigits ? number.leadingValue : kLostDigits;
    return roundDecimal(whole, number.exponent, number.negative, [&] {
        // Canonical text: digits[1]e<exponent>, where a final 1 stands for the nonzero digits
        // that were not kept; it rounds the same way because it lies strictly between the same
        // two ties.
        char text[DecimalDigits::kKept + 32];
        char* end = std::copy(number.digits, number.digits + number.count, text);
        std::int64_t exponent = number.exponent;
        if (number.moreNonzero) {
            *end++ = '1';
            --exponent;
        }
        *end++ = 'e';
        end = std::to_chars(end, text + sizeof text, exponent).ptr;
        const ScannedFloat value = roundTextExactly(text, end, number.negative);
        if (value.status == NumberStatus::Value) {
            return value;
        }
        return magnitude > 0 ? ScannedFloat{NumberStatus::Overflow, 0.0f}
                             : ScannedFloat{NumberStatus::Value, zero};
    });
}

} // namespace talverin
