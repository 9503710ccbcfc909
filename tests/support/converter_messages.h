// The lines that norite, dacite and gneiss print as a conversion runs, each ending in "\n" as the
// programs write it (nativeText gives it as it reaches a Windows console or pipe).
#pragma once

#include <string>

namespace talverin::test_support {

// The two lines printed once both files are open.
inline std::string progress(const std::string& input, const std::string& output) {
    return "- reading the " + input + " file\n- writing the " + output + " file\n";
}

// The last line of a conversion that succeeded, and the empty line after it.
inline const std::string kDone = "- done\n\n";

} // namespace talverin::test_support
