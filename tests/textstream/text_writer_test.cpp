#include "textstream/text_writer.h"

#include "support/scratch_folder.h"
#include "support/system_reasons.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    EXPECT_FALSE(writer.failure().has_value());
    std::string end(kNativeLineEnd);
    EXPECT_EQ(readFileBytes(name), "abc" + end + "a text longer than the buffer" + end);
}

// Runs that fill the buffer's span go to the file along with what the buffer holds, the rest of
// them into the buffer: whatever the sizes, the file holds every byte once, in order.
TEST(TextWriter, WritesRunsOfEverySizeAroundTheBuffer) {
    constexpr std::size_t kBufferSize = 8;
    const std::string text = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (std::size_t held = 0; held < kBufferSize; ++held) {
        for (std::size_t run = 0; run <= 3 * kBufferSize + 1; ++run) {
            ScratchFolder folder;
            auto name = (folder / "out.txt").string();
            auto file = openForWriting(name);
            ASSERT_TRUE(file.has_value());
            TextWriter writer(std::move(*file), kBufferSize);
            writer.write(text.substr(0, held));
            writer.writeRun(text.substr(held, run));
            EXPECT_EQ(writer.roomInBuffer(), kBufferSize - (held + run) % kBufferSize);
            writer.writeRun(text.substr(held + run, 3));
            EXPECT_TRUE(writer.close());
            EXPECT_EQ(readFileBytes(name), text.substr(0, held + run + 3))
                << "held " << held << ", run " << run;
        }
    }
}

// Lines formatted in place, some of them where the buffer has no room left for the longest line:
// each line is whole in the file, in order, with its line end.
TEST(TextWriter, WritesFormattedLinesAcrossTheBufferEnd) {
    ScratchFolder folder;
    auto name = (folder / "out.txt").string();
    auto file = openForWriting(name);
    ASSERT_TRUE(file.has_value());
    constexpr std::size_t kLongest = 7;
    TextWriter writer(std::move(*file), 20);
    std::string expected;
    for (std::size_t count : {0u, 1u, 2u, 5u, 13u}) {
        auto format = [&](char* out, std::size_t i) {
            const std::string line(i % (kLongest + 1), static_cast<char>('a' + count % 26));
            return std::copy(line.begin(), line.end(), out);
        };
        writer.writeFormattedLines<kLongest>(count, format);
        for (std::size_t i = 0; i < count; ++i) {
            char line[kLongest];
            expected.append(line, format(line, i)) += kNativeLineEnd;
        }
    }
    EXPECT_TRUE(writer.close());
    EXPECT_EQ(readFileBytes(name), expected);
}

#ifndef _WIN32
// Not on Windows, which has no device that fails every write (NUL takes everything); the test
// below makes the writes fail on every platform.
TEST(TextWriter, ReportsAFailedWrite) {
    auto file = openForWriting("/dev/full");
    ASSERT_TRUE(file.has_value());
    TextWriter writer(std::move(*file));
    writer.write("anything");
    EXPECT_FALSE(writer.failure().has_value());
    EXPECT_FALSE(writer.close());
    ASSERT_TRUE(writer.failure().has_value());
    EXPECT_EQ(writer.failure()->code, static_cast<unsigned long>(ENOSPC));
}
#endif

TEST(TextWriter, ReportsAWriteToAFileOpenForReading) {
    ScratchFolder folder;
    auto name = (folder / "in.txt").string();
    test_support::writeFileBytes(name, "kept");
    auto file = openForReading(name);
    ASSERT_TRUE(file.has_value());
    TextWriter writer(std::move(*file), 4);
    writer.write("anything");
    EXPECT_TRUE(writer.failed());
    EXPECT_FALSE(writer.close());
    ASSERT_TRUE(writer.failure().has_value());
    EXPECT_EQ(writer.failure()->code, test_support::kHandleNotForWriting);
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
