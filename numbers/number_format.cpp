#include "numbers/number_format.h"

#include "numbers/eight_bytes.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>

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

// The bounds within which that arithmetic is exact, from the float format: a significand has
// kSignificandBits bits, and compareHalf doubles a remainder below its divisor, so every divisor
// stays below 2^63.
constexpr int kSignificandBits = std::numeric_limits<float>::digits; // 24
constexpr int kDivisorBits = 63;

// The largest power of ten in the table below 2^bits (bits at most 64).
constexpr int largestPowerOfTenBelow(int bits) {
    int power = 0;
    while (power + 1 < static_cast<int>(std::size(kPowersOfTen)) &&
           (bits >= 64 || (kPowersOfTen[power + 1] >> bits) == 0)) {
        ++power;
    }
    return power;
}

// Scaling up, significand * 10^scale must fit 64 bits and 2^shift, its divisor, below 2^63.
constexpr int kMaxUpScale = largestPowerOfTenBelow(64 - kSignificandBits);
constexpr int kMaxUpShift = kDivisorBits - 1;
// Scaling down, significand << binaryExponent must fit 63 bits (so that its comparison with the
// divisor never overflows), and 10^-scale, the divisor, stay below 2^63. A binary exponent below
// kMinDownExponent never scales down: the value is then below 2^(24-5) < 10^6.
constexpr int kMaxDownExponent = 63 - kSignificandBits;
constexpr int kMaxDownScale = largestPowerOfTenBelow(kDivisorBits);
constexpr int kMinDownExponent = -4;
static_assert((std::uint64_t{1} << (kSignificandBits + kMinDownExponent - 1)) < kDigitsHigh,
              "a value scaled down is at least 10^6, so its binary exponent is at least -4");

bool scaleExactly(const BinaryValue& value, int exponent, Scaled& out) {
    const int scale = kDigits - 1 - exponent; // multiply by 10^scale
    auto compareHalf = [](std::uint64_t remainder, std::uint64_t divisor) {
        // remainder / divisor against 1/2, without overflow: divisor < 2^63.
        const std::uint64_t twice = remainder * 2;
        return static_cast<int>(twice > divisor) - static_cast<int>(twice < divisor);
    };
    if (scale >= 0) {
        // value * 10^scale = significand * 10^scale / 2^-binaryExponent
        if (scale > kMaxUpScale || value.binaryExponent >= 0 ||
            -value.binaryExponent > kMaxUpShift) {
            return false;
        }
        const std::uint64_t numerator = value.significand * kPowersOfTen[scale];
        const int shift = -value.binaryExponent;
        const std::uint64_t divisor = std::uint64_t{1} << shift;
        out = {numerator >> shift, compareHalf(numerator & (divisor - 1), divisor)};
        return true;
    }
    // value / 10^-scale
    if (-scale > kMaxDownScale || value.binaryExponent > kMaxDownExponent ||
        value.binaryExponent < kMinDownExponent) {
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
    // To nearest, ties to even; worked out without a branch, since the digits are data.
    const bool above = scaled.fractionVersusHalf > 0;
    const bool tie = scaled.fractionVersusHalf == 0;
    std::uint64_t digits = scaled.whole;
    digits += static_cast<std::uint64_t>(above | (tie & ((digits & 1) != 0)));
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

// The six digits as characters, the first in the lowest byte, two zero bytes above them. Kept in
// a register: the text is stored once, eight bytes at a time, and never read back.
std::uint64_t sixCharacters(std::uint32_t digits) {
    auto pair = [](std::uint32_t twoDigits) {
        const char* text = kDigitPairs + 2 * twoDigits;
        return static_cast<std::uint64_t>(static_cast<unsigned char>(text[0])) |
               static_cast<std::uint64_t>(static_cast<unsigned char>(text[1])) << 8;
    };
    const std::uint32_t high = digits / 10000;
    const std::uint32_t low = digits % 10000;
    return pair(high) | pair(low / 100) << 16 | pair(low % 100) << 32;
}

// How many of the six digit characters are left once trailing zeros are dropped (at least one:
// the first digit is never zero). Found from the place of the last digit other than '0'.
int significantDigits(std::uint64_t characters) {
    using namespace eight_bytes;
    constexpr std::uint64_t kSixBytes = (std::uint64_t{1} << 48) - 1;
    const std::uint64_t nonzero = atLeast((characters ^ (kOnes * '0')) & kSixBytes, 1);
    return (63 - std::countl_zero(nonzero | 1)) / 8 + 1; // "| 1" spares a test for zero
}

// Stores eight characters held as in sixCharacters.
void storeEight(char* out, std::uint64_t characters) {
    if constexpr (eight_bytes::kEightBytesAtATime) {
        std::memcpy(out, &characters, sizeof characters);
    } else {
        for (std::size_t i = 0; i < sizeof characters; ++i) {
            out[i] = static_cast<char>(characters >> (8 * i));
        }
    }
}

// Writes the digits with the decimal point after the first exponent+1 of them ("0." and zeros
// first when there are none), trailing zeros and a trailing point dropped. Stores whole eight-byte
// blocks and then moves the end back, so it may write scratch bytes up to nine places past the
// end it returns; formatNumber's room covers them.
char* writeFixed(char* out, const SixDigits& value) {
    const std::uint64_t text = sixCharacters(value.digits);
    const int significant = significantDigits(text);
    const int whole = value.exponent + 1;
    if (whole <= 0) {
        std::memcpy(out, "0.0000", 6); // "0." and up to four zeros
        out += 2 - whole;
        storeEight(out, text);
        return out + significant;
    }
    // The whole digits, the point, the other digits: the same stores whether or not any digit
    // follows the point, only the end differs.
    storeEight(out, text);
    out[whole] = '.';
    storeEight(out + whole + 1, text >> (8 * whole));
    const int fractionDigits = significant - whole; // at most five
    return out + whole + ((fractionDigits + 1) & -static_cast<int>(fractionDigits > 0));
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
    *out = '-'; // kept only for a negative value
    out += negative ? 1 : 0;
    // "%g" takes the exponent form when the exponent is below -4 or at least the precision.
    if (six.exponent < -4 || six.exponent >= kDigits) {
        return writeExponential(out, six);
    }
    return writeFixed(out, six);
}

} // namespace talverin
