// The searches for line ends in the reader's block: a portable one and, where SSE2 is there, one
// that looks at sixteen bytes in one instruction. Both are built where SSE2 is, so that the tests
// hold each against the other; the one the reader uses is chosen at the end of this file.
#pragma once

#include "numbers/sse2.h"
#include "textstream/text_mode.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace talverin {

// Finds the LFs of a buffer one line after another with memchr, which loads nothing past `end`.
class PortableLineFeedFinder {
public:
    // The first LF from `from` on, before `end`, or null.
    const char* next(const char* from, const char* end) {
        return static_cast<const char*>(
            std::memchr(from, '\n', static_cast<std::size_t>(end - from)));
    }

    // Past the run of LFs that starts at `from`, before `end`.
    const char* pastLineFeeds(const char* from, const char* end) {
        while (from < end && *from == '\n') {
            ++from;
        }
        return from;
    }

    void forget() {}
};

// The length of the run of whole line ends (LF, or CR LF) at `from`, before `end`: the empty lines
// that start there. A CR counts only with the LF right behind it. Byte by byte.
inline std::size_t portableLineEndRunLength(const char* from, const char* end) {
    const char* at = from;
    while (const char* lineFeed = lineFeedOfLineEndAt(at, end)) {
        at = lineFeed + 1;
    }
    return static_cast<std::size_t>(at - from);
}

// The bytes in which Sse2LineFeedFinder notes the LFs at a time, and so how far past `end` it may
// load.
inline constexpr std::size_t kLineFeedPiece = 64;

// How far Sse2LineEndRunLength looks at a time, and so how far past `end` it may load.
inline constexpr std::size_t kLineEndRunStride = 64;

#ifdef TALVERIN_SSE2
// The places of `c` among the 64 bytes at `at`, as the bits of a mask.
inline std::uint64_t placesOfByteIn64(const char* at, char c) {
    constexpr std::size_t kLoad = sizeof(__m128i);
    auto placesAt = [&](std::size_t offset) {
        return bitsOf(SixteenBytes(at + offset).equalTo(c));
    };
    return joinMasks(placesAt(0), placesAt(kLoad), placesAt(2 * kLoad), placesAt(3 * kLoad));
}

// Finds the LFs of a buffer one line after another. It notes the places of the LFs in
// kLineFeedPiece bytes at a time, as the bits of a mask, and finds each line's end in that mask:
// lines are short, so most of them take a few bit operations and about one piece's loads. It may
// load up to kLineFeedPiece - 1 bytes past `end`.
// What it noted holds while the bytes up to `end` stay as they are and every search is given the
// same `end`; forget() when either changes.
class Sse2LineFeedFinder {
public:
    // The first LF from `from` on, before `end`, or null.
    const char* next(const char* from, const char* end) {
        const char* found = nextInPieces(from, end);
        return found < end ? found : nullptr; // past `end` lie bytes of no line
    }

    // Past the run of LFs that starts at `from`, before `end`.
    const char* pastLineFeeds(const char* from, const char* end) {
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
    }

    void forget() {
        pieceStart_ = 0;
        lineFeeds_ = 0;
    }

private:
    static_assert(kLineFeedPiece == 64, "a piece's LFs fill one 64-bit mask");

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

    void notePiece(const char* piece) {
        pieceStart_ = reinterpret_cast<std::uintptr_t>(piece);
        lineFeeds_ = placesOfByteIn64(piece, '\n');
    }

    std::uintptr_t pieceStart_ = 0; // no piece is noted at address 0
    std::uint64_t lineFeeds_ = 0;   // bit i: an LF at pieceStart_ + i
};

// As portableLineEndRunLength, kLineEndRunStride bytes at a time; may load up to
// kLineEndRunStride - 1 bytes past `end`.
inline std::size_t sse2LineEndRunLength(const char* from, const char* end) {
    static_assert(kLineEndRunStride == 64, "a step's places fill one 64-bit mask");
    std::size_t length = 0;
    for (const char* step = from; step < end;) {
        const auto left = static_cast<std::size_t>(end - step);
        const std::uint64_t inData =
            left >= kLineEndRunStride ? ~std::uint64_t{0} : (std::uint64_t{1} << left) - 1;
        const std::uint64_t lineFeeds = placesOfByteIn64(step, '\n') & inData;
        const std::uint64_t carriageReturns = placesOfByteIn64(step, '\r');
        // The rule of lineFeedOfLineEndAt for 64 places at once. A CR in the step's last place has
        // its LF beyond the step: the next step starts at it.
        const std::uint64_t lineEnds = lineFeeds | (carriageReturns & (lineFeeds >> 1));
        const auto run = static_cast<std::size_t>(std::countr_zero(~lineEnds));
        length += run;
        step += run;
        if (run < kLineEndRunStride - 1) {
            return length;
        }
    }
    return length;
}
#endif

// The searches the reader uses.
#ifdef TALVERIN_SSE2
using LineFeedFinder = Sse2LineFeedFinder;
inline std::size_t lineEndRunLength(const char* from, const char* end) {
    return sse2LineEndRunLength(from, end);
}
#else
using LineFeedFinder = PortableLineFeedFinder;
inline std::size_t lineEndRunLength(const char* from, const char* end) {
    return portableLineEndRunLength(from, end);
}
#endif

} // namespace talverin
