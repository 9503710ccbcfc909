// Reading numbers and fields the way the event files and the -t option write them.
//
// The form of a number: an optional sign, digits with an optional decimal point (at least one
// digit), an optional exponent (e or E, an optional sign, digits; an e not followed by a digit is
// not part of the number). The decimal point is always '.', whatever the locale. inf, nan and
// hexadecimal forms are not numbers: "0x10" reads as 0 and the number ends before the x.
//
// Each value is rounded once, correctly, from its decimal text to single precision. Any number of
// digits is accepted in bounded memory: digits beyond those that can matter are kept only as
// "something nonzero follows", which rounds the same way.
//
// White space is what C's isspace calls white space in the C locale; a NUL byte is an ordinary
// character. Every scanner works on any source of a line's characters (StringSource, TextReader):
// peek(ahead), which gives kEndOfText (-1) past the end of the line, advance(count), and atHand(),
// the characters it holds in one piece from the current place on.
#pragma once

#include "converters/common/char_source.h"

#include <bit>
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace talverin {

static_assert(kEndOfText == -1, "sources share one end-of-line value");

inline bool isWhiteSpace(int c) {
    return c == ' ' || (c >= '\t' && c <= '\r'); // blank, tab, LF, VT, FF, CR
}
inline bool isDigit(int c) {
    return c >= '0' && c <= '9';
}

enum class NumberStatus {
    NotANumber, // the text at hand does not begin with a number
    Value,      // a number, rounded to single precision
    Overflow,   // a number too large for single precision
};

struct ScannedFloat {
    NumberStatus status = NumberStatus::NotANumber;
    float value = 0.0f;
};

// The digits of a number as scanned: value = (-1 if negative) * digits * 10^exponent, with a
// nonzero digit after the kept ones when `moreNonzero` is set.
struct DecimalDigits {
    static constexpr std::size_t kKept = 200; // more than any single-precision tie needs
    char* digits;                             // room for kKept digits
    std::size_t count = 0;
    std::uint64_t leadingValue = 0; // the kept digits as a whole number, exact while count <= 19
    std::int64_t exponent = 0;
    bool negative = false;
    bool moreNonzero = false;
};

// Rounds scanned digits to the nearest single-precision value (ties to even).
ScannedFloat roundToFloat(const DecimalDigits& number);

// Single precision holds every whole number up to 2^24 and every power of ten up to 10^10 exactly,
// so for such digits one multiplication or division, rounded once, gives the correctly rounded
// value. That covers the coordinates that event files hold.
static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must round to float at every step");
inline constexpr std::uint32_t kExactWholeLimit = std::uint32_t{1} << 24;
inline constexpr float kExactPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                              1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

template <class Source>
void skipWhiteSpace(Source& source) {
    while (isWhiteSpace(source.peek())) {
        source.advance();
    }
}

// True when a number begins at the current place. Consumes nothing. The source is not const: a
// TextReader may have to read on to look ahead.
template <class Source>
bool numberBeginsHere(Source& source) {
    std::size_t at = (source.peek() == '+' || source.peek() == '-') ? 1 : 0;
    return isDigit(source.peek(at)) || (source.peek(at) == '.' && isDigit(source.peek(at + 1)));
}

// Consumes a number's text that begins at the current place (numberBeginsHere must hold) and
// hands each part to `sink`: sign(bool negative), digit(char, bool afterPoint), exponent(int64).
// The sink travels by value, so that its state can stay in registers.
template <class Source, class Sink>
Sink consumeNumber(Source& source, Sink sink) {
    int c = source.peek();
    if (c == '+' || c == '-') {
        sink.sign(c == '-');
        source.advance();
    }
    for (c = source.peek(); isDigit(c); c = source.peek()) {
        sink.digit(static_cast<char>(c), false);
        source.advance();
    }
    if (c == '.') {
        source.advance();
        for (c = source.peek(); isDigit(c); c = source.peek()) {
            sink.digit(static_cast<char>(c), true);
            source.advance();
        }
    }
    if (c != 'e' && c != 'E') {
        return sink;
    }
    int next = source.peek(1);
    std::size_t signLength = (next == '+' || next == '-') ? 1 : 0;
    if (!isDigit(source.peek(1 + signLength))) {
        return sink; // "1e", "1e+x": the number ends before the e
    }
    bool negativeExponent = next == '-';
    for (std::size_t i = 0; i <= signLength; ++i) {
        source.advance();
    }
    // Larger exponents than this give zero or overflow whatever the digits; saturate there.
    constexpr std::int64_t kExponentCap = 1'000'000'000;
    std::int64_t exponent = 0;
    for (c = source.peek(); isDigit(c); c = source.peek()) {
        exponent = exponent < kExponentCap ? exponent * 10 + (c - '0') : kExponentCap;
        source.advance();
    }
    sink.exponent(negativeExponent ? -exponent : exponent);
    return sink;
}

namespace detail {

struct DigitCollector {
    DecimalDigits number;
    void sign(bool negative) { number.negative = negative; }
    void digit(char d, bool afterPoint) {
        if (number.count == 0 && d == '0') {
            number.exponent -= afterPoint ? 1 : 0; // leading zeros carry no digits
        } else if (number.count < DecimalDigits::kKept) {
            number.digits[number.count++] = d;
            number.leadingValue = number.leadingValue * 10 + static_cast<unsigned>(d - '0');
            number.exponent -= afterPoint ? 1 : 0;
        } else {
            number.moreNonzero = number.moreNonzero || d != '0';
            number.exponent += afterPoint ? 0 : 1;
        }
    }
    void exponent(std::int64_t value) { number.exponent += value; }
};

struct FormOnly {
    void sign(bool) {}
    void digit(char, bool) {}
    void exponent(std::int64_t) {}
};

} // namespace detail

namespace detail {

// The common short form: a sign, at most eight digits with a point, no exponent. Reads it by
// looking ahead only, so that nothing is consumed when the text needs the general reading.
template <class Source>
bool scanShortDecimal(Source& source, ScannedFloat& result) {
    constexpr int kMaxDigits = 8;
    std::size_t at = 0;
    int c = source.peek();
    const bool negative = c == '-';
    if (c == '-' || c == '+') {
        at = 1;
    }
    std::uint32_t whole = 0;
    int digits = 0;
    int fractionDigits = 0;
    bool point = false;
    for (;; ++at) {
        c = source.peek(at);
        if (isDigit(c)) {
            if (++digits > kMaxDigits) {
                return false; // and the look-ahead stays short
            }
            whole = whole * 10 + static_cast<std::uint32_t>(c - '0');
            fractionDigits += point ? 1 : 0;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0 || c == 'e' || c == 'E' || whole > kExactWholeLimit) {
        return false;
    }
    const float value = static_cast<float>(whole) / kExactPowersOfTen[fractionDigits];
    result = {NumberStatus::Value, negative ? -value : value};
    source.advance(at);
    return true;
}

} // namespace detail

// Skips white space, then reads a number into single precision.
template <class Source>
ScannedFloat scanFloat(Source& source) {
    skipWhiteSpace(source);
    if (ScannedFloat result; detail::scanShortDecimal(source, result)) {
        return result;
    }
    if (!numberBeginsHere(source)) {
        return {};
    }
    char digits[DecimalDigits::kKept];
    auto collected = consumeNumber(source, detail::DigitCollector{{digits}});
    return roundToFloat(collected.number);
}

// Skips white space, then a number, checking only its form. False when no number begins there.
template <class Source>
bool skipFloat(Source& source) {
    skipWhiteSpace(source);
    if (!numberBeginsHere(source)) {
        return false;
    }
    consumeNumber(source, detail::FormOnly{});
    return true;
}

// Skips white space, then a whole number: an optional sign and at least one digit.
template <class Source>
bool skipWholeNumber(Source& source) {
    skipWhiteSpace(source);
    std::size_t at = (source.peek() == '+' || source.peek() == '-') ? 1 : 0;
    if (!isDigit(source.peek(at))) {
        return false;
    }
    for (; at > 0; --at) {
        source.advance();
    }
    while (isDigit(source.peek())) {
        source.advance();
    }
    return true;
}

// How many characters at the start of `run` belong to a word. All white space lies at or below
// ' ', so the run is searched eight bytes at a time for such a byte, and only that byte is looked
// at closely.
inline std::size_t wordLength(std::string_view run) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighBits = 0x8080808080808080;
    std::size_t count = 0;
    while (run.size() - count >= sizeof(std::uint64_t)) {
        std::uint64_t block;
        std::memcpy(&block, run.data() + count, sizeof block);
        // The high bit of each byte below 0x21 is set, and perhaps of bytes after such a byte, but
        // never of one before it.
        const std::uint64_t low = (block - kOnes * 0x21) & ~block & kHighBits;
        if (low == 0) {
            count += sizeof block;
            continue;
        }
        if constexpr (std::endian::native != std::endian::little) {
            break; // the first flagged byte is found by the byte loop below
        }
        const std::size_t at = count + static_cast<std::size_t>(std::countr_zero(low)) / 8;
        if (isWhiteSpace(static_cast<unsigned char>(run[at]))) {
            return at;
        }
        count = at + 1; // a control character other than white space belongs to the word
    }
    while (count < run.size() && !isWhiteSpace(static_cast<unsigned char>(run[count]))) {
        ++count;
    }
    return count;
}

// Skips white space, then a word: a run of characters other than white space. False when the line
// ends first. The word is passed a buffer's run at a time (atHand), so a long one costs little.
template <class Source>
bool skipWord(Source& source) {
    skipWhiteSpace(source);
    if (source.peek() == kEndOfText) {
        return false;
    }
    for (;;) {
        const std::string_view run = source.atHand();
        const std::size_t length = wordLength(run);
        source.advance(length);
        if (length < run.size()) {
            return true;
        }
        const int next = source.peek(); // reads on when the run ended with the buffer
        if (next == kEndOfText || isWhiteSpace(next)) {
            return true;
        }
    }
}

} // namespace talverin
