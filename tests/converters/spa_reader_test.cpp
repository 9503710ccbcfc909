#include "converters/readers/spa_reader.h"

#include "support/program_run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <iomanip>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace talverin {

void PrintTo(const NueLocation& location, std::ostream* out) {
    *out << std::setprecision(9) << "{north " << location.north << ", up " << location.up
         << ", east " << location.east << "}";
}

namespace {

using testing::ScratchFolder;
using testing::writeFileBytes;

// The C library's reading of the same text is the reference for every value.
float cValue(const std::string& text) {
    return std::strtof(text.c_str(), nullptr);
}
NueLocation expected(const std::string& north, const std::string& east, const std::string& depth) {
    return {cValue(north), -cValue(depth), cValue(east)};
}

const std::string kWorkedExample = "word1 word2 0.5 10234.5 5120.75 1893.2 1 2 3 4 5 6 7 8";
const std::string kEightMore = " 1 2 3 4 5 6 7 8"; // numbers 5 to 12

struct LineCase {
    const char* why;
    std::string line;
    std::optional<NueLocation> location;
};

std::optional<NueLocation> scanText(const std::string& line) {
    StringSource source(line);
    return scanSpaLine(source);
}

// Reads every location of a file holding `bytes`, in blocks of `blockSize` bytes, and checks that
// the reading ended without a read error.
std::vector<NueLocation> readAll(const std::string& bytes, std::size_t blockSize = 16) {
    ScratchFolder folder;
    writeFileBytes(folder / "events.spa", bytes);
    auto file = openForReading((folder / "events.spa").string());
    EXPECT_TRUE(file.has_value());
    TextReader input(std::move(*file), blockSize);
    std::vector<NueLocation> locations;
    while (auto location = readSpaLocation(input)) {
        locations.push_back(*location);
    }
    EXPECT_FALSE(input.failed());
    return locations;
}

std::vector<NueLocation> only(const std::optional<NueLocation>& location) {
    return location ? std::vector<NueLocation>{*location} : std::vector<NueLocation>{};
}

TEST(SpaLine, AcceptsTwoWordsAndTwelveNumbers) {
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
        EXPECT_EQ(readAll(testCase.line + "\n"), only(testCase.location));
    }
}

TEST(SpaLine, PassesOverEveryOtherLine) {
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
        EXPECT_EQ(readAll(line + "\n"), std::vector<NueLocation>{});
    }
    // A NUL is no white space: it does not separate two numbers.
    std::string withNul = "w w 0.5 1" + std::string(1, '\0') + "2 3" + kEightMore + " 9";
    EXPECT_EQ(scanText(withNul), std::nullopt);
    EXPECT_EQ(readAll(withNul + "\n"), std::vector<NueLocation>{});
}

TEST(SpaReader, ReadsEveryEventLineInOrder) {
    const NueLocation worked = expected("10234.5", "5120.75", "1893.2");
    EXPECT_EQ(readAll(""), std::vector<NueLocation>{});
    EXPECT_EQ(readAll("SPA events of block 1\n" + kWorkedExample + "\n\nw w 0 1 2 3" + kEightMore +
                      "\nrubbish\n" + kWorkedExample + "\n"),
              (std::vector<NueLocation>{worked, expected("1", "2", "3"), worked}));
}

TEST(SpaReader, UsesALastLineWithoutLineEnd) {
    EXPECT_EQ(readAll("title\n" + kWorkedExample),
              std::vector<NueLocation>{expected("10234.5", "5120.75", "1893.2")});
}

TEST(SpaReader, HonoursCrLfAndCtrlZ) {
    const NueLocation worked = expected("10234.5", "5120.75", "1893.2");
    EXPECT_EQ(readAll("title\r\n" + kWorkedExample + "\r\n" + kWorkedExample + "\r\n\x1a" +
                      kWorkedExample + "\r\n"),
              (std::vector<NueLocation>{worked, worked}));
}

TEST(SpaReader, JudgesALongLineOnceAndWhole) {
    const NueLocation worked = expected("10234.5", "5120.75", "1893.2");
    // The tail of a long line never becomes an event of its own, however it looks.
    const std::string longEvent =
        kWorkedExample + std::string(100000, ' ') + kWorkedExample + std::string(1000, 'x');
    const std::string longTitle = "title" + std::string(300, ' ') + kWorkedExample;
    // Fields far apart, and numbers that straddle every block boundary, are read whole.
    std::string spread = std::string(190, ' ') + "word1";
    for (const char* field :
         {"word2", "0.5", "10234.5", "5120.75", "1893.2", "1", "2", "3", "4", "5", "6", "7", "8"}) {
        spread += std::string(20000, ' ') + field;
    }
    const std::string longNumbers = "w w 0 " + std::string(5000, '0') + "10234.5 " + "5120.75" +
                                    std::string(5000, '0') + " 1893.2" + kEightMore;
    for (std::size_t blockSize : {std::size_t{16}, std::size_t{64}, std::size_t{65536}}) {
        SCOPED_TRACE(blockSize);
        EXPECT_EQ(
            readAll(longEvent + "\n" + longTitle + "\n" + spread + "\n" + longNumbers, blockSize),
            (std::vector<NueLocation>{worked, worked, worked}));
    }
}

TEST(SpaReader, DoesNotUseALineCutShortByAReadError) {
    ScratchFolder folder;
    const std::string first = "w w 0 1 2 3" + kEightMore + "\n";
    // Within the first block of 64 bytes this line already shows twelve numbers; its last number
    // goes on beyond the block.
    const std::string second = "w w 0 4 5 6 4 5 6 7 8 9 10 " + std::string(100, '1') + "\n";
    writeFileBytes(folder / "events.spa", first + second + first);
    const int descriptor = ::open((folder / "events.spa").c_str(), O_RDONLY);
    ASSERT_GE(descriptor, 0);
    TextReader input(FileHandle(descriptor), 64);
    EXPECT_EQ(readSpaLocation(input), expected("1", "2", "3"));

    // From here on every read of the input fails, as reading a folder does.
    const int folderDescriptor = ::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folderDescriptor, 0);
    ASSERT_GE(::dup2(folderDescriptor, descriptor), 0);
    ::close(folderDescriptor);
    EXPECT_EQ(readSpaLocation(input), std::nullopt);
    EXPECT_TRUE(input.failed());
}

} // namespace
} // namespace talverin
