// The mask tier of reading a line's fields: the white space, digit and point masks of a window of
// up to 64 characters of a line in a buffer, each field measured from them in a few bit
// operations. A field near the window's end gets a new window; one that does not fit a fresh
// window, or whose value lies outside single precision's range, is read by the character tier
// (number_scan.h), with the same results.
#pragma once

#include "numbers/char_source.h"
#include "numbers/character_masks.h"
#include "numbers/decimal_to_single.h"
#include "numbers/inlining.h"
#include "numbers/number_form.h"
#include "numbers/number_scan.h"
#include "numbers/sse2.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace talverin {

// The fields of a line read from the masks of a window of `Blocks` blocks of sixteen characters.
// It is small, and the rare paths take it by value and give a new one back: its address is never
// taken, so that the compiler keeps it in registers throughout the line's scan.
template <unsigned Blocks>
class MaskedFields {
public:
    // The window's width, one bit of a 64-bit mask a character. kLimit is the first place whose
    // character the measures do not know, and a field must end before it: the width, or in a
    // window of 64 its top place, 63, whose bit the masks keep for their searches (see Window).
    static constexpr unsigned kWidth = Blocks * kMaskedCharacters;
    static_assert(Blocks >= 1 && kWidth <= 64, "a window's masks are 64 bits");
    static constexpr unsigned kLimit = kWidth < 64 ? kWidth : 63;
    // A field that begins this close to the limit, the text going on, is read in a new window.
    static constexpr unsigned kRenewAhead = 12;
    // Bytes loaded from a window's start: its blocks, and eight digits from any place in it.
    static constexpr std::size_t kLoad = kWidth + sizeof(std::uint64_t);

    // A line in a buffer whose bytes may be loaded as far as kLoad past the line's end.
    explicit MaskedFields(const StringSource& line)
        : end_(line.position() + line.remaining()), readableEnd_(line.readableEnd()),
          window_(windowAt(line.position(), end_)) {
        assert(readableEnd_ - end_ >= std::ptrdiff_t{kLoad});
    }

    // The rest of the line.
    StringSource source() const { return StringSource({position(), rest()}, readableEnd_); }

    // Each field is measured in the window from its place (fieldPlace), else by pastWindow.

    // White space and a word, a run of other characters. False when the line ends first.
    bool skipWord() {
        if (auto found = wordInWindow(fieldPlace())) {
            return *found;
        }
        return pastWindow([](MaskedFields& fields) { return fields.skipWord(); },
                          talverin::skipWord<StringSource>);
    }
    // White space and a number, of which only the form is checked. False when none begins here.
    bool skipNumber() {
        if (auto found = numberFormInWindow(fieldPlace())) {
            return *found;
        }
        return pastWindow([](MaskedFields& fields) { return fields.skipNumber(); },
                          skipFloat<StringSource>);
    }
    // White space and a whole number: an optional sign and at least one digit.
    bool skipWholeNumber() {
        if (auto found = wholeNumberInWindow(fieldPlace())) {
            return *found;
        }
        return pastWindow([](MaskedFields& fields) { return fields.skipWholeNumber(); },
                          talverin::skipWholeNumber<StringSource>);
    }
    // White space and a number, rounded to single precision. Forced inline: without it GCC norite
    // typical +18% (+20.5 M instructions), gneiss +11%; clang norite +8.4% (+10.2 M).
    TALVERIN_INLINE ScannedFloat scanNumber() {
        if (auto found = numberInWindow(fieldPlace())) {
            return *found;
        }
        return pastWindow([](MaskedFields& fields) { return fields.scanNumber(); },
                          scanFloat<StringSource>);
    }
    // `count` numbers, of which only the form is checked: at once where the window holds them
    // all and each is a word of its own (numbersInWindow), else one by one. The window first
    // moves to the current place, unless it begins there or the line ends in it.
    bool skipNumbers(int count) {
        if (window_.here != 0 && window_.renewFrom < kLimit) {
            window_ = newWindowAt(position(), end_);
        }
        return numbersInWindow(count) || skipEach(count, [this] { return skipNumber(); });
    }
    // Whether a word follows, for a line's last field: its end is not looked for where it begins
    // in the window, and the place afterwards is left unspecified.
    bool wordFollows() {
        const unsigned start = afterWhiteSpace(window_.here);
        if (start < kLimit) {
            return (from(window_.stops, start) & 1) == 0; // not past the text's end
        }
        return pastWindow([](MaskedFields& fields) { return fields.skipWord(); },
                          talverin::skipWord<StringSource>);
    }
    // The `count` words that begin a line (see LeadingWords), at once where they all end in the
    // window, else one by one. Forced inline: without it clang gneiss typical +5.5% (+7.6 M),
    // dacite and gneiss passed-over +16%; GCC gneiss typical +1.0% (+1.2 M).
    TALVERIN_INLINE LeadingWords skipLeadingWords(int count, bool firstAlone) {
        if (firstAlone) {
            if (!skipWord()) {
                return LeadingWords::None;
            }
            --count;
        }
        return (window_.here < window_.renewFrom && wordsInWindow(count)) ||
                       skipEach(count, [this] { return skipWord(); })
                   ? LeadingWords::All
                   : LeadingWords::Some;
    }

private:
    // A window: where it begins, the current place in it, and the masks of its characters. No mask
    // has a bit for the top place except `stops`, which has it always (see afterWhiteSpace).
    struct Window {
        const char* start = nullptr;
        unsigned here = 0;        // the current place
        std::uint64_t blanks = 0; // white space in the text
        std::uint64_t digits = 0; // '0' to '9' in the text
        std::uint64_t points = 0; // '.' in the text
        std::uint64_t stops = 0;  // what ends a word: white space, the text's end
        // A field that begins there or later is read in a new window.
        unsigned renewFrom = 0;
    };

    // The window from `start`, in a text that ends at `end`: all its blocks, or with `toTextEnd`
    // only those that hold some of the text.
    template <bool toTextEnd = false>
    static Window windowAt(const char* start, const char* end) {
        Window window;
        window.start = start;
        const auto length = static_cast<std::size_t>(end - start);
        const std::size_t blocks =
            toTextEnd ? (length + kMaskedCharacters - 1) / kMaskedCharacters : Blocks;
        // Each block goes to its places as soon as it is masked: joined at the end, the blocks'
        // masks take more registers than that saves (GCC and clang, RDB typical +4%).
        for (unsigned block = 0; block < Blocks && block < blocks; ++block) {
            const CharacterMasks masks =
                maskCharacters(start + block * kMaskedCharacters, kMaskedCharacters);
            window.blanks |= inPlacesOfRun(masks.blanks, block);
            window.digits |= inPlacesOfRun(masks.digits, block);
            window.points |= inPlacesOfRun(masks.points, block);
        }
        // Past the text's end, and at the top place, nothing but word ends.
        const std::uint64_t inText = (std::uint64_t{1} << (length < kLimit ? length : kLimit)) - 1;
        window.blanks &= inText;
        window.digits &= inText;
        window.points &= inText;
        window.stops = window.blanks | ~inText;
        window.renewFrom = length > kLimit ? kLimit - kRenewAhead : kLimit;
        return window;
    }
    // A forced call: inlined, GCC dacite typical +8.6% (+9.7 M instructions), gneiss passed-over
    // +8.0%; clang gneiss typical +5.5% (+7.6 M), dacite passed-over +8.9%.
    TALVERIN_OUT_OF_LINE static Window newWindowAt(const char* start, const char* end) {
        return windowAt<true>(start, end);
    }

    const char* position() const { return window_.start + window_.here; }
    std::size_t rest() const { return static_cast<std::size_t>(end_ - position()); }
    void moveTo(unsigned place) { window_.here = place; }

    // A mask from place `at` on. A measure asks for places past the top place only where a field
    // reaches it (a sign or digits there are stepped over); the shift, taken modulo 64 as x86-64
    // takes it anyway, then gives meaningless bits, but every place measured from them lies past
    // kLimit too, which sends the field to a new window or the character tier.
    static std::uint64_t from(std::uint64_t mask, unsigned at) { return mask >> (at % 64); }
    // The place after the white space from place `at`. Every search of a mask finds a bit at the
    // latest at the top place (clear in the white space and digit masks, whose complements are
    // searched, set in `stops`): a field that reaches it may go on past the window.
    unsigned afterWhiteSpace(unsigned at) const { return at + firstSet(~from(window_.blanks, at)); }

    // The place of the next field in the window: a field that begins near its end, the text going
    // on, is read in a new window.
    unsigned fieldPlace() {
        if (window_.here >= window_.renewFrom) {
            window_ = newWindowAt(position(), end_);
        }
        return window_.here;
    }
    // A field that may reach past the window: read again from a window that begins at it, by
    // `readAgain(fields)` (the field's own member), else, where the window began there already,
    // by the character tier (`readByCharacters(text)`), the window then after it. Out of line, as
    // is the masking of a new window, so that the line's scan holds one measure a field, in
    // registers: the fields go there and back by value. Inlined, GCC gneiss typical +16% (+21.0 M),
    // dacite passed-over +19% (+6.9 M); clang norite typical +3.4% (+4.2 M).
    template <class ReadAgain, class ReadByCharacters>
    auto pastWindow(ReadAgain readAgain, ReadByCharacters readByCharacters) {
        auto [after, result] = fieldPastWindow(*this, readAgain, readByCharacters);
        *this = after;
        return result;
    }
    template <class ReadAgain, class ReadByCharacters>
    TALVERIN_OUT_OF_LINE static auto fieldPastWindow(MaskedFields line, ReadAgain readAgain,
                                                     ReadByCharacters readByCharacters) {
        if (line.window_.here != 0) {
            line.window_ = windowAt<true>(line.position(), line.end_);
            auto result = readAgain(line);
            return std::pair{line, result};
        }
        StringSource text = line.source();
        auto result = readByCharacters(text);
        line.window_ = newWindowAt(text.position(), line.end_);
        return std::pair{line, result};
    }

    // White space and a word from place `at`: the word ends at white space or the text's end.
    std::optional<bool> wordInWindow(unsigned at) {
        const unsigned start = afterWhiteSpace(at);
        const unsigned end = start + firstSet(from(window_.stops, start));
        if (end >= kLimit) {
            return std::nullopt;
        }
        moveTo(end);
        return end > start;
    }

    // The ends of the words from place `at` on, relative to it, the first `count` - 1 passed: the
    // lowest is the end of the `count`-th word. A word ends where one of its characters is
    // followed by a stop, so the ends are the stops that follow no stop.
    std::uint64_t wordEndsFrom(unsigned at, int count) const {
        const std::uint64_t stops = from(window_.stops, at);
        std::uint64_t wordEnds = stops & ~stops << 1;
        for (int i = 1; i < count; ++i) {
            wordEnds &= wordEnds - 1; // the lowest end passed
        }
        return wordEnds;
    }

    // `count` words from the current place, as that many wordInWindow would read them. False, with
    // nothing read, where the window holds fewer ends or the last reaches its limit.
    bool wordsInWindow(int count) {
        const std::uint64_t wordEnds = wordEndsFrom(window_.here, count);
        if (wordEnds == 0) {
            return false;
        }
        const unsigned end = window_.here + firstSet(wordEnds);
        if (end >= kLimit) {
            return false;
        }
        moveTo(end);
        return true;
    }

    // `count` words from the current place that are each one number, checked all at once from
    // the masks of the words' places (isOneNumberEach, number_form.h): read as that many
    // numberFormInWindow would read them. False, with nothing read, where the words do not all end
    // in the window or one is no number: they are then read one by one, which tells every other
    // case.
    bool numbersInWindow(int count) {
        const unsigned at = window_.here;
        const unsigned length = firstSet(wordEndsFrom(at, count) | std::uint64_t{1} << kLimit);
        if (at + length >= kLimit) {
            return false;
        }
        const std::uint64_t words = ~from(window_.stops, at) & ((std::uint64_t{1} << length) - 1);
        auto masksOf = [&](unsigned block) {
            return block * kMaskedCharacters < length
                       ? maskSignsAndMarks(window_.start + at + block * kMaskedCharacters)
                       : SignAndMarkMasks{};
        };
        const SignAndMarkMasks more[4] = {masksOf(0), masksOf(1), masksOf(2), masksOf(3)};
        if (!isOneNumberEach(
                words, from(window_.digits, at) & words, from(window_.points, at) & words,
                joinMasks(more[0].signs, more[1].signs, more[2].signs, more[3].signs) & words,
                joinMasks(more[0].marks, more[1].marks, more[2].marks, more[3].marks) & words)) {
            return false;
        }
        moveTo(at + length);
        return true;
    }

    // White space and a whole number from place `at`: an optional sign and digits.
    std::optional<bool> wholeNumberInWindow(unsigned at) {
        const unsigned start = afterWhiteSpace(at);
        const unsigned digitsStart = start + signAt(start);
        const unsigned digits = digitsFrom(digitsStart);
        if (digitsStart + digits >= kLimit) {
            return std::nullopt;
        }
        moveTo(digits > 0 ? digitsStart + digits : start);
        return digits > 0;
    }

    // A number's form from place `start` (see number_form.h), measured in the masks: false where
    // it may go on past kLimit, where the characters are not known.
    bool measureNumber(unsigned start, NumberForm& number) const {
        number.start = start;
        number.digitsStart = start + signAt(start);
        number.wholeDigits = digitsFrom(number.digitsStart);
        const unsigned wholeEnd = number.digitsStart + number.wholeDigits;
        number.fractionStart = wholeEnd + pointAt(wholeEnd);
        number.fractionDigits = digitsFrom(number.fractionStart);
        number.significandEnd = number.fractionStart + number.fractionDigits;
        number.end = number.significandEnd;
        if (number.significandEnd >= kLimit) {
            return false;
        }
        if (!number.hasDigits() || !exponentMarkAt(number.significandEnd)) {
            return true;
        }
        const unsigned exponentDigitsStart =
            number.significandEnd + 1 + signAt(number.significandEnd + 1);
        const unsigned exponentDigits = digitsFrom(exponentDigitsStart);
        if (exponentDigitsStart + exponentDigits >= kLimit) {
            return false;
        }
        number.end =
            exponentDigits > 0 ? exponentDigitsStart + exponentDigits : number.significandEnd;
        return true;
    }
    // Its steps: 1 where place `at` holds a sign or a point, else 0; whether it holds an exponent
    // mark; the length of the run of digits from it.
    unsigned signAt(unsigned at) const {
        return static_cast<unsigned>(isSign(static_cast<unsigned char>(window_.start[at])));
    }
    unsigned pointAt(unsigned at) const {
        return static_cast<unsigned>(from(window_.points, at) & 1);
    }
    bool exponentMarkAt(unsigned at) const {
        return isExponentMark(static_cast<unsigned char>(window_.start[at]));
    }
    unsigned digitsFrom(unsigned at) const { return firstSet(~from(window_.digits, at)); }

    // The value of a measured number's exponent part, 0 when it has none. Its digits end in the
    // window, so they are few: up to eight are read in one load (which stays within kLoad).
    std::int64_t exponentValue(const NumberForm& number) const {
        if (number.end == number.significandEnd) {
            return 0;
        }
        const char* sign = window_.start + number.significandEnd + 1;
        const char* digit = isSign(static_cast<unsigned char>(*sign)) ? sign + 1 : sign;
        const auto count = static_cast<unsigned>(window_.start + number.end - digit);
        std::int64_t value = 0;
        if (count <= sizeof(std::uint64_t)) {
            value = valueOfDigits(digit, count);
        } else {
            for (unsigned i = 0; i < count; ++i) {
                value = withExponentDigit(value, digit[i] - '0');
            }
        }
        return *sign == kMinus ? -value : value;
    }

    std::optional<bool> numberFormInWindow(unsigned at) {
        NumberForm number;
        if (!measureNumber(afterWhiteSpace(at), number)) {
            return std::nullopt;
        }
        const bool found = number.hasDigits();
        moveTo(found ? number.end : number.start);
        return found;
    }

    // Nothing where the value lies outside single precision's range: the character tier tells
    // a value too large from one that rounds to zero. Forced inline: without it GCC norite typical
    // +18% (+20.7 M), gneiss +11%, dacite +9.3%; clang norite +8.4% (+10.3 M).
    TALVERIN_INLINE std::optional<ScannedFloat> numberInWindow(unsigned at) {
        NumberForm number;
        if (!measureNumber(afterWhiteSpace(at), number)) {
            return std::nullopt;
        }
        if (!number.hasDigits()) {
            moveTo(number.start);
            return ScannedFloat{};
        }
        const char* text = window_.start;
        const bool negative = text[number.start] == kMinus;
        const std::int64_t exponent = exponentValue(number) - number.fractionDigits;
        const std::uint64_t whole = wholeOfDigits(text, number);
        const ScannedFloat value = roundDecimal(whole, exponent, negative, [&] {
            return roundTextExactly(text + number.digitsStart, text + number.end, negative);
        });
        if (value.status != NumberStatus::Value) {
            return std::nullopt;
        }
        moveTo(number.end);
        return value;
    }

    const char* end_;         // the text's end
    const char* readableEnd_; // the bytes up to it may be loaded
    Window window_;
};

} // namespace talverin
