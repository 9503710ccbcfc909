// Command-line tests shared by dacite and gneiss, the two converters whose event lines are scanned
// field by field. Each test file describes its program in a ConverterUnderTest and instantiates
// the suite FieldConverterCli with it. The built program runs in a scratch folder; its standard
// output, exit status and the files it leaves are checked byte for byte.
#pragma once

#include "support/converter_messages.h"
#include "support/native_text.h"
#include "support/program_run.h"
#include "support/scratch_folder.h"
#include "textstream/platform_file.h"

#include <gtest/gtest.h>

#include <cctype>

#include <filesystem>
#include <string>
#include <vector>

namespace talverin {

struct ConverterUnderTest {
    std::string name;       // the program's name, for test names
    std::string program;    // the built program
    std::string extension;  // its input extension, such as ".spa"
    std::string formatWord; // names the input format in messages, such as "spa"
    std::string helpScreen; // everything it prints when run without arguments
    std::string eventLine;  // the worked example: north 10234.5, east 5120.75, depth 1893.2
    // An event file with titles, odd lines and line ends, line by line, each with its own line
    // end (or none), and the points file it gives.
    std::vector<std::string> awkwardLines;
    std::string awkwardPoints;
};

inline void PrintTo(const ConverterUnderTest& converter, std::ostream* out) {
    *out << converter.name;
}

namespace {

namespace fs = std::filesystem;
using test_support::kDone;
using test_support::nativeText;
using test_support::ProgramRun;
using test_support::progress;

const std::string kWorkedPoint = "10234.5 -1893.2 5120.75\n";

class FieldConverterCli
    : public test_support::ScratchFolderTest<::testing::TestWithParam<ConverterUnderTest>> {
protected:
    const ConverterUnderTest& converter() const { return GetParam(); }
    ProgramRun run(const std::vector<std::string>& arguments) {
        return test_support::runProgram(converter().program, arguments, folder.path());
    }
    // The test's input name with the program's own extension: in("block1") is block1.spa.
    std::string in(const std::string& stem) const { return stem + converter().extension; }
};

TEST_P(FieldConverterCli, ShowsTheHelpScreenWithoutArguments) {
    ProgramRun result = run({});
    EXPECT_EQ(result.output, nativeText(converter().helpScreen));
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.errors, "");
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

TEST_P(FieldConverterCli, ConvertsTheWorkedExample) {
    write(in("block1"), "title line\n" + converter().eventLine + "\n");
    ProgramRun plain = run({"block1"});
    EXPECT_EQ(plain.output, nativeText("\n" + progress(in("block1"), "block1.pts") + kDone));
    EXPECT_EQ(plain.exitStatus, 0);
    EXPECT_EQ(read("block1.pts"), nativeText(kWorkedPoint));

    ProgramRun shifted = run({"-t", "0", "13255", "0", "block1", "block1"});
    EXPECT_EQ(shifted.output, nativeText("\n- translating events (0,13255,0) NUE\n" +
                                         progress(in("block1"), "block1.pts") + kDone));
    EXPECT_EQ(shifted.exitStatus, 0);
    EXPECT_EQ(read("block1.pts"), nativeText("10234.5 11361.8 5120.75\n"));
}

struct NamingCase {
    std::vector<std::string> arguments;
    std::string input;  // the stem of the name read, the only event file in the folder
    std::string output; // the name written
};

TEST_P(FieldConverterCli, AppendsTheDefaultExtensionWhateverExists) {
    const std::string longStem = "a-very-long-name-" + std::string(230, 'n');
    const NamingCase cases[] = {
        {{"block1"}, "block1", "block1.pts"},
        {{in("block1")}, "block1", "block1.pts"},
        {{"block1.GRC"}, "block1.GRC", "block1.GRC.pts"},
        {{"notes.txt"}, "notes.txt", "notes.txt.pts"},
        {{"ab"}, "ab", "ab.pts"},
        {{"a"}, "a", "a.pts"},
        {{converter().extension}, "", ".pts"},
        {{"in", "out"}, "in", "out.pts"},
        {{"in", "out.txt"}, "in", "out.txt.pts"},
        {{"in", "out.PTS"}, "in", kNamesIgnoreCase ? "out.PTS" : "out.PTS.pts"},
        {{"in", "out.pts"}, "in", "out.pts"},
        {{"in", "out", "third"}, "in", "out.pts"},
        {{longStem}, longStem, longStem + ".pts"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(::testing::PrintToString(testCase.arguments));
        // A file of exactly the typed name is not read unless it has the extension.
        write(testCase.arguments[0], "not an event file\n");
        write(in(testCase.input), converter().eventLine + "\n");
        ProgramRun result = run(testCase.arguments);
        EXPECT_EQ(result.output,
                  nativeText("\n" + progress(in(testCase.input), testCase.output) + kDone));
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(read(testCase.output), nativeText(kWorkedPoint));
        folder.clear();
    }
}

// Windows, whose names ignore letter case, takes the extension in any case (S4.SPA, OUT.PTS, as
// Explorer gives them); elsewhere it is compared byte for byte.
TEST_P(FieldConverterCli, TakesTheExtensionInAnyLetterCaseOnlyOnWindows) {
    std::string upper = converter().extension;
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    write("S4" + upper, converter().eventLine + "\n");
    const ProgramRun result = run({"S4" + upper, "OUT.PTS"});
    if (kNamesIgnoreCase) {
        EXPECT_EQ(result.output, nativeText("\n" + progress("S4" + upper, "OUT.PTS") + kDone));
        EXPECT_EQ(read("OUT.PTS"), nativeText(kWorkedPoint));
    } else {
        EXPECT_EQ(result.output, "\nError, can not find the S4" + upper + converter().extension +
                                     " " + converter().formatWord +
                                     " file for reading, aborting\n");
        EXPECT_EQ(result.exitStatus, 1);
    }
}

struct MessageCase {
    std::vector<std::string> arguments;
    std::string output; // after the opening empty line
    int exitStatus;
};

TEST_P(FieldConverterCli, ReportsFailuresWithItsFormatWord) {
    const std::string word = converter().formatWord;
    write("block1", converter().eventLine + "\n");
    write(in("events"), converter().eventLine + "\n");
    fs::create_directory(folder / in("folder"));
    fs::create_directory(folder / "taken.pts");
    fs::create_hard_link(folder / in("events"), folder / "hard.pts");
    write("kept.pts", "an older points file\n");
    const MessageCase cases[] = {
        {{"block1"},
         "Error, can not find the " + in("block1") + " " + word + " file for reading, aborting\n",
         1},
        {{"-t", "1.5", "2", "3"},
         "- translating events (1.5,2,3) NUE\nCommandline Error, No " + word +
             " filename to convert was given\n\n",
         2},
        {{"-t", "abc", "2", "3", "events"}, "Syntax error in -t option, abort\n\n", 2},
        {{"events", "-t", "1", "2"}, "Syntax error in -t option, abort\n\n", 2},
        {{"events", "no-such-folder/out"},
         "Error, can not open the no-such-folder/out.pts pts file for writing, aborting\n",
         1},
        {{"events", "taken"},
         "Error, can not open the taken.pts pts file for writing, aborting\n",
         1},
        {{"events", "hard"}, "Error, the hard.pts pts file is the input file, aborting\n", 1},
        {{"folder"},
         progress(in("folder"), "folder.pts") + "Error, can not read the " + in("folder") + " " +
             word + " file, aborting\n",
         1},
        {{"folder", "kept"},
         progress(in("folder"), "kept.pts") + "Error, can not read the " + in("folder") + " " +
             word + " file, aborting\n",
         1},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(::testing::PrintToString(testCase.arguments));
        ProgramRun result = run(testCase.arguments);
        EXPECT_EQ(result.output, nativeText("\n" + testCase.output));
        EXPECT_EQ(result.exitStatus, testCase.exitStatus);
        EXPECT_EQ(read(in("events")), converter().eventLine + "\n");
        EXPECT_FALSE(exists("block1.pts"));
        EXPECT_FALSE(exists("events.pts"));
        EXPECT_FALSE(exists("folder.pts"));
        EXPECT_EQ(read("kept.pts"), "an older points file\n");
    }
}

TEST_P(FieldConverterCli, ConvertsAwkwardFiles) {
    std::string file;
    for (const auto& line : converter().awkwardLines) {
        file += line;
    }
    write(in("awkward"), file);
    ProgramRun result = run({"awkward"});
    EXPECT_EQ(result.output, nativeText("\n" + progress(in("awkward"), "awkward.pts") + kDone));
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(read("awkward.pts"), nativeText(converter().awkwardPoints));
}

TEST_P(FieldConverterCli, WritesAnEmptyPointsFileWhenNoLineIsAccepted) {
    write(in("none"), "a title\n\nno events here\n");
    write("none.pts", "old content\n");
    ProgramRun result = run({"none"});
    EXPECT_EQ(result.output, nativeText("\n" + progress(in("none"), "none.pts") + kDone));
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(read("none.pts"), "");
}

// Names beyond ASCII open, are compared and appear in the messages exactly as typed (in UTF-8).
TEST_P(FieldConverterCli, HandlesNamesBeyondAscii) {
    write(in("東区"), converter().eventLine + "\n");
    ProgramRun converted = run({"東区", "Grube_Süd"});
    EXPECT_EQ(converted.output, nativeText("\n" + progress(in("東区"), "Grube_Süd.pts") + kDone));
    EXPECT_EQ(converted.exitStatus, 0);
    EXPECT_EQ(read("Grube_Süd.pts"), nativeText(kWorkedPoint));

    fs::create_hard_link(folder / in("東区"), folder / "東区_リンク.pts");
    ProgramRun refused = run({"東区", "東区_リンク"});
    EXPECT_EQ(refused.output,
              nativeText("\nError, the 東区_リンク.pts pts file is the input file, aborting\n"));
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_EQ(read(in("東区")), converter().eventLine + "\n");

    ProgramRun missing = run({"Grube_Süd"});
    EXPECT_EQ(missing.output, nativeText("\nError, can not find the " + in("Grube_Süd") + " " +
                                         converter().formatWord + " file for reading, aborting\n"));
    EXPECT_EQ(missing.exitStatus, 1);
}

std::string converterName(const ::testing::TestParamInfo<ConverterUnderTest>& info) {
    return info.param.name;
}

} // namespace
} // namespace talverin
