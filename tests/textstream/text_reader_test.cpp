#include "textstream/text_reader.h"

#include "support/rest_of_line.h"
#include "support/scratch_folder.h"
#include "support/system_reasons.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace talverin {
namespace {

using test_support::restOfLineInPieces;
using test_support::ScratchFolder;
using test_support::writeFileBytes;

struct Line {
    std::string text;
    bool hadLineEnd;
    friend bool operator==(const Line&, const Line&) = default;
};

std::ostream& operator<<(std::ostream& out, const Line& line) {
    return out << '"' << line.text << '"' << (line.hadLineEnd ? " + end" : " (no end)");
}

TextReader openReader(const ScratchFolder& folder, const std::string& bytes, std::size_t block) {
    writeFileBytes(folder / "input.txt", bytes);
    auto file = openForReading((folder / "input.txt").string());
    EXPECT_TRUE(file.has_value());
    return TextReader(std::move(*file), block);
}

// Reads every line in the pieces that the buffer holds.
std::vector<Line> readLinesByRuns(TextReader& reader) {
    std::vector<Line> lines;
    LineCharacters characters(reader);
    while (characters.beginLine()) {
        std::string text = restOfLineInPieces(characters);
        bool hadEnd = characters.endLine();
        lines.push_back({text, hadEnd});
    }
    return lines;
}

// Reads every line character by character through peek and advance.
std::vector<Line> readLinesByCharacters(TextReader& reader) {
    std::vector<Line> lines;
    LineCharacters characters(reader);
    while (characters.beginLine()) {
        std::string text;
        for (int c = characters.peek(); c != kEndOfText; c = characters.peek()) {
            text += static_cast<char>(c);
            characters.advance();
        }
        bool hadEnd = characters.endLine();
        lines.push_back({text, hadEnd});
    }
    return lines;
}

// Reads the lines that the buffer holds whole through WholeLines, the others in pieces, as
// the record readers do.
std::vector<Line> readLinesWholeWherePossible(TextReader& reader) {
    std::vector<Line> lines;
    LineCharacters characters(reader);
    for (;;) {
        WholeLines whole(reader);
        for (std::string_view text; whole.next(text);) {
            lines.push_back({std::string(text), true});
        }
        reader.resumeAt(whole.stop());
        if (!characters.beginLine()) {
            return lines;
        }
        if (characters.lineEndsAfterAtHand()) {
            continue; // whole now that the reader has read on
        }
        std::string text = restOfLineInPieces(characters);
        bool hadEnd = characters.endLine();
        lines.push_back({text, hadEnd});
    }
}

struct ReaderCase {
    const char* name;
    std::string bytes;
    std::vector<Line> lines;
};

constexpr int kShortLines = 60;

std::string shortLinesThen(const std::string& last) {
    std::string bytes;
    for (int i = 0; i < kShortLines; ++i) {
        bytes += "ab\n";
    }
    return bytes + last;
}

std::vector<Line> linesOfShortLinesThen(const std::string& last) {
    std::vector<Line> lines(kShortLines, Line{"ab", true});
    lines.push_back({last, false});
    return lines;
}

const std::vector<ReaderCase>& readerCases() {
    static const std::vector<ReaderCase> cases = {
        {"empty file", "", {}},
        {"lines with LF", "ab\ncd\n", {{"ab", true}, {"cd", true}}},
        {"last line without line end", "ab\ncd", {{"ab", true}, {"cd", false}}},
        {"empty lines", "\n\n", {{"", true}, {"", true}}},
        {"CR LF line ends", "ab\r\ncd\r\n", {{"ab", true}, {"cd", true}}},
        {"lone CR is a character", "a\rb\n", {{"a\rb", true}}},
        {"CR before CR LF", "a\r\r\n", {{"a\r", true}}},
        {"CR as the last byte", "ab\r", {{"ab\r", false}}},
        {"Ctrl-Z ends the input",
         "ab\ncd\x1a"
         "ef\n",
         {{"ab", true}, {"cd", false}}},
        {"Ctrl-Z at the start",
         "\x1a"
         "ab\n",
         {}},
        {"Ctrl-Z after CR", "ab\r\x1a", {{"ab\r", false}}},
        {"NUL is an ordinary character",
         std::string("a\0b\n", 4),
         {{std::string("a\0b", 3), true}}},
        {"CR LF split by the block edge",
         std::string(15, 'x') + "\r\n" + "y\n",
         {{std::string(15, 'x'), true}, {"y", true}}},
        {"long line",
         std::string(100000, 'q') + "\nz",
         {{std::string(100000, 'q'), true}, {"z", false}}},
        {"byte-order mark before the first line",
         "\xEF\xBB\xBF*ab\ncd\n",
         {{"*ab", true}, {"cd", true}}},
        {"byte-order mark alone", "\xEF\xBB\xBF", {}},
        {"byte-order mark before CR LF", "\xEF\xBB\xBF\r\nx", {{"", true}, {"x", false}}},
        {"byte-order mark after the start is text",
         "a\n\xEF\xBB\xBF\n",
         {{"a", true}, {"\xEF\xBB\xBF", true}}},
        {"start of a byte-order mark is text", "\xEF\xBB", {{"\xEF\xBB", false}}},
        {"byte-order mark doubled", "\xEF\xBB\xBF\xEF\xBB\xBF", {{"\xEF\xBB\xBF", false}}},
        // The last read fills less of the block than the reads before it: the line ends still
        // lying behind the data in the block belong to no line.
        {"earlier line ends behind the data", shortLinesThen("last line, no end"),
         linesOfShortLinesThen("last line, no end")},
    };
    return cases;
}

class TextReaderTable : public ::testing::TestWithParam<std::size_t> {};

TEST_P(TextReaderTable, HandsOutLinesAsTextModeWould) {
    ScratchFolder folder;
    for (const auto& testCase : readerCases()) {
        SCOPED_TRACE(testCase.name);
        auto byRuns = openReader(folder, testCase.bytes, GetParam());
        EXPECT_EQ(readLinesByRuns(byRuns), testCase.lines);
        EXPECT_FALSE(byRuns.failed());
        auto byCharacters = openReader(folder, testCase.bytes, GetParam());
        EXPECT_EQ(readLinesByCharacters(byCharacters), testCase.lines);
        auto wholeWherePossible = openReader(folder, testCase.bytes, GetParam());
        EXPECT_EQ(readLinesWholeWherePossible(wholeWherePossible), testCase.lines);
    }
}

// Block sizes that put the block edge at every place of the short cases, some that a line end
// search of 128 bytes at a time steps over, and the default.
INSTANTIATE_TEST_SUITE_P(BlockSizes, TextReaderTable,
                         ::testing::Values(16, 17, 18, 19, 64, 100, 200,
                                           TextReader::kDefaultBlockSize));

TEST(TextReader, PeeksAheadAcrossTheBlockEdge) {
    ScratchFolder folder;
    auto opened = openReader(folder, std::string(15, 'x') + "1e5\n", 16);
    LineCharacters reader(opened);
    ASSERT_TRUE(reader.beginLine());
    for (int i = 0; i < 15; ++i) {
        reader.advance();
        if (i < 14) {
            ASSERT_EQ(reader.peek(), 'x');
        }
    }
    EXPECT_EQ(reader.peek(0), '1');
    EXPECT_EQ(reader.peek(1), 'e');
    EXPECT_EQ(reader.peek(2), '5');
    EXPECT_EQ(reader.peek(3), kEndOfText);
    EXPECT_TRUE(reader.endLine());
    EXPECT_FALSE(reader.beginLine());
}

TEST(TextReader, PeekNeverLooksPastTheLineEnd) {
    ScratchFolder folder;
    auto opened = openReader(folder, "a\r\nb\n", 16);
    LineCharacters reader(opened);
    ASSERT_TRUE(reader.beginLine());
    EXPECT_EQ(reader.peek(0), 'a');
    EXPECT_EQ(reader.peek(1), kEndOfText);
    EXPECT_EQ(reader.peek(2), kEndOfText);
}

#ifndef _WIN32
// A pipe hands the reader the bytes as they come, so a byte-order mark may arrive in pieces.
TEST(TextReader, PassesAByteOrderMarkThatArrivesInPieces) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::thread writer([in = ends[1]] {
        for (std::string_view piece : {"\xEF", "\xBB", "\xBF", "ab\n"}) {
            EXPECT_EQ(::write(in, piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ::close(in);
    });
    TextReader reader{FileHandle(ends[0])};
    EXPECT_EQ(readLinesByRuns(reader), (std::vector<Line>{{"ab", true}}));
    writer.join();
}
#endif

// The bytes as they stand, for a copy that looks at them itself: each read brings at most what was
// asked for, the kept bytes stay in front, a CR at the end waits for the next byte, and the byte
// runs' reads leave a Ctrl-Z in them.
TEST(TextReader, HandsOutTheBytesAsTheyStandInReadsOfTheSizeAskedFor) {
    ScratchFolder folder;
    const std::string bytes = "* a\r\nline\r\n\x1a after\n";
    TextReader reader = openReader(folder, bytes, 64);
    LineCharacters lines(reader);
    ASSERT_TRUE(lines.beginLine());
    lines.endLine();
    ASSERT_TRUE(lines.beginLine());
    EXPECT_EQ(ByteRuns(reader).atHand(), "line\r\n"); // the first block ends at the Ctrl-Z

    reader = openReader(folder, bytes, 64);
    ASSERT_TRUE(reader.readOn(2));
    ByteRuns runs(reader);
    EXPECT_EQ(runs.atHand(), "* ");
    runs.take(1);
    runs.readOnTo(6);
    EXPECT_EQ(runs.atHand(), " a\r\nli");
    runs.take(6);
    runs.readOnTo(3);
    EXPECT_EQ(runs.atHand(), "ne"); // the CR behind it may begin a CR LF line end
    std::string rest;
    for (; !runs.ended(); runs.readOnTo(4)) {
        rest += runs.atHand();
        runs.take(runs.atHand().size());
    }
    EXPECT_EQ(rest, "ne\r\n\x1a after\n");
    EXPECT_FALSE(reader.failed());
}

// A CR as the last byte read waits for the next one, which may show it to begin a CR LF line end;
// once the input has ended it is a character of the last line.
TEST(TextReader, HoldsBackACarriageReturnAtTheDataEndWhileTheInputGoesOn) {
    ScratchFolder folder;
    TextReader reader = openReader(folder, "\n\r\nx\r\r", 64);
    ASSERT_TRUE(reader.readOn(4));
    EXPECT_EQ(reader.linesEnd(), reader.dataEnd()); // after an x
    reader.takeTo(reader.dataEnd());
    EXPECT_EQ(reader.linesEnd(), reader.dataEnd()); // after nothing
    ASSERT_TRUE(reader.readOn(2));
    EXPECT_EQ(reader.linesEnd(), reader.dataEnd() - 1);
    EXPECT_FALSE(reader.readOn());
    EXPECT_EQ(reader.linesEnd(), reader.dataEnd());
}

// With the system's reason, which an input read to its end has none of.
TEST(TextReader, ReadErrorEndsTheInputAndIsReported) {
    ScratchFolder folder;
    // A folder opens for reading on POSIX; its first read fails.
    auto file = openForReading(folder.path().string());
    ASSERT_TRUE(file.has_value());
    TextReader reader(std::move(*file));
    EXPECT_FALSE(LineCharacters(reader).beginLine());
    EXPECT_TRUE(reader.failed());
    ASSERT_TRUE(reader.readError().has_value());
    EXPECT_EQ(reader.readError()->code, test_support::kFolderNotReadable);

    TextReader whole = openReader(folder, "a\n", 16);
    EXPECT_EQ(readLinesByRuns(whole), (std::vector<Line>{{"a", true}}));
    EXPECT_FALSE(whole.readError().has_value());
}

} // namespace
} // namespace talverin
