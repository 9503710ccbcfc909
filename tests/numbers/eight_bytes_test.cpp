#include "numbers/eight_bytes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>

namespace talverin::eight_bytes {
namespace {

// Byte `i` of a block as the machine holds it: the i-th character on a little-endian machine.
unsigned byteAt(std::uint64_t block, unsigned i) {
    return static_cast<unsigned>(block >> (8 * i)) & 0xff;
}

TEST(EightBytes, LoadHoldsTheCharactersInTheMachinesOrder) {
    const char text[] = "ABCDEFGHIxyz";
    const std::uint64_t block = load(text + 1); // at any address
    for (unsigned i = 0; i < 8; ++i) {
        const unsigned place = std::endian::native == std::endian::little ? i : 7 - i;
        EXPECT_EQ(byteAt(block, place), static_cast<unsigned>('B' + i)) << "character " << i;
    }
    EXPECT_EQ(kEightBytesAtATime, std::endian::native == std::endian::little);
}

TEST(EightBytes, AtLeastFlagsEachByteOnItsOwn) {
    // Every byte value at every place, beside random neighbours: no carry from one byte may reach
    // the next one's flag.
    std::mt19937_64 random(8);
    for (unsigned limit = 1; limit < 0x80; ++limit) {
        for (unsigned value = 0; value < 256; ++value) {
            for (unsigned place = 0; place < 8; ++place) {
                std::uint64_t block = random();
                block &= ~(std::uint64_t{0xff} << (8 * place));
                block |= std::uint64_t{value} << (8 * place);
                const std::uint64_t flags = atLeast(block, limit);
                for (unsigned i = 0; i < 8; ++i) {
                    const bool expected = byteAt(block, i) >= limit;
                    ASSERT_EQ(byteAt(flags, i), expected ? 0x80u : 0u)
                        << "byte " << byteAt(block, i) << " against " << limit;
                }
            }
        }
    }
}

TEST(EightBytes, FirstBytesKeepsTheLowBytes) {
    const std::uint64_t block = 0x8877665544332211;
    EXPECT_EQ(firstBytes(block, 0), 0u);
    EXPECT_EQ(firstBytes(block, 1), 0x11u);
    EXPECT_EQ(firstBytes(block, 3), 0x332211u);
    EXPECT_EQ(firstBytes(block, 7), 0x77665544332211u);
    EXPECT_EQ(firstBytes(block, 8), block);
}

// The digit values of `number` (below 10^8) in eight bytes, the first digit in the lowest byte.
std::uint64_t digitBytes(std::uint32_t number) {
    std::uint64_t bytes = 0;
    for (unsigned i = 0; i < 8; ++i, number /= 10) {
        bytes |= std::uint64_t{number % 10} << (8 * (7 - i));
    }
    return bytes;
}

TEST(EightBytes, EightDigitsValueReadsTheWholeNumber) {
    for (std::uint32_t number :
         {0u, 1u, 9u, 10u, 99u, 12345678u, 10000000u, 99999999u, 87654321u, 16777216u}) {
        EXPECT_EQ(eightDigitsValue(digitBytes(number)), number);
    }
    std::mt19937 random(88);
    for (int i = 0; i < 100000; ++i) {
        const auto number = static_cast<std::uint32_t>(random() % 100000000);
        ASSERT_EQ(eightDigitsValue(digitBytes(number)), number);
    }
}

} // namespace
} // namespace talverin::eight_bytes
