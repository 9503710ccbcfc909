#include "numbers/number_format.h"

#include "numbers/number_scan.h"
#include "numbers/powers_of_ten.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace talverin {
namespace {

// Six significant digits, as "%g" writes them.
constexpr int kDigits = kDigitsWritten;
constexpr std::uint32_t kDigitsLow = 100000;   // 10^(kDigits-1)
constexpr std::uint64_t kDigitsHigh = 1000000; // 10^kDigits

// ---- Writing six digits

// The digits of 000 to 999 as byte values 0 to 9, the first in the lowest byte: two look-ups
// make six digits, with one division by a constant (a multiplication) to split them. The last
// three are looked up already moved up into their bytes. The two arrays are one object, so that
// one address reaches both.
struct ThreeDigits {
    std::uint32_t first[1000];
    std::uint64_t last[1000];
};

constexpr ThreeDigits kThreeDigits = [] {
    ThreeDigits table{};
    for (std::uint32_t n = 0; n < 1000; ++n) {
        table.first[n] = n / 100 | (n / 10 % 10) << 8 | (n % 10) << 16;
        table.last[n] = std::uint64_t{table.first[n]} << 24;
    }
    return table;
}();

// The six digits of a number from 100000 to 999999 as byte values 0 to 9, the first digit in the
// lowest byte, two zero bytes above them.
std::uint64_t bytesOfSixDigits(std::uint32_t digits) {
    const std::uint32_t high = digits / 1000;
    const std::uint32_t low = digits - high * 1000;
    return kThreeDigits.first[high] | kThreeDigits.last[low];
}

// Stores eight characters held with the first in the lowest byte.
void storeEight(char* out, std::uint64_t characters) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, &characters, sizeof characters);
    } else {
        for (std::size_t i = 0; i < sizeof characters; ++i) {
            out[i] = static_cast<char>(characters >> (8 * i));
        }
    }
}

// How six digits are laid out in the fixed form for one decimal exponent, -4 to 5. The digits go
// at `digitsAt` over a "0.000000" already stored, with one character put in after the first
// `whole` of them: the decimal point, or for a number below 0.01 one more zero (which lands on a
// zero of the prefix, whose point stays).
struct Placement {
    std::uint64_t wholeMask;  // the bytes of the first `whole` digits
    std::uint64_t characters; // '0' in the bytes of the six digits, the put-in character between
    std::size_t digitsAt;
    // The end for each place of the last digit other than 0: the whole digits alone, or a point
    // and the digits up to that one. By the place of that digit's top bit rather than its byte,
    // which saves a shift.
    std::uint8_t ends[8 * kDigits];
};

constexpr int kFirstFixedExponent = -4;
constexpr int kLastFixedExponent = kDigits - 1;

constexpr std::array<Placement, kLastFixedExponent - kFirstFixedExponent + 1> kPlacements = [] {
    std::array<Placement, kLastFixedExponent - kFirstFixedExponent + 1> placements{};
    for (int exponent = kFirstFixedExponent; exponent <= kLastFixedExponent; ++exponent) {
        Placement& place = placements[static_cast<std::size_t>(exponent - kFirstFixedExponent)];
        const int whole = exponent < 0 ? 0 : exponent + 1;
        place.wholeMask = (std::uint64_t{1} << (8 * whole)) - 1;
        place.digitsAt = static_cast<std::size_t>(exponent < 0 ? -exponent : 0);
        for (int at = 0; at <= kDigits; ++at) {
            const char putIn = exponent >= -1 ? '.' : '0';
            place.characters |= static_cast<std::uint64_t>(at == whole ? putIn : '0') << (8 * at);
        }
        for (int topBit = 0; topBit < 8 * kDigits; ++topBit) {
            const int last = topBit / 8;
            place.ends[topBit] = static_cast<std::uint8_t>(
                place.digitsAt + static_cast<std::size_t>(last >= whole ? last + 2 : whole));
        }
    }
    return placements;
}();

constexpr const Placement& placementFor(int exponent) {
    return kPlacements[static_cast<std::size_t>(exponent - kFirstFixedExponent)];
}

// Writes the six digits as `place` lays them out, trailing zeros and a trailing point dropped.
// Stores two eight-byte blocks, the second at most four places in, and then moves the end back:
// it may write up to twelve places past `out`, which formatNumber's room covers. No branch:
// which case a number is, is data. Inlined, so that the fast path makes no call.
inline char* writeFixed(char* out, std::uint32_t digits, const Placement& place) {
    const std::uint64_t values = bytesOfSixDigits(digits);
    // The top bit of the last digit other than 0; the first digit never is 0, and "| 1" tells the
    // compiler so.
    const auto topBit = static_cast<unsigned>(63 - std::countl_zero(values | 1));
    const std::uint64_t whole = values & place.wholeMask;
    std::memcpy(out, "0.000000", 8);
    storeEight(out + place.digitsAt, (whole | (values ^ whole) << 8) + place.characters);
    return out + place.ends[topBit];
}

// ---- The fast path: fixed-form values, 10^-4 up to 10^6

// A normal single-precision magnitude's bits are its binade (biased exponent) and its fraction:
// the value is significand / 2^(150 - binade), the significand 2^23 + fraction.
constexpr int kFractionBits = std::numeric_limits<float>::digits - 1; // 23
constexpr int kBinadeZero = 150;                                      // 127 + kFractionBits

// The bits of the first magnitude in `binade` that is at least 10^power; the next binade's first
// when there is none. Exact: integer arithmetic only, within 64 bits for the fixed binades.
constexpr std::uint32_t firstReaching(int binade, int power) {
    const int shift = kBinadeZero - binade;
    const std::uint64_t low = std::uint64_t{1} << kFractionBits;
    // The smallest significand s with s / 2^shift >= 10^power.
    std::uint64_t significand =
        power >= 0 ? tenTo(power) << shift
                   : ((std::uint64_t{1} << shift) + tenTo(-power) - 1) / tenTo(-power);
    if (significand < low) {
        significand = low;
    }
    if (significand >= 2 * low) {
        return static_cast<std::uint32_t>(binade + 1) << kFractionBits;
    }
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(binade) << kFractionBits) +
                                      significand - low);
}

// "%g" writes the fixed form for the values that round to 10^-4 up to below 10^6, which lie in
// the binades of 2^-14 to 2^19. The fast path takes these binades whole, from kFixedStart, and
// sends what lies below 10^-4 or rounds up to 10^-4 or 10^6 to the general path.
constexpr int kFirstFixedBinade = 127 - 14;
constexpr int kLastFixedBinade = 127 + 19;
constexpr std::uint32_t kFixedStart = std::uint32_t{kFirstFixedBinade} << kFractionBits;
constexpr std::uint32_t kFixedLow = firstReaching(kFirstFixedBinade, kFirstFixedExponent);
constexpr std::uint32_t kFixedHigh = firstReaching(kLastFixedBinade, kDigits);
static_assert(kFixedLow >> kFractionBits == kFirstFixedBinade &&
                  kFixedHigh >> kFractionBits == kLastFixedBinade,
              "10^-4 and 10^6 lie in the first and the last fixed binade");
static_assert(kFixedHigh == std::bit_cast<std::uint32_t>(1e6f));

// The significand times 10^(5 - exponent) is the six digits, scaled by 2^kScaleBits: a fixed
// binary point, so that rounding shifts by a constant. The product is exact and stays below
// 10^6 * 2^40 < 2^60; kScaleBits must be at least the largest shift, 150 - kFirstFixedBinade.
constexpr int kScaleBits = 40;
static_assert(kBinadeZero - kFirstFixedBinade <= kScaleBits);
constexpr std::uint64_t kJustUnderHalf = (std::uint64_t{1} << (kScaleBits - 1)) - 1;

// What a fixed binade needs. A binade spans less than a factor of ten, so its values have one of
// two decimal exponents, told apart by one comparison of bits; for each of the two:
// - the multiplier 10^(5 - exponent) * 2^(kScaleBits - shift);
// - an offset that turns the magnitude's bits times the multiplier into the significand times it
//   plus just under one half: the bits are the significand plus (binade - 1) * 2^23, and the
//   product, computed modulo 2^64, comes out exact once the offset is taken off;
// - the placement of the digits.
// An exponent of 6 gets zeros: the values that take this path are below 10^6. An exponent of -5
// (below 10^-4, in the first binade) gets a product of 10^6 exactly, which the fast path sends
// on as one that rounds up.
constexpr std::size_t kFixedBinades = kLastFixedBinade - kFirstFixedBinade + 1;

// The arrays side by side in one object, so that one address reaches them all.
struct FixedBinades {
    std::uint32_t nextPowerOfTen[kFixedBinades]; // the first magnitude of the higher exponent
    // By entry: 2 * binade + higher.
    std::uint64_t multipliers[2 * kFixedBinades];
    std::uint64_t offsets[2 * kFixedBinades];
    const Placement* placements[2 * kFixedBinades];
    std::int8_t scales[2 * kFixedBinades]; // the last digit's power of ten: exponent - 5
};

constexpr FixedBinades kBinades = [] {
    FixedBinades binades{};
    for (std::size_t index = 0; index < kFixedBinades; ++index) {
        const int binade = kFirstFixedBinade + static_cast<int>(index);
        const std::uint32_t first = static_cast<std::uint32_t>(binade) << kFractionBits;
        int exponent = kFirstFixedExponent - 2;
        while (firstReaching(binade, exponent + 1) == first) {
            ++exponent;
        }
        binades.nextPowerOfTen[index] = firstReaching(binade, exponent + 1);
        for (int higher = 0; higher < 2; ++higher) {
            const std::size_t entry = 2 * index + static_cast<std::size_t>(higher);
            const int scale = kDigits - 1 - (exponent + higher);
            if (scale < 0) {
                continue;
            }
            if (exponent + higher < kFirstFixedExponent) {
                binades.offsets[entry] = std::uint64_t{0} - (kDigitsHigh << kScaleBits);
                continue;
            }
            const std::uint64_t multiplier = tenTo(scale) << (kScaleBits - (kBinadeZero - binade));
            const std::uint64_t bitsOverSignificand = static_cast<std::uint64_t>(binade - 1)
                                                      << kFractionBits;
            binades.multipliers[entry] = multiplier;
            binades.offsets[entry] = bitsOverSignificand * multiplier - kJustUnderHalf;
            binades.placements[entry] = &placementFor(exponent + higher);
            binades.scales[entry] = static_cast<std::int8_t>(-scale);
        }
    }
    return binades;
}();

// ---- The general path: the millions, and every other value through the standard library

// Values from 10^6 up to 10^7, which the coordinates of large sites reach, in exponent form
// (1.23457e+06): their six digits are the value over ten, rounded. In their binades the value
// times 16 is a whole number, so the digits are that over 160: an exact division by a constant,
// whose remainder tells how to round.
constexpr std::uint32_t kMillionsLow = kFixedHigh;
constexpr std::uint32_t kMillionsHigh = std::bit_cast<std::uint32_t>(1e7f);
constexpr int kMillionsFirstBinade = kMillionsLow >> kFractionBits;
static_assert(kBinadeZero - kMillionsFirstBinade == 4 &&
                  kMillionsHigh >> kFractionBits == kBinadeZero,
              "10^6 to 10^7 times 16 are whole numbers below 2^28");

std::uint32_t millionsToSixDigits(std::uint32_t magnitude) {
    const std::uint32_t binade = magnitude >> kFractionBits;
    const std::uint32_t significand =
        (magnitude & ((1u << kFractionBits) - 1)) | (1u << kFractionBits);
    const std::uint32_t sixteenTimes = significand << (binade - kMillionsFirstBinade);
    const std::uint32_t whole = sixteenTimes / 160;
    const std::uint32_t remainder = sixteenTimes - whole * 160;
    // Above one half (80) rounds up, and so does one half exactly from an odd whole: to even.
    return whole + (remainder + (whole & 1) > 80 ? 1 : 0);
}

// The decimal of a text that formatNumber wrote, read back by the character tier.
WrittenDecimal decimalOfText(const char* text, const char* end) {
    StringSource source({text, static_cast<std::size_t>(end - text)});
    char digits[DecimalDigits::kKept];
    DigitCollector collector{{digits}};
    consumeNumber(source, collector);
    const DecimalDigits& decimal = collector.digits();
    return {static_cast<std::uint32_t>(decimal.leadingValue), static_cast<int>(decimal.exponent)};
}

// Where formatNumber tells the decimal it writes, besides its text: nowhere, for the points file
// alone; or into a WrittenDecimal, for the conversion report. The sign is the value's.
struct NoDecimal {
    void wrote(std::uint32_t, int) {}
    void wroteText(const char*, const char*) {}
};

struct DecimalInto {
    WrittenDecimal& decimal;
    void wrote(std::uint32_t digits, int exponent) {
        decimal.digits = digits;
        decimal.exponent = exponent;
    }
    void wroteText(const char* text, const char* end) {
        const bool negative = decimal.negative;
        decimal = decimalOfText(text, end);
        decimal.negative = negative;
    }
};

// The entry in kBinades of a magnitude of the fixed binades, `fromStart` past kFixedStart.
inline std::size_t fixedEntry(std::uint32_t fromStart, std::uint32_t magnitude) {
    const std::size_t binade = fromStart >> kFractionBits;
    return 2 * binade + (magnitude >= kBinades.nextPowerOfTen[binade] ? 1 : 0);
}

// What the fast path leaves: the values of its binades that round up to a power of ten, in the
// next exponent's fixed form; the millions, quickly; zero, infinity, nan, the rest of the exponent
// form and the values that round up to 10^-4 (their entry has no placement) or 10^6 through the
// standard library, whose "%.6g" (to_chars with six digits, as the standard defines it) is "%g".
template <class Decimal>
char* formatGenerally(char* out, float value, Decimal decimal) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    const std::uint32_t magnitude = bits & 0x7fffffff;
    if (const std::uint32_t fromStart = magnitude - kFixedStart;
        fromStart < kFixedHigh - kFixedStart) {
        const std::size_t entry = fixedEntry(fromStart, magnitude);
        const Placement* placement = kBinades.placements[entry];
        if (placement != nullptr && placement != &placementFor(kLastFixedExponent)) {
            decimal.wrote(kDigitsLow, kBinades.scales[entry] + 1);
            *out = '-'; // kept only for a negative value
            return writeFixed(out + (bits >> 31), kDigitsLow, placement[1]); // the next exponent's
        }
    }
    if (magnitude - kMillionsLow < kMillionsHigh - kMillionsLow) {
        const std::uint32_t digits = millionsToSixDigits(magnitude);
        if (digits < kDigitsHigh) { // else it rounds up to 1e+07
            decimal.wrote(digits, 1);
            *out = '-'; // kept only for a negative value
            out = writeFixed(out + (bits >> 31), digits, placementFor(0));
            std::memcpy(out, "e+06", 4);
            return out + 4;
        }
    }
    char* end = std::to_chars(out, out + kMaxFormattedLength, static_cast<double>(value),
                              std::chars_format::general, kDigits)
                    .ptr;
    decimal.wroteText(out, end);
    return end;
}

// formatNumber, telling `decimal` the decimal it writes.
template <class Decimal>
inline char* formatTelling(char* out, float value, Decimal decimal) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    const std::uint32_t magnitude = bits & 0x7fffffff;
    // One subtraction both bounds the magnitude and numbers its binade.
    const std::uint32_t fromStart = magnitude - kFixedStart;
    if (fromStart >= kFixedHigh - kFixedStart) {
        return formatGenerally(out, value, decimal);
    }
    const std::size_t entry = fixedEntry(fromStart, magnitude);
    // The six digits and a fraction, plus just under one half.
    const std::uint64_t scaled = magnitude * kBinades.multipliers[entry] - kBinades.offsets[entry];
    // To nearest, ties to even: just under one half took up what lay above one half; adding the
    // whole part's low bit takes up an exact half from an odd whole part (which it leaves whole).
    const std::uint64_t digits = (scaled + ((scaled >> kScaleBits) & 1)) >> kScaleBits;
    if (digits == kDigitsHigh) {
        // below 10^-4, or rounds up to a power of ten: rare
        return formatGenerally(out, value, decimal);
    }
    decimal.wrote(static_cast<std::uint32_t>(digits), kBinades.scales[entry]);
    *out = '-'; // kept only for a negative value
    out += bits >> 31;
    return writeFixed(out, static_cast<std::uint32_t>(digits), *kBinades.placements[entry]);
}

} // namespace

char* formatNumber(char* out, float value) {
    return formatTelling(out, value, NoDecimal{});
}

char* formatNumber(char* out, float value, WrittenDecimal& written) {
    written.negative = std::signbit(value);
    return formatTelling(out, value, DecimalInto{written});
}

} // namespace talverin
