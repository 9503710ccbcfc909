/*
 * Checks how SPA event lists turn into locations, from single lines in a string up to whole files
 * and a read that fails partway. An event line has two words and at least twelve numbers, of which
 * the second, third and fourth are north, east and depth; whatever follows the twelfth is ignored.
 * Each line case runs through scanSpaLine on a string and readSpaLocation on a file, so that block
 * boundaries cannot change the result. Lines that do not fit are passed over without ending the
 * file.
 */
#include "converters/readers/spa_reader.h"

#include "field_reader_checks.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace talverin {
namespace {

const std::string kWorkedExample = "word1 word2 0.5 10234.5 5120.75 1893.2 1 2 3 4 5 6 7 8";
// The leading blank lets it follow a depth directly: "w w 0 1 2 3" plus this text has two words
// and 4 + 8 = 12 numbers.
const std::string kEightMore = " 1 2 3 4 5 6 7 8"; // numbers 5 to 12

struct LineCase {
    const char* why;
    // Keeps its own length, so the case built with a length of 13 holds its NUL and the text
    // behind it; a C string would end at the NUL.
    std::string line;
    std::optional<NueLocation> location;
};

std::optional<NueLocation> scanText(const std::string& line) {
    StringSource source(line);
    return scanSpaLine(source);
}

TEST(SpaLine, AcceptsTwoWordsAndTwelveNumbers) {
    // Numbers need no blank between them when a sign starts the next: -1-2-3-4 is the first
    // number, then north -2, east -3 and depth -4. Values are not limited in range, so 99900 is a
    // coordinate like any other. The text 16777217.00...01 lies just above the midpoint of the
    // floats 16777216 and 16777218, so its last digit decides that it rounds up.
    const LineCase cases[] = {
        {"worked example", kWorkedExample, expected("10234.5", "5120.75", "1893.2")},
        {"thirteen numbers: the last is ignored", kWorkedExample + " 9",
         expected("10234.5", "5120.75", "1893.2")},
        {"anything after the twelfth number", kWorkedExample + " inf the rest, 1e39",
         expected("10234.5", "5120.75", "1893.2")},
        {"fourteen numbers: the words may be numbers", "1 2 3 4 5 6 7 8 9 10 11 12 13 14",
         expected("4", "5", "6")},
        {"words of any characters", "#17/03 @x,y 0 1 2 3" + kEightMore, expected("1", "2", "3")},
        {"a NUL is part of a word", std::string("a\0b c 0 1 2 3", 13) + kEightMore,
         expected("1", "2", "3")},
        {"tabs and runs of blanks", "\t w1 \t\t w2  0.5\t-7\t  8 9 " + kEightMore + " \t",
         expected("-7", "8", "9")},
        {"exponent forms", "w w 1 -1.5e3 2E-2 +.5e+1" + kEightMore,
         expected("-1.5e3", "2E-2", "+.5e+1")},
        {"a point without a fraction", "w w 1 5. -.25 7" + kEightMore, expected("5.", "-.25", "7")},
        {"glued signs are two numbers", "w w 0.5 1.5-2.25 7" + kEightMore,
         expected("1.5", "-2.25", "7")},
        {"glued sign right after a word", "w w -1-2-3-4" + kEightMore, expected("-2", "-3", "-4")},
        {"characters glued to the twelfth number", "w w 0.5 1 2 3 4 5 6 7 8 9 10 7.5abc",
         expected("1", "2", "3")},
        {"hexadecimal twelfth number reads as 0", "w w 0.5 1 2 3 4 5 6 7 8 9 10 0x10",
         expected("1", "2", "3")},
        {"an e without digits ends the number", "w w 0.5 1 2 3 4 5 6 7 8 9 10 1e",
         expected("1", "2", "3")},
        {"no range test", "w w 0 99900 1e30 -150000" + kEightMore,
         expected("99900", "1e30", "-150000")},
        {"unused numbers may overflow", "w w 1e39 1 2 3 4 5 6 7 8 9 10 -1e39",
         expected("1", "2", "3")},
        {"coordinates may underflow", "w w 0 1e-50 1e-45 -1e-50" + kEightMore,
         expected("1e-50", "1e-45", "-1e-50")},
        {"digits beyond those that can matter",
         "w w 0 16777217." + std::string(300, '0') + "1 1 1" + kEightMore,
         expected("16777217." + std::string(300, '0') + "1", "1", "1")},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.why);
        EXPECT_EQ(scanText(testCase.line), testCase.location);
        // The same line read from a file, across many small blocks, gives the same.
        EXPECT_EQ(readAll(readSpaLocation, testCase.line + "\n"), only(testCase.location));
    }
}

TEST(SpaLine, PassesOverEveryOtherLine) {
    // The twelfth number may have text glued to it, but an earlier one may not: 7.5abc as the
    // eleventh leaves abc where the twelfth must start. Numbers that are not used may overflow,
    // yet inf and nan are refused there too, because they are not read as numbers at all.
    const char* notAnEvent[] = {
        "",
        " \t \r",
        "SPA event list, block 1",
        "word1 word2",
        "word1",
        "date time event north east depth m1 m2 m3 m4 m5 m6 m7 m8",
        "w w 0.5 10234.5 5120.75 1893.2 1 2 3 4 5 6 7",
        "w w 0.5 north 5120.75 1893.2 1 2 3 4 5 6 7 8",
        "w w 0.5 1 2 3 4 5 6 7 8 9 7.5abc 12",
        "w w 0.5 1 2 3 4 5 6 7 8 9 10 -",
        "w w 0.5 1e39 2 3 4 5 6 7 8 9 10 11",
        "w w 0.5 1 -1e39 3 4 5 6 7 8 9 10 11",
        "w w 0.5 1 2 1e39 4 5 6 7 8 9 10 11",
        "w w 0.5 inf 2 3 4 5 6 7 8 9 10 11",
        "w w 0.5 1 nan 3 4 5 6 7 8 9 10 11",
        "w w 0.5 1 2 -infinity 4 5 6 7 8 9 10 11",
        "w w inf 1 2 3 4 5 6 7 8 9 10 11",
        "w w 0.5 1 2 3 4 5 6 nan 8 9 10 11",
        "w w 0.5 0x10 2 3 4 5 6 7 8 9 10 11",
        "w w 0.5 1 2 3, 4 5 6 7 8 9 10 11",
        "w w 0.5 . 2 3 4 5 6 7 8 9 10 11",
    };
    for (const std::string line : notAnEvent) {
        SCOPED_TRACE("line: \"" + line + "\"");
        EXPECT_EQ(scanText(line), std::nullopt);
        EXPECT_EQ(readAll(readSpaLocation, line + "\n"), std::vector<NueLocation>{});
    }
    // A NUL is no white space: it does not separate two numbers.
    std::string withNul = "w w 0.5 1" + std::string(1, '\0') + "2 3" + kEightMore + " 9";
    // The extra 9 makes the test strict. If the NUL were dropped, 1 and 2 would join to 12 and
    // twelve numbers would still remain; if it were a blank, there would be thirteen. Either way
    // the line would pass, so only the NUL itself can cause the refusal.
    EXPECT_EQ(scanText(withNul), std::nullopt);
    EXPECT_EQ(readAll(readSpaLocation, withNul + "\n"), std::vector<NueLocation>{});
}

struct FileCase {
    const char* why;
    std::string bytes;
    std::vector<NueLocation> locations;
};

TEST(SpaReader, ReadsEveryEventLineOfAFileInOrder) {
    const NueLocation worked = expected("10234.5", "5120.75", "1893.2");
    const NueLocation small = expected("1", "2", "3");
    // Fields far apart, and numbers that straddle every block boundary, are read whole.
    std::string spread = std::string(190, ' ') + "word1";
    for (const char* field :
         {"word2", "0.5", "10234.5", "5120.75", "1893.2", "1", "2", "3", "4", "5", "6", "7", "8"}) {
        spread += std::string(20000, ' ') + field;
    }
    // In the long title case, title and word1 serve as the two words and word2 then stands where a
    // number must. The copy of the event behind the blanks would be valid if scanning started
    // again within the line, so the empty list shows that it does not.
    const FileCase cases[] = {
        {"empty file", "", {}},
        {"titles, blank lines and rubbish between events",
         "SPA events of block 1\n" + kWorkedExample + "\n\nw w 0 1 2 3" + kEightMore +
             "\nrubbish\n" + kWorkedExample + "\n",
         {worked, small, worked}},
        {"last line without line end", "title\n" + kWorkedExample, {worked}},
        {"CR LF line ends and Ctrl-Z",
         "title\r\n" + kWorkedExample + "\r\n" + kWorkedExample + "\r\n\x1a" + kWorkedExample +
             "\r\n",
         {worked, worked}},
        {"the tail of a long event line is no event of its own",
         kWorkedExample + std::string(100000, ' ') + kWorkedExample + std::string(1000, 'x') +
             "\n" + kWorkedExample + "\n",
         {worked, worked}},
        {"the tail of a long title is no event either",
         "title" + std::string(300, ' ') + kWorkedExample + "\n",
         {}},
        {"fields far apart", spread + "\n", {worked}},
        {"long numbers",
         "w w 0 " + std::string(5000, '0') + "10234.5 5120.75" + std::string(5000, '0') +
             " 1893.2" + kEightMore + "\n",
         {worked}},
    };
    for (const auto& testCase : cases) {
        // The worked line has 54 characters: it needs several blocks of 16, can fit in one of 64,
        // and in blocks of 65536 several events are at hand together.
        for (std::size_t blockSize : {std::size_t{16}, std::size_t{64}, std::size_t{65536}}) {
            SCOPED_TRACE(testCase.why + (", blocks of " + std::to_string(blockSize)));
            EXPECT_EQ(readAll(readSpaLocation, testCase.bytes, blockSize), testCase.locations);
        }
    }
}

TEST(SpaReader, DoesNotUseALineCutShortByAReadError) {
    const std::string first = "w w 0 1 2 3" + kEightMore + "\n";
    // Within the first block this line already shows twelve numbers; its last number goes on
    // beyond the block.
    const std::string second = "w w 0 4 5 6 4 5 6 7 8 9 10 " + std::string(100, '1') + "\n";
    // The last number starts at offset 28 + 26 + 1 = 55 and must do so within the first block;
    // otherwise the line would look incomplete anyway and its refusal would prove nothing.
    ASSERT_LT(first.size() + second.rfind(' ') + 1, kBlock); // the block ends inside it
    ReadErrorOutcome outcome = readThenFail(readSpaLocation, first + second + first);
    EXPECT_EQ(outcome.first, expected("1", "2", "3"));
    EXPECT_EQ(outcome.next, std::nullopt);
    EXPECT_TRUE(outcome.failed);
}

} // namespace
} // namespace talverin
