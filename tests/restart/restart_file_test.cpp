// The copy of the boundary results, read and written through small blocks so that lines, line ends
// and comment marks fall on block boundaries.
#include "restart/restart_file.h"

#include "support/native_text.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace talverin {
namespace {

using test_support::nativeLines;
using test_support::readFileBytes;
using test_support::ScratchFolder;
using test_support::writeFileBytes;

// The boundary results of the file `oldName` as copyBoundaryResults writes them to `newName`.
std::string copiedThroughBlocks(const std::string& oldName, const std::string& newName,
                                std::size_t blockSize, std::size_t writerBufferSize) {
    auto oldFile = openForReading(oldName);
    auto newFile = openForWriting(newName);
    EXPECT_TRUE(oldFile && newFile);
    TextReader in(std::move(*oldFile), blockSize);
    TextWriter out(std::move(*newFile), writerBufferSize);
    copyBoundaryResults(in, out);
    EXPECT_FALSE(in.failed());
    EXPECT_TRUE(out.close());
    return readFileBytes(newName);
}

std::string copiedThroughBlocks(const std::string& oldResults, std::size_t blockSize) {
    ScratchFolder folder;
    const auto oldName = (folder / "old.res").string();
    writeFileBytes(oldName, oldResults);
    return copiedThroughBlocks(oldName, (folder / "new.res").string(), blockSize, blockSize);
}

struct CopyCase {
    std::string oldResults;
    std::string copied;
};

TEST(CopyBoundaryResults, CopiesWholeLinesAcrossBlockBoundaries) {
    const std::string longComment = "*" + std::string(99, 'c');
    // A data line with comment marks at many places inside it, block boundaries among them.
    std::string markedLine = "    7";
    for (int i = 0; i < 40; ++i) {
        markedLine += " *1.5e+03";
    }
    const CopyCase cases[] = {
        {longComment + "\n" + longComment + "\n1\n" + markedLine + "\n2\n" + longComment + "\n3\n",
         nativeLines({"1", markedLine, "2"})},
        {longComment + "\r\n" + markedLine + "\r\n\r\n" + markedLine + "\r\n*\r\n1\r\n",
         nativeLines({markedLine, "", markedLine})},
        {"* a\n " + markedLine + "\n" + markedLine, nativeLines({" " + markedLine}) + markedLine},
        {longComment + "\n" + longComment, ""},
    };
    constexpr std::size_t kBlockSizes[] = {16, 17, 31, 100, 101, 4096};
    for (std::size_t blockSize : kBlockSizes) {
        for (const auto& c : cases) {
            EXPECT_EQ(copiedThroughBlocks(c.oldResults, blockSize), c.copied)
                << "block size " << blockSize << ", old file:\n"
                << c.oldResults;
        }
    }
}

// The boundary results read plainly, line by line: a byte-order mark at the start passed over, the
// input ended at a Ctrl-Z, LF and CR LF as line ends, the leading comment lines skipped and the
// data lines up to the next comment line kept, each with the platform's line end.
std::string copiedLineByLine(std::string_view oldResults) {
    if (oldResults.starts_with("\xEF\xBB\xBF")) {
        oldResults.remove_prefix(3);
    }
    oldResults = oldResults.substr(0, oldResults.find('\x1a'));
    std::string copied;
    bool inRun = false;
    while (!oldResults.empty()) {
        const std::size_t lineFeed = oldResults.find('\n');
        const bool ended = lineFeed != std::string_view::npos;
        std::string_view line = oldResults.substr(0, lineFeed);
        oldResults.remove_prefix(ended ? lineFeed + 1 : oldResults.size());
        if (ended && line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        const bool comment = line.starts_with('*');
        if (comment && inRun) {
            break;
        }
        if (!comment) {
            inRun = true;
            copied += line;
            copied += ended ? kNativeLineEnd : "";
        }
    }
    return copied;
}

// Whole runs of lines are copied at a time: every block size from the smallest on puts each of
// these files' line ends, CRs and comment marks right before and right after a block's end.
TEST(CopyBoundaryResults, CopiesRunsOfLinesAsLineByLine) {
    const std::string longLine(90, '7');
    const struct {
        const char* what;
        std::string oldResults;
    } cases[] = {
        {"LF lines, then a comment line", "* head\n1 2\n\n  3 4\n56789\n* tail\n7 8\n"},
        {"CR LF lines", "* head\r\n1 2\r\n\r\n  3 4\r\n56789\r\n*\r\n7 8\r\n"},
        {"line ends of both kinds", "1 2\n3 4\r\n\r\n\n5 6\r\n7\n8\r\n* tail\n"},
        {"lone CRs inside lines", "1\r2\n\r\n\r\r\n3\r\r4\n\r5\n\r"},
        {"lone CRs at the end", "1 2\n3 4\r"},
        {"comment marks inside data lines", "1 *2\n *3\n4*\n*\n5\n"},
        {"comment marks after CR LF", "1\r\n2\r\n*\r\n3\n"},
        {"other control characters", "1\f2\n\v\n3\x1b\n\x1f*\n\x0e\r\x19\n4\n*\n"},
        {"a Ctrl-Z inside the run", "1 2\n3 4\n5\x1a 6\n7 8\n"},
        {"a Ctrl-Z right after a CR", "1 2\r\n3 4\r\x1a\n5\n"},
        {"last line without line end", "* head\n1 2\n3 4\n5 6"},
        {"last line a lone CR", "1 2\n\r"},
        {"lines longer than the block", "1\n" + longLine + "\n2\n" + longLine + "\r\n" + longLine},
        {"a long first line", longLine + "\n" + longLine + "\r\n*\n"},
        {"a byte-order mark", "\xEF\xBB\xBF* head\n1 2\n3 4\n"},
        {"a byte-order mark before data", "\xEF\xBB\xBF"
                                          "1 2\r\n3 4\r\n"},
        {"a byte-order mark cut short", "\xEF\xBB"
                                        "1 2\n"},
        {"only empty lines", "\n\r\n\n"},
        {"comment lines only", "* one\r\n*\n"},
    };
    // Runs of half the writer's buffer or more go around it.
    constexpr std::size_t kWriterBufferSizes[] = {7, 61, TextWriter::kDefaultBufferSize};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        const auto oldName = (folder / "old.res").string();
        const auto newName = (folder / "new.res").string();
        writeFileBytes(oldName, c.oldResults);
        const std::string expected = copiedLineByLine(c.oldResults);
        for (std::size_t blockSize = 16; blockSize <= 64; ++blockSize) {
            for (std::size_t writerBufferSize : kWriterBufferSizes) {
                EXPECT_EQ(copiedThroughBlocks(oldName, newName, blockSize, writerBufferSize),
                          expected)
                    << "block size " << blockSize << ", writer buffer " << writerBufferSize;
            }
        }
    }
}

// The writes fail here because the restart file's handle is open for reading only, which every
// platform refuses; the program itself is run with a file-size limit in RestartCli, and with
// faults of every kind in the data-safety tests. Written directly (as where no temporary file can
// be made), the incomplete file is removed.
TEST(WriteRestartFile, RemovesAnIncompleteRestartFile) {
    ScratchFolder folder;
    const auto oldName = (folder / "old.res").string();
    const auto newName = (folder / "new.res").string();
    const std::string oldResults = "* solved\n    1  0.0  0.0  0.0\n";
    writeFileBytes(oldName, oldResults);
    CreateResult created = createNewFile(newName);
    ASSERT_EQ(created.outcome, CreateOutcome::Created);
    ASSERT_TRUE(created.file.close());
    auto oldFile = openForReading(oldName);
    auto newFileForReading = openForReading(newName);
    ASSERT_TRUE(oldFile && newFileForReading);
    OldResultsFile oldResultsFile{oldName, TextReader(std::move(*oldFile))};
    NewResultsFile newResultsFile{newName,
                                  OutputFile::direct(newName, std::move(*newFileForReading))};
    EXPECT_FALSE(writeRestartFile(oldResultsFile, newResultsFile));
    EXPECT_FALSE(std::filesystem::exists(newName));
    EXPECT_EQ(readFileBytes(oldName), oldResults);
}

} // namespace
} // namespace talverin
