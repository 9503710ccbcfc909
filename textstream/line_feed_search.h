// The searches for line ends in the reader's block.
#pragma once

#include "numbers/sse2.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace talverin {

// How far the search looks at a time, and so how far past `end` it may load.
inline constexpr std::size_t kLineFeedStride = 128;

// The first LF from `from` on, before `end`, or null. Lines are short, so with SSE2 this looks at
// kLineFeedStride bytes at a time and may load up to kLineFeedStride - 1 bytes past `end` (the
// block's load room): nearly every line ends within one such step, so the loop's exit is well
// predicted, and the place is found without a branch on the line's length. Elsewhere it is
// memchr, which loads nothing past `end`.
inline const char* findLineFeed(const char* from, const char* end) {
#ifdef TALVERIN_SSE2
    constexpr std::size_t kLoad = sizeof(__m128i);
    static_assert(kLineFeedStride == 8 * kLoad, "eight loads a step, as written out below");
    const __m128i lineFeeds = _mm_set1_epi8('\n');
    auto lineFeedsAt = [&](const char* at) {
        return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), lineFeeds);
    };
    auto places = [](__m128i a, __m128i b, __m128i c, __m128i d) {
        auto bits = [](__m128i flags) {
            return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(flags)));
        };
        return bits(a) | bits(b) << 16 | bits(c) << 32 | bits(d) << 48;
    };
    for (const char* block = from; block < end; block += kLineFeedStride) {
        const __m128i flags[8] = {lineFeedsAt(block),      lineFeedsAt(block + 16),
                                  lineFeedsAt(block + 32), lineFeedsAt(block + 48),
                                  lineFeedsAt(block + 64), lineFeedsAt(block + 80),
                                  lineFeedsAt(block + 96), lineFeedsAt(block + 112)};
        __m128i any = flags[0];
        for (int i = 1; i < 8; ++i) {
            any = _mm_or_si128(any, flags[i]);
        }
        if (_mm_movemask_epi8(any) == 0) {
            continue;
        }
        const std::uint64_t first = places(flags[0], flags[1], flags[2], flags[3]);
        const std::uint64_t second = places(flags[4], flags[5], flags[6], flags[7]);
        const int at = first != 0 ? std::countr_zero(first) : 64 + std::countr_zero(second);
        const char* found = block + at;
        return found < end ? found : nullptr; // past `end` lie bytes of no line
    }
    return nullptr;
#else
    return static_cast<const char*>(std::memchr(from, '\n', static_cast<std::size_t>(end - from)));
#endif
}

// The bytes in which LineFeedFinder notes the LFs at a time, and so how far past `end` it may load.
inline constexpr std::size_t kLineFeedPiece = 64;

// Finds the LFs of a buffer one line after another. With SSE2 it notes the places of the LFs in
// kLineFeedPiece bytes at a time, as the bits of a mask, and finds each line's end in that mask:
// lines are short, so most of them take a few bit operations and about one piece's loads. Elsewhere
// each search is memchr, which loads nothing past `end`.
// What it noted holds while the bytes up to `end` stay as they are and every search is given the
// same `end`; forget() when either changes.
class LineFeedFinder {
public:
    // The first LF from `from` on, before `end`, or null.
    const char* next(const char* from, const char* end) {
#ifdef TALVERIN_SSE2
        const char* found = nextInPieces(from, end);
        return found < end ? found : nullptr; // past `end` lie bytes of no line
#else
        return static_cast<const char*>(
            std::memchr(from, '\n', static_cast<std::size_t>(end - from)));
#endif
    }

    // Past the run of LFs that starts at `from`, before `end`.
    const char* pastLineFeeds(const char* from, const char* end) {
#ifdef TALVERIN_SSE2
        for (;;) {
            auto intoPiece = reinterpret_cast<std::uintptr_t>(from) - pieceStart_;
            if (intoPiece >= kLineFeedPiece) {
                if (from >= end) {
                    return end;
                }
                notePiece(from);
                intoPiece = 0;
            }
            const auto run = static_cast<std::size_t>(std::countr_one(lineFeeds_ >> intoPiece));
            from += run;
            if (run < kLineFeedPiece - intoPiece) {
                return from < end ? from : end;
            }
        }
#else
        while (from < end && *from == '\n') {
            ++from;
        }
        return from;
#endif
    }

    void forget() {
        pieceStart_ = 0;
        lineFeeds_ = 0;
    }

private:
#ifdef TALVERIN_SSE2
    // The first LF from `from` on, or a place at or past `end` when there is none before it.
    const char* nextInPieces(const char* from, const char* end) {
        // The LFs noted from `from` on, when `from` lies in the piece noted last.
        const auto intoPiece = reinterpret_cast<std::uintptr_t>(from) - pieceStart_;
        if (intoPiece < kLineFeedPiece) {
            if (const std::uint64_t ahead = lineFeeds_ >> intoPiece; ahead != 0) {
                return from + std::countr_zero(ahead);
            }
            from += kLineFeedPiece - intoPiece; // the piece holds no LF from `from` on
        }
        for (; from < end; from += kLineFeedPiece) {
            notePiece(from);
            if (lineFeeds_ != 0) {
                return from + std::countr_zero(lineFeeds_);
            }
        }
        return end;
    }

    // Notes the LFs of the piece at `piece`, up to kLineFeedPiece - 1 bytes of it past the data.
    void notePiece(const char* piece) {
        constexpr std::size_t kLoad = sizeof(__m128i);
        static_assert(kLineFeedPiece == 4 * kLoad, "four loads a piece, as written out below");
        const __m128i lineFeed = _mm_set1_epi8('\n');
        auto placesAt = [&](std::size_t at) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(piece + at));
            const int places = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lineFeed));
            return static_cast<std::uint64_t>(static_cast<unsigned>(places)) << at;
        };
        pieceStart_ = reinterpret_cast<std::uintptr_t>(piece);
        lineFeeds_ = placesAt(0) | placesAt(kLoad) | placesAt(2 * kLoad) | placesAt(3 * kLoad);
    }
#endif

    std::uintptr_t pieceStart_ = 0; // no piece is noted at address 0
    std::uint64_t lineFeeds_ = 0;   // bit i: an LF at pieceStart_ + i
};

// How far the run of line ends looks at a time, and so how far past `end` it may load.
inline constexpr std::size_t kLineEndRunStride = 64;

// The length of the run of whole line ends (LF, or CR LF) at `from`, before `end`: the empty lines
// that start there. A CR counts only with the LF right behind it. With SSE2 this looks at
// kLineEndRunStride bytes at a time and may load up to kLineEndRunStride - 1 bytes past `end`;
// elsewhere it goes byte by byte.
inline std::size_t lineEndRunLength(const char* from, const char* end) {
    std::size_t length = 0;
#ifdef TALVERIN_SSE2
    constexpr std::size_t kLoad = sizeof(__m128i);
    static_assert(kLineEndRunStride == 4 * kLoad, "four loads a step, as written out below");
    auto placesOf = [](const char* at, char c) {
        std::uint64_t places = 0;
        for (std::size_t i = 0; i < kLineEndRunStride / kLoad; ++i) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i * kLoad));
            const auto found = _mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(c)));
            places |= static_cast<std::uint64_t>(static_cast<unsigned>(found)) << (i * kLoad);
        }
        return places;
    };
    for (const char* step = from; step < end;) {
        const auto left = static_cast<std::size_t>(end - step);
        const std::uint64_t inData =
            left >= kLineEndRunStride ? ~std::uint64_t{0} : (std::uint64_t{1} << left) - 1;
        const std::uint64_t lineFeeds = placesOf(step, '\n') & inData;
        const std::uint64_t carriageReturns = placesOf(step, '\r');
        // A CR in the step's last place has its LF beyond the step: the next step starts at it.
        const std::uint64_t lineEnds = lineFeeds | (carriageReturns & (lineFeeds >> 1));
        const auto run = static_cast<std::size_t>(std::countr_zero(~lineEnds));
        length += run;
        step += run;
        if (run < kLineEndRunStride - 1) {
            return length;
        }
    }
    return length;
#else
    for (;;) {
        const char* at = from + length;
        if (at < end && *at == '\n') {
            length += 1;
        } else if (end - at >= 2 && at[0] == '\r' && at[1] == '\n') {
            length += 2;
        } else {
            return length;
        }
    }
#endif
}

} // namespace talverin
