// Forced inlining and forced calls (GCC's and clang's attributes), kept only at the sites where the
// instruction counts of the converters show that they pay; bench/README.md gives each its figure.
#pragma once

#define TALVERIN_INLINE [[gnu::always_inline]] inline
#define TALVERIN_INLINE_LAMBDA __attribute__((always_inline))
#define TALVERIN_OUT_OF_LINE [[gnu::noinline]]
