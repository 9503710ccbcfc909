// The rules of text mode for every reading path: an LF ends a line, and a CR directly before the
// LF is part of the line end (a lone CR is an ordinary character of its line); a Ctrl-Z ends the
// input.
#pragma once

#include <cstddef>
#include <string_view>

namespace talverin {

inline constexpr char kCtrlZ = '\x1a';

// A line and the length of the line end that follows it: 1 for LF, 2 for CR LF, 0 for none yet.
struct EndedLine {
    std::string_view line;
    std::size_t lineEndLength;

    // The line end's own bytes, which follow the line.
    std::string_view lineEnd() const { return {line.data() + line.size(), lineEndLength}; }
};

// The line that starts at `lineStart` and ends with the LF at `lineFeed`.
inline EndedLine lineEndedAt(const char* lineStart, const char* lineFeed) {
    const bool crBefore = lineFeed != lineStart && lineFeed[-1] == '\r';
    return {{lineStart, static_cast<std::size_t>(lineFeed - lineStart) - crBefore},
            std::size_t{1} + crBefore};
}

// The LF of the line end that begins at `at`, before `end`: `at` itself, or the LF right behind a
// CR there; null when no line end begins at `at`.
inline const char* lineFeedOfLineEndAt(const char* at, const char* end) {
    if (at < end && *at == '\n') {
        return at;
    }
    if (end - at >= 2 && at[0] == '\r' && at[1] == '\n') {
        return at + 1;
    }
    return nullptr;
}

} // namespace talverin
