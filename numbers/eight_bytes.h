// Eight characters at a time in a 64-bit word, one character a byte, the first in the lowest byte:
// loading them, keeping the first few, flagging bytes by their high bit (exactly, with no carry
// from one byte into the next), and reading eight digits as one whole number. Loading keeps that
// order only on little-endian machines; callers check `kEightBytesAtATime`.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace talverin::eight_bytes {

inline constexpr bool kEightBytesAtATime = std::endian::native == std::endian::little;

inline constexpr std::uint64_t kOnes = 0x0101010101010101;
inline constexpr std::uint64_t kHighBits = kOnes * 0x80;
inline constexpr std::uint64_t kLowSevenBits = kOnes * 0x7f;

inline std::uint64_t load(const char* at) {
    std::uint64_t block;
    std::memcpy(&block, at, sizeof block);
    return block;
}

// Flags the bytes that are at least `limit` (below 0x80), and every byte from 0x80 up.
inline std::uint64_t atLeast(std::uint64_t block, unsigned limit) {
    return (((block & kLowSevenBits) + kOnes * (0x80 - limit)) | block) & kHighBits;
}

// The masks of the first 0 to 8 bytes of a block: a look-up, for a count that is data.
inline constexpr std::uint64_t kFirstBytes[] = {
    0,
    0xff,
    0xffff,
    0xffffff,
    0xffffffff,
    0xffffffffff,
    0xffffffffffff,
    0xffffffffffffff,
    0xffffffffffffffff,
};

// The first `count` bytes (0 to 8) of the block; the others zero.
inline std::uint64_t firstBytes(std::uint64_t block, std::size_t count) {
    return block & kFirstBytes[count];
}

// The whole number written by eight digit values (0 to 9, not characters), the first the most
// significant; leading zero bytes stand for leading zeros.
inline std::uint32_t eightDigitsValue(std::uint64_t digits) {
    digits = digits * 10 + (digits >> 8); // pairs, in every other byte
    constexpr std::uint64_t kPairMask = 0x000000ff000000ff;
    constexpr std::uint64_t kHighPairs = 100 + (std::uint64_t{1000000} << 32);
    constexpr std::uint64_t kLowPairs = 1 + (std::uint64_t{10000} << 32);
    return static_cast<std::uint32_t>(
        ((digits & kPairMask) * kHighPairs + ((digits >> 16) & kPairMask) * kLowPairs) >> 32);
}

} // namespace talverin::eight_bytes
