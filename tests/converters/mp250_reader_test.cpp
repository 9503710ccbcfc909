/*
 * Checks MP250 reading at two levels: parseMp250Line on single lines in memory, and
 * readMp250LocationBatch on whole files written to a scratch folder. The line table settles which
 * columns count and which numbers pass; the file tests then settle line ends, Ctrl-Z and lines
 * longer than a block. An event has a colon in columns 1 to 20, no `*` in column 1, and east,
 * north and depth in columns 20 to 41. The location holds north, up and east, so the order changes
 * and the depth changes sign.
 */
#include "converters/readers/mp250_reader.h"

#include "location_reading.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace talverin {
namespace {

// Column ruler for the lines below:
//  ....+....1....+....2....+....3....+....4....+....5...
const std::string kWorkedExample = "  17  14:02:33.51    1250.5  2310.25  845   1.2  0.35";
// Columns 1 to 20 of an event line, up to the blank in column 20 that starts the field.
const std::string kTimeColumns = "  17  14:02:33.51   ";

// An empty `location` means that the line has to be passed over; `why` names the case in a
// failure.
struct LineCase {
    const char* why;
    std::string line;
    std::optional<NueLocation> location;
};

// The worked example with no ':' but one in the given column.
std::string withColonAt(std::size_t column) {
    std::string line = "  17  14 02 33.51    1250.5  2310.25  845   1.2  0.35";
    // Columns count from 1 and string positions from 0. `column` has to lie between 1 and the
    // length of the line, 53.
    line[column - 1] = ':';
    return line;
}

TEST(Mp250Line, AcceptsEventLinesAndPassesOverTheRest) {
    const NueLocation worked{2310.25f, -845.0f, 1250.5f};
    // The limit of 99900 is tested after conversion to float. Floats of this size are 0.0078125
    // apart, so 99899.99 becomes 99899.9921875 and passes, while 99899.999 becomes 99900 and
    // fails. The field ends at column 41 even inside a number: in `845.25` the digits 845 fill
    // columns 39 to 41, and the depth is 845.
    const LineCase cases[] = {
        {"worked example", kWorkedExample, worked},
        {"columns after 41 do not matter", kWorkedExample + " anything at all", worked},
        {"comment line", "*" + kWorkedExample.substr(1), std::nullopt},
        {"blank before * makes no comment", "  *7  14:02:33.51    1250.5  2310.25  845", worked},
        {"no colon", "  17  14 02 33.51    1250.5  2310.25  845", std::nullopt},
        {"colon only right of column 20", "  17  14 02 33.51    1250.5: 2310.25  845",
         std::nullopt},
        {"colon in column 20 starts the field", "  17  14 02 33.51  :1250.5  2310.25  845",
         std::nullopt},
        {"colon in column 20, field on", "                   :", std::nullopt},
        // The colon test reads columns 1-16 and 5-20: a colon in either run alone.
        {"colon in column 1", withColonAt(1), worked},
        {"colon in column 17", withColonAt(17), worked},
        {"colon in column 20, 20 columns", "  17  14 02 33.51  :", std::nullopt},
        {"short line", "12:34", std::nullopt},
        {"blank line", "", std::nullopt},
        {"two numbers", "  17  14:02:33.51    1250.5  2310.25      ", std::nullopt},
        {"four numbers give the first three", kTimeColumns + "1 2 3 4", NueLocation{2, -3, 1}},
        {"depth cut at column 41", "  17  14:02:33.51    1250.5  2310.25  845.25",
         NueLocation{2310.25f, -845.0f, 1250.5f}},
        {"99899.99 passes", kTimeColumns + "99899.99 1 1", NueLocation{1, -1, 99899.99f}},
        {"99899.999 is 99900", kTimeColumns + "99899.999 1 1", std::nullopt},
        {"99900 fails", kTimeColumns + "1 99900 1", std::nullopt},
        {"depth of 99900 fails", kTimeColumns + "1 1 99900", std::nullopt},
        {"no lower bound", kTimeColumns + "-5e6 1 -150000", NueLocation{1, 150000, -5e6f}},
        {"glued sign", kTimeColumns + "1.5-2.25 3", NueLocation{-2.25f, -3, 1.5f}},
        {"overflow", kTimeColumns + "1 1e39 3", std::nullopt},
        {"not a number", kTimeColumns + "1 inf 3", std::nullopt},
        {"zero depth", kTimeColumns + "1 2 0", NueLocation{2, -0.0f, 1}},
        {"NUL in the field is no white space", kTimeColumns + std::string("1\0 2 3", 6),
         std::nullopt},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.why);
        EXPECT_EQ(parseMp250Line(testCase.line), testCase.location);
    }
}

std::vector<NueLocation> readAll(const std::string& bytes) {
    test_support::ScratchFolder folder;
    test_support::writeFileBytes(folder / "events.grc", bytes);
    // Blocks of 64 bytes are little longer than the worked example with its 53, so a second event
    // line soon crosses a block boundary.
    return readAllLocations(readMp250LocationBatch, (folder / "events.grc").string(), 64);
}

TEST(Mp250Reader, ReadsEveryEventLineInOrder) {
    const NueLocation worked{2310.25f, -845.0f, 1250.5f};
    EXPECT_EQ(readAll(""), std::vector<NueLocation>{});
    EXPECT_EQ(readAll("* header\n" + kWorkedExample + "\n\nrubbish\n" + kWorkedExample + "\n"),
              (std::vector<NueLocation>{worked, worked}));
}

TEST(Mp250Reader, UsesALastLineWithoutLineEnd) {
    EXPECT_EQ(readAll(kWorkedExample),
              (std::vector<NueLocation>{NueLocation{2310.25f, -845.0f, 1250.5f}}));
}

TEST(Mp250Reader, HonoursCrLfAndCtrlZ) {
    const NueLocation worked{2310.25f, -845.0f, 1250.5f};
    // The second event starts at byte 55 and so runs across the end of the first block. The third
    // stands behind Ctrl-Z and must not be read.
    EXPECT_EQ(
        readAll(kWorkedExample + "\r\n" + kWorkedExample + "\r\n\x1a" + kWorkedExample + "\r\n"),
        (std::vector<NueLocation>{worked, worked}));
}

TEST(Mp250Reader, JudgesALongLineOnceOnItsFirstColumns) {
    // The tail of a long line never becomes an event of its own, however it looks.
    std::string padding(200, ' ');
    // The second event starts at column 254, far outside the columns that count, and in a later
    // block than the first. A reader that took the rest of the line for a new one would report it.
    std::string longLine = kWorkedExample + padding + kWorkedExample + std::string(100000, 'x');
    std::string longComment = "*" + padding + kWorkedExample;
    // Two lines, one location: the `*` in column 1 rules out the whole second line, including the
    // event at its end.
    EXPECT_EQ(readAll(longLine + "\n" + longComment + "\n"),
              (std::vector<NueLocation>{NueLocation{2310.25f, -845.0f, 1250.5f}}));
}

} // namespace
} // namespace talverin
