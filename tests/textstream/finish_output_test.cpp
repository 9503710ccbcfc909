// The ending that the converters and restart share: the input closed, the output placed or left
// out, and the one line that says which.
#include "textstream/finish_output.h"

#include "support/scratch_folder.h"
#include "support/system_reasons.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace talverin {
namespace {

namespace fs = std::filesystem;
using test_support::ScratchFolder;
using test_support::utf8Text;

constexpr OutputEndingLines kLines{.done = "done\n",
                                   .readFailed = "read failed\n",
                                   .writeFailed = "write failed\n",
                                   .nameTaken = "name taken\n"};

struct Finished {
    OutputEnding ending;
    std::string printed; // line ends as "\n"
};

// The same lines, each failure's followed by its reason.
constexpr OutputEndingLines kLinesWithReasons{.done = "done\n",
                                              .readFailed = "read failed\n",
                                              .writeFailed = "write failed\n",
                                              .nameTaken = "name taken\n",
                                              .showReason = true};

// Reads `input` to its end, as a run does before its ending, and ends the run.
Finished readAndFinish(TextReader& input, OutputFile& output,
                       const OutputEndingLines& lines = kLines) {
    for (LineCharacters characters(input); characters.beginLine();) {
        characters.endLine();
    }
    ::testing::internal::CaptureStdout();
    const OutputEnding ending = finishOutput(input, output, lines);
    std::string printed = ::testing::internal::GetCapturedStdout();
    std::erase(printed, '\r');
    return {ending, printed};
}

TextReader readerOf(const ScratchFolder& folder, const std::string& name) {
    auto file = openForReading(utf8Text(folder / name));
    if (!file) {
        throw std::runtime_error("cannot open " + name);
    }
    return TextReader(std::move(*file));
}

OutputFile outputOf(const ScratchFolder& folder, const std::string& name, Placing placing) {
    OutputFile::Opening opening = OutputFile::open(utf8Text(folder / name), placing);
    if (!opening.file) {
        throw std::runtime_error("cannot open " + name);
    }
    return std::move(*opening.file);
}

// The input in.grc, readable or not: a folder, which opens for reading as a file does; its reads
// fail.
TextReader inputOf(const ScratchFolder& folder, bool readable) {
    if (readable) {
        folder.write("in.grc", "one\ntwo\n");
    } else {
        fs::create_directory(folder / "in.grc");
    }
    return readerOf(folder, "in.grc");
}

struct ReadCase {
    bool inputReadable;
    OutputEnding ending;
    std::string printed;
    std::string output; // what out.pts then holds
};

TEST(FinishOutput, PlacesTheOutputOnlyWhenTheInputWasReadToItsEnd) {
    const ReadCase cases[] = {
        {true, OutputEnding::Done, "done\n", "new"},
        {false, OutputEnding::ReadFailed, "read failed\n", "old"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.printed);
        ScratchFolder folder;
        TextReader input = inputOf(folder, c.inputReadable);
        folder.write("out.pts", "old");
        OutputFile output = outputOf(folder, "out.pts", Placing::Replace);
        output.writer().write("new");
        const Finished finished = readAndFinish(input, output);
        EXPECT_EQ(finished.ending, c.ending);
        EXPECT_EQ(finished.printed, c.printed);
        EXPECT_FALSE(input.file().isOpen());
        EXPECT_EQ(folder.read("out.pts"), c.output);
        EXPECT_EQ(folder.entries(), (std::vector<std::string>{"in.grc", "out.pts"}));
    }
}

// The writes fail because the output's handle is open for reading only, which every platform
// refuses; an output written directly is then removed.
TEST(FinishOutput, RemovesAnOutputThatCouldNotBeWritten) {
    ScratchFolder folder;
    folder.write("in.grc", "one\n");
    folder.write("out.pts", "");
    TextReader input = readerOf(folder, "in.grc");
    auto readOnly = openForReading(utf8Text(folder / "out.pts"));
    ASSERT_TRUE(readOnly);
    OutputFile output = OutputFile::direct(utf8Text(folder / "out.pts"), std::move(*readOnly));
    output.writer().write("new");
    const Finished finished = readAndFinish(input, output);
    EXPECT_EQ(finished.ending, OutputEnding::WriteFailed);
    EXPECT_EQ(finished.printed, "write failed\n");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"in.grc"});
}

TEST(FinishOutput, LeavesAnEntryThatTookTheNameMeanwhile) {
    ScratchFolder folder;
    folder.write("old.res", "one\n");
    TextReader input = readerOf(folder, "old.res");
    OutputFile output = outputOf(folder, "new.res", Placing::NeverReplace);
    output.writer().write("restart file");
    folder.write("new.res", "someone else's");
    const Finished finished = readAndFinish(input, output, kLinesWithReasons);
    EXPECT_EQ(finished.ending, OutputEnding::NameTaken);
    EXPECT_EQ(finished.printed, "name taken\n"); // no failed call: no reason
    EXPECT_EQ(folder.read("new.res"), "someone else's");
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"new.res", "old.res"}));
}

// Each failure's line is followed by the system's reason for it, when asked: the input's failed
// read, the output's failed write. A run that succeeds prints its line alone.
TEST(FinishOutput, GivesTheReasonOfAFailureWhenAsked) {
    struct Case {
        bool inputReadable;
        bool outputWritable;
        std::string line;
        std::optional<unsigned long> reason;
    };
    const Case cases[] = {
        {true, true, "done\n", std::nullopt},
        {false, true, "read failed\n", test_support::kFolderNotReadable},
        {true, false, "write failed\n", test_support::kHandleNotForWriting},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ScratchFolder folder;
        TextReader input = inputOf(folder, c.inputReadable);
        folder.write("out.pts", "");
        auto file = c.outputWritable ? openForWriting(utf8Text(folder / "out.pts"))
                                     : openForReading(utf8Text(folder / "out.pts"));
        ASSERT_TRUE(file);
        OutputFile output = OutputFile::direct(utf8Text(folder / "out.pts"), std::move(*file));
        output.writer().write("new");
        const std::string reasonLine =
            c.reason ? "- reason: " + describeSystemError({*c.reason}) + "\n" : "";
        EXPECT_EQ(readAndFinish(input, output, kLinesWithReasons).printed, c.line + reasonLine);
    }
}

#ifndef _WIN32
TEST(FinishOutput, GivesTheSystemsOwnWordsForTheReason) {
    ScratchFolder folder;
    TextReader unreadable = inputOf(folder, false);
    OutputFile discarded = outputOf(folder, "out.pts", Placing::Replace);
    EXPECT_EQ(readAndFinish(unreadable, discarded, kLinesWithReasons).printed,
              "read failed\n- reason: Is a directory\n");

    folder.write("in.pts", "one\n");
    TextReader input = readerOf(folder, "in.pts");
    OutputFile::Opening opening = OutputFile::open("/dev/full", Placing::Replace);
    ASSERT_TRUE(opening.file);
    OutputFile& full = *opening.file;
    full.writer().write("points");
    EXPECT_EQ(readAndFinish(input, full, kLinesWithReasons).printed,
              "write failed\n- reason: No space left on device\n");
}
#endif

} // namespace
} // namespace talverin
