// Passing over runs of empty lines: the run search against a plain byte-by-byte reading, and the
// reader's lines with the runs skipped against its lines read one by one.
#include "textstream/line_feed_search.h"
#include "textstream/text_reader.h"

#include "support/rest_of_line.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace talverin {
namespace {

using test_support::restOfLineInPieces;
using test_support::ScratchFolder;
using test_support::writeFileBytes;

// The plain reading: whole line ends, one after the other.
std::size_t lineEndRunByBytes(const std::string& bytes, std::size_t from, std::size_t end) {
    std::size_t at = from;
    for (;;) {
        if (at < end && bytes[at] == '\n') {
            at += 1;
        } else if (at + 1 < end && bytes[at] == '\r' && bytes[at + 1] == '\n') {
            at += 2;
        } else {
            return at - from;
        }
    }
}

using RunLength = std::size_t (*)(const char*, const char*);

// The searches this build holds, the one the reader uses among them.
std::vector<std::pair<const char*, RunLength>> runLengths() {
    std::vector<std::pair<const char*, RunLength>> found = {{"chosen", lineEndRunLength},
                                                            {"portable", portableLineEndRunLength}};
#ifdef TALVERIN_SSE2
    found.emplace_back("SSE2", sse2LineEndRunLength);
#endif
    return found;
}

// Every string of up to six of LF, CR and 'x', behind runs of LFs that end on each side of the
// search's steps. The bytes past the end are LFs, so that a run reaching past the end is caught.
TEST(LineEndRun, CountsWhatAPlainReadingCounts) {
    constexpr std::size_t kRoom = kLoadRoom;
    const char kAlphabet[] = {'\n', '\r', 'x'};
    for (std::size_t lead : {0u, 1u, 2u, 62u, 63u, 64u, 65u, 127u, 128u, 129u}) {
        for (std::size_t length = 0; length <= 6; ++length) {
            std::size_t strings = 1;
            for (std::size_t i = 0; i < length; ++i) {
                strings *= std::size(kAlphabet);
            }
            for (std::size_t code = 0; code < strings; ++code) {
                std::string bytes(lead, '\n');
                for (std::size_t i = 0, rest = code; i < length;
                     ++i, rest /= std::size(kAlphabet)) {
                    bytes += kAlphabet[rest % std::size(kAlphabet)];
                }
                const std::size_t end = bytes.size();
                bytes += std::string(kRoom, '\n');
                for (std::size_t from : {std::size_t{0}, lead}) {
                    for (const auto& [name, runLength] : runLengths()) {
                        ASSERT_EQ(runLength(bytes.data() + from, bytes.data() + end),
                                  lineEndRunByBytes(bytes, from, end))
                            << name << ": lead " << lead << ", code " << code << ", length "
                            << length << ", from " << from;
                    }
                }
            }
        }
    }
}

// How readLines takes the lines.
enum class Reading {
    EveryLine,          // one by one
    SkippingEmpty,      // every line but the empty ones, passed over in runs
    WholeWherePossible, // the same, the lines whole in the buffer and their runs of empty lines
                        // through WholeLines
};

// Every line, with an LF when it had a line end, read the way `reading` says.
std::vector<std::string> readLines(const ScratchFolder& folder, const std::string& bytes,
                                   std::size_t block, Reading reading) {
    writeFileBytes(folder / "input.txt", bytes);
    auto file = openForReading((folder / "input.txt").string());
    EXPECT_TRUE(file.has_value());
    TextReader input(std::move(*file), block);
    LineCharacters reader(input);
    std::vector<std::string> lines;
    for (;;) {
        if (reading == Reading::WholeWherePossible) {
            WholeLines whole(input);
            for (std::string_view text; whole.next(text);) {
                if (text.empty()) {
                    whole.passEmptyLines();
                } else {
                    lines.push_back(std::string(text) + '\n');
                }
            }
            input.resumeAt(whole.stop());
        }
        if (reading != Reading::EveryLine) {
            reader.skipEmptyLines();
        }
        if (!reader.beginLine()) {
            break;
        }
        if (reading == Reading::WholeWherePossible && reader.lineEndsAfterAtHand()) {
            continue; // whole now that the reader has read on
        }
        std::string text = restOfLineInPieces(reader);
        lines.push_back(reader.endLine() ? text + '\n' : text);
    }
    EXPECT_FALSE(input.failed());
    return lines;
}

std::vector<std::string> withoutEmptyLines(std::vector<std::string> lines) {
    std::erase(lines, "\n");
    return lines;
}

class EmptyLineRuns : public ::testing::TestWithParam<std::size_t> {};

TEST_P(EmptyLineRuns, LeaveEveryOtherLineAsItWas) {
    const std::string longRun(1000, '\n');
    std::string crLfRun;
    for (int i = 0; i < 300; ++i) {
        crLfRun += i % 3 == 0 ? "\n" : "\r\n";
    }
    const std::vector<std::string> inputs = {
        "",
        "\n",
        "\n\n\nab\n\ncd",
        "\r\n\r\nab\r\n\r\n",
        "\r\r\n\n",        // the first line is a CR
        "\n\r",            // a CR as the last byte is a line of its own
        "\n\n\r\n\r\rx\n", // CR LF, then a line of two CRs and an x
        "\n\n\x1a\n\nab\n",
        "\xEF\xBB\xBF\n\n\nab\n",
        "\xEF\xBB\xBF\r\n",
        longRun + "x" + longRun,
        crLfRun + "y\r\n" + crLfRun,
        std::string(15, '\n') + "\r\n" + "z\n", // CR LF split by the edge of a 16-byte block
        longRun + " \n" + "\t\n",
    };
    ScratchFolder folder;
    for (const auto& bytes : inputs) {
        SCOPED_TRACE(::testing::PrintToString(bytes.substr(0, 40)));
        const auto everyLine = readLines(folder, bytes, GetParam(), Reading::EveryLine);
        const auto expected = withoutEmptyLines(everyLine);
        EXPECT_EQ(readLines(folder, bytes, GetParam(), Reading::SkippingEmpty), expected);
        EXPECT_EQ(readLines(folder, bytes, GetParam(), Reading::WholeWherePossible), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(BlockSizes, EmptyLineRuns,
                         ::testing::Values(16, 17, 63, 64, 65, 200, TextReader::kDefaultBlockSize));

} // namespace
} // namespace talverin
