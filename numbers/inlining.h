// Inlining for the field scanners. They are small and called once per field: inlined into a
// reader's line scan they share its registers and constants. Their character by character
// readings, rarely needed, stay out of line.
#pragma once

#if defined(__GNUC__)
#define TALVERIN_INLINE [[gnu::always_inline]] inline
#define TALVERIN_OUT_OF_LINE [[gnu::noinline]]
#else
#define TALVERIN_INLINE inline
#define TALVERIN_OUT_OF_LINE
#endif
