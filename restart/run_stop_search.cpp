/*
 * Finds the first run stop 32 bytes at a time, then 128, and picks at run time between this search
 * and the SSE2 one. Each load becomes a mask of stops, the masks become bits, and the lowest set
 * bit gives the position, cut back to `end`. The AVX2 search is reached through
 * chosenRunStopSearch, which asks the processor first.
 */
#include "restart/run_stop_search.h"

#ifdef TALVERIN_AVX2_SEARCH
#include <immintrin.h>
#endif

namespace talverin {

#ifdef TALVERIN_AVX2_SEARCH
namespace {

// Only these functions are built for AVX2; they run only where avx2Available() said so.
#define TALVERIN_FOR_AVX2 __attribute__((target("avx2")))

// The run stops among the 32 bytes at `at`, as 0xFF bytes.
TALVERIN_FOR_AVX2 inline __m256i runStopsAt(const char* at, __m256i bias, __m256i limit,
                                            __m256i marks) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    // The bias wraps the control range down to the lowest signed values, so one signed comparison
    // tests both its ends.
    const __m256i controls = _mm256_cmpgt_epi8(limit, _mm256_add_epi8(bytes, bias));
    return _mm256_or_si256(controls, _mm256_cmpeq_epi8(bytes, marks));
}

TALVERIN_FOR_AVX2 inline std::uint64_t bitsOfPair(__m256i low, __m256i high) {
    // Unsigned before widening: a stop in byte 31 sets the sign bit, which would otherwise spread
    // over the upper half.
    const auto lowBits = static_cast<unsigned>(_mm256_movemask_epi8(low));
    const auto highBits = static_cast<unsigned>(_mm256_movemask_epi8(high));
    return static_cast<std::uint64_t>(lowBits) | static_cast<std::uint64_t>(highBits) << 32;
}

} // namespace

TALVERIN_FOR_AVX2 const char* findRunStopAvx2(const char* from, const char* end, char mark) {
    constexpr std::size_t kLoad = sizeof(__m256i);
    static_assert(kRunStopStride == 4 * kLoad, "four loads a step, as written out below");
    const __m256i bias = _mm256_set1_epi8(kStopControlBias);
    const __m256i limit = _mm256_set1_epi8(kStopControlLimit);
    const __m256i marks = _mm256_set1_epi8(mark);
    // Where lines are short the next stop is often near: one load finds it.
    const __m256i near = runStopsAt(from, bias, limit, marks);
    if (const auto places = static_cast<unsigned>(_mm256_movemask_epi8(near)); places != 0) {
        const char* found = from + std::countr_zero(places);
        return found < end ? found : end;
    }
    // A step starts before `end`, so its four loads reach at most 127 bytes past it.
    for (const char* step = from + kLoad; step < end; step += kRunStopStride) {
        const __m256i a = runStopsAt(step, bias, limit, marks);
        const __m256i b = runStopsAt(step + kLoad, bias, limit, marks);
        const __m256i c = runStopsAt(step + 2 * kLoad, bias, limit, marks);
        const __m256i d = runStopsAt(step + 3 * kLoad, bias, limit, marks);
        const __m256i any = _mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d));
        if (_mm256_testz_si256(any, any)) {
            continue;
        }
        const std::uint64_t first = bitsOfPair(a, b);
        const std::uint64_t second = bitsOfPair(c, d);
        // With the first stop at byte 5 of `c`, `first` is 0 and the result is 64 + 5 = 69.
        // `second` cannot be 0 then, as `any` was not.
        const int at = first != 0 ? std::countr_zero(first) : 64 + std::countr_zero(second);
        const char* found = step + at;
        return found < end ? found : end; // past `end` lie bytes of no line
    }
    return end;
}

bool avx2Available() {
    return __builtin_cpu_supports("avx2");
}
#endif

RunStopSearch chosenRunStopSearch() {
#if defined(TALVERIN_AVX2_SEARCH)
    // The processor is asked on the first call only; later calls reuse the answer.
    static const RunStopSearch chosen = avx2Available() ? findRunStopAvx2 : findRunStopSse2;
    return chosen;
#elif defined(TALVERIN_SSE2)
    return findRunStopSse2;
#else
    return findRunStopBytewise;
#endif
}

} // namespace talverin
