// The texts the programs write, as this platform writes them: points files and restart files end
// their lines with the native line end, and standard output in text mode turns each "\n" into the
// same line end (CR LF on Windows).
#pragma once

#include "textstream/platform_file.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace talverin::test_support {

// `text` with each "\n" as the platform's line end.
inline std::string nativeText(std::string_view text) {
    std::string native;
    native.reserve(text.size());
    for (char c : text) {
        if (c == '\n') {
            native += kNativeLineEnd;
        } else {
            native += c;
        }
    }
    return native;
}

// Each line followed by the platform's line end, as the programs write the lines of their files.
inline std::string nativeLines(std::initializer_list<std::string_view> lines) {
    std::string text;
    for (auto line : lines) {
        text += line;
        text += kNativeLineEnd;
    }
    return text;
}

} // namespace talverin::test_support
