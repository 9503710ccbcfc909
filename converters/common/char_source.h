// The character sources that the field scanners read: a string (a command-line argument or a cut
// out field) and, with the same two operations, the text stream's current line (TextReader).
#pragma once

#include <cstddef>
#include <string_view>

namespace talverin {

// The value a source gives past the last character of its line or string.
inline constexpr int kEndOfText = -1;

class StringSource {
public:
    explicit StringSource(std::string_view text)
        : next_(text.data()), end_(text.data() + text.size()) {}

    int peek(std::size_t ahead = 0) const {
        return static_cast<std::size_t>(end_ - next_) > ahead
                   ? static_cast<unsigned char>(next_[ahead])
                   : kEndOfText;
    }
    void advance(std::size_t count = 1) { next_ += count; }
    // The rest of the string, which the source holds in one piece.
    std::string_view atHand() const { return {next_, static_cast<std::size_t>(end_ - next_)}; }
    bool lineEndsAfterAtHand() const { return true; }

private:
    const char* next_;
    const char* end_;
};

} // namespace talverin
