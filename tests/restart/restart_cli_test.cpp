// Runs the built restart in a scratch folder and checks what it prints, its exit status and the
// files it leaves.
#include "restart/restart_file.h"
#include "support/native_text.h"
#include "support/program_run.h"
#include "support/scratch_folder.h"
#include "textstream/platform_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace talverin {
namespace {

namespace fs = std::filesystem;
using test_support::nativeLines;
using test_support::nativeText;
using test_support::ProgramRun;

// The comment block as restart writes it, each line with the native line end.
const std::string kCommentBlockText = [] {
    std::string text;
    for (std::string_view line : kCommentBlock) {
        text += nativeLines({line});
    }
    return text;
}();

// Written with plain \n line ends, so a test has to pass it through nativeText before comparing it
// with a program's output. The comparison covers the whole screen, so a changed space or blank
// line in the program's help fails the tests.
const std::string kHelpScreen = "\n"
                                "Usage: restart <oldfile> <newfile>\n\n"
                                "Creates a restart file to be used with bemsolver.\n"
                                "A restart file can be used in cases where you want different\n"
                                "stress points (planes/grids/free pts.) calculated than in a\n"
                                "previous run. The geometry (nodes/elements) must be the same.\n"
                                "The oldfile is the name of the solved datafile, the .res or\n"
                                ".tvm extension is not necessary. The newfile is the name of\n"
                                "the new tvm file containing unsolved stress point locations.\n"
                                "The .tvm extension is not necessary.\n"
                                "ie. restart test test2  -> creates a test2.res file for use\n"
                                "                           with the test2.tvm file.\n"
                                "Once you have created the restart files, run bemsolver\n"
                                "with the -r option.\n"
                                "ie. bsv -r test2\n\n"
                                "restart, part of the TALVERIN input preparation tools\n"
                                "Carries the solved boundary results of one model over\n"
                                "to a new model with the same nodes and elements\n"
                                "The new tvm file itself is never opened\n"
                                "Report problems to the TALVERIN tools maintainers\n"
                                "\n"
                                " To use:\n"
                                "1. Create the new tvm file containing the geometry and the new\n"
                                "   field point locations (grids/planes/free points).Say new.tvm\n"
                                "\n"
                                "2. If the name of the solved file is old.tvm/old.res then type:\n"
                                "   restart old new. Then run bemsolver, ie. bsv -r new\n\n";

// The console output of a run that writes `newName`, up to its last line.
std::string progress(const std::string& newName) {
    // Takes the name of the restart file, not of the model: "new.res", not "new.tvm". It stops
    // before the "done.." line, so that a test of a run failing during the copy can append its
    // error line here, while completed() adds the normal ending.
    return "\nopening " + newName +
           " for writing\nwriting comment block\nwriting boundary results\n";
}
// The whole output of a successful run, still with plain \n line ends; callers wrap it in
// nativeText.
std::string completed(const std::string& newName) {
    return progress(newName) + "done..\n\n";
}
// No progress lines come before this error: the refusal is expected before restart announces that
// it opens the new file.
std::string alreadyExists(const std::string& newName) {
    return "\nError, new restart file " + newName + " already exists, delete this file\n";
}

// Sixteen values in the order of the comment block's columns: node 12, three coordinates, six
// stress components, three principal stresses and three displacements. The line is 116 characters
// long and starts with blanks, so any leading part of it that linesFilling cuts off still counts
// as data and not as a comment line.
const std::string kDataLine =
    "    12  1250.0  -845.0  2310.0  -12.5  -30.1  -18.7  2.4  -0.8  1.1  -11.9  -18.9  -30.5  "
    "1.2e-03  -4.1e-04  7.7e-04";

// One scratch folder with restart run in it.
class Scene : public test_support::ScratchFolder {
public:
    // Every run is also checked for silence on standard error.
    ProgramRun run(const std::vector<std::string>& arguments) const {
        // The scene's own folder is the working folder, so the tests can give bare file names and
        // find in the messages the same names without a path.
        return checked(test_support::runProgram(RESTART_PROGRAM, arguments, path()));
    }
#ifndef _WIN32
    // Runs restart where no file may grow past one block of the shell's ulimit (512 or 1024
    // bytes): a write beyond it fails, the signal it would raise being ignored, instead of ending
    // the program. This works for every user, root included.
    ProgramRun runWithFileSizeLimit(const std::vector<std::string>& arguments) const {
        // With sh -c, the first word after the script becomes $0 and the rest become $@. The
        // program therefore stands in the place of $0, and the quotes keep each argument whole,
        // blanks included. An ignored signal stays ignored across exec, so restart inherits both
        // that and the limit, and its own exit status is the one that comes back.
        std::vector<std::string> shellArguments = {
            "-c", "trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$@\"", RESTART_PROGRAM};
        shellArguments.insert(shellArguments.end(), arguments.begin(), arguments.end());
        return checked(test_support::runProgram("/bin/sh", shellArguments, path()));
    }
#endif
    using ScratchFolder::path;
    // An overload with a name would hide the base class's path() without the using declaration
    // above, and run() needs that one for the working folder.
    fs::path path(const std::string& name) const {
        return *this / name;
    }

private:
    // Uses EXPECT rather than ASSERT because a fatal assertion can only stand in a function that
    // returns void. A run that wrote to standard error is reported and still returned, so the test
    // goes on to check its output and files.
    static ProgramRun checked(ProgramRun run) {
        EXPECT_EQ(run.errors, "") << "restart wrote to standard error";
        return run;
    }
};

// Asking for nothing is no error: the help comes with status 0, whereas a wrong number of
// arguments shows the same screen with status 2.
TEST(RestartCli, ShowsTheHelpScreenWithoutArguments) {
    Scene scene;
    ProgramRun result = scene.run({});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.output, nativeText(kHelpScreen));
    EXPECT_TRUE(scene.entries().empty());
}

// The arguments are those after the program's name. When showsHelp is false the run must have
// built test2.res from test.res.
struct CountCase {
    std::vector<std::string> arguments;
    bool showsHelp;
    int exitStatus;
};

TEST(RestartCli, NeedsTwoToFourArguments) {
    const std::string help = nativeText(kHelpScreen);
    const CountCase cases[] = {
        {{}, true, 0},
        {{"test"}, true, 2},
        {{"test", "test2"}, false, 0},
        {{"test", "test2", "ignored"}, false, 0},
        {{"test", "test2", "ignored", "-r"}, false, 0},
        {{"test", "test2", "a", "b", "c"}, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        Scene scene;
        scene.write("test.res", "* solved\n" + kDataLine + "\n");
        ProgramRun result = scene.run(c.arguments);
        EXPECT_EQ(result.exitStatus, c.exitStatus);
        if (c.showsHelp) {
            EXPECT_EQ(result.output, help);
            EXPECT_FALSE(scene.exists("test2.res"));
        } else {
            EXPECT_EQ(result.output, nativeText(completed("test2.res")));
            EXPECT_EQ(scene.read("test2.res"), kCommentBlockText + nativeLines({kDataLine}));
        }
    }
}

// One search for the old results file. When `used` is "", the run must fail and `output` holds the
// error; otherwise `used` is also the text expected after the comment block.
struct OldNameCase {
    std::vector<std::string> present; // files in the folder, each holding its own name as data
    std::string oldName;
    std::string used; // the file restart must copy from, or "" when none is found
    std::string output;
};

TEST(RestartCli, FindsTheOldResultsFileUnderTheExtendedNameFirst) {
    const std::string longName(100, 'L');
    const std::string cutName = longName.substr(0, 72) + ".res";
    const std::string done = completed("new.res");
    const auto missing = [](const std::string& name) {
        return "\nError, file " + name + " does not exist\n";
    };
    const OldNameCase cases[] = {
        {{"test.res"}, "test", "test.res", done},
        {{"test.res"}, "test.res", "test.res", done},
        {{"test.RES"}, "test.RES", "test.RES", done},
        {{"test.res", "test"}, "test", "test.res", done},
        {{"test"}, "test", "test", done},
        {{"test.Res.res", "test.Res"},
         "test.Res",
         kNamesIgnoreCase ? "test.Res" : "test.Res.res",
         done},
        {{"test.Res"}, "test.Res", "test.Res", done},
        {{"old.tvm.res", "old.tvm"}, "old.tvm", "old.tvm.res", done},
        {{"old.tvm", "old.res"}, "old.tvm", "old.tvm", done},
        {{"a"}, "a", "a", done},
        {{longName + ".res"}, longName, longName + ".res", done},
        {{cutName, longName}, longName, longName, done}, // a long name is never cut
        {{cutName}, longName, "", missing(longName + ".res")},
        {{}, "test", "", missing("test.res")},
#ifdef _WIN32
        // Names that differ only in letter case name the same file on Windows.
        {{"test.RES"}, "test", "test.RES", done},
        {{"test.res"}, "test.RES", "test.res", done},
#else
        {{"test.RES"}, "test", "", missing("test.res")},
        {{"test.res"}, "test.RES", "", missing("test.RES")},
#endif
        {{}, ".res", "", missing(".res")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("old name " + c.oldName);
        Scene scene;
        for (const auto& name : c.present) {
            scene.write(name, "* " + name + "\n" + name + "\n");
        }
        ProgramRun result = scene.run({c.oldName, "new"});
        EXPECT_EQ(result.output, nativeText(c.output));
        if (c.used.empty()) {
            EXPECT_EQ(result.exitStatus, 1);
            EXPECT_FALSE(scene.exists("new.res"));
        } else {
            EXPECT_EQ(result.exitStatus, 0);
            EXPECT_EQ(scene.read("new.res"), kCommentBlockText + nativeLines({c.used}));
        }
        for (const auto& name : c.present) {
            EXPECT_EQ(scene.read(name), "* " + name + "\n" + name + "\n");
        }
    }
}

TEST(RestartCli, NamesTheRestartFileAfterTheNewModel) {
    const std::string longStem(250, 'S');
    const std::pair<std::string, std::string> cases[] = {
        {"test2", "test2.res"},     {"test2.tvm", "test2.res"},
        {"test2.TVM", "test2.res"}, {"test2.Tvm", kNamesIgnoreCase ? "test2.res" : "test2.Tvm.res"},
        {"new.res", "new.res.res"}, {"b", "b.res"},
        {".tvm", ".res"},           {longStem + ".tvm", longStem + ".res"},
    };
    for (const auto& [newName, restartName] : cases) {
        SCOPED_TRACE("new name " + newName);
        Scene scene;
        scene.write("test.res", kDataLine + "\n");
        ProgramRun result = scene.run({"test", newName});
        EXPECT_EQ(result.output, nativeText(completed(restartName)));
        EXPECT_EQ(result.exitStatus, 0);
        std::vector<std::string> expectedEntries{restartName, "test.res"};
        std::sort(expectedEntries.begin(), expectedEntries.end());
        EXPECT_EQ(scene.entries(), expectedEntries);
        EXPECT_EQ(scene.read(restartName), kCommentBlockText + nativeLines({kDataLine}));
    }
}

// One way in which the new restart file's name can already be taken. `prepare` runs once the old
// results file is in place and before the snapshot, so what it makes is part of the state that
// must survive.
struct RefusalCase {
    std::string what;
    std::vector<std::string> arguments; // the old results file is the first with ".res"
    std::function<void(const Scene&)> prepare;
};

// The name counts as taken whatever kind of entry holds it. The old results file is valid in each
// case, so the existing entry is the only reason to refuse, and comparing snapshots catches a
// change to a link's target as well as to new.res itself.
TEST(RestartCli, NeverWritesToAnExistingEntry) {
    const auto plainFile = [](const Scene& s) { s.write("new.res", "kept\n"); };
    std::vector<RefusalCase> cases = {
        {"a plain file", {"old", "new"}, plainFile},
        {"a plain file, model name with extension", {"old", "new.tvm"}, plainFile},
        {"a folder",
         {"old", "new"},
         [](const Scene& s) { fs::create_directory(s.path("new.res")); }},
    };
#ifdef _WIN32
    // Windows makes symbolic links only with a privilege (and neither MinGW's std::filesystem nor
    // Wine makes them): a hard link stands in, and letter case gives the name another spelling.
    cases.push_back({"a hard link to a file", {"old", "new"}, [](const Scene& s) {
                         // Both names share one file, so a write through new.res would show up as
                         // changed bytes in target.
                         s.write("target", "kept\n");
                         fs::create_hard_link(s.path("target"), s.path("new.res"));
                     }});
    cases.push_back({"the name in other letter case", {"old", "new"}, [](const Scene& s) {
                         s.write("NEW.res", "kept\n");
                     }});
#else
    // A check that follows links, as std::filesystem::exists does, says that this name is free,
    // and opening it for writing in the ordinary way would create "nowhere". The entry itself has
    // to count as existing.
    cases.push_back({"a dangling link", {"old", "new"}, [](const Scene& s) {
                         fs::create_symlink(s.path("nowhere"), s.path("new.res"));
                     }});
    // Opening new.res for writing would follow the link and empty target, so the refusal has to
    // come before any such opening.
    cases.push_back({"a link to a file", {"old", "new"}, [](const Scene& s) {
                         s.write("target", "kept\n");
                         fs::create_symlink(s.path("target"), s.path("new.res"));
                     }});
#endif
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene;
        scene.write(c.arguments[0] + ".res", "* solved\n" + kDataLine + "\n");
        c.prepare(scene);
        const auto before = scene.snapshot();
        ProgramRun result = scene.run(c.arguments);
        EXPECT_EQ(result.output, nativeText(alreadyExists("new.res")));
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(scene.snapshot(), before);
    }
}

// Told that the new restart file already exists, a user would delete it; when that file is the
// solved old results file itself, the refusal says so instead.
TEST(RestartCli, RefusesTheOldResultsFileAsTheNewOne) {
    // Here the argument list may carry extensions, so the old file is written under the fixed name
    // solved.res and not under a name built from the first argument.
    struct OwnResultsCase {
        std::string what;
        std::vector<std::string> arguments;
        std::function<void(const Scene&)> prepare;
        std::string newName; // the restart file's name in the message
    };
    const auto nothing = [](const Scene&) {};
    std::vector<OwnResultsCase> cases = {
        {"the same name twice", {"solved", "solved"}, nothing, "solved.res"},
        {"the old name with its extension", {"solved.res", "solved.tvm"}, nothing, "solved.res"},
        {"a hard link to it",
         {"solved", "new"},
         [](const Scene& s) { fs::create_hard_link(s.path("solved.res"), s.path("new.res")); },
         "new.res"},
    };
#ifdef _WIN32
    cases.push_back({"the name in other letter case", {"solved", "SOLVED"}, nothing, "SOLVED.res"});
#else
    // The link's target is relative and is resolved from the folder that holds the link, which is
    // the scratch folder.
    cases.push_back({"a symbolic link to it",
                     {"solved", "new"},
                     [](const Scene& s) { fs::create_symlink("solved.res", s.path("new.res")); },
                     "new.res"});
#endif
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene;
        scene.write("solved.res", "* solved\n" + kDataLine + "\n");
        // The links are made after solved.res is written, as a hard link needs its target to
        // exist.
        c.prepare(scene);
        const auto before = scene.snapshot();
        ProgramRun result = scene.run(c.arguments);
        EXPECT_EQ(result.output, nativeText("\nError, new restart file " + c.newName +
                                            " is the old results file, aborting\n"));
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(scene.snapshot(), before);
    }
}

// Names beyond ASCII open and appear in the messages exactly as typed (in UTF-8).
TEST(RestartCli, HandlesNamesBeyondAscii) {
    Scene scene;
    scene.write("Grube_Süd.res", "* solved\n" + kDataLine + "\n");
    ProgramRun built = scene.run({"Grube_Süd", "東区.tvm"});
    EXPECT_EQ(built.output, nativeText(completed("東区.res")));
    EXPECT_EQ(built.exitStatus, 0);
    EXPECT_EQ(scene.read("東区.res"), kCommentBlockText + nativeLines({kDataLine}));

    ProgramRun again = scene.run({"Grube_Süd", "東区"});
    EXPECT_EQ(again.output, nativeText(alreadyExists("東区.res")));
    EXPECT_EQ(again.exitStatus, 1);

    ProgramRun missing = scene.run({"Nördlich", "neu"});
    EXPECT_EQ(missing.output, nativeText("\nError, file Nördlich.res does not exist\n"));
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_EQ(scene.entries(), (std::vector<std::string>{"Grube_Süd.res", "東区.res"}));
}

// Both errors apply here, as old.res is absent and new.res exists. The missing old file is the one
// reported, so a user is not told to delete a file for a run that could not work anyway.
TEST(RestartCli, LooksForTheOldResultsFileBeforeTheNewName) {
    Scene scene;
    scene.write("new.res", "kept\n");
    ProgramRun result = scene.run({"old", "new"});
    EXPECT_EQ(result.output, nativeText("\nError, file old.res does not exist\n"));
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(scene.read("new.res"), "kept\n");
}

// The folder "missing" does not exist, so creation fails. The message keeps the folder as typed
// and shows ".res" in place of ".tvm", and no progress line comes before it.
TEST(RestartCli, ReportsARestartFileThatCannotBeCreated) {
    Scene scene;
    scene.write("old.res", kDataLine + "\n");
    ProgramRun result = scene.run({"old", "missing/new.tvm"});
    EXPECT_EQ(result.output,
              nativeText("\nError, can not create new restart file missing/new.res\n"));
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(scene.entries(), std::vector<std::string>{"old.res"});
}

// `copied` excludes the comment block and has native line ends, whatever line ends `oldResults`
// uses.
struct CopyCase {
    std::string what;
    std::string oldResults;
    std::string copied; // what follows the comment block in the restart file
};

TEST(RestartCli, CopiesTheBoundaryResultsAfterTheCommentBlock) {
    const std::string d1 = "     1  0.0  0.0  0.0  -10.0  -25.0  -15.0  0.5  0.1  0.2";
    const std::string d2 = "     2  5.0  0.0  0.0  -10.2  -24.8  -15.1  0.4  0.1  0.3";
    const CopyCase cases[] = {
        {"comment block, data run, comment line, further lines",
         "* bemsolver results\n* model test\n" + d1 + "\n" + d2 +
             "\n* Stress points\n   1  2.0  3.0\n",
         nativeLines({d1, d2})},
        {"data from the first line", d1 + "\n" + d2 + "\n", nativeLines({d1, d2})},
        {"empty line right after the comments", "* head\n\n" + d1 + "\n* tail\n" + d2 + "\n",
         nativeLines({"", d1})},
        {"blank then a comment mark", "* head\n *" + d1 + "\n" + d2 + "\n",
         nativeLines({" *" + d1, d2})},
        {"empty and blank lines inside the run", d1 + "\n\n  \n" + d2 + "\n*\n" + d1 + "\n",
         nativeLines({d1, "", "  ", d2})},
        {"only empty lines", "\n\n", nativeLines({"", ""})},
        {"last line without line end", "* head\n" + d1 + "\n" + d2, nativeLines({d1}) + d2},
        {"last line a comment without line end", d1 + "\n* tail", nativeLines({d1})},
        {"comment lines only", "* one\n*\n** two\n", ""},
        {"comment line without line end", "* one", ""},
        {"empty old file", "", ""},
        {"CR LF line ends", "* head\r\n" + d1 + "\r\n" + d2 + "\r\n* tail\r\n" + d1 + "\r\n",
         nativeLines({d1, d2})},
        {"CR LF, last line without line end", d1 + "\r\n" + d2, nativeLines({d1}) + d2},
        {"a CR without LF stays in the line", d1 + "\r" + d2 + "\n", nativeLines({d1 + "\r" + d2})},
        {"Ctrl-Z ends the file", d1 + "\n" + d2 + "\n\x1a" + d1 + "\n", nativeLines({d1, d2})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene;
        scene.write("old.res", c.oldResults);
        ProgramRun result = scene.run({"old", "new"});
        EXPECT_EQ(result.output, nativeText(completed("new.res")));
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(scene.read("new.res"), kCommentBlockText + c.copied);
        EXPECT_EQ(scene.read("old.res"), c.oldResults);
    }
}

TEST(RestartCli, CopiesLongLinesWhole) {
    const std::string line300(300, '7');
    const std::string line254(254, '4');
    const std::string line100k(100000, '5');
    const std::string hugeLine(600000, '6');
    const std::string starAt255 = std::string(254, '2') + "*" + std::string(45, '3');
    const std::string longComment = "*" + std::string(299, 'c');
    const CopyCase cases[] = {
        {"300 characters", "* head\n1\n" + line300 + "\n2\n* tail\n",
         nativeLines({"1", line300, "2"})},
        {"254 characters", "1\n" + line254 + "\n2\n", nativeLines({"1", line254, "2"})},
        {"100000 characters", "1\n" + line100k + "\n2\n", nativeLines({"1", line100k, "2"})},
        {"600000 characters", "1\n" + hugeLine + "\n2\n", nativeLines({"1", hugeLine, "2"})},
        {"'*' as the 255th character", "1\n" + starAt255 + "\n2\n",
         nativeLines({"1", starAt255, "2"})},
        {"'*' as the 255th character of the first data line", "* head\n" + starAt255 + "\n",
         nativeLines({starAt255})},
        {"long comment lines are skipped whole",
         longComment + "\n" + "*" + line254 + "\n" + line300 + "\n", nativeLines({line300})},
        {"a long comment line ends the run", "1\n" + longComment + "\n2\n", nativeLines({"1"})},
        {"long last line without line end", "1\n" + line100k, nativeLines({"1"}) + line100k},
        {"long lines with CR LF", line300 + "\r\n" + line100k + "\r\n",
         nativeLines({line300, line100k})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene;
        scene.write("old.res", c.oldResults);
        ProgramRun result = scene.run({"old", "new"});
        EXPECT_EQ(result.output, nativeText(completed("new.res")));
        EXPECT_EQ(result.exitStatus, 0);
        const std::string written = scene.read("new.res");
        // Compared without printing: a mismatch would print lines of many kilobytes.
        EXPECT_TRUE(written == kCommentBlockText + c.copied)
            << "restart file of " << written.size() << " bytes, expected "
            << kCommentBlockText.size() + c.copied.size();
    }
}

// restart reads the old results file in blocks of 1 MiB, the first from the file's start.
constexpr std::size_t kReadBlockSize = std::size_t{1} << 20;

// Data lines that come to `size` bytes with a line end of `lineEndSize` bytes behind each.
std::vector<std::string> linesFilling(std::size_t size, std::size_t lineEndSize) {
    // What one whole data line takes up in the file: 117 bytes with LF, 118 with CR LF.
    const std::size_t full = kDataLine.size() + lineEndSize;
    std::vector<std::string> lines;
    // Stops while up to two full lines' worth is left. Filling with whole lines to the end could
    // leave a remainder too small to be a line, such as 1 byte where CR LF alone needs 2. `size`
    // must be at least twice `lineEndSize`, or the unsigned subtraction below wraps round.
    for (; size > 2 * full; size -= full) {
        lines.push_back(kDataLine);
    }
    // Splits what is left into two lines of nearly equal length, neither longer than kDataLine
    // since at most two full lines remain. With 201 bytes and LF, the first gets (201 - 2) / 2 =
    // 99 characters and the second 201 - 2 - 99 = 100; with their line ends that is 201 again.
    const std::size_t first = (size - 2 * lineEndSize) / 2;
    lines.push_back(kDataLine.substr(0, first));
    lines.push_back(kDataLine.substr(0, size - 2 * lineEndSize - first));
    return lines;
}

// The last line gets a line end too, which linesFilling counts on: joining its lines with a line
// end of the given size yields exactly the requested number of bytes.
std::string joined(const std::vector<std::string>& lines, std::string_view lineEnd) {
    std::string text;
    for (const auto& line : lines) {
        text += line;
        text += lineEnd;
    }
    return text;
}

// Whole runs of lines go from each block to the restart file; what stands at a block's end must
// still be read as in a line-by-line reading: at the first block's end, and at the second's. The
// second read brings what fills the writer's buffer of the same size: it ends where the restart
// file reaches twice the block size.
TEST(RestartCli, CopiesRunsAcrossReadBlocks) {
    const struct {
        const char* what;
        std::string_view lineEnd;
        std::string tail; // the first block's last bytes and what follows them
        std::size_t tailInBlock;
        std::string tailCopied;
    } cases[] = {
        {"CR LF split by the block's end", "\r\n", "12\r\n34\r\n* tail\r\n5\r\n", 3,
         nativeLines({"12", "34"})},
        {"a comment line right after the block's end", "\n", "* tail\n5\n", 0, ""},
        {"a comment line right after CR LF at the block's end", "\r\n", "* tail\r\n5\r\n", 0, ""},
        {"a lone CR at the block's end", "\n", "12\r34\n5\n", 3, nativeLines({"12\r34", "5"})},
        {"LF lines, then CR LF lines", "\n", "12\r\n34\r\n", 2, nativeLines({"12", "34"})},
        {"a Ctrl-Z right after the block's end", "\r\n",
         "12\x1a"
         "34\r\n",
         2, "12"},
        {"a last line without line end", "\n", "1234", 2, "1234"},
    };
    for (const auto& c : cases) {
        for (const bool secondBlock : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (secondBlock ? ", second block" : ", first block"));
            const std::string head = "* head" + std::string(c.lineEnd);
            // The first block ends with a whole line where the tail stands in the second.
            std::vector<std::string> lines;
            std::size_t blockEnd = kReadBlockSize - head.size(); // in the data lines
            if (secondBlock) {
                lines = linesFilling(blockEnd, c.lineEnd.size());
                // What the first block's lines come to in the restart file, after the comment
                // block.
                const std::size_t written = kCommentBlockText.size() + blockEnd +
                                            lines.size() * kNativeLineEnd.size() -
                                            lines.size() * c.lineEnd.size();
                blockEnd = kReadBlockSize - written % kReadBlockSize;
            }
            const auto last = linesFilling(blockEnd - c.tailInBlock, c.lineEnd.size());
            lines.insert(lines.end(), last.begin(), last.end());
            const std::string oldResults = head + joined(lines, c.lineEnd) + c.tail;
            Scene scene;
            scene.write("old.res", oldResults);
            ProgramRun result = scene.run({"old", "new"});
            EXPECT_EQ(result.output, nativeText(completed("new.res")));
            EXPECT_EQ(result.exitStatus, 0);
            // Compared without printing: a mismatch would print a megabyte.
            EXPECT_TRUE(scene.read("new.res") ==
                        kCommentBlockText + joined(lines, kNativeLineEnd) + c.tailCopied);
        }
    }
}

// The failure shows only at the first read, after the new file has been created and all progress
// lines printed. The error names the file that was found, "old.res" or "old", and the started
// new.res must be gone afterwards.
TEST(RestartCli, ReportsAnOldResultsFileThatCannotBeRead) {
    // A folder opens for reading here, and its first read fails.
    const std::pair<std::string, std::string> cases[] = {
        {"old.res", "old.res"}, // found under the extended name
        {"old", "old"},         // found under the name as typed
    };
    for (const auto& [folderName, oldName] : cases) {
        SCOPED_TRACE(folderName);
        Scene scene;
        fs::create_directory(scene.path(folderName));
        ProgramRun result = scene.run({"old", "new"});
        EXPECT_EQ(result.output,
                  nativeText(progress("new.res") + "Error, can not read old results file " +
                             oldName + "\n"));
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(scene.entries(), std::vector<std::string>{folderName});
    }
}

#ifndef _WIN32
// Not on Windows: it has no limit on the size of a program's files, and Wine does not enforce the
// byte-range locks that would make a write fail there. The library test
// WriteRestartFile.RemovesAnIncompleteRestartFile makes the writes fail another way, everywhere.
TEST(RestartCli, LeavesNoRestartFileThatCouldNotBeWritten) {
    Scene scene;
    std::string oldResults = "* solved\n";
    // 3000 lines of 117 bytes come to 351000 bytes, far beyond either size the limit can stand
    // for, so the copy cannot fit.
    for (int node = 0; node < 3000; ++node) {
        oldResults += kDataLine + "\n";
    }
    scene.write("old.res", oldResults);
    // The failed write is reported after the progress lines, with the ".res" name. The listing
    // below then shows that the partial file was removed, and the old results must be intact so
    // that the run can be repeated.
    ProgramRun result = scene.runWithFileSizeLimit({"old", "new.tvm"});
    EXPECT_EQ(result.output,
              nativeText(progress("new.res") + "Error, can not write new restart file new.res\n"));
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(scene.entries(), std::vector<std::string>{"old.res"});
    EXPECT_EQ(scene.read("old.res"), oldResults);
}
#endif

} // namespace
} // namespace talverin
