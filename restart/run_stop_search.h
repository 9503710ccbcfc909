// The search that lets the data lines of a results file go from the reader's block to the new file
// without a look at each line: one pass over the bytes finds every byte that may end a run of them
// (a CR, a Ctrl-Z, a comment mark, and an LF where the native line end is CR LF). Results files
// hold none of them in their data lines but the line ends, so nearly every block is searched once.
#pragma once

#include "numbers/sse2.h"
#include "textstream/platform_file.h"

#include <bit>
#include <cstddef>
#include <cstdint>

// An AVX2 search is built beside the SSE2 one; which of the two runs is chosen once, by what the
// processor offers.
#ifdef TALVERIN_SSE2
#define TALVERIN_AVX2_SEARCH 1
#endif

namespace talverin {

// How far the search looks at a time, and so how far past `end` it may load.
inline constexpr std::size_t kRunStopStride = 128;

// The control characters VT to US, among them CR and Ctrl-Z, and LF too where an LF alone is
// written anew (as CR LF): text lines hold no other control characters than tab and the line end,
// so one range stands for them all and the others in it are only looked at once more.
inline constexpr unsigned char kFirstStopControl = kNativeLineEnd == "\n" ? 0x0B : 0x0A;
inline constexpr unsigned char kLastStopControl = 0x1F;
// The vector searches compare that range as rangeBias and rangeLimit do (numbers/sse2.h).
inline constexpr int kStopControls = kLastStopControl - kFirstStopControl + 1;
inline constexpr char kStopControlBias = rangeBias(kFirstStopControl);
inline constexpr char kStopControlLimit = rangeLimit(kStopControls);

// True for a byte that may end a run of lines: a control character of the range above, or `mark`,
// with which the line that ends the run may begin.
constexpr bool isRunStop(char c, char mark) {
    const auto code = static_cast<unsigned char>(c);
    return (code >= kFirstStopControl && code <= kLastStopControl) || c == mark;
}

// The reference search: one byte at a time, loading nothing past `end`.
inline const char* findRunStopBytewise(const char* from, const char* end, char mark) {
    while (from < end && !isRunStop(*from, mark)) {
        ++from;
    }
    return from;
}

#ifdef TALVERIN_SSE2
// kRunStopStride bytes at a time, in sixteen-byte loads; may load up to kRunStopStride - 1 bytes
// past `end`.
inline const char* findRunStopSse2(const char* from, const char* end, char mark) {
    constexpr std::size_t kLoad = sizeof(__m128i);
    static_assert(kRunStopStride == 8 * kLoad, "eight loads a step, as written out below");
    auto stopsAt = [&](const char* at) {
        const SixteenBytes bytes(at);
        return _mm_or_si128(bytes.within(kFirstStopControl, kStopControls), bytes.equalTo(mark));
    };
    auto places = [](const __m128i* flags) {
        return joinMasks(bitsOf(flags[0]), bitsOf(flags[1]), bitsOf(flags[2]), bitsOf(flags[3]));
    };
    // Where lines are short the next stop is often near: one load finds it.
    if (const std::uint32_t near = bitsOf(stopsAt(from)); near != 0) {
        const char* found = from + std::countr_zero(near);
        return found < end ? found : end;
    }
    for (const char* step = from + kLoad; step < end; step += kRunStopStride) {
        __m128i flags[8];
        __m128i any = _mm_setzero_si128();
        for (std::size_t i = 0; i < 8; ++i) {
            flags[i] = stopsAt(step + i * kLoad);
            any = _mm_or_si128(any, flags[i]);
        }
        if (bitsOf(any) == 0) {
            continue;
        }
        const std::uint64_t first = places(flags);
        const std::uint64_t second = places(flags + 4);
        const int at = first != 0 ? std::countr_zero(first) : 64 + std::countr_zero(second);
        const char* found = step + at;
        return found < end ? found : end; // past `end` lie bytes of no line
    }
    return end;
}
#endif

#ifdef TALVERIN_AVX2_SEARCH
// The same in 32-byte loads, for processors with AVX2 only (see avx2Available).
const char* findRunStopAvx2(const char* from, const char* end, char mark);
bool avx2Available();
#endif

// A search for the first byte from `from` on, before `end`, that may end a run of lines
// (isRunStop), or `end`. It may load up to kRunStopStride - 1 bytes past `end`.
using RunStopSearch = const char* (*)(const char* from, const char* end, char mark);

// The search that suits this processor best, chosen once.
RunStopSearch chosenRunStopSearch();

} // namespace talverin
