// The form of a number, which both tiers of reading a line read (the mask tier in
// masked_fields.h, the character tier in number_scan.h), and the value of its digits as the mask
// tier reads them, from loads of eight characters.
//
// A number is an optional sign, digits with an optional decimal point (at least one digit), and an
// optional exponent part: e or E, an optional sign, digits (an e not followed by a digit is not
// part of the number). The point is always '.'. A second point ends the number: "1.2.3" is 1.2 and
// ".3". inf, nan and hexadecimal forms are not numbers: "0x10" reads as 0 and the number ends
// before the x.
#pragma once

#include "numbers/character_masks.h"
#include "numbers/decimal_to_single.h"
#include "numbers/inlining.h"
#include "numbers/powers_of_ten.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace talverin {

// A number's places in the mask tier's window: where its parts begin and end.
struct NumberForm {
    unsigned start = 0;          // after the white space
    unsigned digitsStart = 0;    // after the sign
    unsigned wholeDigits = 0;    // before the point
    unsigned fractionStart = 0;  // after the point, if any
    unsigned fractionDigits = 0; // after the point
    unsigned significandEnd = 0; // after the last digit: an exponent part may follow
    unsigned end = 0;            // the number's end: after the exponent part, if any
    bool hasDigits() const { return wholeDigits + fractionDigits > 0; }
};

// Whether each of some words is one number, checked all at once from masks of their places:
// `words` has a run of set bits for each word, the others the places of its digits, points, signs
// and exponent marks. A word is one number when its characters are digits, points, signs and
// exponent marks and (1) its first digit comes before any mark, (2) it has at most one point,
// before any mark, (3) a sign stands only first or right after the mark, (4) the mark is followed
// by digits, a sign first allowed, and nothing else. Each rule is a few operations on the masks:
// adding a bit at the start of a run of places carries through the run and lands after it.
inline bool isOneNumberEach(std::uint64_t words, std::uint64_t digits, std::uint64_t points,
                            std::uint64_t signs, std::uint64_t marks) {
    const std::uint64_t starts = words & ~(words << 1);
    const std::uint64_t nonDigits = words & ~digits;
    const std::uint64_t leading = nonDigits + (starts & nonDigits); // lands on the first digit
    const std::uint64_t beforeDigits = (nonDigits ^ leading) & nonDigits;
    const std::uint64_t afterPoint = (words ^ (words + ((points << 1) & words))) & words;
    const std::uint64_t afterMark = marks << 1;
    const std::uint64_t exponent = (words ^ (words + (afterMark & words))) & words;
    return (words & ~(digits | points | signs | marks)) == 0 &&
           (leading & ~nonDigits & ~digits) == 0 && // a digit in each word
           (beforeDigits & marks) == 0 &&           // (1)
           (afterPoint & points) == 0 &&            // (2)
           (signs & ~(starts | afterMark)) == 0 &&  // (3)
           (afterMark & ~(digits | signs)) == 0 &&  // (4)
           (((signs & afterMark) << 1) & ~digits) == 0 &&
           (exponent & (points | marks | (signs & ~afterMark))) == 0;
}

inline constexpr std::uint64_t kOnes = 0x0101010101010101;
// The masks of the first 0 to 8 bytes of a word: a look-up, for a count that is data.
inline constexpr auto kFirstBytes = [] {
    std::array<std::uint64_t, 9> masks{};
    for (std::size_t count = 1; count < masks.size(); ++count) {
        masks[count] = masks[count - 1] << 8 | 0xff;
    }
    return masks;
}();

// The digit values (0 to 9) of the eight characters at `at`.
inline std::uint64_t digitValues(const char* at) {
    return loadEight(at) ^ (kOnes * '0');
}

// The whole number written by eight digit values, the first the most significant; leading zero
// bytes stand for leading zeros.
inline std::uint32_t eightDigitsValue(std::uint64_t digits) {
    digits = digits * 10 + (digits >> 8); // pairs, in every other byte
    constexpr std::uint64_t kPairMask = 0x000000ff000000ff;
    constexpr std::uint64_t kHighPairs = 100 + (std::uint64_t{1000000} << 32);
    constexpr std::uint64_t kLowPairs = 1 + (std::uint64_t{10000} << 32);
    return static_cast<std::uint32_t>(
        ((digits & kPairMask) * kHighPairs + ((digits >> 16) & kPairMask) * kLowPairs) >> 32);
}

// The shift that moves a word's first `count` bytes (1 to 8) to its top: 64 - 8 * count, which
// for 8 is 0, as one negation modulo 64.
constexpr unsigned toTopBytes(unsigned count) {
    return (0u - 8 * count) % 64;
}

// The value of `count` digits at `digits` (at most eight), whose eight bytes may be loaded: the run
// is moved to the top bytes, which drops whatever follows it.
inline std::uint32_t valueOfDigits(const char* digits, unsigned count) {
    return eightDigitsValue(digitValues(digits) << (8 * (sizeof(std::uint64_t) - count)));
}

// Eight digit values with the byte at the top place of `places` (a mask of first bytes, as in
// kFirstBytes) taken out and those below it moved up a place, a leading zero coming in at the
// bottom: a point removed. No places remove nothing.
inline std::uint64_t withoutTopPlace(std::uint64_t values, std::uint64_t places) {
    return ((values << 8) & places) | (values & ~places);
}
// The same for the byte at place `cut` - 1; a `cut` of 0 removes nothing.
inline std::uint64_t withoutPlace(std::uint64_t values, unsigned cut) {
    return withoutTopPlace(values, kFirstBytes[cut]);
}

// The places for withoutTopPlace before the point of a number whose last digit is a word's top
// byte, by the count of its point and the digits after it, `length - wholeDigits`: none where the
// count is 0 (no point); the first 9 - count bytes for 1 to 8.
inline constexpr auto kBeforePointAtTop = [] {
    std::array<std::uint64_t, 9> places{};
    for (std::size_t count = 1; count < places.size(); ++count) {
        places[count] = kFirstBytes[9 - count];
    }
    return places;
}();

// The whole number of the digits among `length` digits and at most one point at `run`, digit by
// digit (modulo 2^64).
std::uint64_t wholeOfManyDigits(const char* run, std::size_t length);

// The digits of a measured number at `text` as one whole number, kLostDigits past
// kExactLeadingDigits; the eight bytes past the number may be loaded. Up to eight digits and point
// come in one load, the point taken out; nine to sixteen in two loads within the run, its first
// eight characters and its last eight, joined as first * 10^(digits of the last) + last; more digit
// by digit. Forced inline for clang, which leaves it a call: without it clang norite typical +3.8%
// (+4.6 M), gneiss +2.1%; GCC inlines it unasked.
TALVERIN_INLINE std::uint64_t wholeOfDigits(const char* text, const NumberForm& number) {
    const char* run = text + number.digitsStart;
    const unsigned length = number.significandEnd - number.digitsStart; // digits and point
    if (length <= sizeof(std::uint64_t)) {
        const std::uint64_t digits = digitValues(run) << toTopBytes(length);
        return eightDigitsValue(
            withoutTopPlace(digits, kBeforePointAtTop[length - number.wholeDigits]));
    }
    const bool point = number.fractionStart > number.digitsStart + number.wholeDigits;
    const unsigned pointAt = number.wholeDigits; // its place in the run, where there is one
    if (length <= 2 * sizeof(std::uint64_t)) {
        const unsigned overlap = 16 - length; // of the last eight characters, those among the first
        const std::uint64_t first = digitValues(run);
        const std::uint64_t last = digitValues(run + length - 8) & ~kFirstBytes[overlap];
        const unsigned firstCut = point && pointAt < 8 ? pointAt + 1 : 0;
        const unsigned lastCut = point && pointAt >= 8 ? pointAt - 8 + overlap + 1 : 0;
        const unsigned lastDigits = length - 8 - (lastCut != 0 ? 1 : 0);
        return std::uint64_t{eightDigitsValue(withoutPlace(first, firstCut))} *
                   tenTo(static_cast<int>(lastDigits)) +
               eightDigitsValue(withoutPlace(last, lastCut));
    }
    return number.wholeDigits + number.fractionDigits <= kExactLeadingDigits
               ? wholeOfManyDigits(run, length)
               : kLostDigits;
}

} // namespace talverin
