// Texts for the tests of the field scanners: a text in a larger buffer, scanned in place, and the
// same text read one character at a time, the reference.
#pragma once

#include "numbers/char_source.h"

#include <cstddef>
#include <random>
#include <string>
#include <string_view>

namespace talverin::test_support {

// A text in a larger buffer, as a line lies in the reader's block: the bytes after it may be
// loaded, as far as any scanner reaches. They hold digits, points, exponent marks and signs, so
// that a scanner reading past the end of the text gets a different result.
class TextInBuffer {
public:
    explicit TextInBuffer(std::string_view text) : buffer_(text) {
        for (int i = 0; i < 16; ++i) {
            buffer_ += "7.5e+9-1";
        }
        length_ = text.size();
    }
    StringSource source() const {
        return StringSource({buffer_.data(), length_}, buffer_.data() + buffer_.size());
    }

private:
    std::string buffer_;
    std::size_t length_ = 0;
};

// The same text read one character at a time, as a line that crosses the reader's block is.
class OneByOneSource {
public:
    explicit OneByOneSource(std::string_view text) : text_(text) {}
    int peek(std::size_t ahead = 0) const { return text_.peek(ahead); }
    void advance(std::size_t count = 1) { text_.advance(count); }
    std::string_view atHand() const { return text_.atHand(); }
    bool lineEndsAfterAtHand() const { return true; }

private:
    StringSource text_;
};

// A number of `fewest` to `most` significant digits, as hands write them: a sign or none, leading
// zeros, a point at any place of the digits or none, an exponent part or none.
inline std::string randomNumberText(std::mt19937_64& random, std::size_t fewest, std::size_t most) {
    const char* signs[] = {"", "", "-", "+"};
    std::string text = signs[random() % 4];
    text += std::string(random() % 3, '0');
    const std::size_t count = fewest + random() % (most - fewest + 1);
    for (std::size_t d = 0; d < count; ++d) {
        text += static_cast<char>('0' + random() % 10);
    }
    if (random() % 4 != 0) {
        text.insert(text.size() - random() % (count + 1), ".");
    }
    if (random() % 4 == 0) {
        text +=
            (random() % 2 == 0 ? "e" : "E") + std::to_string(static_cast<int>(random() % 41) - 20);
    }
    return text;
}

} // namespace talverin::test_support
