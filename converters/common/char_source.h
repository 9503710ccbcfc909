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
    explicit StringSource(std::string_view text) : text_(text) {}

    int peek(std::size_t ahead = 0) const {
        return position_ + ahead < text_.size()
                   ? static_cast<unsigned char>(text_[position_ + ahead])
                   : kEndOfText;
    }
    void advance(std::size_t count = 1) { position_ += count; }

private:
    std::string_view text_;
    std::size_t position_ = 0;
};

} // namespace talverin
