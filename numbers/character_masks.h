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

// Stores the low sixteen bits of `bits` as two bytes, the lower first on every machine.
inline void storeTwoBytes(unsigned char* at, std::uint32_t bits) {
    if constexpr (std::endian::native == std::endian::little) {
        const auto two = static_cast<std::uint16_t>(bits);
        std::memcpy(at, &two, sizeof two);
    } else {
        at[0] = static_cast<unsigned char>(bits);
        at[1] = static_cast<unsigned char>(bits >> 8);
    }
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

// The masks of the characters at `text`, one character at a time: the reference for the others.
inline CharacterMasks maskCharactersOneByOne(const char* text, std::size_t length) {
    CharacterMasks masks;
    for (unsigned i = 0; i < kMaskedCharacters && i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::uint32_t bit = std::uint32_t{1} << i;
        masks.blanks |= isWhiteSpace(c) ? bit : 0;
        masks.digits |= isDigit(c) ? bit : 0;
        masks.points |= c == '.' ? bit : 0;
    }
    return masks;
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
    masks.points = bitsOf(block.equalTo('.')) & inText;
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
    for (unsigned i = 0; i < kMaskedCharacters; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        masks.signs |= isSign(c) ? std::uint32_t{1} << i : 0;
        masks.marks |= isExponentMark(c) ? std::uint32_t{1} << i : 0;
    }
#endif
    return masks;
}

// The places of `c` among the first `length` characters at `text` (at most sixteen of them).
// Sixteen bytes from `text` must be loadable.
inline std::uint32_t maskOf(char c, const char* text, std::size_t length) {
    const std::uint32_t inText = firstPlaces(length);
#ifdef TALVERIN_SSE2
    return bitsOf(SixteenBytes(text).equalTo(c)) & inText;
#else
    std::uint32_t places = 0;
    for (unsigned i = 0; i < kMaskedCharacters; ++i) {
        places |= text[i] == c ? std::uint32_t{1} << i : 0;
    }
    return places & inText;
#endif
}

} // namespace talverin
