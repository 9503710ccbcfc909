#include "converters/common/number_format.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace talverin {
namespace {

// Six significant digits, as "%g" writes them.
constexpr int kDigits = 6;
constexpr std::uint64_t kDigitsLow = 100000;   // 10^(kDigits-1)
constexpr std::uint64_t kDigitsHigh = 1000000; // 10^kDigits

constexpr std::uint64_t kPowersOfTen[] = {
    1ull,
    10ull,
    100ull,
    1000ull,
    10000ull,
    100000ull,
    1000000ull,
    10000000ull,
    100000000ull,
    1000000000ull,
    10000000000ull,
    100000000000ull,
    1000000000000ull,
    10000000000000ull,
    100000000000000ull,
    1000000000000000ull,
    10000000000000000ull,
    100000000000000000ull,
    1000000000000000000ull,
    10000000000000000000ull,
};

// The value's six significant digits, rounded as printf rounds the exact binary value (to nearest,
// ties to even), and the decimal exponent of the first digit.
struct SixDigits {
    std::uint32_t digits; // 100000 to 999999
    int exponent;
};

// A finite nonzero single-precision magnitude as significand * 2^binaryExponent.
struct BinaryValue {
    std::uint64_t significand;
    int binaryExponent;
};

BinaryValue decompose(std::uint32_t bits) {
    const auto biased = static_cast<int>((bits >> 23) & 0xff);
    const std::uint64_t fraction = bits & 0x7fffff;
    if (biased == 0) {
        return {fraction, -149}; // subnormal
    }
    return {fraction | 0x800000, biased - 150};
}

// value * 10^(5-exponent) split into its whole part and a comparison of its fraction with one half
// (-1 below, 0 exactly half, 1 above), all in exact integer arithmetic. False when the numbers do
// not fit in 64 bits; the caller then takes the general path.
struct Scaled {
    std::uint64_t whole;
    int fractionVersusHalf;
};

bool scaleExactly(const BinaryValue& value, int exponent, Scaled& out) {
    const int scale = kDigits - 1 - exponent; // multiply by 10^scale
    auto compareHalf = [](std::uint64_t remainder, std::uint64_t divisor) {
        // remainder / divisor against 1/2, without overflow: divisor < 2^63 where this is used.
        const std::uint64_t twice = remainder * 2;
        return twice < divisor ? -1 : (twice == divisor ? 0 : 1);
    };
    if (scale >= 0) {
        // value * 10^scale = significand * 10^scale / 2^-binaryExponent
        if (scale > 12 || value.binaryExponent >= 0 || value.binaryExponent < -62) {
            return false;
        }
        const std::uint64_t numerator = value.significand * kPowersOfTen[scale];
        const int shift = -value.binaryExponent;
        const std::uint64_t divisor = std::uint64_t{1} << shift;
        out = {numerator >> shift, compareHalf(numerator & (divisor - 1), divisor)};
        return true;
    }
    // value / 10^-scale
    if (-scale > 18 || value.binaryExponent > 39 || value.binaryExponent < -4) {
        return false;
    }
    std::uint64_t numerator = value.significand;
    std::uint64_t divisor = kPowersOfTen[-scale];
    if (value.binaryExponent >= 0) {
        numerator <<= value.binaryExponent;
    } else {
        divisor <<= -value.binaryExponent;
    }
    out = {numerator / divisor, compareHalf(numerator % divisor, divisor)};
    return true;
}

// The decimal exponent of the value's first digit, from its binary exponent: floor(log10(2^n)) is
// within one of the true exponent.
int estimateExponent(const BinaryValue& value) {
    const int topBit = 63 - std::countl_zero(value.significand) + value.binaryExponent;
    return (topBit * 78913) >> 18; // 78913 / 2^18 is log10(2) rounded
}

bool roundToSixDigits(const BinaryValue& value, SixDigits& out) {
    int exponent = estimateExponent(value);
    Scaled scaled;
    if (!scaleExactly(value, exponent, scaled)) {
        return false;
    }
    if (scaled.whole >= kDigitsHigh) {
        ++exponent;
        if (!scaleExactly(value, exponent, scaled)) {
            return false;
        }
    }
    std::uint64_t digits = scaled.whole;
    if (scaled.fractionVersusHalf > 0 || (scaled.fractionVersusHalf == 0 && (digits & 1) != 0)) {
        ++digits;
    }
    if (digits == kDigitsHigh) {
        digits = kDigitsLow;
        ++exponent;
    }
    out = {static_cast<std::uint32_t>(digits), exponent};
    return true;
}

// "00" to "99", for writing two digits at a time.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The six digits as characters.
void sixCharacters(std::uint32_t digits, char* text) {
    const std::uint32_t high = digits / 10000;
    const std::uint32_t low = digits % 10000;
    std::memcpy(text, kDigitPairs + 2 * high, 2);
    std::memcpy(text + 2, kDigitPairs + 2 * (low / 100), 2);
    std::memcpy(text + 4, kDigitPairs + 2 * (low % 100), 2);
}

// How many of the six digit characters are left once trailing zeros are dropped (at least one).
int significantDigits(const char* text) {
    int count = kDigits;
    while (count > 1 && text[count - 1] == '0') {
        --count;
    }
    return count;
}

// Writes the digits with the decimal point after the first exponent+1 of them ("0." and zeros
// first when there are none), trailing zeros and a trailing point dropped. Copies whole eight-byte
// blocks and then moves the end back, so it may write scratch bytes up to eight places past the
// end it returns; formatNumber's room covers them.
char* writeFixed(char* out, const SixDigits& value) {
    constexpr std::size_t kBlock = 8;
    char text[2 * kBlock] = {};
    sixCharacters(value.digits, text);
    const int significant = significantDigits(text);
    const int whole = value.exponent + 1;
    if (whole <= 0) {
        std::memcpy(out, "0.0000", kBlock - 2); // "0." and up to four zeros
        out += 2 - whole;
        std::memcpy(out, text, kBlock);
        return out + significant;
    }
    std::memcpy(out, text, kBlock);
    out += whole;
    if (significant <= whole) {
        return out;
    }
    *out++ = '.';
    std::memcpy(out, text + whole, kBlock);
    return out + (significant - whole);
}

char* writeExponential(char* out, const SixDigits& value) {
    out = writeFixed(out, {value.digits, 0}); // d.ddddd
    *out++ = 'e';
    int exponent = value.exponent;
    *out++ = exponent < 0 ? '-' : '+';
    exponent = exponent < 0 ? -exponent : exponent;
    if (exponent < 10) {
        *out++ = '0';
    }
    return std::to_chars(out, out + 3, exponent).ptr;
}

} // namespace

char* formatNumber(char* out, float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    const bool negative = (bits >> 31) != 0;
    const std::uint32_t magnitude = bits & 0x7fffffff;
    SixDigits six;
    if (magnitude == 0 || magnitude >= 0x7f800000 || !roundToSixDigits(decompose(magnitude), six)) {
        // Zero, infinity, nan, and the magnitudes outside the exact fast range. The standard
        // defines this as printf's "%.6g", which is "%g".
        return std::to_chars(out, out + kMaxFormattedLength, static_cast<double>(value),
                             std::chars_format::general, kDigits)
            .ptr;
    }
    if (negative) {
        *out++ = '-';
    }
    // "%g" takes the exponent form when the exponent is below -4 or at least the precision.
    if (six.exponent < -4 || six.exponent >= kDigits) {
        return writeExponential(out, six);
    }
    return writeFixed(out, six);
}

} // namespace talverin
