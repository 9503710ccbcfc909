#include "textstream/text_writer.h"

#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace talverin {
namespace {

using test_support::readFileBytes;
using test_support::ScratchFolder;

TEST(TextWriter, WritesTextWithTheNativeLineEnd) {
    ScratchFolder folder;
    auto name = (folder / "out.txt").string();
    auto file = openForWriting(name);
    ASSERT_TRUE(file.has_value());
    TextWriter writer(std::move(*file), 8);
    writer.write("abc");
    writer.writeLineEnd();
    writer.write("a text longer than the buffer");
    writer.writeLineEnd();
    EXPECT_TRUE(writer.close());
    std::string end(kNativeLineEnd);
    EXPECT_EQ(readFileBytes(name), "abc" + end + "a text longer than the buffer" + end);
}

#ifndef _WIN32
// Not on Windows, which has no device that fails every write (NUL takes everything); the test
// below makes the writes fail on every platform.
TEST(TextWriter, ReportsAFailedWrite) {
    auto file = openForWriting("/dev/full");
    ASSERT_TRUE(file.has_value());
    TextWriter writer(std::move(*file));
    writer.write("anything");
    EXPECT_FALSE(writer.close());
}
#endif

TEST(TextWriter, ReportsAWriteToAFileOpenForReading) {
    ScratchFolder folder;
    auto name = (folder / "in.txt").string();
    test_support::writeFileBytes(name, "kept");
    auto file = openForReading(name);
    ASSERT_TRUE(file.has_value());
    TextWriter writer(std::move(*file));
    writer.write("anything");
    EXPECT_FALSE(writer.close());
    EXPECT_EQ(readFileBytes(name), "kept");
}

TEST(PlatformFile, CreateNewFileNeverTouchesAnExistingEntry) {
    ScratchFolder folder;
    auto name = (folder / "taken").string();
    test_support::writeFileBytes(name, "kept");
    EXPECT_EQ(createNewFile(name).outcome, CreateOutcome::AlreadyExists);
    EXPECT_EQ(readFileBytes(name), "kept");
    EXPECT_EQ(createNewFile((folder / "missing" / "x").string()).outcome, CreateOutcome::Failed);
    EXPECT_EQ(createNewFile((folder / "fresh").string()).outcome, CreateOutcome::Created);
}

TEST(PlatformFile, DiscardRemovesOnlyTheFileThatWasWritten) {
    ScratchFolder folder;
    auto name = (folder / "out.pts").string();
    auto file = openForWriting(name);
    ASSERT_TRUE(file.has_value());
    auto written = file->identity();
    ASSERT_TRUE(written.has_value());
    file->close();
    discardIncompleteOutput(name, *written);
    EXPECT_FALSE(std::filesystem::exists(name));
}

#ifndef _WIN32
// Not on Windows: it makes symbolic links only with a privilege, and neither MinGW's
// std::filesystem nor Wine makes them.
TEST(PlatformFile, DiscardThroughALinkEmptiesTheFileAndKeepsTheLink) {
    ScratchFolder folder;
    auto target = folder / "target.pts";
    test_support::writeFileBytes(target, "half written");
    std::filesystem::create_symlink(target, folder / "link.pts");
    auto written = identityOfName(target.string());
    ASSERT_TRUE(written.has_value());
    discardIncompleteOutput((folder / "link.pts").string(), *written);
    EXPECT_EQ(readFileBytes(target), "");
}
#endif

// Names are UTF-8 text; beyond ASCII they open, keep their identity and are created and removed
// as any other.
TEST(PlatformFile, HandlesNamesBeyondAscii) {
    ScratchFolder folder;
    const std::string name = test_support::utf8Text(folder / "Grube_Süd.pts");
    const std::string other = test_support::utf8Text(folder / "東区.pts");
    auto file = openForWriting(name);
    ASSERT_TRUE(file.has_value());
    auto written = file->identity();
    ASSERT_TRUE(written.has_value());
    EXPECT_TRUE(file->writeAll("written"));
    EXPECT_TRUE(file->close());
    EXPECT_EQ(readFileBytes(folder / "Grube_Süd.pts"), "written");
    EXPECT_EQ(identityOfName(name), written);
    EXPECT_EQ(createNewFile(name).outcome, CreateOutcome::AlreadyExists);

    CreateResult created = createNewFile(other);
    ASSERT_EQ(created.outcome, CreateOutcome::Created);
    EXPECT_TRUE(created.file.close());
    EXPECT_TRUE(std::filesystem::exists(folder / "東区.pts"));
    EXPECT_NE(identityOfName(other), written);

    discardIncompleteOutput(name, *written);
    EXPECT_FALSE(std::filesystem::exists(folder / "Grube_Süd.pts"));
    EXPECT_TRUE(openForReading(other).has_value());
}

} // namespace
} // namespace talverin
