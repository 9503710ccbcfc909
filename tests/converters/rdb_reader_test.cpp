#include "converters/readers/rdb_reader.h"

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

// Reads every location of a file holding `bytes`, in blocks of `blockSize` bytes, and checks that
// the reading ended without a read error.
std::vector<NueLocation> readAll(const std::string& bytes, std::size_t blockSize = 16) {
    ScratchFolder folder;
    writeFileBytes(folder / "events.rdb", bytes);
    auto file = openForReading((folder / "events.rdb").string());
    EXPECT_TRUE(file.has_value());
    TextReader input(std::move(*file), blockSize);
    std::vector<NueLocation> locations;
    while (auto location = readRdbLocation(input)) {
        locations.push_back(*location);
    }
    EXPECT_FALSE(input.failed());
    return locations;
}

std::vector<NueLocation> only(const std::optional<NueLocation>& location) {
    return location ? std::vector<NueLocation>{*location} : std::vector<NueLocation>{};
}

TEST(RdbLine, AcceptsTenFieldsOfTheirKinds) {
    const NueLocation worked = expected("10234.5", "5120.75", "1893.2");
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
        EXPECT_EQ(readAll(testCase.line + "\n"), only(testCase.location));
    }
}

TEST(RdbLine, PassesOverEveryOtherLine) {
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
    for (const std::string line : notAnEvent) {
        SCOPED_TRACE("line: \"" + line + "\"");
        EXPECT_EQ(scanText(line), std::nullopt);
        EXPECT_EQ(readAll(line + "\n"), std::vector<NueLocation>{});
    }
    // A NUL is no white space: it does not end a number.
    std::string withNul = "w w w 1" + std::string(1, '\0') + " 2 3 w 2.5 17 w";
    EXPECT_EQ(scanText(withNul), std::nullopt);
    EXPECT_EQ(readAll(withNul + "\n"), std::vector<NueLocation>{});
}

TEST(RdbReader, ReadsEveryEventLineInOrder) {
    const NueLocation worked = expected("10234.5", "5120.75", "1893.2");
    EXPECT_EQ(readAll(""), std::vector<NueLocation>{});
    EXPECT_EQ(readAll("RDB events of block 1\n" + kWorkedExample + "\n\nw w w 1 2 3 w 4 5 w\n" +
                      "rubbish\n" + kWorkedExample + "\n"),
              (std::vector<NueLocation>{worked, expected("1", "2", "3"), worked}));
}

TEST(RdbReader, UsesALastLineWithoutLineEnd) {
    EXPECT_EQ(readAll("title\n" + kWorkedExample),
              std::vector<NueLocation>{expected("10234.5", "5120.75", "1893.2")});
}

TEST(RdbReader, HonoursCrLfAndCtrlZ) {
    const NueLocation worked = expected("10234.5", "5120.75", "1893.2");
    EXPECT_EQ(readAll("title\r\n" + kWorkedExample + "\r\n" + kWorkedExample + "\r\n\x1a" +
                      kWorkedExample + "\r\n"),
              (std::vector<NueLocation>{worked, worked}));
}

TEST(RdbReader, JudgesALongLineOnceAndWhole) {
    const NueLocation worked = expected("10234.5", "5120.75", "1893.2");
    // The tail of a long line never becomes an event of its own, however it looks.
    const std::string longEvent =
        kWorkedExample + std::string(100000, ' ') + kWorkedExample + std::string(1000, 'x');
    const std::string longTitle = "title" + std::string(300, ' ') + kWorkedExample;
    // Fields far apart, long words, and numbers that straddle every block boundary, are read
    // whole.
    std::string spread = std::string(190, ' ') + "word1";
    for (const std::string field :
         {"word2", "word3", "10234.5", "5120.75", "1893.2", "word7", "2.5", "17", "word10"}) {
        spread += std::string(20000, ' ') + field;
    }
    const std::string longFields = std::string(5000, 'w') + " w w " + std::string(5000, '0') +
                                   "10234.5 5120.75" + std::string(5000, '0') + " 1893.2 " +
                                   std::string(5000, 'w') + " 2.5 " + std::string(5000, '1') + " w";
    for (std::size_t blockSize : {std::size_t{16}, std::size_t{64}, std::size_t{65536}}) {
        SCOPED_TRACE(blockSize);
        EXPECT_EQ(
            readAll(longEvent + "\n" + longTitle + "\n" + spread + "\n" + longFields, blockSize),
            (std::vector<NueLocation>{worked, worked, worked}));
    }
}

TEST(RdbReader, DoesNotUseALineCutShortByAReadError) {
    ScratchFolder folder;
    const std::string first = "w w w 1 2 3 w 2.5 17 w\n";
    // Within the first block of 64 bytes this line already shows ten fields; its last word goes
    // on beyond the block.
    const std::string second = "w w w 4 5 6 w 2.5 17 " + std::string(100, 'w') + "\n";
    writeFileBytes(folder / "events.rdb", first + second + first);
    const int descriptor = ::open((folder / "events.rdb").c_str(), O_RDONLY);
    ASSERT_GE(descriptor, 0);
    TextReader input(FileHandle(descriptor), 64);
    EXPECT_EQ(readRdbLocation(input), expected("1", "2", "3"));

    // From here on every read of the input fails, as reading a folder does.
    const int folderDescriptor = ::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folderDescriptor, 0);
    ASSERT_GE(::dup2(folderDescriptor, descriptor), 0);
    ::close(folderDescriptor);
    EXPECT_EQ(readRdbLocation(input), std::nullopt);
    EXPECT_TRUE(input.failed());
}

} // namespace
} // namespace talverin
