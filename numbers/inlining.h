// Forced inlining and forced calls, kept only at the sites where the instruction counts of the
// converters show that they pay.
#pragma once

#if defined(__GNUC__)
#define TALVERIN_INLINE [[gnu::always_inline]] inline
#define TALVERIN_INLINE_LAMBDA __attribute__((always_inline))
#define TALVERIN_OUT_OF_LINE [[gnu::noinline]]
#else
#define TALVERIN_INLINE inline
#define TALVERIN_INLINE_LAMBDA
#define TALVERIN_OUT_OF_LINE
#endif
