// Reading numbers and fields the way the event files and the -t option write them.
//
// The form of a number: an optional sign, digits with an optional decimal point (at least one
// digit), an optional exponent (e or E, an optional sign, digits; an e not followed by a digit is
// not part of the number). The decimal point is always '.', whatever the locale. inf, nan and
// hexadecimal forms are not numbers: "0x10" reads as 0 and the number ends before the x.
//
// Each value is rounded once, correctly, from its decimal text to single precision. Any number of
// digits is accepted in bounded memory: digits beyond those that can matter are kept only as
// "something nonzero follows", which rounds the same way.
//
// White space is what C's isspace calls white space in the C locale (isWhiteSpace); a NUL byte is
// an ordinary character. Every scanner works on any CharacterSource (StringSource, TextReader);
// a StringSource whose bytes may be loaded past its text is read in place, sixteen characters at
// a time, the others character by character.
#pragma once

#include "numbers/char_source.h"
#include "numbers/character_masks.h"
#include "numbers/eight_bytes.h"
#include "numbers/inlining.h"

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>

namespace talverin {

enum class NumberStatus {
    NotANumber, // the text at hand does not begin with a number
    Value,      // a number, rounded to single precision
    Overflow,   // a number too large for single precision
};

struct ScannedFloat {
    NumberStatus status = NumberStatus::NotANumber;
    float value = 0.0f;
};

// The digits of a number as scanned: value = (-1 if negative) * digits * 10^exponent, with a
// nonzero digit after the kept ones when `moreNonzero` is set.
struct DecimalDigits {
    static constexpr std::size_t kKept = 200; // more than any single-precision tie needs
    char* digits;                             // room for kKept digits
    std::size_t count = 0;
    // The kept digits as a whole number, exact while count <= kExactLeadingDigits.
    static constexpr std::size_t kExactLeadingDigits = 19;
    std::uint64_t leadingValue = 0;
    std::int64_t exponent = 0;
    bool negative = false;
    bool moreNonzero = false;
};

// Rounds scanned digits to the nearest single-precision value (ties to even).
ScannedFloat roundToFloat(const DecimalDigits& number);

// Powers of ten that double precision holds exactly.
inline constexpr double kExactDoublePowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
inline constexpr std::int64_t kExactDoublePowerCount = std::size(kExactDoublePowers) - 1;
inline constexpr std::uint64_t kExactDoubleWholeLimit = std::uint64_t{1} << 53;

// (-1 if negative) * whole * 10^exponent rounded to single precision through double precision,
// where that is exact: false, leaving `value` alone, when it cannot tell. Inline: the in-place
// scanners take numbers of up to sixteen digits this way, in the line's scan.
//
// A whole number below 2^53 and a power of ten up to 10^22 are exact in double precision, so one
// multiplication or division rounds their product correctly to double. Rounding that again to
// single precision gives the single-precision value nearest the exact one, except where the
// double lies exactly halfway between two single-precision values: the first rounding may have
// moved it there from either side, so that case, like overflow and underflow, is left to the
// exact conversion.
TALVERIN_INLINE bool roundThroughDouble(std::uint64_t whole, std::int64_t exponent, bool negative,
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

// Single precision holds every whole number up to 2^24 and every power of ten up to 10^10 exactly,
// so for such digits one multiplication or division, rounded once, gives the correctly rounded
// value. That covers the coordinates that event files hold.
static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must round to float at every step");
inline constexpr std::uint32_t kExactWholeLimit = std::uint32_t{1} << 24;
inline constexpr float kExactPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                              1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
inline constexpr std::int64_t kExactPowers = std::size(kExactPowersOfTen) - 1;

// Whether whole * 10^exponent rounds correctly in one step (roundInOneStep).
TALVERIN_INLINE bool roundsInOneStep(std::uint64_t whole, std::int64_t exponent) {
    // The exponent's range as one unsigned comparison.
    return whole <= kExactWholeLimit &&
           static_cast<std::uint64_t>(exponent + kExactPowers) <= 2 * kExactPowers;
}

// (-1 if negative) * whole * 10^exponent, correctly rounded, where roundsInOneStep holds. Dividing
// by 10^0 when there is neither a fraction nor an exponent keeps the common forms on one path; the
// sign goes on by its bit: signs are data, a branch on them would be mispredicted.
TALVERIN_INLINE float roundInOneStep(std::uint32_t whole, std::int64_t exponent, bool negative) {
    const float magnitude = exponent > 0 ? static_cast<float>(whole) * kExactPowersOfTen[exponent]
                                         : static_cast<float>(whole) / kExactPowersOfTen[-exponent];
    const std::uint32_t signBit = static_cast<std::uint32_t>(negative) << 31;
    return std::bit_cast<float>(std::bit_cast<std::uint32_t>(magnitude) ^ signBit);
}

// A string held in a larger buffer is scanned in place, sixteen characters at a time.
template <CharacterSource Source>
constexpr bool scansInPlace() {
    return eight_bytes::kEightBytesAtATime && std::is_same_v<Source, StringSource>;
}

// Bytes the in-place scanners may load from the current place: the masked characters, and the
// digits of a number that ends among them, eight bytes at a time.
inline constexpr std::size_t kInPlaceLoad = kMaskedCharacters + 16;
static_assert(kMaskedCharacters + sizeof(std::uint64_t) <= kInPlaceLoad,
              "eight digits loaded from any masked place stay within the load");

// The masks of the characters from the current place on.
TALVERIN_INLINE CharacterMasks maskAhead(const StringSource& source) {
    return maskCharacters(source.position(), source.remaining());
}

// The place of the lowest bit set, for masks whose bits from kMaskedCharacters up are all set.
TALVERIN_INLINE unsigned firstSet(std::uint32_t bits) {
    return static_cast<unsigned>(std::countr_zero(bits));
}

template <CharacterSource Source>
void skipWhiteSpace(Source& source) {
    if constexpr (scansInPlace<Source>()) {
        while (source.canLoad(kInPlaceLoad)) {
            const unsigned blanks = firstSet(~maskAhead(source).blanks);
            source.advance(blanks);
            if (blanks < kMaskedCharacters) {
                return;
            }
        }
    }
    while (isWhiteSpace(source.peek())) {
        source.advance();
    }
}

// True when a number begins at the current place. Consumes nothing. The source is not const: a
// TextReader may have to read on to look ahead.
template <CharacterSource Source>
bool numberBeginsHere(Source& source) {
    const std::size_t at = isSign(source.peek()) ? 1 : 0;
    return isDigit(source.peek(at)) || (source.peek(at) == '.' && isDigit(source.peek(at + 1)));
}

namespace detail {
// Larger exponents than this give zero or overflow whatever the digits; they saturate there.
inline constexpr std::int64_t kExponentCap = 1'000'000'000;
} // namespace detail

// Consumes an exponent part at the current place, "e" or "E", an optional sign and digits, and
// gives its value. False, consuming nothing, when there is none: in "1e" and "1e+x" the number
// ends before the e.
template <CharacterSource Source>
bool consumeExponent(Source& source, std::int64_t& exponent) {
    int c = source.peek();
    if (!isExponentMark(c)) {
        return false;
    }
    int next = source.peek(1);
    std::size_t signLength = isSign(next) ? 1 : 0;
    if (!isDigit(source.peek(1 + signLength))) {
        return false;
    }
    bool negativeExponent = next == kMinus;
    source.advance(1 + signLength);
    exponent = 0;
    for (c = source.peek(); isDigit(c); c = source.peek()) {
        exponent =
            exponent < detail::kExponentCap ? exponent * 10 + (c - '0') : detail::kExponentCap;
        source.advance();
    }
    exponent = negativeExponent ? -exponent : exponent;
    return true;
}

// Consumes a number's text that begins at the current place (numberBeginsHere must hold) and
// hands each part to `sink`: sign(bool negative), digit(char, bool afterPoint), exponent(int64).
// The sink travels by value, so that its state can stay in registers.
template <CharacterSource Source, class Sink>
Sink consumeNumber(Source& source, Sink sink) {
    int c = source.peek();
    if (isSign(c)) {
        sink.sign(c == kMinus);
        source.advance();
    }
    for (c = source.peek(); isDigit(c); c = source.peek()) {
        sink.digit(static_cast<char>(c), false);
        source.advance();
    }
    if (c == '.') {
        source.advance();
        for (c = source.peek(); isDigit(c); c = source.peek()) {
            sink.digit(static_cast<char>(c), true);
            source.advance();
        }
    }
    if (std::int64_t exponent; consumeExponent(source, exponent)) {
        sink.exponent(exponent);
    }
    return sink;
}

namespace detail {

struct DigitCollector {
    DecimalDigits number;
    void sign(bool negative) { number.negative = negative; }
    void digit(char d, bool afterPoint) {
        if (number.count == 0 && d == '0') {
            number.exponent -= afterPoint ? 1 : 0; // leading zeros carry no digits
        } else if (number.count < DecimalDigits::kKept) {
            number.digits[number.count++] = d;
            number.leadingValue = number.leadingValue * 10 + static_cast<unsigned>(d - '0');
            number.exponent -= afterPoint ? 1 : 0;
        } else {
            number.moreNonzero = number.moreNonzero || d != '0';
            number.exponent += afterPoint ? 0 : 1;
        }
    }
    void exponent(std::int64_t value) { number.exponent += value; }
};

struct FormOnly {
    void sign(bool) {}
    void digit(char, bool) {}
    void exponent(std::int64_t) {}
};

// Reading in place: the white space and a number that end among the next sixteen characters are
// measured from their masks, and the number's digits are turned into a whole number at once. An
// in-place reading gives nothing, consuming nothing, when the text must go to the character by
// character reading instead (General); when no number begins there it consumes only the white
// space (NoNumber).
enum class InPlace { Done, NoNumber, General };

// An exponent part that may begin at the current place: its length (0 when there is none) and
// value. Read on a copy of the source.
struct ExponentPart {
    std::size_t length = 0;
    std::int64_t value = 0;
};

TALVERIN_OUT_OF_LINE inline ExponentPart exponentPartOf(StringSource source) {
    const std::size_t before = source.remaining();
    ExponentPart part;
    if (consumeExponent(source, part.value)) {
        part.length = before - source.remaining();
    }
    return part;
}

// White space and a number's sign, digits and point, as places from the current one.
struct MeasuredNumber {
    unsigned start = 0;          // after the white space
    unsigned digitsStart = 0;    // after the sign
    unsigned wholeDigits = 0;    // before the point
    unsigned fractionStart = 0;  // after the point, if any
    unsigned fractionDigits = 0; // after the point
    unsigned end = 0;            // after the last digit: an exponent part may follow
    bool negative = false;
    bool exponentMayFollow = false; // an e or E at `end`
    unsigned exponentEnd = 0;       // after the exponent part, or `end`; kMaskedCharacters or more
                                    // when the exponent part may go on past the masks
};

// The number's end comes from the masks in few steps, since the next field's scan waits for it:
// its characters are taken as one run of digits and points, and only then is the run checked to
// hold one point at most, off that path.
TALVERIN_INLINE InPlace measureNumber(const StringSource& source, MeasuredNumber& out) {
    const CharacterMasks masks = maskAhead(source);
    const unsigned start = firstSet(~masks.blanks);
    const unsigned sign = (masks.signs >> start) & 1;
    const unsigned digitsStart = start + sign;
    const unsigned length = firstSet(~((masks.digits | masks.points) >> digitsStart));
    const unsigned end = digitsStart + length;
    if (end >= kMaskedCharacters) {
        return InPlace::General; // the white space or the number may go on past the masks
    }
    const std::uint32_t run = (std::uint32_t{1} << length) - 1;
    const std::uint32_t points = (masks.points >> digitsStart) & run;
    if ((points & (points - 1)) != 0) {
        return InPlace::General; // a second point ends the number: "1.2.3" is 1.2 and ".3"
    }
    const unsigned wholeDigits = firstSet(points | (std::uint32_t{1} << length));
    const unsigned point = points != 0 ? 1 : 0;
    out.start = start;
    if (length == point) {
        return InPlace::NoNumber; // no digit: nothing, a sign or a point alone
    }
    out = {start,
           digitsStart,
           wholeDigits,
           digitsStart + wholeDigits + point,
           length - wholeDigits - point,
           end,
           ((masks.minusSigns >> start) & 1) != 0,
           ((masks.exponentMarks >> end) & 1) != 0};
    // The exponent part, for the fields whose form alone counts: the mark, a sign, digits that
    // end among the masked characters (else it may go on past them). Measured without a branch:
    // whether a number has one is data.
    const unsigned exponentDigitsStart = end + 1 + ((masks.signs >> (end + 1)) & 1);
    const unsigned exponentReach =
        exponentDigitsStart + firstSet(~masks.digits >> exponentDigitsStart);
    const unsigned exponentPart = static_cast<unsigned>(out.exponentMayFollow) &
                                  static_cast<unsigned>(exponentReach > exponentDigitsStart);
    const unsigned unknown = static_cast<unsigned>(out.exponentMayFollow) &
                             static_cast<unsigned>(exponentReach >= kMaskedCharacters);
    out.exponentEnd = end + (exponentReach - end) * exponentPart +
                      static_cast<unsigned>(kMaskedCharacters) * unknown;
    return InPlace::Done;
}

// Eight digit values with the byte at place `cut` - 1 taken out and those before it moved up a
// place, a leading zero coming in at the bottom: a point removed. A `cut` of 0 removes nothing.
TALVERIN_INLINE std::uint64_t withoutPlace(std::uint64_t values, unsigned cut) {
    using namespace eight_bytes;
    return ((values << 8) & kFirstBytes[cut]) | (values & ~kFirstBytes[cut]);
}

// The measured digits as one whole number, for a number whose digits and point take at most
// eight characters: one load, the point taken out (withoutPlace), and the run moved to the top
// bytes, which drops whatever follows it.
TALVERIN_INLINE std::uint32_t wholeNumberOfDigits(const char* text, const MeasuredNumber& number) {
    using namespace eight_bytes;
    const std::uint64_t values = load(text + number.digitsStart) ^ (kOnes * '0');
    const unsigned length = number.end - number.digitsStart; // digits and point
    const unsigned throughPoint = number.fractionStart - number.digitsStart;
    const bool point = throughPoint > number.wholeDigits;
    const std::uint64_t digits = withoutPlace(values, point ? throughPoint : 0);
    return eightDigitsValue(digits << (8 * (sizeof digits - length)));
}

inline constexpr std::uint32_t kPowersOfTenToEight[] = {1,      10,      100,      1000,     10000,
                                                        100000, 1000000, 10000000, 100000000};

// The measured digits as one whole number, for a number whose digits and point take nine to
// sixteen characters: two loads that stay within the run, its first eight characters and its
// last eight, of which only those past the first eight count. The point comes out of the half
// that holds it, and the halves join as first * 10^(digits of the last) + last.
TALVERIN_INLINE std::uint64_t wholeNumberOfSixteen(const char* text, const MeasuredNumber& number) {
    using namespace eight_bytes;
    const char* run = text + number.digitsStart;
    const unsigned length = number.end - number.digitsStart;
    const unsigned overlap = 16 - length; // of the last eight characters, those among the first
    const std::uint64_t first = load(run) ^ (kOnes * '0');
    const std::uint64_t last = (load(run + length - 8) ^ (kOnes * '0')) & ~kFirstBytes[overlap];
    const bool point = number.fractionStart > number.digitsStart + number.wholeDigits;
    const unsigned pointAt = number.wholeDigits; // its place in the run, where there is one
    const unsigned firstCut = point && pointAt < 8 ? pointAt + 1 : 0;
    const unsigned lastCut = point && pointAt >= 8 ? pointAt - 8 + overlap + 1 : 0;
    const unsigned lastDigits = length - 8 - (lastCut != 0 ? 1 : 0);
    return std::uint64_t{eightDigitsValue(withoutPlace(first, firstCut))} *
               kPowersOfTenToEight[lastDigits] +
           eightDigitsValue(withoutPlace(last, lastCut));
}

// The value of a measured number at `text` whose digits and point take at most sixteen
// characters, `exponent` being the power of ten of its digits as a whole number: in one step
// where roundsInOneStep holds, else through double precision. Nothing where neither can tell
// (roundMeasuredText then can). The eight bytes from the digits' start must be loadable.
TALVERIN_INLINE std::optional<float>
roundShortDigits(const char* text, const MeasuredNumber& number, std::int64_t exponent) {
    float value = 0.0f;
    if (number.end - number.digitsStart <= sizeof(std::uint64_t)) {
        const std::uint32_t whole = wholeNumberOfDigits(text, number);
        if (roundsInOneStep(whole, exponent)) {
            return roundInOneStep(whole, exponent, number.negative);
        }
        if (roundThroughDouble(whole, exponent, number.negative, value)) {
            return value;
        }
    } else if (number.end - number.digitsStart <= 2 * sizeof(std::uint64_t) &&
               roundThroughDouble(wholeNumberOfSixteen(text, number), exponent, number.negative,
                                  value)) {
        return value;
    }
    return std::nullopt;
}

// What an in-place reading gives when the measure found no number (`none`, the white space
// consumed) or cannot tell (nothing).
template <class Result>
TALVERIN_INLINE std::optional<Result> withoutNumber(StringSource& source, InPlace shape,
                                                    unsigned whiteSpace, Result none) {
    if (shape == InPlace::General) {
        return std::nullopt;
    }
    source.advance(whiteSpace);
    return none;
}

// Reads a number of at most sixteen digits and point whose value roundShortDigits can tell.
TALVERIN_INLINE std::optional<ScannedFloat> scanFloatInPlace(StringSource& source) {
    MeasuredNumber number;
    if (InPlace shape = measureNumber(source, number); shape != InPlace::Done) {
        return withoutNumber(source, shape, number.start, ScannedFloat{});
    }
    StringSource after = source;
    after.advance(number.end);
    auto exponent = -static_cast<std::int64_t>(number.fractionDigits);
    if (number.exponentMayFollow) {
        const ExponentPart part = exponentPartOf(after);
        after.advance(part.length);
        exponent += part.value;
    }
    const std::optional<float> value = roundShortDigits(source.position(), number, exponent);
    if (!value) {
        return std::nullopt;
    }
    source = after;
    return ScannedFloat{NumberStatus::Value, *value};
}

// Skips white space and a number, checking only its form.
TALVERIN_INLINE std::optional<bool> skipFloatInPlace(StringSource& source) {
    MeasuredNumber number;
    if (InPlace shape = measureNumber(source, number); shape != InPlace::Done) {
        return withoutNumber(source, shape, number.start, false);
    }
    if (number.exponentEnd < kMaskedCharacters) {
        source.advance(number.exponentEnd);
        return true;
    }
    source.advance(number.end);
    source.advance(exponentPartOf(source).length);
    return true;
}

// Skips white space and a whole number that end among the masked characters.
TALVERIN_INLINE std::optional<bool> skipWholeNumberInPlace(StringSource& source) {
    const CharacterMasks masks = maskAhead(source);
    const unsigned start = firstSet(~masks.blanks);
    const unsigned digitsStart = start + ((masks.signs >> start) & 1);
    const unsigned end = digitsStart + firstSet(~masks.digits >> digitsStart);
    if (end >= kMaskedCharacters) {
        return std::nullopt;
    }
    const bool found = end > digitsStart;
    source.advance(found ? end : start);
    return found;
}

// Skips white space and a word that end among the masked characters.
TALVERIN_INLINE std::optional<bool> skipWordInPlace(StringSource& source) {
    const CharacterMasks masks = maskAhead(source);
    const unsigned start = firstSet(~masks.blanks);
    const unsigned end = start + firstSet((masks.blanks | ~masks.characters) >> start);
    if (end >= kMaskedCharacters) {
        return std::nullopt;
    }
    source.advance(end);
    return end > start;
}

// Reads a number character by character, whatever its length.
template <CharacterSource Source>
ScannedFloat scanAnyFloat(Source& source) {
    if (!numberBeginsHere(source)) {
        return {};
    }
    char digits[DecimalDigits::kKept];
    auto collected = consumeNumber(source, DigitCollector{{digits}});
    return roundToFloat(collected.number);
}

// The character by character readings behind the scanners below, out of line: they are rarely
// needed.
template <CharacterSource Source>
TALVERIN_OUT_OF_LINE ScannedFloat scanFloatOneByOne(Source& source) {
    skipWhiteSpace(source);
    return scanAnyFloat(source);
}

// The digits of a measured number, at most DecimalDigits::kExactLeadingDigits of them, as a
// whole number.
inline std::uint64_t wholeOfDigits(const char* text, const MeasuredNumber& number) {
    std::uint64_t whole = 0;
    for (unsigned i = number.digitsStart; i < number.end; ++i) {
        whole = text[i] == '.' ? whole : whole * 10 + static_cast<unsigned>(text[i] - '0');
    }
    return whole;
}

// The power of ten that the whole number of its digits is multiplied by: the exponent part's
// value less the digits after the point.
inline std::int64_t exponentOfDigits(const char* text, const MeasuredNumber& number) {
    std::int64_t exponent = 0;
    if (number.exponentMayFollow) {
        StringSource exponentPart({text + number.end, number.exponentEnd - number.end});
        consumeExponent(exponentPart, exponent);
    }
    return exponent - static_cast<std::int64_t>(number.fractionDigits);
}

// The value of a measured number at `text` that roundShortDigits cannot take (more than sixteen
// digits and point, or a value the rounding through double precision cannot tell), `exponent`
// being exponentOfDigits: its digits rounded through double precision where that is exact, or
// else its text as it stands, from the first digit or point to the end of the exponent part,
// rounded by the standard library's exact conversion. Nothing when its value is out of range:
// the general reading tells overflow from zero.
TALVERIN_OUT_OF_LINE inline std::optional<float>
roundMeasuredText(const char* text, MeasuredNumber number, std::int64_t exponent) {
    float value = 0.0f;
    if (number.wholeDigits + number.fractionDigits <= DecimalDigits::kExactLeadingDigits &&
        roundThroughDouble(wholeOfDigits(text, number), exponent, number.negative, value)) {
        return value;
    }
    const auto [stop, error] = std::from_chars(text + number.digitsStart, text + number.exponentEnd,
                                               value, std::chars_format::general);
    if (error != std::errc{} || stop != text + number.exponentEnd) {
        return std::nullopt;
    }
    return number.negative ? -value : value;
}

// A number that the one-step rounding cannot take but that ends among the masked characters,
// rounded by roundMeasuredText.
TALVERIN_INLINE std::optional<ScannedFloat> roundTextInPlace(StringSource& source) {
    MeasuredNumber number;
    if (measureNumber(source, number) != InPlace::Done || number.exponentEnd >= kMaskedCharacters) {
        return std::nullopt;
    }
    const char* text = source.position();
    const auto value = roundMeasuredText(text, number, exponentOfDigits(text, number));
    if (!value) {
        return std::nullopt;
    }
    source.advance(number.exponentEnd);
    return ScannedFloat{NumberStatus::Value, *value};
}

// What scanFloat does when its in-place reading cannot: the text rounded in place where it can,
// otherwise character by character.
template <CharacterSource Source>
TALVERIN_OUT_OF_LINE ScannedFloat scanFloatAfterInPlace(Source& source) {
    if constexpr (scansInPlace<Source>()) {
        if (source.canLoad(kInPlaceLoad)) {
            if (auto rounded = roundTextInPlace(source)) {
                return *rounded;
            }
        }
    }
    return scanFloatOneByOne(source);
}

template <CharacterSource Source>
TALVERIN_OUT_OF_LINE bool skipFloatOneByOne(Source& source) {
    skipWhiteSpace(source);
    if (!numberBeginsHere(source)) {
        return false;
    }
    consumeNumber(source, FormOnly{});
    return true;
}

template <CharacterSource Source>
TALVERIN_OUT_OF_LINE bool skipWholeNumberOneByOne(Source& source) {
    skipWhiteSpace(source);
    std::size_t at = isSign(source.peek()) ? 1 : 0;
    if (!isDigit(source.peek(at))) {
        return false;
    }
    for (; at > 0; --at) {
        source.advance();
    }
    while (isDigit(source.peek())) {
        source.advance();
    }
    return true;
}

} // namespace detail

// How many characters at the start of `run` belong to a word: up to its first white space.
inline std::size_t wordLength(std::string_view run) {
    std::size_t count = 0;
    for (; run.size() - count >= kMaskedCharacters; count += kMaskedCharacters) {
        if (const std::uint32_t blanks =
                maskCharacters(run.data() + count, kMaskedCharacters).blanks) {
            return count + firstSet(blanks);
        }
    }
    while (count < run.size() && !isWhiteSpace(static_cast<unsigned char>(run[count]))) {
        ++count;
    }
    return count;
}

namespace detail {

// The word is passed a buffer's run at a time (atHand), so a long one costs little.
template <CharacterSource Source>
TALVERIN_OUT_OF_LINE bool skipWordOneByOne(Source& source) {
    skipWhiteSpace(source);
    if (source.peek() == kEndOfText) {
        return false;
    }
    for (;;) {
        const std::string_view run = source.atHand();
        const std::size_t length = wordLength(run);
        source.advance(length);
        if (length < run.size()) {
            return true;
        }
        const int next = source.peek(); // reads on when the run ended with the buffer
        if (next == kEndOfText || isWhiteSpace(next)) {
            return true;
        }
    }
}

// A reading of a copy of `source`: what it gives, and where the copy got to.
template <class Read>
TALVERIN_OUT_OF_LINE auto onCopy(StringSource source, Read read) {
    auto result = read(source);
    return std::pair{source, result};
}

// Runs a character by character reading for a string source, on a copy, and moves the source to
// where the copy got to. The source's address is then never taken by the scanners, so that within
// a reader's line scan it stays in registers, with no trip through memory from one field to the
// next.
template <class Read>
TALVERIN_INLINE auto readOnCopy(StringSource& source, Read read) {
    auto [rest, result] = onCopy(source, read);
    source = rest;
    return result;
}

// Every scanner's course: a string whose next kInPlaceLoad bytes may be loaded is read in place
// where `inPlace` can (it gives nothing where it cannot), and otherwise, like every other source,
// by `oneByOne`, character by character; for a string on a copy (readOnCopy).
template <auto inPlace, CharacterSource Source, class OneByOne>
TALVERIN_INLINE auto scanThrough(Source& source, OneByOne oneByOne) {
    if constexpr (scansInPlace<Source>()) {
        if (source.canLoad(kInPlaceLoad)) {
            if (auto result = inPlace(source)) {
                return *result;
            }
        }
        return readOnCopy(source, oneByOne);
    } else {
        return oneByOne(source);
    }
}

} // namespace detail

// Skips white space, then reads a number into single precision. No value when no number begins
// there.
template <CharacterSource Source>
TALVERIN_INLINE ScannedFloat scanFloat(Source& source) {
    return detail::scanThrough<detail::scanFloatInPlace>(
        source, [](auto& text) { return detail::scanFloatAfterInPlace(text); });
}

// Skips white space, then a number, checking only its form. False when no number begins there.
template <CharacterSource Source>
TALVERIN_INLINE bool skipFloat(Source& source) {
    return detail::scanThrough<detail::skipFloatInPlace>(
        source, [](auto& text) { return detail::skipFloatOneByOne(text); });
}

// Skips white space, then a whole number: an optional sign and at least one digit.
template <CharacterSource Source>
TALVERIN_INLINE bool skipWholeNumber(Source& source) {
    return detail::scanThrough<detail::skipWholeNumberInPlace>(
        source, [](auto& text) { return detail::skipWholeNumberOneByOne(text); });
}

// Skips white space, then a word: a run of characters other than white space. False when the line
// ends first.
template <CharacterSource Source>
TALVERIN_INLINE bool skipWord(Source& source) {
    return detail::scanThrough<detail::skipWordInPlace>(
        source, [](auto& text) { return detail::skipWordOneByOne(text); });
}

} // namespace talverin
