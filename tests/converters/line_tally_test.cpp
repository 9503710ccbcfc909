// What the record readers tell of each line for the conversion report: its verdict, the same
// through both tiers (a line whole in the block, a line read through the reader) and the same
// events as the plain reading; and how a list of lines is named.
#include "converters/common/conversion_driver.h"
#include "converters/common/conversion_report.h"
#include "converters/common/line_tally.h"
#include "converters/readers/mp250_reader.h"
#include "converters/readers/rdb_reader.h"
#include "converters/readers/spa_reader.h"

#include "location_reading.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talverin {
namespace {

using enum LineVerdict;

TEST(LineList, NamesTheFirstFiveLinesAndCountsTheRest) {
    const auto listOf = [](std::vector<std::uint64_t> lines) {
        LineList list;
        for (std::uint64_t line : lines) {
            list.add(line);
        }
        return list.describe();
    };
    EXPECT_EQ(listOf({}), "");
    EXPECT_EQ(listOf({4}), "(line 4)");
    EXPECT_EQ(listOf({4, 9}), "(lines 4, 9)");
    EXPECT_EQ(listOf({4, 9, 12, 13, 20}), "(lines 4, 9, 12, 13, 20)");
    EXPECT_EQ(listOf({4, 9, 12, 13, 20, 21}), "(lines 4, 9, 12, 13, 20 and 1 more)");
    // The driver adds a batch's lines after the reader's: the list keeps the smallest.
    EXPECT_EQ(listOf({30, 31, 32, 33, 34, 35, 2, 40, 1}), "(lines 1, 2, 30, 31, 32 and 4 more)");
}

// The report's own words, from a tally and the points written: every line but the reasons' comes
// from the points, the decimals their text writes and the Ctrl-Z; coordinates far from 1 are read
// back the long way.
TEST(ConversionReport, TellsTheRangesTheRoundingAndTheCtrlZ) {
    ConversionReport report;
    LineTally& lines = report.lines();
    lines.passed(Blank);
    lines.passed(Blank);
    lines.event(0); // line 3
    for (int i = 0; i < 3; ++i) {
        lines.passed(Comment);
    }
    lines.event(1); // line 7
    const NueLocation points[] = {{6543210.5f, 1.2345678e30f, 1.2345678e-20f},
                                  {1250.5f, -845.0f, 3.3e-20f}};
    report.pointsWritten(points);
    for (std::size_t i = 0; i < 2; ++i) {
        PointDecimals decimals;
        char text[kMaxPointLineLength];
        WrittenDecimal* next = decimals.data();
        layPointLine(text, points[i],
                     [&next](char* at, float value) { return formatNumber(at, value, *next++); });
        report.pointText(points[i], decimals, lines.lineOfEvent(i));
    }
    report.endedByCtrlZ(1);
    EXPECT_EQ(report.text(kRdbMissingFields),
              "- 7 lines read: 2 points written, 5 lines passed over\n"
              "  - 2 blank lines (lines 1, 2)\n"
              "  - 3 comment lines (lines 4, 5, 6)\n"
              "- points from north 1250.5 to 6.54321e+06, up -845 to 1.23457e+30, east 1.23457e-20 "
              "to 3.3e-20\n"
              "- 3 coordinates rounded to the points file's six significant digits, by up to "
              "2.2e+24 (line 3)\n"
              "- a Ctrl-Z ended the input in line 8; 1 byte after it was not read\n");
    EXPECT_EQ(report.pointsWritten(), 2u);
}

struct VerdictCase {
    std::string line;
    LineVerdict verdict;
};

struct Reader {
    const char* name;
    ReadLocationBatch read;
    TallyLocationBatch tally;
    std::vector<VerdictCase> cases;
};

void PrintTo(const Reader& reader, std::ostream* out) {
    *out << reader.name;
}

// An MP250 line whose coordinate field, columns 20 to 41, holds `field`.
std::string mp250(const std::string& field) {
    return "  17  14:02:33.51  " + field + std::string(22 - field.size(), ' ') + "  1.2";
}

const std::string kSpaTail = " 5 6 7 8 9 10 11 12"; // numbers 5 to 12

const Reader kReaders[] = {
    {"Mp250",
     readMp250LocationBatch,
     tallyMp250LocationBatch,
     {
         {mp250("  1250.5  2310.25  845"), Event},
         {"", Blank},
         {" \t\r\x0b\x0c ", Blank},
         {std::string(60, ' '), Blank},
         {std::string(50, ' ') + "x", NoEventMark},
         {"*", Comment},
         {"* 14:02:33.51    1250.5  2310.25  845", Comment},
         {"*" + std::string(40, ' '), Comment},
         {" * 14 02", NoEventMark},
         {"no colon before column 21 :  1 2 3", NoEventMark},
         {"12:30", NoEventFields},
         {std::string(19, ' ') + ":1 2 3", NoEventFields},
         {mp250("  1250.5  2310.25"), NoEventFields},
         {mp250("  1e39  2310.25"), NoEventFields}, // the form first: the depth is missing
         {mp250("  99900  2310.25"), NoEventFields},
         {mp250("  1e39  2310.25  99950"), BeyondSingle},
         {mp250("  99950  2310.25  1e39"), BeyondSingle},
         {mp250("  1250.5  99900  845"), AtCoordinateLimit},
         {mp250("  -1e38  99899.999  1"), AtCoordinateLimit},
         {mp250("  1 2 3") + std::string(5000, 'x'), Event},
     }},
    {"Spa",
     readSpaLocationBatch,
     tallySpaLocationBatch,
     {
         {"w w 0 1 2 3" + kSpaTail, Event},
         {"", Blank},
         {"\t \r ", Blank},
         {std::string(5000, ' '), Blank},
         {"title", NoEventFields},
         {"w w 0 1 2 3 5 6 7 8 9 10 11", NoEventFields},
         {"w w 0 1e39 2 3 5 6 7 8 9 10 11", NoEventFields}, // the form first
         {"w w 0 1 2 x" + kSpaTail, NoEventFields},
         {"w w 0 1e39 2 3" + kSpaTail, BeyondSingle},
         {"w w 0 1 2 -1e39" + kSpaTail, BeyondSingle},
         {"w w 1e39 1 2 3" + kSpaTail + " 1e39", Event}, // unused numbers may overflow
         {"w w 0 " + std::string(5000, '1') + " 2 3" + kSpaTail, BeyondSingle},
         {"w w 0 1 2 3" + kSpaTail + " " + std::string(5000, 'y'), Event},
     }},
    {"Rdb",
     readRdbLocationBatch,
     tallyRdbLocationBatch,
     {
         {"w w w 1 2 3 w 2.5 17 w", Event},
         {"", Blank},
         {" \r\t", Blank},
         {std::string(5000, '\t'), Blank},
         {"date time id north east depth kind magnitude count station", NoEventFields},
         {"w w w 1 2 3 w 2.5 17", NoEventFields},
         {"w w w 1e39 2 3 w 2.5 x17 w", NoEventFields}, // the form first
         {"w w w 1 1e39 3 w 2.5 17 w", BeyondSingle},
         {"w w w 1 2 3 w -1e39 17 w", Event}, // the number after the depth may overflow
         {"w w w 1 2 3 w 2.5 17 " + std::string(5000, 'w'), Event},
     }},
};

class TalliedReading : public ::testing::TestWithParam<Reader> {
protected:
    const Reader& reader() const { return GetParam(); }
    std::string file(const std::string& bytes) {
        test_support::writeFileBytes(folder / "events", bytes);
        return (folder / "events").string();
    }
    // The tallied reading of `bytes` in blocks of `blockSize`: its events, and its tally.
    std::vector<NueLocation> tallied(const std::string& bytes, std::size_t blockSize,
                                     LineTally& tally) {
        auto opened = openForReading(file(bytes));
        EXPECT_TRUE(opened.has_value());
        TextReader input(std::move(*opened), blockSize);
        std::vector<NueLocation> events;
        for (std::size_t count = kLocationBatch; count == kLocationBatch;) {
            NueLocation batch[kLocationBatch];
            count = reader().tally(input, std::span(batch), tally);
            events.insert(events.end(), batch, batch + count);
        }
        EXPECT_FALSE(input.failed());
        return events;
    }

    test_support::ScratchFolder folder;
};

// Block sizes that send a line through either tier: whole in the block, or through the reader.
const std::size_t kBlockSizes[] = {16, 64, TextReader::kDefaultBlockSize};

TEST_P(TalliedReading, GivesEachLineItsVerdictThroughBothTiers) {
    for (const VerdictCase& c : reader().cases) {
        SCOPED_TRACE(c.line.substr(0, 60));
        for (const std::string ending : {"\n", "\r\n", ""}) {
            for (std::size_t blockSize : kBlockSizes) {
                SCOPED_TRACE(blockSize);
                LineTally tally;
                const std::vector<NueLocation> events = tallied(c.line + ending, blockSize, tally);
                const std::uint64_t lines = c.line.empty() && ending.empty() ? 0 : 1;
                EXPECT_EQ(tally.linesRead(), lines);
                if (lines == 0) {
                    continue;
                }
                EXPECT_EQ(events.size(), c.verdict == Event ? 1u : 0u);
                if (c.verdict != Event) {
                    EXPECT_EQ(tally.passedFor(c.verdict).count(), 1u);
                    EXPECT_EQ(tally.passedFor(c.verdict).describe(), "(line 1)");
                }
                EXPECT_EQ(events, readAllLocations(reader().read, file(c.line + ending), 16));
            }
        }
    }
}

// The whole table as one file: the same events as the plain reading, and every line counted once.
TEST_P(TalliedReading, CountsEveryLineOnceAndGivesThePlainReadingsEvents) {
    std::string bytes;
    std::uint64_t events = 0;
    for (const VerdictCase& c : reader().cases) {
        bytes += c.line + "\n";
        events += c.verdict == Event ? 1 : 0;
    }
    for (std::size_t blockSize : kBlockSizes) {
        SCOPED_TRACE(blockSize);
        LineTally tally;
        const std::vector<NueLocation> read = tallied(bytes, blockSize, tally);
        EXPECT_EQ(read, readAllLocations(reader().read, file(bytes), blockSize));
        EXPECT_EQ(read.size(), events);
        EXPECT_EQ(tally.linesRead(), reader().cases.size());
        EXPECT_EQ(tally.linesPassedOver() + events, tally.linesRead());
        EXPECT_FALSE(tally.lastLineIsUnended());
    }
    LineTally unended;
    tallied(bytes + "x", TextReader::kDefaultBlockSize, unended);
    EXPECT_TRUE(unended.lastLineIsUnended());
}

INSTANTIATE_TEST_SUITE_P(EveryReader, TalliedReading, ::testing::ValuesIn(kReaders),
                         [](const ::testing::TestParamInfo<Reader>& test) {
                             return std::string(test.param.name);
                         });

} // namespace
} // namespace talverin
