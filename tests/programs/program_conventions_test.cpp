// Runs each of the four built programs in a scratch folder: the two standard words that
// command-line users expect of any program, and input files saved with a UTF-8 byte-order mark, as
// Windows editors save them.
#include "support/native_text.h"
#include "support/program_run.h"
#include "support/scratch_folder.h"
#include "textstream/platform_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace talverin {
namespace {

namespace fs = std::filesystem;
using test_support::nativeText;
using test_support::ProgramRun;
using test_support::readFileBytes;
using test_support::runProgram;

const std::string kByteOrderMark = "\xEF\xBB\xBF";

struct ProgramUnderTest {
    std::string name;
    std::string program;
    std::string example;              // a bundled example input
    std::vector<std::string> convert; // arguments that convert it into `written`
    std::string written;
};

void PrintTo(const ProgramUnderTest& program, std::ostream* out) {
    *out << program.name;
}

const ProgramUnderTest kPrograms[] = {
    {"norite", NORITE_PROGRAM, "block1.grc", {"block1", "out"}, "out.pts"},
    {"dacite", DACITE_PROGRAM, "sample.spa", {"sample", "out"}, "out.pts"},
    {"gneiss", GNEISS_PROGRAM, "sample.rdb", {"sample", "out"}, "out.pts"},
    {"restart", RESTART_PROGRAM, "solved.res", {"solved", "out"}, "out.res"},
};

class ProgramConventions
    : public test_support::ScratchFolderTest<::testing::TestWithParam<ProgramUnderTest>> {
protected:
    const ProgramUnderTest& program() const { return GetParam(); }
    ProgramRun run(const std::vector<std::string>& arguments) {
        return runProgram(program().program, arguments, folder.path());
    }
};

// The converters' --help goes on with their leading options, a line each.
TEST_P(ProgramConventions, HelpShowsTheHelpScreenOfARunWithoutArguments) {
    const ProgramRun plain = run({});
    const ProgramRun help = run({"--help"});
    if (program().name == "restart") {
        EXPECT_EQ(help.output, plain.output);
    } else {
        ASSERT_TRUE(help.output.starts_with(plain.output));
        const std::string options = help.output.substr(plain.output.size());
        for (const char* option : {"\n--each ", "\n--report ", "\n--help ", "\n--version "}) {
            EXPECT_NE(options.find(option), std::string::npos) << option;
        }
        EXPECT_TRUE(options.ends_with(nativeText("\n\n")));
        EXPECT_EQ(plain.output.find("--report"), std::string::npos);
    }
    EXPECT_NE(help.output.find("Usage: " + program().name + " "), std::string::npos);
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_EQ(help.errors, "");
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

// "/?" asks for help on Windows, as its own programs take it ("?" can stand in no file name there);
// elsewhere it is an argument like any other.
TEST_P(ProgramConventions, SlashQuestionMarkAsksForHelpOnlyOnWindows) {
    const ProgramRun asked = run({"/?"});
    if (kSlashQuestionMarkAsksForHelp) {
        EXPECT_EQ(asked.output, run({"--help"}).output);
        EXPECT_EQ(asked.exitStatus, 0);
    } else {
        EXPECT_NE(asked.exitStatus, 0); // a missing input, or restart's too short command line
    }
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

TEST_P(ProgramConventions, VersionPrintsOneLine) {
    const ProgramRun version = run({"--version"});
    EXPECT_EQ(version.output,
              nativeText(program().name + " (TALVERIN input tools) " PACKAGE_VERSION "\n"));
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.errors, "");
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

// Only the exact words count, and only as the first argument: anything else is read as always, here
// as the name of a file that is not there (or, for restart, a command line too short).
TEST_P(ProgramConventions, OtherSpellingsAndPlacesAreOrdinaryArguments) {
    const std::vector<std::string> commandLines[] = {
        {"--Help"}, {"-help", "x"}, {"--versions", "x"}, {"x", "--version"}};
    for (const std::vector<std::string>& arguments : commandLines) {
        const ProgramRun result = run(arguments);
        EXPECT_EQ(result.output.find("(TALVERIN input tools)"), std::string::npos) << arguments[0];
        EXPECT_NE(result.exitStatus, 0) << arguments[0];
    }
}

TEST_P(ProgramConventions, AByteOrderMarkAtTheStartIsNoContent) {
    const std::string example = readFileBytes(fs::path(EXAMPLES_FOLDER) / program().example);
    write(program().example, example);
    const ProgramRun plain = run(program().convert);
    ASSERT_EQ(plain.exitStatus, 0) << plain.output;
    const std::string expected = read(program().written);
    fs::remove(folder / program().written);

    write(program().example, kByteOrderMark + example);
    const ProgramRun marked = run(program().convert);
    EXPECT_EQ(marked.output, plain.output);
    EXPECT_EQ(marked.exitStatus, 0);
    EXPECT_EQ(read(program().written), expected);
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, ProgramConventions, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<ProgramUnderTest>& test) {
                             return test.param.name;
                         });

} // namespace
} // namespace talverin
