/*
 * Checks how RDB event lists turn into locations: single lines held in a string, whole files read
 * in blocks of several sizes, and a file whose reading fails partway. An event line has three
 * words, north, east and depth, a word, a number, a whole number and a tenth word; text after that
 * is ignored. The line tests put each text through both scanRdbLine and readRdbLocation, which
 * must agree. A line that does not fit gives no location, and reading goes on with the next line.
 */
#include "converters/readers/rdb_reader.h"

#include "field_reader_checks.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace talverin {
namespace {

// Has just the ten fields an event needs; without word10 the same text is among the refused lines
// below.
const std::string kWorkedExample = "word1 word2 word3 10234.5 5120.75 1893.2 word7 2.5 17 word10";

struct LineCase {
    const char* why;
    std::string line;
    std::optional<NueLocation> location;
};

std::optional<NueLocation> scanText(const std::string& line) {
    StringSource source(line);
    return scanRdbLine(source);
}

TEST(RdbLine, AcceptsTenFieldsOfTheirKinds) {
    const NueLocation worked = expected("10234.5", "5120.75", "1893.2");
    // A number ends at the first character that cannot continue it, and the next field starts
    // right there, blank or not. So 0x10 as depth gives 0, with x10 as the seventh field, and a
    // final 17.5 gives 17, with .5 as the tenth. Only the coordinates must fit a float: the eighth
    // field may be -1e39.
    const LineCase cases[] = {
        {"worked example", kWorkedExample, worked},
        {"more than ten fields", kWorkedExample + " word11 12 inf", worked},
        {"ten numbers", "1 2 3 4 5 6 7 8 9 10", expected("4", "5", "6")},
        {"words of any characters", "#17/03 @x,y ev:1 1 2 3 - 1e39 -9 ;", expected("1", "2", "3")},
        {"a NUL is part of a word", std::string("a\0b c d 1 2 3 e 4 5 f", 21),
         expected("1", "2", "3")},
        {"tabs and runs of blanks", "\tw1\t\tw2  w3 -7\t8 9   w7 2.5 17 w10 \t",
         expected("-7", "8", "9")},
        {"exponent forms", "w w w -1.5e3 2E-2 +.5e+1 w 1e-3 17 w",
         expected("-1.5e3", "2E-2", "+.5e+1")},
        {"glued signs are two numbers", "w w w 1.5-2.25 7 w 2.5 17 w",
         expected("1.5", "-2.25", "7")},
        {"a word glued to the depth", "w w w 1 2 3abc 2.5 17 w", expected("1", "2", "3")},
        {"hexadecimal depth reads as 0, x10 is the next word", "w w w 1 2 0x10 2.5 17 w",
         expected("1", "2", "0")},
        {"whole number with a fraction: .5 is the tenth word", "w w w 1 2 3 w 2.5 17.5",
         expected("1", "2", "3")},
        {"whole number with an exponent: e2 is the tenth word", "w w w 1 2 3 w 2.5 4e2",
         expected("1", "2", "3")},
        {"hexadecimal whole number: 0, then x11 is the tenth word", "w w w 1 2 3 w 2.5 0x11",
         expected("1", "2", "3")},
        {"signed whole numbers", "w w w 1 2 3 w 2.5 -17 w", expected("1", "2", "3")},
        {"whole number of any length", "w w w 1 2 3 w 2.5 +" + std::string(40, '9') + " w",
         expected("1", "2", "3")},
        {"the number before it may overflow", "w w w 1 2 3 w -1e39 17 w", expected("1", "2", "3")},
        {"no range test", "w w w 99900 1e30 -150000 w 2.5 17 w",
         expected("99900", "1e30", "-150000")},
        {"coordinates may underflow", "w w w 1e-50 1e-45 -1e-50 w 2.5 17 w",
         expected("1e-50", "1e-45", "-1e-50")},
        {"digits beyond those that can matter",
         "w w w 16777217." + std::string(300, '0') + "1 1 1 w 2.5 17 w",
         expected("16777217." + std::string(300, '0') + "1", "1", "1")},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.why);
        EXPECT_EQ(scanText(testCase.line), testCase.location);
        // The same line read from a file, across many small blocks, gives the same.
        EXPECT_EQ(readAll(readRdbLocation, testCase.line + "\n"), only(testCase.location));
    }
}

TEST(RdbLine, PassesOverEveryOtherLine) {
    // Glued text fails where a number must follow: 0x10 as north reads as 0 and leaves x10 in the
    // place of east. The ninth field needs a digit at once or right after its sign, which refuses
    // .5, a lone + and "- 5". As a coordinate 1e39 is refused, being above the largest float,
    // about 3.4e38.
    const char* notAnEvent[] = {
        "",
        " \t \r",
        "RDB event list, block 1",
        "date time id north east depth kind magnitude count station",
        "word1 word2 word3 10234.5 5120.75 1893.2 word7 2.5 17",
        "word1 word2 word3 10234.5 5120.75 1893.2 word7 2.5",
        "w w w north 2 3 w 2.5 17 w",
        "w w w 1 east 3 w 2.5 17 w",
        "w w w 1 2 depth w 2.5 17 w",
        "w w w 1 2 3 w number 17 w",
        "w w w 1 2 3 w 2.5 x17 w",
        "w w w 1 2 3 w 2.5 .5 w",
        "w w w 1 2 3 w 2.5 + w",
        "w w w 1 2 3 w 2.5 - 5 w",
        "w w w 1e39 2 3 w 2.5 17 w",
        "w w w 1 -1e39 3 w 2.5 17 w",
        "w w w 1 2 1e39 w 2.5 17 w",
        "w w w inf 2 3 w 2.5 17 w",
        "w w w 1 nan 3 w 2.5 17 w",
        "w w w 1 2 -infinity w 2.5 17 w",
        "w w w 1 2 3 w nan 17 w",
        "w w w 0x10 2 3 w 2.5 17 w",
        "w w w 1 2 3 w 0x10 17 w",
    };
    // The conversion from const char* stops at a NUL, so the line that holds one cannot stand in
    // the table and is built after the loop.
    for (const std::string line : notAnEvent) {
        SCOPED_TRACE("line: \"" + line + "\"");
        EXPECT_EQ(scanText(line), std::nullopt);
        EXPECT_EQ(readAll(readRdbLocation, line + "\n"), std::vector<NueLocation>{});
    }
    // A NUL is no white space: it does not end a number.
    std::string withNul = "w w w 1" + std::string(1, '\0') + " 2 3 w 2.5 17 w";
    EXPECT_EQ(scanText(withNul), std::nullopt);
    EXPECT_EQ(readAll(readRdbLocation, withNul + "\n"), std::vector<NueLocation>{});
}

struct FileCase {
    const char* why;
    std::string bytes;
    std::vector<NueLocation> locations;
};

TEST(RdbReader, ReadsEveryEventLineOfAFileInOrder) {
    const NueLocation worked = expected("10234.5", "5120.75", "1893.2");
    const NueLocation small = expected("1", "2", "3");
    // Fields far apart, and numbers and words that straddle every block boundary, are read whole.
    std::string spread = std::string(190, ' ') + "word1";
    // Nine gaps of 20000 blanks make the line longer than the largest block, 65536. The first word
    // covers offsets 190 to 194, so a block boundary at 192, a multiple of both 16 and 64, cuts
    // it.
    for (const char* field :
         {"word2", "word3", "10234.5", "5120.75", "1893.2", "word7", "2.5", "17", "word10"}) {
        spread += std::string(20000, ' ') + field;
    }
    // Some cases hold more copies of the event than locations: a copy after Ctrl-Z is not read,
    // and a copy that follows a complete event on the same line is skipped up to the line end.
    const FileCase cases[] = {
        {"empty file", "", {}},
        {"titles, blank lines and rubbish between events",
         "RDB events of block 1\n" + kWorkedExample + "\n\nw w w 1 2 3 w 4 5 w\nrubbish\n" +
             kWorkedExample + "\n",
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
        {"long words and numbers",
         std::string(5000, 'w') + " w w " + std::string(5000, '0') + "10234.5 5120.75" +
             std::string(5000, '0') + " 1893.2 " + std::string(5000, 'w') + " 2.5 " +
             std::string(5000, '1') + " w\n",
         {worked}},
    };
    for (const auto& testCase : cases) {
        for (std::size_t blockSize : {std::size_t{16}, std::size_t{64}, std::size_t{65536}}) {
            // The parentheses make the right-hand side a std::string first; without them two C
            // strings would be added, which does not compile.
            SCOPED_TRACE(testCase.why + (", blocks of " + std::to_string(blockSize)));
            EXPECT_EQ(readAll(readRdbLocation, testCase.bytes, blockSize), testCase.locations);
        }
    }
}

TEST(RdbReader, DoesNotUseALineCutShortByAReadError) {
    const std::string first = "w w w 1 2 3 w 2.5 17 w\n";
    // Within the first block this line already shows ten fields; its last word goes on beyond
    // the block.
    const std::string second = "w w w 4 5 6 w 2.5 17 " + std::string(100, 'w') + "\n";
    // The long word starts at offset 23 + 20 + 1 = 44. With a smaller kBlock the first block would
    // show no tenth field and the checks below would prove nothing, so the test stops here.
    ASSERT_LT(first.size() + second.rfind(' ') + 1, kBlock); // the block ends inside it
    ReadErrorOutcome outcome = readThenFail(readRdbLocation, first + second + first);
    EXPECT_EQ(outcome.first, expected("1", "2", "3"));
    // An empty result does not say why there is no event; the failed flag tells the error from an
    // ordinary end.
    EXPECT_EQ(outcome.next, std::nullopt);
    EXPECT_TRUE(outcome.failed);
}

} // namespace
} // namespace talverin
