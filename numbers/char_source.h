// The character sources that the field scanners read: a string, and the text stream's current line
// (LineCharacters, over the TextReader) with the same operations.
#pragma once

#include <concepts>
#include <cstddef>
#include <string_view>

namespace talverin {

// The value a source gives past the last character of its line or string.
inline constexpr int kEndOfText = -1;

// What a scanner asks of a source of one line's characters:
//   peek(ahead)            the character `ahead` places on, as an unsigned char value, or
//                          kEndOfText past the line's end;
//   advance(count)         steps over `count` characters that peek has shown;
//   atHand()               the characters from the current place on that the source holds in one
//                          piece (the line may go on behind them);
//   lineEndsAfterAtHand()  true when the line ends right after atHand()'s characters, false when
//                          it may go on behind them.
// peek need not be const: a stream may have to read on to look ahead.
template <class Source>
concept CharacterSource = requires(Source source, const Source& held, std::size_t count) {
    { source.peek() } -> std::same_as<int>;
    { source.peek(count) } -> std::same_as<int>;
    source.advance(count);
    { held.atHand() } -> std::same_as<std::string_view>;
    { held.lineEndsAfterAtHand() } -> std::same_as<bool>;
};

class StringSource {
public:
    explicit StringSource(std::string_view text) : StringSource(text, text.data() + text.size()) {}

    // A string that lies in a larger buffer: the bytes up to `readableEnd` may be loaded (they are
    // initialized), though they are not part of the text.
    StringSource(std::string_view text, const char* readableEnd)
        : next_(text.data()), end_(text.data() + text.size()), readableEnd_(readableEnd) {}

    int peek(std::size_t ahead = 0) const {
        return remaining() > ahead ? static_cast<unsigned char>(next_[ahead]) : kEndOfText;
    }
    void advance(std::size_t count = 1) { next_ += count; }
    // The rest of the string, which the source holds in one piece.
    std::string_view atHand() const { return {next_, remaining()}; }
    bool lineEndsAfterAtHand() const { return true; }

    const char* position() const { return next_; }
    const char* readableEnd() const { return readableEnd_; }
    std::size_t remaining() const { return static_cast<std::size_t>(end_ - next_); }

private:
    const char* next_;
    const char* end_;
    const char* readableEnd_;
};

static_assert(CharacterSource<StringSource>);

} // namespace talverin
