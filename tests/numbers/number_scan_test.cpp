#include "numbers/number_scan.h"

#include "numbers/masked_fields.h"

#include "support/scanned_texts.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

namespace talverin {
namespace {

using test_support::OneByOneSource;
using test_support::TextInBuffer;

struct FormCase {
    std::string text;
    NumberStatus status;
    std::size_t consumed; // characters taken by a number, white space before it included
};

TEST(NumberScan, FormsThatAreAndAreNotNumbers) {
    const FormCase cases[] = {
        {"12", NumberStatus::Value, 2},
        {"12abc", NumberStatus::Value, 2},
        {"-0.5", NumberStatus::Value, 4},
        {"+.5", NumberStatus::Value, 3},
        {"5.", NumberStatus::Value, 2},
        {".5e3x", NumberStatus::Value, 4},
        {"1.5e3", NumberStatus::Value, 5},
        {"2E-2", NumberStatus::Value, 4},
        {"1e", NumberStatus::Value, 1},
        {"1e+", NumberStatus::Value, 1},
        {"1e+x", NumberStatus::Value, 1},
        {"1e-7", NumberStatus::Value, 4},
        {"1.5-2.25", NumberStatus::Value, 3},
        // Exponent parts that begin near, at and past the sixteenth character.
        {"1.000000000000e12 ", NumberStatus::Value, 17},
        {"1.0000000000000e12 ", NumberStatus::Value, 18},
        {"1.0000000000000e+12 ", NumberStatus::Value, 19},
        {"1.0000000000000ex ", NumberStatus::Value, 15},
        {"1.00000000000000e12 ", NumberStatus::Value, 19},
        {".00000000000000e999909", NumberStatus::Value, 22},
        {"0x10", NumberStatus::Value, 1},
        {" \t\v\f\r\n7", NumberStatus::Value, 7},
        {"1e39", NumberStatus::Overflow, 4},
        {"-1e39", NumberStatus::Overflow, 5},
        {"", NumberStatus::NoNumber, 0},
        {"   ", NumberStatus::NoNumber, 3},
        {".", NumberStatus::NoNumber, 0},
        {"-", NumberStatus::NoNumber, 0},
        {"+-1", NumberStatus::NoNumber, 0},
        {"-.e1", NumberStatus::NoNumber, 0},
        {"e5", NumberStatus::NoNumber, 0},
        {"inf", NumberStatus::NoNumber, 0},
        {"-infinity", NumberStatus::NoNumber, 0},
        {"nan", NumberStatus::NoNumber, 0},
        {"abc", NumberStatus::NoNumber, 0},
        {std::string("\0"
                     "1",
                     2),
         NumberStatus::NoNumber, 0},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE("text: \"" + testCase.text + "\"");
        const TextInBuffer inBuffer(testCase.text);
        const std::string rest = testCase.text.substr(testCase.consumed);
        StringSource expectedRest(rest);
        // Both readings stop where the number ends: the rest of the text begins there.
        auto expectRest = [&](const StringSource& after) {
            for (std::size_t i = 0; i < 4; ++i) {
                EXPECT_EQ(after.peek(i), expectedRest.peek(i));
            }
        };
        StringSource after(testCase.text);
        EXPECT_EQ(scanFloat(after).status, testCase.status);
        expectRest(after);
        StringSource skipped(testCase.text);
        EXPECT_EQ(skipFloat(skipped), testCase.status != NumberStatus::NoNumber);
        expectRest(skipped);
        MaskedFields<4> window(inBuffer.source());
        EXPECT_EQ(window.scanNumber().status, testCase.status) << "in a window";
        expectRest(window.source());
        MaskedFields<4> windowSkipped(inBuffer.source());
        EXPECT_EQ(windowSkipped.skipNumber(), testCase.status != NumberStatus::NoNumber);
        expectRest(windowSkipped.source());
    }
}

// The C library's reading of a valid form is the reference; compared bit for bit.
void expectSameAsStrtof(const std::string& text) {
    const float reference = std::strtof(text.c_str(), nullptr);
    const TextInBuffer inBuffer(text);
    StringSource source(text);
    MaskedFields<4> window(inBuffer.source());
    for (const ScannedFloat scanned : {scanFloat(source), window.scanNumber()}) {
        if (std::isinf(reference)) {
            EXPECT_EQ(scanned.status, NumberStatus::Overflow) << text;
            continue;
        }
        ASSERT_EQ(scanned.status, NumberStatus::Value) << text;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(scanned.value),
                  std::bit_cast<std::uint32_t>(reference))
            << text << ": got " << std::hexfloat << scanned.value << ", expected " << reference;
    }
}

TEST(NumberScan, RoundsBoundaryValuesAsTheCLibraryDoes) {
    const char* cases[] = {
        "99899.99",
        "99899.999",
        "99900",
        "99899.9921875",
        "0",
        "-0",
        "0.0e5",
        "-0e-99999999",
        "3.4028234663852886e38",
        "3.4028235e38",
        "3.40282356779733661637e38",
        "3.4028236e38",
        "1e38",
        "1e-38",
        "1.1754943e-38",
        "1.17549421e-38",
        "1e-40",
        "1.4e-45",
        "1e-45",
        "7.006492321624085e-46",
        "7.0064923216240854e-46",
        "7.1e-46",
        "7e-46",
        "1e-46",
        "1e-50",
        "-1e-50",
        "16777217",
        "16777219",
        "33554435",
        "123456789",
        "0.1",
        "0.3",
        "2.5e-7",
        "1e99999999999999999999",
        "1e-99999999999999999999",
        "4294967296.5",
        "0.00000000000000000000000000000000000000000000000000001e50",
    };
    for (const char* text : cases) {
        expectSameAsStrtof(text);
    }
}

TEST(NumberScan, KeepsRoundingRightForVeryLongNumbers) {
    // A tie between two floats written out exactly, then nudged by a digit far behind it.
    std::string tie = "16777217"; // halfway between 16777216 and 16777218: rounds to even
    expectSameAsStrtof(tie + "." + std::string(400, '0'));
    expectSameAsStrtof(tie + "." + std::string(400, '0') + "1");
    expectSameAsStrtof(std::string(300, '0') + tie + std::string(300, '0') + "e-300");
    expectSameAsStrtof("0." + std::string(500, '0') + "123e480");
    expectSameAsStrtof(std::string(600, '9'));
}

// A field read through a window as the character by character reading reads it, ending where it
// ends.
void expectSameInWindowAndOneByOne(const std::string& field) {
    const TextInBuffer inBuffer(field);
    MaskedFields<4> inPlace(inBuffer.source());
    OneByOneSource reference(field);
    const ScannedFloat a = inPlace.scanNumber();
    const ScannedFloat b = scanFloat(reference);
    EXPECT_EQ(a.status, b.status) << field;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(a.value), std::bit_cast<std::uint32_t>(b.value))
        << field;
    EXPECT_EQ(inPlace.source().atHand().size(), reference.atHand().size()) << field;
}

// Numbers that end in a window but do not round in one step: many
// digits, large whole numbers, powers of ten beyond 10^10, values out of range; with and without
// a sign, a point at either end, an exponent of any form. Read in a window as the C library reads
// them, ending where the character by character reading ends.
TEST(NumberScan, RoundsShortTextsBeyondTheOneStepAsTheCLibraryDoes) {
    for (const std::string text :
         {"123456789", "+99899.999", "-12345.6789", "16777217", "0.000000001", "1234567.891",
          ".123456789", "123456789.", "1.5e12", "-7E-15", "+3.4028235e38", "3.4028236e38", "1e39",
          "1e-39", "1.4e-45", "7e-46", "-1e-50", "9.99999999e+04", "0000000000001",
          // Halfway between two single-precision values, exactly and nearly.
          "-16777219", "16777217.0000001", "16777216.9999999", "3355443.3e1"}) {
        expectSameAsStrtof(text);
        expectSameInWindowAndOneByOne(" " + text);
        expectSameInWindowAndOneByOne("  " + text + " 5");
    }
}

// Nine to sixteen digits and powers of ten around the exact range of double precision: the
// rounding through double precision, and where it must leave the value to the exact conversion.
TEST(NumberScan, RoundsManyDigitsAsTheCLibraryDoes) {
    std::mt19937_64 random(1222);
    char text[64];
    for (int i = 0; i < 200000; ++i) {
        const int digits = static_cast<int>(random() % 8) + 9;
        std::uint64_t whole = random() % 9 + 1;
        for (int d = 1; d < digits; ++d) {
            whole = whole * 10 + random() % 10;
        }
        const int exponent = static_cast<int>(random() % 61) - 30 - digits;
        std::snprintf(text, sizeof text, "%llue%d", static_cast<unsigned long long>(whole),
                      exponent);
        expectSameAsStrtof(text);
    }
}

// A number whose digits and point take nine to sixteen characters is read in a window as one whole
// number from two loads: the point at every place of either half, leading and trailing zeros,
// whole numbers at and past 2^53, ties, exponents; as the C library and the character by
// character reading read them, ending where the latter ends.
TEST(NumberScan, RoundsNineToSixteenCharactersAsTheCLibraryDoes) {
    for (const std::string text :
         {"1234567890123456",   ".123456789012345", "123456789012345.",    "1234567.890123456",
          "12345678.9012345",   "123456789.012345", "0000000000000001",    "00000000.0000001",
          "9007199254740991",   "9007199254740992", "9007199254740993",    "9999999999999999",
          "16777217.0000000",   "16777217.0000001", "-1677721.70000000e1", "+33554435.0",
          "0015.0000",          "123456.789",       "0.000000000",         "-0.00000000e5",
          "99899.9990",         "1.5000000E+003",   ".00000000000000001",  "12345678901234567",
          "1234567890.123e-30", "123456789e30"}) {
        expectSameAsStrtof(text);
        expectSameInWindowAndOneByOne(" " + text + " 5");
    }
    // Every place of the point in runs of nine to sixteen characters.
    const std::string digits = "9876543210123456";
    for (std::size_t length = 9; length <= 16; ++length) {
        expectSameAsStrtof(digits.substr(0, length));
        for (std::size_t at = 0; at < length; ++at) {
            const std::string text =
                digits.substr(0, at) + "." + digits.substr(at, length - 1 - at);
            expectSameAsStrtof(text);
            expectSameInWindowAndOneByOne(text + "e-3 1");
        }
    }
}

TEST(NumberScan, RoundsRandomLongNumbersAsTheCLibraryDoes) {
    std::mt19937_64 random(1640);
    for (int i = 0; i < 200000; ++i) {
        const std::string text = test_support::randomNumberText(random, 1, 16);
        expectSameAsStrtof(text);
        expectSameInWindowAndOneByOne(std::string(random() % 3, ' ') + text + " 1");
    }
}

TEST(NumberScan, MatchesTheCLibraryOnRandomAndHalfwayValues) {
    std::mt19937_64 random(20261222);
    char text[128];
    for (int i = 0; i < 200000; ++i) {
        // A random finite float, its exact halfway point to the next one, and a value next to it.
        auto bits = static_cast<std::uint32_t>(random());
        float value = std::bit_cast<float>(bits);
        if (!std::isfinite(value) || !std::isfinite(std::nextafter(value, INFINITY))) {
            continue;
        }
        double halfway = (static_cast<double>(value) + std::nextafter(value, INFINITY)) / 2;
        std::snprintf(text, sizeof text, "%.60e", halfway);
        expectSameAsStrtof(text);
        std::snprintf(text, sizeof text, "%.*g", static_cast<int>(random() % 12 + 1), halfway);
        expectSameAsStrtof(text);
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
        expectSameAsStrtof(text);
    }
    std::uniform_real_distribution<double> coordinate(-2e5, 2e5);
    for (int i = 0; i < 100000; ++i) {
        std::snprintf(text, sizeof text, "%.*f", static_cast<int>(random() % 6),
                      coordinate(random));
        expectSameAsStrtof(text);
    }
}

// Halfway points between two floats written with 14 to 16 significant digits: their whole is
// below 2^53, and rounded to double many land exactly on the halfway point, from which rounding
// to single again would go the wrong way for some of them (the cases in the table do).
TEST(NumberScan, RoundsNearTiesThroughDoubleAsTheCLibraryDoes) {
    for (const std::string text : {"5.285356007516384e-02", "-8.190983200073242e+01",
                                   "8.91401619185217e-08", "2.237336064499891e+35"}) {
        expectSameAsStrtof(text);
        expectSameInWindowAndOneByOne(" " + text + " 5");
    }
    std::mt19937_64 random(20270102);
    char text[64];
    for (int i = 0; i < 100000; ++i) {
        const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        if (!std::isfinite(value) || !std::isfinite(std::nextafter(value, INFINITY))) {
            continue;
        }
        const double halfway = (static_cast<double>(value) + std::nextafter(value, INFINITY)) / 2;
        std::snprintf(text, sizeof text, "%.*e", static_cast<int>(random() % 3) + 13, halfway);
        expectSameAsStrtof(text);
    }
}

TEST(NumberScan, WholeNumbersAndWords) {
    StringSource field9("17.5 x");
    EXPECT_TRUE(skipWholeNumber(field9));
    EXPECT_EQ(field9.peek(), '.');
    EXPECT_TRUE(skipWord(field9));
    EXPECT_EQ(field9.peek(), ' ');
    StringSource signedNumber("  -123456789012345678901234567890");
    EXPECT_TRUE(skipWholeNumber(signedNumber));
    EXPECT_EQ(signedNumber.peek(), kEndOfText);
    for (const char* notWhole : {"+", "-x", ".5", "", "  ", "abc"}) {
        StringSource source(notWhole);
        EXPECT_FALSE(skipWholeNumber(source)) << notWhole;
    }
    StringSource blank(" \t ");
    EXPECT_FALSE(skipWord(blank));
    StringSource withNul(std::string_view("a\0b c", 5));
    EXPECT_TRUE(skipWord(withNul));
    EXPECT_EQ(withNul.peek(), ' ');
}

TEST(NumberScan, WordsEndAtWhiteSpaceOnly) {
    // Every byte value inside words of every length up to past two blocks, ended by each kind of
    // white space or by the end of the text.
    for (int inside = 0; inside < 256; ++inside) {
        if (isWhiteSpace(inside)) {
            continue;
        }
        for (std::size_t length = 1; length <= 20; ++length) {
            for (std::size_t at = 0; at < length; ++at) {
                std::string word(length, 'w');
                word[at] = static_cast<char>(inside);
                for (const char* end : {" ", "\t", "\n", "\v", "\f", "\r", ""}) {
                    const std::string text = word + end + "next";
                    ASSERT_EQ(wordLength(text),
                              std::string_view(end).empty() ? text.size() : length)
                        << "byte " << inside << " at " << at << " of " << length;
                }
            }
        }
    }
}

} // namespace
} // namespace talverin
