// Runs the three built converters with --each: every name an input, converted as if the program
// had been run once for each name with the same -t options, its status the worst of those runs';
// and, on Windows, the wildcards that its shells leave to the program.
#include "support/converter_messages.h"
#include "support/native_text.h"
#include "support/program_run.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace talverin {
namespace {

namespace fs = std::filesystem;
using test_support::kDone;
using test_support::nativeText;
using test_support::ProgramRun;
using test_support::progress;
using test_support::runProgram;

struct ConverterUnderTest {
    std::string name;
    std::string program;
    std::string extension;
    std::string formatWord;
    std::string eventLine;
    std::string shiftedPoint; // the event line's point, raised by 2
};

void PrintTo(const ConverterUnderTest& converter, std::ostream* out) {
    *out << converter.name;
}

const ConverterUnderTest kConverters[] = {
    {"norite", NORITE_PROGRAM, ".grc", "MP250",
     "  17  14:02:33.51    1250.5  2310.25  845   1.2  0.35", "2310.25 -843 1250.5\n"},
    {"dacite", DACITE_PROGRAM, ".spa", "spa",
     "word1 word2 0.5 10234.5 5120.75 1893.2 1 2 3 4 5 6 7 8", "10234.5 -1891.2 5120.75\n"},
    {"gneiss", GNEISS_PROGRAM, ".rdb", "rdb",
     "word1 word2 word3 10234.5 5120.75 1893.2 word7 2.5 17 word10", "10234.5 -1891.2 5120.75\n"},
};

class EachOption
    : public test_support::ScratchFolderTest<::testing::TestWithParam<ConverterUnderTest>> {
protected:
    const ConverterUnderTest& converter() const { return GetParam(); }
    ProgramRun run(const std::vector<std::string>& arguments) {
        return runProgram(converter().program, arguments, folder.path());
    }
    std::string in(const std::string& stem) const { return stem + converter().extension; }
    void writeEvents(const std::string& stem) { write(in(stem), converter().eventLine + "\n"); }
    std::string noName() const {
        return "Commandline Error, No " + converter().formatWord +
               " filename to convert was given\n";
    }
};

// The batch prints exactly what the separate runs print one after the other, each with every -t
// of the command line, and ends with the worst of their statuses; a failed name costs the others
// nothing.
TEST_P(EachOption, RunsOnceForEachNameWithEveryTranslation) {
    writeEvents("good");
    fs::create_directory(folder / in("folder")); // opens, but cannot be read
    const std::vector<std::string> before = {"-t", "0", "1", "0"};
    const std::vector<std::string> after = {"-t", "", "2", ""};
    std::vector<std::string> batch = {"--each"};
    batch.insert(batch.end(), before.begin(), before.end());
    batch.insert(batch.end(), {"good", "missing", "folder"});
    batch.insert(batch.end(), after.begin(), after.end());
    const ProgramRun result = run(batch);

    const std::string translations =
        "- translating events (0,1,0) NUE\n- translating events (0,2,0) NUE\n";
    const std::string expected = "\n" + translations + progress(in("good"), "good.pts") + kDone +
                                 "\n" + translations + "Error, can not find the " + in("missing") +
                                 " " + converter().formatWord + " file for reading, aborting\n" +
                                 "\n" + translations + progress(in("folder"), "folder.pts") +
                                 "Error, can not read the " + in("folder") + " " +
                                 converter().formatWord + " file, aborting\n";
    EXPECT_EQ(result.output, nativeText(expected));
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(read("good.pts"), nativeText(converter().shiftedPoint));
    std::vector<std::string> left = {in("folder"), in("good"), "good.pts"};
    std::sort(left.begin(), left.end());
    EXPECT_EQ(folder.entries(), left);

    // The same as the runs of their own, one after the other.
    fs::remove(folder / "good.pts");
    std::string separately;
    for (const std::string name : {"good", "missing", "folder"}) {
        std::vector<std::string> single = before;
        single.push_back(name);
        single.insert(single.end(), after.begin(), after.end());
        separately += run(single).output;
    }
    EXPECT_EQ(result.output, separately);
    EXPECT_EQ(read("good.pts"), nativeText(converter().shiftedPoint));
}

struct StatusCase {
    std::vector<std::string> arguments;
    std::string output; // what follows the first empty line
    int exitStatus;
    std::vector<std::string> written; // the points files in the folder afterwards
};

// A second name is an input too; --each counts only as the first argument; with no name or a bad
// -t the command line is misused once, for the whole batch, and nothing is converted.
TEST_P(EachOption, TakesEveryNameAsAnInputAndEndsWithTheWorstStatus) {
    writeEvents("a");
    writeEvents("b");
    writeEvents("--each");
    const std::string converted =
        progress(in("a"), "a.pts") + kDone + "\n" + progress(in("b"), "b.pts") + kDone;
    const StatusCase cases[] = {
        {{"--each", "a", "b"}, converted, 0, {"a.pts", "b.pts"}},
        {{"--each", "a", "b", "a"},
         converted + "\n" + progress(in("a"), "a.pts") + kDone,
         0,
         {"a.pts", "b.pts"}},
        {{"--each", "--each"}, progress(in("--each"), "--each.pts") + kDone, 0, {"--each.pts"}},
        {{"a", "--each"}, progress(in("a"), "--each.pts") + kDone, 0, {"--each.pts"}},
        {{"./--each"}, progress("./" + in("--each"), "./--each.pts") + kDone, 0, {"--each.pts"}},
        {{"--each"}, noName() + "\n", 2, {}},
        {{"--each", "-t", "1", "2", "3"},
         "- translating events (1,2,3) NUE\n" + noName() + "\n",
         2,
         {}},
        {{"--each", "a", "-t", "1", "x", "3", "b"}, "Syntax error in -t option, abort\n\n", 2, {}},
        {{"--each", "a", "b", "-t", "1"}, "Syntax error in -t option, abort\n\n", 2, {}},
    };
    for (const StatusCase& testCase : cases) {
        SCOPED_TRACE(::testing::PrintToString(testCase.arguments));
        const ProgramRun result = run(testCase.arguments);
        EXPECT_EQ(result.output, nativeText("\n" + testCase.output));
        EXPECT_EQ(result.exitStatus, testCase.exitStatus);
        std::vector<std::string> written;
        for (const std::string& name : folder.entries()) {
            if (name.ends_with(".pts")) {
                written.push_back(name);
                fs::remove(folder / name);
            }
        }
        EXPECT_EQ(written, testCase.written);
    }
}

INSTANTIATE_TEST_SUITE_P(Converters, EachOption, ::testing::ValuesIn(kConverters),
                         [](const ::testing::TestParamInfo<ConverterUnderTest>& test) {
                             return test.param.name;
                         });

class EachWildcards : public test_support::ScratchFolderTest<> {
protected:
    ProgramRun run(const std::vector<std::string>& arguments) {
        return runProgram(NORITE_PROGRAM, arguments, folder.path());
    }
};

const std::string kEventLine = "  17  14:02:33.51    1250.5  2310.25  845   1.2  0.35\n";

std::string missing(const std::string& name) {
    return "Error, can not find the " + name + " MP250 file for reading, aborting\n";
}

#ifdef _WIN32
// The Command Prompt hands * and ? to the program: with --each they stand for the matching files
// of their folder, in name order with letter case ignored, and only files, never folders; a
// pattern that matches nothing stays as typed.
TEST_F(EachWildcards, ExpandTheMatchingFilesOfTheFolder) {
    for (const std::string name :
         {"a.grc", "ab.grc", "B.grc", "c.GRC", "Grube_Süd.grc", "x\U0001F600.grc", "xy.grc.bak",
          ".hidden.grc", "a.grcx", "a.grc.txt", "dd/d1.grc"}) {
        if (name.starts_with("dd/")) {
            fs::create_directory(folder / "dd");
        }
        write(name, kEventLine);
    }
    fs::create_directory(folder / "sub.grc");
    auto converted = [](const std::vector<std::string>& inputs) {
        std::string output;
        for (const std::string& input : inputs) {
            output += "\n" + progress(input, input.substr(0, input.size() - 3) + "pts") + kDone;
        }
        return output;
    };
    const std::string absolute = test_support::utf8Text(fs::absolute(folder.path())) + "\\";
    struct WildcardCase {
        std::vector<std::string> arguments;
        std::string output;
        int exitStatus;
    };
    const WildcardCase cases[] = {
        {{"--each", "*.grc"},
         converted({"a.grc", "ab.grc", "B.grc", "c.GRC", "Grube_Süd.grc", "x\U0001F600.grc"}),
         0},
        {{"--each", "x?.grc"}, converted({"x\U0001F600.grc"}), 0}, // one character, two units
        {{"--each", "?.GRC"}, converted({"a.grc", "B.grc", "c.GRC"}), 0},
        {{"--each", "*S?d*.grc"}, converted({"Grube_Süd.grc"}), 0},
        {{"--each", "dd\\*"}, converted({"dd\\d1.grc"}), 0},
        {{"--each", absolute + "*.grc"},
         converted({absolute + "a.grc", absolute + "ab.grc", absolute + "B.grc", absolute + "c.GRC",
                    absolute + "Grube_Süd.grc", absolute + "x\U0001F600.grc"}),
         0},
        {{"--each", absolute + "dd\\d?.grc"}, converted({absolute + "dd\\d1.grc"}), 0},
        {{"--each", "b*.grc", "*.xyz"}, converted({"B.grc"}) + "\n" + missing("*.xyz.grc"), 1},
        {{"--each", absolute + "*.xyz"}, "\n" + missing(absolute + "*.xyz.grc"), 1},
        {{"--each", "s*.grc"}, "\n" + missing("s*.grc"), 1}, // sub.grc is a folder
        // Without --each a name is used as typed, as always.
        {{"*.grc"}, "\n" + missing("*.grc"), 1},
    };
    for (const WildcardCase& testCase : cases) {
        SCOPED_TRACE(::testing::PrintToString(testCase.arguments));
        const ProgramRun result = run(testCase.arguments);
        EXPECT_EQ(result.output, nativeText(testCase.output));
        EXPECT_EQ(result.exitStatus, testCase.exitStatus);
    }
    EXPECT_EQ(read("Grube_Süd.pts"), nativeText("2310.25 -845 1250.5\n"));
    EXPECT_EQ(read("dd/d1.pts"), nativeText("2310.25 -845 1250.5\n"));
    EXPECT_FALSE(exists(".hidden.pts"));
    EXPECT_FALSE(exists("a.grc.pts"));
}

// Names as Explorer and old systems give them: the extension in upper case counts as the
// program's own, so a batch over *.spa converts S4.SPA and s5.spa alike.
TEST_F(EachWildcards, TakeUpperCaseExtensions) {
    write("S4.SPA", "w w 0 1 2 3 5 6 7 8 9 10 11 12\n");
    write("s5.spa", "w w 0 4 5 6 5 6 7 8 9 10 11 12\n");
    write("R1.RDB", "w w w 1 2 3 w 2.5 17 w\n");
    const ProgramRun spa = runProgram(DACITE_PROGRAM, {"--each", "*.spa"}, folder.path());
    EXPECT_EQ(spa.output, nativeText("\n" + progress("S4.SPA", "S4.pts") + kDone + "\n" +
                                     progress("s5.spa", "s5.pts") + kDone));
    EXPECT_EQ(read("S4.pts"), nativeText("1 -3 2\n"));
    const ProgramRun rdb = runProgram(GNEISS_PROGRAM, {"--each", "r1.rdb"}, folder.path());
    EXPECT_EQ(rdb.output, nativeText("\n" + progress("r1.rdb", "r1.pts") + kDone));
    EXPECT_EQ(read("R1.pts"), nativeText("1 -3 2\n"));
}
#else
// A POSIX shell expands wildcards before the program starts: what reaches it is a name.
TEST_F(EachWildcards, AreTheShellsOnPosix) {
    write("a.grc", kEventLine);
    const ProgramRun result = run({"--each", "*.grc", "?.grc"});
    EXPECT_EQ(result.output, "\n" + missing("*.grc") + "\n" + missing("?.grc"));
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_FALSE(exists("a.pts"));
}
#endif

} // namespace
} // namespace talverin
