// File-name patterns with the wildcards that Windows' shells leave to the program, matched as a
// POSIX shell matches a file name: * any run of characters, ? any one character, every other
// character itself; a name that begins with a dot only when the pattern does (the shells' hidden
// files, and this package's temporary files). Names are UTF-16, as Windows keeps them; a surrogate
// pair is one character. Whether two characters are the same is the caller's to say: on Windows
// as its file system compares names, letter case ignored (textstream/platform_file_windows.cpp).
#pragma once

#include <string_view>

namespace talverin {

// Whether two characters, each one UTF-16 unit or a surrogate pair, are the same in a name.
using SameNameCharacter = bool (*)(std::u16string_view a, std::u16string_view b);

// Whether `name` matches `pattern`, its characters other than the wildcards compared by `same`.
bool matchesNamePattern(std::u16string_view name, std::u16string_view pattern,
                        SameNameCharacter same);

} // namespace talverin
