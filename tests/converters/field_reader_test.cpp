// The readers whose event lines are scanned field by field, SPA (dacite) and RDB (gneiss): the
// same behaviours, each format's cases in its own table.
#include "converters/readers/rdb_reader.h"
#include "converters/readers/spa_reader.h"

#include "field_reader_checks.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace talverin {
namespace {

// One row of a format's event table. AcceptsItsEventLines puts the line, without a line end,
// through the format's scanLine and then, with one added, through a file.
struct LineCase {
    // Shown as the trace of a failing check, so it names the rule that the line stands for.
    const char* why;
    std::string line;
    // Optional so that it compares directly with what scanLine returns; every row of both event
    // tables sets it.
    std::optional<NueLocation> location;
};

// One format: its reader, and the lines that show what it accepts and what it passes over.
struct FieldFormat {
    const char* name;
    // A plain function pointer: the lambdas given for it capture nothing, which is what lets them
    // convert to it.
    std::optional<NueLocation> (*scanLine)(StringSource& line);
    ReadLocationBatch readLocationBatch;
    std::string workedExample;      // north 10234.5, east 5120.75, depth 1893.2
    // Must stay short: the read error test puts it in front of cutShort, and both this line and
    // the start of cutShort's last field have to fit in one block of kBlock bytes.
    std::string smallEvent;         // north 1, east 2, depth 3
    std::string longFieldsEvent;    // the worked example's location, with fields of 5000 characters
    std::vector<LineCase> events;   // lines that are events
    std::vector<std::string> other; // lines that are none
    // A line whose last needed field goes on beyond the first block of kBlock bytes after the
    // smallEvent line, while the fields within that block already look like an event.
    std::string cutShort;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// FieldFormat. Without it a failing test would print the parameter as raw bytes.
void PrintTo(const FieldFormat& format, std::ostream* out) {
    *out << format.name;
}

// The arguments come in the order of the text (north, east, depth), while the location holds
// north, up, east with up as the negated depth: here north 10234.5, up -1893.2, east 5120.75.
const NueLocation kWorked = expected("10234.5", "5120.75", "1893.2");
// Both formats' smallEvent lines give this location, and many table rows reuse the coordinates 1 2
// 3 so that they can expect it too.
const NueLocation kSmall = expected("1", "2", "3");

// The leading blank lets it follow a depth directly: "w w 0 1 2 3" has two words and four numbers,
// and with these eight the line has the twelve it needs.
const std::string kEightMore = " 1 2 3 4 5 6 7 8"; // SPA numbers 5 to 12

// An event here is two words and then twelve numbers, of which the second to fourth are north,
// east and depth. In "w w -1-2-3-4" a sign starts a new number, so -1 is the unused first one and
// the location is north -2, east -3, depth -4. Overflow rules a line out only in a coordinate:
// 1e39 passes as the first number but not as north. Text such as inf or nan is no number in any of
// the twelve places, but after the twelfth anything may follow, even glued to it as in 7.5abc.
FieldFormat spa() {
    // Rows build on this text by appending to it, so it must end with the twelfth number and no
    // blank.
    const std::string worked = "word1 word2 0.5 10234.5 5120.75 1893.2 1 2 3 4 5 6 7 8";
    return {
        .name = "Spa",
        .scanLine =
            [](StringSource& line) {
                CharacterFields<StringSource> fields(line);
                return scanSpaLine<false>(fields).event();
            },
        .readLocationBatch = readSpaLocationBatch,
        .workedExample = worked,
        .smallEvent = "w w 0 1 2 3" + kEightMore,
        .longFieldsEvent = "w w 0 " + std::string(5000, '0') + "10234.5 5120.75" +
                           std::string(5000, '0') + " 1893.2" + kEightMore,
        .events =
            {
                {"worked example", worked, kWorked},
                {"thirteen numbers: the last is ignored", worked + " 9", kWorked},
                {"anything after the twelfth number", worked + " inf the rest, 1e39", kWorked},
                {"fourteen numbers: the words may be numbers", "1 2 3 4 5 6 7 8 9 10 11 12 13 14",
                 expected("4", "5", "6")},
                {"words of any characters", "#17/03 @x,y 0 1 2 3" + kEightMore, kSmall},
                {"a NUL is part of a word", std::string("a\0b c 0 1 2 3", 13) + kEightMore, kSmall},
                {"tabs and runs of blanks", "\t w1 \t\t w2  0.5\t-7\t  8 9 " + kEightMore + " \t",
                 expected("-7", "8", "9")},
                {"exponent forms", "w w 1 -1.5e3 2E-2 +.5e+1" + kEightMore,
                 expected("-1.5e3", "2E-2", "+.5e+1")},
                {"a point without a fraction", "w w 1 5. -.25 7" + kEightMore,
                 expected("5.", "-.25", "7")},
                {"glued signs are two numbers", "w w 0.5 1.5-2.25 7" + kEightMore,
                 expected("1.5", "-2.25", "7")},
                {"glued sign right after a word", "w w -1-2-3-4" + kEightMore,
                 expected("-2", "-3", "-4")},
                {"characters glued to the twelfth number", "w w 0.5 1 2 3 4 5 6 7 8 9 10 7.5abc",
                 kSmall},
                {"hexadecimal twelfth number reads as 0", "w w 0.5 1 2 3 4 5 6 7 8 9 10 0x10",
                 kSmall},
                {"an e without digits ends the number", "w w 0.5 1 2 3 4 5 6 7 8 9 10 1e", kSmall},
                {"no range test", "w w 0 99900 1e30 -150000" + kEightMore,
                 expected("99900", "1e30", "-150000")},
                {"unused numbers may overflow", "w w 1e39 1 2 3 4 5 6 7 8 9 10 -1e39", kSmall},
                {"coordinates may underflow", "w w 0 1e-50 1e-45 -1e-50" + kEightMore,
                 expected("1e-50", "1e-45", "-1e-50")},
                {"digits beyond those that can matter",
                 "w w 0 16777217." + std::string(300, '0') + "1 1 1" + kEightMore,
                 expected("16777217." + std::string(300, '0') + "1", "1", "1")},
            },
        .other =
            {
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
                // A NUL is no white space: it does not separate two numbers.
                "w w 0.5 1" + std::string(1, '\0') + "2 3" + kEightMore + " 9",
            },
        // Within the first block this line already shows twelve numbers; its last number goes
        // on beyond the block.
        .cutShort = "w w 0 4 5 6 4 5 6 7 8 9 10 " + std::string(100, '1'),
    };
}

// An event here is three words, north, east, depth, a word, a number, a whole number and a tenth
// word. Fields need no blank between them where a number stops: in "2.5 17.5" the whole number is
// 17 and ".5" serves as the tenth word, and in "3abc" the depth is 3 and "abc" the seventh field.
// That is why 0x10 passes as the depth (0, then the word x10) but not as north, where x10 would
// have to be the east number.
FieldFormat rdb() {
    // Exactly ten fields, so the row that appends more shows that whatever follows the tenth is
    // ignored.
    const std::string worked = "word1 word2 word3 10234.5 5120.75 1893.2 word7 2.5 17 word10";
    return {
        .name = "Rdb",
        .scanLine =
            [](StringSource& line) {
                CharacterFields<StringSource> fields(line);
                return scanRdbLine<false>(fields).event();
            },
        .readLocationBatch = readRdbLocationBatch,
        .workedExample = worked,
        .smallEvent = "w w w 1 2 3 w 2.5 17 w",
        .longFieldsEvent = std::string(5000, 'w') + " w w " + std::string(5000, '0') +
                           "10234.5 5120.75" + std::string(5000, '0') + " 1893.2 " +
                           std::string(5000, 'w') + " 2.5 " + std::string(5000, '1') + " w",
        .events =
            {
                {"worked example", worked, kWorked},
                {"more than ten fields", worked + " word11 12 inf", kWorked},
                {"ten numbers", "1 2 3 4 5 6 7 8 9 10", expected("4", "5", "6")},
                {"words of any characters", "#17/03 @x,y ev:1 1 2 3 - 1e39 -9 ;", kSmall},
                {"a NUL is part of a word", std::string("a\0b c d 1 2 3 e 4 5 f", 21), kSmall},
                {"tabs and runs of blanks", "\tw1\t\tw2  w3 -7\t8 9   w7 2.5 17 w10 \t",
                 expected("-7", "8", "9")},
                {"exponent forms", "w w w -1.5e3 2E-2 +.5e+1 w 1e-3 17 w",
                 expected("-1.5e3", "2E-2", "+.5e+1")},
                {"glued signs are two numbers", "w w w 1.5-2.25 7 w 2.5 17 w",
                 expected("1.5", "-2.25", "7")},
                {"a word glued to the depth", "w w w 1 2 3abc 2.5 17 w", kSmall},
                {"hexadecimal depth reads as 0, x10 is the next word", "w w w 1 2 0x10 2.5 17 w",
                 expected("1", "2", "0")},
                {"whole number with a fraction: .5 is the tenth word", "w w w 1 2 3 w 2.5 17.5",
                 kSmall},
                {"whole number with an exponent: e2 is the tenth word", "w w w 1 2 3 w 2.5 4e2",
                 kSmall},
                {"hexadecimal whole number: 0, then x11 is the tenth word",
                 "w w w 1 2 3 w 2.5 0x11", kSmall},
                {"signed whole numbers", "w w w 1 2 3 w 2.5 -17 w", kSmall},
                {"whole number of any length", "w w w 1 2 3 w 2.5 +" + std::string(40, '9') + " w",
                 kSmall},
                {"the number before it may overflow", "w w w 1 2 3 w -1e39 17 w", kSmall},
                {"no range test", "w w w 99900 1e30 -150000 w 2.5 17 w",
                 expected("99900", "1e30", "-150000")},
                {"coordinates may underflow", "w w w 1e-50 1e-45 -1e-50 w 2.5 17 w",
                 expected("1e-50", "1e-45", "-1e-50")},
                {"digits beyond those that can matter",
                 "w w w 16777217." + std::string(300, '0') + "1 1 1 w 2.5 17 w",
                 expected("16777217." + std::string(300, '0') + "1", "1", "1")},
            },
        .other =
            {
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
                // A NUL is no white space: it does not end a number.
                "w w w 1" + std::string(1, '\0') + " 2 3 w 2.5 17 w",
            },
        // Within the first block this line already shows ten fields; its last word goes on
        // beyond the block.
        .cutShort = "w w w 4 5 6 w 2.5 17 " + std::string(100, 'w'),
    };
}

// Each TEST_P below runs once for each format. The fixture offers two routes to the same answer:
// scanText scans a line held in memory, and read takes bytes through a real file and the batch
// reader.
class FieldReader : public ::testing::TestWithParam<FieldFormat> {
protected:
    const FieldFormat& format() const { return GetParam(); }
    // The line is passed without a line end, so the scan has to cope with the text simply stopping
    // after the last field.
    std::optional<NueLocation> scanText(const std::string& line) const {
        StringSource source(line);
        return format().scanLine(source);
    }
    // The default of 16 bytes is shorter than the usual event line, so fields get split between
    // blocks: the SPA worked example with its line end has 55 bytes and needs four of them.
    std::vector<NueLocation> read(const std::string& bytes, std::size_t blockSize = 16) const {
        return readAll(format().readLocationBatch, bytes, blockSize);
    }
};

TEST_P(FieldReader, AcceptsItsEventLines) {
    for (const auto& testCase : format().events) {
        SCOPED_TRACE(testCase.why);
        // The comparison leaves no tolerance, because the expected values are the C library's
        // floats for the same text.
        EXPECT_EQ(scanText(testCase.line), testCase.location);
        // The same line read from a file, across many small blocks, gives the same.
        EXPECT_EQ(read(testCase.line + "\n"), only(testCase.location));
    }
}

TEST_P(FieldReader, PassesOverEveryOtherLine) {
    // Two lines that are no event in either format: an empty one, and one of white space only. The
    // carriage return in the second also stands for a blank line with a CR LF ending.
    std::vector<std::string> lines = {"", " \t \r"};
    lines.insert(lines.end(), format().other.begin(), format().other.end());
    for (const std::string& line : lines) {
        // These lines carry no reason of their own, so the trace shows the text itself.
        SCOPED_TRACE("line: \"" + line + "\"");
        EXPECT_EQ(scanText(line), std::nullopt);
        EXPECT_EQ(read(line + "\n"), std::vector<NueLocation>{});
    }
}

// A whole file and the locations expected from it, in file order; an empty list means that the
// file holds no event.
struct FileCase {
    const char* why;
    std::string bytes;
    std::vector<NueLocation> locations;
};

// The worked example with each field far from the one before it: numbers and words that straddle
// every block boundary.
std::string spreadOut(const std::string& line) {
    // Extraction with >> splits at runs of white space, so the fields keep their text and order
    // and only the distance between them changes.
    std::istringstream fields(line);
    std::string spread = std::string(190, ' ');
    for (std::string field; fields >> field;) {
        // Starting from 190 blanks, the first field begins at offset 190 and, being five
        // characters long, puts the second at 20195. The ten RDB fields make a line of about
        // 200000 bytes, which does not fit even the largest block size tested.
        spread += field + std::string(20000, ' ');
    }
    return spread;
}

// The rows with tails guard against resuming in the middle of a line. If the reader took an event
// and then went on from somewhere in the blanks behind it, the worked example further along the
// same line would count as a third location instead of the expected two. In the Ctrl-Z row, the
// event after the \x1a character must not appear, since that character ends the input.
TEST_P(FieldReader, ReadsEveryEventLineOfAFileInOrder) {
    const std::string& worked = format().workedExample;
    const FileCase cases[] = {
        {"empty file", "", {}},
        {"titles, blank lines and rubbish between events",
         std::string(format().name) + " events of block 1\n" + worked + "\n\n" +
             format().smallEvent + "\nrubbish\n" + worked + "\n",
         {kWorked, kSmall, kWorked}},
        {"last line without line end", "title\n" + worked, {kWorked}},
        {"CR LF line ends and Ctrl-Z",
         "title\r\n" + worked + "\r\n" + worked + "\r\n\x1a" + worked + "\r\n",
         {kWorked, kWorked}},
        {"the tail of a long event line is no event of its own",
         worked + std::string(100000, ' ') + worked + std::string(1000, 'x') + "\n" + worked + "\n",
         {kWorked, kWorked}},
        {"the tail of a long title is no event either",
         "title" + std::string(300, ' ') + worked + "\n",
         {}},
        {"fields far apart", spreadOut(worked) + "\n", {kWorked}},
        {"long fields", format().longFieldsEvent + "\n", {kWorked}},
    };
    for (const auto& testCase : cases) {
        // With 16 bytes even the worked example is split, while 65536 holds the short files whole;
        // the files with 100000 blanks or with spread fields are longer than any of the three.
        for (std::size_t blockSize : {std::size_t{16}, std::size_t{64}, std::size_t{65536}}) {
            // The inner parentheses are needed: they make a std::string first, as two plain
            // character pointers cannot be added.
            SCOPED_TRACE(testCase.why + (", blocks of " + std::to_string(blockSize)));
            EXPECT_EQ(read(testCase.bytes, blockSize), testCase.locations);
        }
    }
}

// The line cut short has the coordinates 4 5 6, unlike the 1 2 3 of the lines around it, so a
// reader that wrongly used its visible part would yield north 4, up -6, east 5 and be told apart
// from one that returned a neighbouring line.
TEST_P(FieldReader, DoesNotUseALineCutShortByAReadError) {
    const std::string first = format().smallEvent + "\n";
    const std::string& second = format().cutShort;
    // For SPA the first line takes 28 bytes and the last number starts 27 bytes into the second,
    // so 55 is below 64 and nine of its digits lie in the block; for RDB the sum is 44. An
    // assertion that stops the test, because without this the checks below would not show what
    // they are meant to.
    ASSERT_LT(first.size() + second.rfind(' ') + 1, kBlock); // the block ends inside it
    ReadErrorOutcome outcome =
        readThenFail(format().readLocationBatch, first + second + "\n" + first);
    // Shows that the file was read properly before reading was made to fail.
    EXPECT_EQ(outcome.first, kSmall);
    EXPECT_EQ(outcome.next, std::nullopt);
    // Tells the failure apart from a normal end of the input, which would also yield no location.
    EXPECT_TRUE(outcome.failed);
}

// The name function makes the tests end in /Spa and /Rdb instead of an index. GoogleTest accepts
// only letters, digits and underscores here and needs the names to differ, which limits what a
// format's name may be.
INSTANTIATE_TEST_SUITE_P(Formats, FieldReader, ::testing::Values(spa(), rdb()),
                         [](const auto& format) { return std::string(format.param.name); });

} // namespace
} // namespace talverin
