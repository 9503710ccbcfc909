// The one switch for the x86-64 fast paths, and the byte comparisons they are built of. SSE2, which
// every x86-64 processor has, compares sixteen bytes in one instruction. A build with
// TALVERIN_PORTABLE defined (the CMake option of that name) takes the portable code instead, so
// that it is built and tested on x86-64 too.
#pragma once

#if defined(__SSE2__) && !defined(TALVERIN_PORTABLE)
#include <emmintrin.h>
#define TALVERIN_SSE2 1
#endif

#include <cstdint>

namespace talverin {

// A range of byte values [first, first + count) in one signed comparison: adding rangeBias(first)
// to a byte moves the range to the lowest signed byte values, those below rangeLimit(count). The
// vector searches of every width compare this way.
constexpr char rangeBias(int first) {
    return static_cast<char>(0x80 - first);
}
constexpr char rangeLimit(int count) {
    return static_cast<char>(0x80 + count);
}

// A mask of 64 places (bit i for the i-th of 64 bytes), as the searches of 64 bytes and the windows
// of a line's masks hold one, is joined from the masks of its four runs of sixteen bytes (bit i for
// the run's i-th byte): run `run`'s mask goes to these places,
constexpr std::uint64_t inPlacesOfRun(std::uint32_t mask, unsigned run) {
    return std::uint64_t{mask} << (16 * run);
}
// and the four together this way.
constexpr std::uint64_t joinMasks(std::uint32_t first, std::uint32_t second, std::uint32_t third,
                                  std::uint32_t fourth) {
    return inPlacesOfRun(first, 0) | inPlacesOfRun(second, 1) | inPlacesOfRun(third, 2) |
           inPlacesOfRun(fourth, 3);
}

#ifdef TALVERIN_SSE2
// Sixteen bytes, loaded once and compared as a whole: each comparison gives a flag byte (0xFF or
// 0) a byte, and bitsOf makes the flags a mask, bit i for the i-th byte.
class SixteenBytes {
public:
    explicit SixteenBytes(const char* at)
        : bytes_(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at))) {}

    __m128i equalTo(char c) const { return _mm_cmpeq_epi8(bytes_, _mm_set1_epi8(c)); }
    __m128i within(int first, int count) const {
        const __m128i moved = _mm_add_epi8(bytes_, _mm_set1_epi8(rangeBias(first)));
        return _mm_cmplt_epi8(moved, _mm_set1_epi8(rangeLimit(count)));
    }

private:
    __m128i bytes_;
};

inline std::uint32_t bitsOf(__m128i flags) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(flags));
}
#endif

} // namespace talverin
