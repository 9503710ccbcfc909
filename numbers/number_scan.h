// The character tier: the field scanners on any CharacterSource (a StringSource, or LineCharacters
// on the reader's current line), which look at a field one character at a time (a word's run, which
// needs no more than its end, is searched sixteen characters at a time). They read any line, and
// are the reference for the mask tier (masked_fields.h) and what it falls back on. A NUL byte is an
// ordinary character.
#pragma once

#include "numbers/char_source.h"
#include "numbers/character_masks.h"
#include "numbers/decimal_to_single.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace talverin {

template <CharacterSource Source>
void skipWhiteSpace(Source& source) {
    while (isWhiteSpace(source.peek())) {
        source.advance();
    }
}

// The runs of digits in a number.
enum class DigitRun { Whole, Fraction, Exponent };

// Keeps the digits of a number as DecimalDigits: leading zeros carry no digits, and digits past
// the kept ones only whether they are nonzero.
struct DigitCollector {
    DecimalDigits number;
    std::int64_t exponentPart = 0;
    bool negativeExponent = false;

    void exponentSign(bool negative) { negativeExponent = negative; }
    void digit(DigitRun run, char d) {
        const bool afterPoint = run == DigitRun::Fraction;
        if (run == DigitRun::Exponent) {
            exponentPart = withExponentDigit(exponentPart, d - '0');
        } else if (number.count == 0 && d == '0') {
            number.exponent -= afterPoint ? 1 : 0;
        } else if (number.count < DecimalDigits::kKept) {
            number.digits[number.count++] = d;
            number.leadingValue = number.leadingValue * 10 + static_cast<unsigned>(d - '0');
            number.exponent -= afterPoint ? 1 : 0;
        } else {
            number.moreNonzero = number.moreNonzero || d != '0';
            number.exponent += afterPoint ? 0 : 1;
        }
    }
    const DecimalDigits& digits() {
        number.exponent += negativeExponent ? -exponentPart : exponentPart;
        return number;
    }
};

// Takes nothing from a number but its form.
struct FormOnly {
    void exponentSign(bool) {}
    void digit(DigitRun, char) {}
};

// Consumes the run of digits at the current place, handing each to `sink` as one of `run`.
template <CharacterSource Source, class Sink>
void consumeDigits(Source& source, Sink& sink, DigitRun run) {
    for (int c = source.peek(); isDigit(c); c = source.peek()) {
        sink.digit(run, static_cast<char>(c));
        source.advance();
    }
}

// Consumes a number of the form that number_form.h gives at the current place, white space already
// skipped, handing its digits to `sink`; false, consuming nothing, when no number begins there.
// Each part is looked at before it is consumed, at most three places on (an exponent mark, its
// sign and a digit), as a stream allows.
template <CharacterSource Source, class Sink>
bool consumeNumber(Source& source, Sink& sink) {
    const std::size_t sign = isSign(source.peek()) ? 1 : 0;
    if (!isDigit(source.peek(sign)) &&
        !(isPoint(source.peek(sign)) && isDigit(source.peek(sign + 1)))) {
        return false; // no digits, whatever follows
    }
    source.advance(sign);
    consumeDigits(source, sink, DigitRun::Whole);
    if (isPoint(source.peek())) {
        source.advance();
        consumeDigits(source, sink, DigitRun::Fraction);
    }
    const std::size_t exponentSign = isSign(source.peek(1)) ? 1 : 0;
    if (isExponentMark(source.peek()) && isDigit(source.peek(1 + exponentSign))) {
        sink.exponentSign(source.peek(1) == kMinus);
        source.advance(1 + exponentSign);
        consumeDigits(source, sink, DigitRun::Exponent);
    }
    return true;
}

// Skips white space, then reads a number into single precision, whatever the number of its digits.
template <CharacterSource Source>
ScannedFloat scanFloat(Source& source) {
    skipWhiteSpace(source);
    char digits[DecimalDigits::kKept];
    DigitCollector collector{{digits}};
    collector.number.negative = source.peek() == kMinus;
    if (!consumeNumber(source, collector)) {
        return {};
    }
    return roundToFloat(collector.digits());
}

// Skips white space, then a number, checking only its form. False when no number begins there.
template <CharacterSource Source>
bool skipFloat(Source& source) {
    skipWhiteSpace(source);
    FormOnly form;
    return consumeNumber(source, form);
}

// Skips white space, then a whole number: an optional sign and at least one digit.
template <CharacterSource Source>
bool skipWholeNumber(Source& source) {
    skipWhiteSpace(source);
    std::size_t at = isSign(source.peek()) ? 1 : 0;
    if (!isDigit(source.peek(at))) {
        return false;
    }
    source.advance(at);
    while (isDigit(source.peek())) {
        source.advance();
    }
    return true;
}

// How many characters at the start of `run` belong to a word: up to its first white space.
inline std::size_t wordLength(std::string_view run) {
    std::size_t count = 0;
    for (; run.size() - count >= kMaskedCharacters; count += kMaskedCharacters) {
        if (const std::uint32_t blanks =
                maskCharacters(run.data() + count, kMaskedCharacters).blanks) {
            return count + firstSet(blanks);
        }
    }
    while (count < run.size() && !isWhiteSpace(static_cast<unsigned char>(run[count]))) {
        ++count;
    }
    return count;
}

// Skips white space, then a word: a run of characters other than white space. False when the line
// ends first. The word is passed a run of the source at a time (atHand).
template <CharacterSource Source>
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

// `count` fields one after another, each skipped by `skipOne()`: false at the first that is not
// there.
template <class SkipOne>
bool skipEach(int count, SkipOne skipOne) {
    for (int i = 0; i < count; ++i) {
        if (!skipOne()) {
            return false;
        }
    }
    return true;
}

// What skipLeadingWords finds of the `count` words that begin a line: All, or Some (fewer); with
// `firstAlone` the first is read alone, before the others, and None tells that even it is missing.
enum class LeadingWords { None, Some, All };

// A line's fields read from any character source, one character at a time, with the members
// that the mask tier's MaskedFields has: a line scanner is written once for both tiers.
template <CharacterSource Source>
class CharacterFields {
public:
    explicit CharacterFields(Source& source) : source_(source) {}

    bool skipWord() { return talverin::skipWord(source_); }
    LeadingWords skipLeadingWords(int count, bool firstAlone) {
        if (firstAlone) {
            if (!skipWord()) {
                return LeadingWords::None;
            }
            --count;
        }
        return skipEach(count, [this] { return skipWord(); }) ? LeadingWords::All
                                                              : LeadingWords::Some;
    }
    bool wordFollows() { return skipWord(); }
    bool skipWholeNumber() { return talverin::skipWholeNumber(source_); }
    bool skipNumber() { return skipFloat(source_); }
    bool skipNumbers(int count) {
        return skipEach(count, [this] { return skipNumber(); });
    }
    ScannedFloat scanNumber() { return scanFloat(source_); }

private:
    Source& source_;
};

} // namespace talverin
