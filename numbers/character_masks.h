// Sixteen characters at a time: which of them are white space, digits and points, as bit masks
// (bit i for the i-th character). A scanner then finds where a field begins and ends with a few
// bit operations instead of a branch per character. With SSE2 (every x86-64 machine) one
// instruction compares all sixteen characters; elsewhere the same masks are built one character
// at a time, from the same classes.
#pragma once

#include "numbers/sse2.h"

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace talverin {

// The classes of characters, each written once, as unsigned char values (or kEndOfText, in none).
// White space is what C's isspace calls white space in the C locale: blank, tab, LF, VT, FF, CR.
inline constexpr char kBlank = ' ';
inline constexpr int kFirstControlSpace = '\t';
inline constexpr int kControlSpaces = '\r' - '\t' + 1;
constexpr bool isWhiteSpace(int c) {
    return c == kBlank || (c >= kFirstControlSpace && c < kFirstControlSpace + kControlSpaces);
}
constexpr bool isDigit(int c) {
    return c >= '0' && c <= '9';
}
inline constexpr char kPlus = '+';
inline constexpr char kMinus = '-';
constexpr bool isSign(int c) {
    return c == kPlus || c == kMinus;
}
constexpr bool isExponentMark(int c) {
    return c == 'e' || c == 'E';
}
inline constexpr char kPoint = '.';
constexpr bool isPoint(int c) {
    return c == kPoint;
}

inline constexpr std::size_t kMaskedCharacters = 16;

// Eight bytes as one 64-bit word, the first in the lowest byte on every machine.
inline std::uint64_t loadEight(const void* at) {
    std::uint64_t word = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&word, at, sizeof word);
    } else {
        const auto* bytes = static_cast<const unsigned char*>(at);
        for (unsigned i = 0; i < sizeof word; ++i) {
            word |= std::uint64_t{bytes[i]} << (8 * i);
        }
    }
    return word;
}

// The characters past the text's end have no bit.
struct CharacterMasks {
    std::uint32_t blanks = 0; // white space
    std::uint32_t digits = 0; // '0' to '9'
    std::uint32_t points = 0; // '.'
};

// The place of the lowest bit set in a mask. The scanners search masks that have a bit set at the
// latest at their top place, so the count for no bit at all is never needed: GCC's and clang's
// builtin then spares the comparison and move that std::countr_zero spends on it at each search.
template <std::unsigned_integral Mask>
inline unsigned firstSet(Mask bits) {
    return static_cast<unsigned>(__builtin_ctzll(bits));
}

// The mask of the first `length` places (all sixteen when `length` is larger), clamped without a
// branch: near a line's end the length varies from field to field.
inline std::uint32_t firstPlaces(std::size_t length) {
    const auto places =
        static_cast<unsigned>(length < kMaskedCharacters ? length : kMaskedCharacters);
    return (std::uint32_t{1} << places) - 1;
}

// The places among the first `length` of the sixteen characters at `text` (all sixteen when
// `length` is larger) of those of class `is`, one character at a time: the portable form of the
// vector comparisons below, and their reference.
template <class Class>
inline std::uint32_t placesOneByOne(const char* text, std::size_t length, Class is) {
    std::uint32_t places = 0;
    for (unsigned i = 0; i < kMaskedCharacters && i < length; ++i) {
        places |= is(static_cast<unsigned char>(text[i])) ? std::uint32_t{1} << i : 0;
    }
    return places;
}

inline CharacterMasks maskCharactersOneByOne(const char* text, std::size_t length) {
    return {placesOneByOne(text, length, isWhiteSpace), placesOneByOne(text, length, isDigit),
            placesOneByOne(text, length, isPoint)};
}

// The masks of the first `length` characters at `text` (all sixteen when `length` is larger);
// the characters past `length` get no bit. Sixteen bytes from `text` must be loadable.
inline CharacterMasks maskCharacters(const char* text, std::size_t length) {
#ifdef TALVERIN_SSE2
    const SixteenBytes block(text);
    const std::uint32_t inText = firstPlaces(length);
    CharacterMasks masks;
    masks.blanks = bitsOf(_mm_or_si128(block.equalTo(kBlank),
                                       block.within(kFirstControlSpace, kControlSpaces))) &
                   inText;
    masks.digits = bitsOf(block.within('0', 10)) & inText;
    masks.points = bitsOf(block.equalTo(kPoint)) & inText;
    return masks;
#else
    return maskCharactersOneByOne(text, length);
#endif
}

// The signs and exponent marks among sixteen characters at `text`, all loadable, as bit masks.
struct SignAndMarkMasks {
    std::uint32_t signs = 0; // '+' and '-'
    std::uint32_t marks = 0; // 'e' and 'E'
};

inline SignAndMarkMasks maskSignsAndMarks(const char* text) {
    SignAndMarkMasks masks;
#ifdef TALVERIN_SSE2
    const SixteenBytes block(text);
    masks.signs = bitsOf(_mm_or_si128(block.equalTo(kPlus), block.equalTo(kMinus)));
    masks.marks = bitsOf(_mm_or_si128(block.equalTo('e'), block.equalTo('E')));
#else
    masks.signs = placesOneByOne(text, kMaskedCharacters, isSign);
    masks.marks = placesOneByOne(text, kMaskedCharacters, isExponentMark);
#endif
    return masks;
}

// The places of `c` among the first `length` characters at `text` (at most sixteen of them).
// Sixteen bytes from `text` must be loadable.
inline std::uint32_t maskOf(char c, const char* text, std::size_t length) {
#ifdef TALVERIN_SSE2
    return bitsOf(SixteenBytes(text).equalTo(c)) & firstPlaces(length);
#else
    return placesOneByOne(text, length,
                          [c](int byte) { return byte == static_cast<unsigned char>(c); });
#endif
}

} // namespace talverin
