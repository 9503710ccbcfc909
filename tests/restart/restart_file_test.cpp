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

std::string copiedThroughBlocks(const std::string& oldResults, std::size_t blockSize) {
    ScratchFolder folder;
    const auto oldName = (folder / "old.res").string();
    const auto newName = (folder / "new.res").string();
    writeFileBytes(oldName, oldResults);
    auto oldFile = openForReading(oldName);
    auto newFile = openForWriting(newName);
    EXPECT_TRUE(oldFile && newFile);
    TextReader in(std::move(*oldFile), blockSize);
    TextWriter out(std::move(*newFile), blockSize);
    copyBoundaryResults(in, out);
    EXPECT_FALSE(in.failed());
    EXPECT_TRUE(out.close());
    return readFileBytes(newName);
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
