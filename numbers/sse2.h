// The one switch for the x86-64 fast paths: SSE2, which every x86-64 processor has, compares
// sixteen characters in one instruction. A build with TALVERIN_PORTABLE defined (the CMake option
// of that name) takes the portable code instead, so that it is built and tested on x86-64 too.
#pragma once

#if (defined(__SSE2__) || defined(_M_X64)) && !defined(TALVERIN_PORTABLE)
#include <emmintrin.h>
#define TALVERIN_SSE2 1
#endif
