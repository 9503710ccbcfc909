#include "numbers/masked_fields.h"

#include "support/scanned_texts.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace talverin {
namespace {

using test_support::OneByOneSource;
using test_support::TextInBuffer;

// A line's last field, LastWord, ends the reading: wordFollows leaves the place unspecified.
// WordsFirstAlone are three words with the first read alone.
enum class Field {
    Word,
    Float,
    WholeNumber,
    Value,
    ThreeWords,
    LastWord,
    FourFloats,
    WordsFirstAlone
};
constexpr int kFields = 8;

constexpr int kThreeWords = 3;
constexpr int kFourFloats = 4;

// The reference for skipLeadingWords: word after word.
bool skipWordsOneByOne(OneByOneSource& source, int count) {
    for (int i = 0; i < count; ++i) {
        if (!skipWord(source)) {
            return false;
        }
    }
    return true;
}

// The reference for skipNumbers: number after number.
bool skipFloatsOneByOne(OneByOneSource& source, int count) {
    for (int i = 0; i < count; ++i) {
        if (!skipFloat(source)) {
            return false;
        }
    }
    return true;
}

// Reads `field` from both tiers and checks that they agree: the result, the value bit for bit,
// and where the field ends.
template <class Line>
void expectSameField(Line& masked, OneByOneSource& reference, Field field) {
    switch (field) {
    case Field::Word:
        ASSERT_EQ(masked.skipWord(), skipWord(reference));
        break;
    case Field::Float:
        ASSERT_EQ(masked.skipNumber(), skipFloat(reference));
        break;
    case Field::WholeNumber:
        ASSERT_EQ(masked.skipWholeNumber(), skipWholeNumber(reference));
        break;
    case Field::ThreeWords:
        ASSERT_EQ(masked.skipLeadingWords(kThreeWords, false) == LeadingWords::All,
                  skipWordsOneByOne(reference, kThreeWords));
        break;
    case Field::WordsFirstAlone: {
        const LeadingWords expected = !skipWord(reference) ? LeadingWords::None
                                      : skipWordsOneByOne(reference, kThreeWords - 1)
                                          ? LeadingWords::All
                                          : LeadingWords::Some;
        ASSERT_EQ(masked.skipLeadingWords(kThreeWords, true), expected);
        break;
    }
    case Field::FourFloats:
        ASSERT_EQ(masked.skipNumbers(kFourFloats), skipFloatsOneByOne(reference, kFourFloats));
        break;
    case Field::LastWord:
        ASSERT_EQ(masked.wordFollows(), skipWord(reference));
        return;
    case Field::Value: {
        const ScannedFloat a = masked.scanNumber();
        const ScannedFloat b = scanFloat(reference);
        ASSERT_EQ(a.status, b.status);
        ASSERT_EQ(std::bit_cast<std::uint32_t>(a.value), std::bit_cast<std::uint32_t>(b.value));
        break;
    }
    }
    ASSERT_EQ(masked.source().atHand().size(), reference.atHand().size());
}

// Reads `fields` from `text`, in a buffer, through a window of `Blocks` blocks.
template <unsigned Blocks>
void expectSameFields(const std::string& text, const std::vector<Field>& fields) {
    SCOPED_TRACE("text: \"" + text + "\", " + std::to_string(Blocks) + " blocks");
    const TextInBuffer inBuffer(text);
    MaskedFields<Blocks> masked(inBuffer.source());
    OneByOneSource reference(text);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        SCOPED_TRACE("field " + std::to_string(i));
        expectSameField(masked, reference, fields[i]);
        if (::testing::Test::HasFatalFailure() || fields[i] == Field::LastWord) {
            return; // nothing is read after the last word
        }
    }
}

struct LineCase {
    std::string text;
    std::vector<Field> fields;
};

// Fields that end at, just before and just past the window's top place (63 in a window of 64,
// 31 in one of 32), white space running to it, numbers too long for the one-step rounding, and
// the forms that end a number early.
TEST(MaskedFields, ReadsFieldsAtTheWindowsEdgesAsCharacterByCharacter) {
    using enum Field;
    const std::string to62(62, 'w');
    const std::string blanks62(62, ' ');
    const LineCase cases[] = {
        {to62, {Word, Word}},
        {to62 + "x", {Word, Word}},
        {to62 + "xy z", {Word, Word}},
        {blanks62 + "1", {Float, Float}},
        {blanks62 + " 1", {Value, Word}},
        {blanks62 + "  ", {Word, Value}},
        {std::string(60, ' ') + "12e5 7", {Value, Value}},
        {std::string(59, ' ') + "1.5e+07", {Value, Word}},
        {std::string(60, ' ') + "1e+", {Value, Word}},
        {std::string(61, ' ') + "-.5", {Value}},
        {std::string(63, ' ') + "+", {Value, Word}},
        {std::string(29, ' ') + "123 4", {Value, WholeNumber}},
        {std::string(30, '7') + " 8", {Float, Value}},
        {std::string(70, '9'), {Value}},
        {std::string(40, '0') + "1.5", {Value}},
        {"123456789 1234567890123456789 12345678901234567890 0.1000000000000000055511",
         {Value, Value, Value, Value}},
        {"16777217 -16777219 3355443.3e1 1e39 -1e39 1e-50 -0e99 7e-46",
         {Value, Value, Value, Value, Value, Value, Value, Value}},
        {"1.2.3 1..2 .e1 -.e1 +-1 5. x 0x10",
         {Value, Value, Value, Value, Word, Float, Value, Value, Word, Float, Word}},
        {"-17.5x 17.5 -9 +",
         {WholeNumber, Word, WholeNumber, Word, WholeNumber, WholeNumber, WholeNumber}},
        {"1e0000000000000000005 2E-000000000000000000001", {Value, Value}},
        {std::string("a\0b 1\0", 6), {Word, Value, Word, Word}},
        {"\t\v\f\r\n7 \x85 8", {Value, Word, Value}},
        // Three words at once: ending just before and at the top place, fewer than three, and
        // after a field that ends inside a word.
        {"a bb ccc " + std::string(50, 'd') + " e", {ThreeWords, ThreeWords}},
        {"a bb " + std::string(56, 'c') + " e", {ThreeWords, Word}},
        {"a bb " + std::string(57, 'c') + " e", {ThreeWords, Word}},
        {"  a b", {ThreeWords, Word}},
        {"  a b", {WordsFirstAlone, Word}},
        {"   ", {WordsFirstAlone}},
        {"a bb " + std::string(57, 'c') + " e", {WordsFirstAlone, Word}},
        {"17.5x y z w", {WholeNumber, ThreeWords, Word}},
        {std::string(62, ' ') + "ab c d", {ThreeWords}},
        // Four numbers at once: each a word of its own in every form, and the forms that are not
        // one number a word (a second point, a sign inside, a mark without digits, no digit).
        {"1 -2.5 +.5e-3 7E+08 x", {FourFloats, Word}},
        {"5. .5 0e0 12345678901234567890 9", {FourFloats, Float}},
        {" 1e5 2e+5 3E-05 4.e1 5", {FourFloats, Float}},
        {"1.2.3 4 5 6 7", {FourFloats, Float}},
        {"1 2-3 4 5 6", {FourFloats, Float}},
        {"1 2 3e 4 5", {FourFloats, Float, Word}},
        {"1 2 3e+ 4 5", {FourFloats, Float, Word}},
        {"1 . 3 4 5", {FourFloats, Float}},
        {"1 +e5 3 4 5", {FourFloats, Float}},
        {"1 .e5 3 4 5", {FourFloats, Float}},
        {"1 2 3e5.5 4 5", {FourFloats, Float}},
        {"1 2 3e5e5 4 5", {FourFloats, Float}},
        {"1 2 3e-+5 4 5", {FourFloats, Float}},
        {"1 -- 3 4 5", {FourFloats, Float}},
        {"1 2 3 4x 5", {FourFloats, Word}},
        {"1 2 3", {FourFloats}},
        {std::string(40, ' ') + "1 2 3 4444444444444444444 5", {FourFloats, Float}},
        // A last word that begins before the top place, at it, past the text's end.
        {std::string(61, ' ') + "ab", {LastWord}},
        {std::string(63, ' ') + "a", {LastWord}},
        {std::string(40, ' '), {LastWord}},
        {"x" + std::string(70, ' ') + "y", {Word, LastWord}},
    };
    for (const auto& testCase : cases) {
        expectSameFields<4>(testCase.text, testCase.fields);
        expectSameFields<2>(testCase.text, testCase.fields);
    }
}

// Numbers of nine to sixteen digits and point, rounded in the window from two loads, at every
// place in it: the point in either half, leading zeros, exponents, the window's top place.
TEST(MaskedFields, ReadsLongNumbersAsCharacterByCharacter) {
    using enum Field;
    std::mt19937_64 random(16);
    for (int i = 0; i < 20000; ++i) {
        const std::string number = test_support::randomNumberText(random, 9, 16);
        const std::string text = std::string(random() % 64, ' ') + number + " -" + number;
        expectSameFields<4>(text, {Value, Value});
        expectSameFields<2>(text, {Value, Value});
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
    }
}

// A number that ends where the text does is not continued by the point and digits that follow it
// in the buffer.
TEST(MaskedFields, EndsANumberAtTheTextsEndBeforeAPointInTheBuffer) {
    const std::string buffer = "12 34.5" + std::string(200, '5');
    for (const std::size_t length : {std::size_t{2}, std::size_t{5}}) {
        const StringSource line({buffer.data(), length}, buffer.data() + buffer.size());
        MaskedFields<4> masked(line);
        OneByOneSource reference(std::string_view(buffer.data(), length));
        SCOPED_TRACE("length " + std::to_string(length));
        expectSameField(masked, reference, Field::Value);
        expectSameField(masked, reference, Field::Float);
        expectSameField(masked, reference, Field::Value);
    }
}

// Field after field on texts made of the characters that matter, with runs long enough to cross
// windows at every place.
TEST(MaskedFields, ReadsRandomLinesAsCharacterByCharacter) {
    constexpr std::string_view kAlphabet = "0123456789000000....++--eeEE      \t\r\nx/:";
    std::mt19937_64 random(11);
    for (int i = 0; i < 100000; ++i) {
        std::string text;
        const std::size_t length = random() % 160;
        while (text.size() < length) {
            const auto pick = random() % 8;
            text += pick == 0   ? std::string(random() % 40, "0123456789"[random() % 10])
                    : pick == 1 ? std::string(random() % 40, ' ')
                                : std::string(1, kAlphabet[random() % kAlphabet.size()]);
        }
        std::vector<Field> fields(random() % 20);
        for (auto& field : fields) {
            field = static_cast<Field>(random() % kFields);
        }
        expectSameFields<4>(text, fields);
        expectSameFields<2>(text, fields);
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
    }
}

} // namespace
} // namespace talverin
