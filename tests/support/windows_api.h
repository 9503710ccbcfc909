// The Windows API as the tests include it: without the min and max macros (the tests mean std::min
// and std::max) and without the parts of windows.h that no test uses.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
