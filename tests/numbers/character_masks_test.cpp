/*
 * Checks the character tests and the block masks against slower references: the C library for
 * single bytes, the one-by-one functions for random blocks, and a directly computed bit for the
 * search for one character. In a mask, bit i stands for the character at place i.
 */
#include "numbers/character_masks.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <random>
#include <string_view>

namespace talverin {
namespace {

TEST(CharacterClasses, WhiteSpaceIsCIsspaceInTheCLocale) {
    for (int c = 0; c < 256; ++c) {
        EXPECT_EQ(isWhiteSpace(c), std::isspace(c) != 0) << "byte " << c;
        EXPECT_EQ(isDigit(c), std::isdigit(c) != 0) << "byte " << c;
    }
    // EOF lies outside the byte values, so the end of a text must not pass for a blank.
    EXPECT_FALSE(isWhiteSpace(EOF));
}

TEST(CharacterMasks, MarkEachCharacterAsOneByOne) {
    // Every byte value, and often the ones that matter and their neighbours.
    constexpr std::string_view kOften("\0 \x08\t\r\x0e\x1f!/0.9:+-,eEdf\x7f\x80\xff", 23);
    std::mt19937_64 random(16);
    char block[kMaskedCharacters];
    for (int i = 0; i < 200000; ++i) {
        for (char& c : block) {
            c = random() % 3 == 0 ? static_cast<char>(random()) : kOften[random() % kOften.size()];
        }
        // Lengths run from 0 to three past the block, so empty and overlong ones are compared too.
        const std::size_t length = random() % (kMaskedCharacters + 4);
        const CharacterMasks masks = maskCharacters(block, length);
        const CharacterMasks expected = maskCharactersOneByOne(block, length);
        ASSERT_EQ(masks.blanks, expected.blanks);
        ASSERT_EQ(masks.digits, expected.digits);
        ASSERT_EQ(masks.points, expected.points);
        // This function takes no length, so its reference covers the whole block.
        const SignAndMarkMasks more = maskSignsAndMarks(block);
        ASSERT_EQ(more.signs, placesOneByOne(block, kMaskedCharacters, isSign));
        ASSERT_EQ(more.marks, placesOneByOne(block, kMaskedCharacters, isExponentMark));
    }
}

TEST(CharacterMasks, FindOneCharacterAmongTheFirstPlaces) {
    // The ':' at each place of 32 loadable bytes, looked for among the first `length` of them.
    for (std::size_t at = 0; at < 2 * kMaskedCharacters; ++at) {
        std::string block(2 * kMaskedCharacters, 'x');
        block[at] = ':';
        for (std::size_t length = 0; length <= kMaskedCharacters + 2; ++length) {
            // With ':' at place 3, length 4 gives 1 << 3 = 8 and length 3 gives 0.
            const std::uint32_t expected =
                at < length && at < kMaskedCharacters ? std::uint32_t{1} << at : 0;
            EXPECT_EQ(maskOf(':', block.data(), length), expected)
                << "':' at " << at << ", length " << length;
        }
    }
}

} // namespace
} // namespace talverin
