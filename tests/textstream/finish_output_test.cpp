// The ending that the converters and restart share: the input closed, the output placed or left
// out, and the one line that says which.
#include "textstream/finish_output.h"

#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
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

// Reads `input` to its end, as a run does before its ending, and ends the run.
Finished readAndFinish(TextReader& input, OutputFile& output) {
    while (input.beginLine()) {
        input.endLine();
    }
    ::testing::internal::CaptureStdout();
    const OutputEnding ending = finishOutput(input, output, kLines);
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

struct ReadCase {
    bool inputReadable; // else a folder, which opens for reading as a file does; its reads fail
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
        if (c.inputReadable) {
            folder.write("in.grc", "one\ntwo\n");
        } else {
            fs::create_directory(folder / "in.grc");
        }
        folder.write("out.pts", "old");
        TextReader input = readerOf(folder, "in.grc");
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
    const Finished finished = readAndFinish(input, output);
    EXPECT_EQ(finished.ending, OutputEnding::NameTaken);
    EXPECT_EQ(finished.printed, "name taken\n");
    EXPECT_EQ(folder.read("new.res"), "someone else's");
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"new.res", "old.res"}));
}

} // namespace
} // namespace talverin
