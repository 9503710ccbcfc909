// Runs the built norite in a scratch folder and checks what it prints, its exit status and the
// files it leaves.
#include "support/converter_messages.h"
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
using test_support::kDone;
using test_support::nativeText;
using test_support::ProgramRun;
using test_support::progress;
using test_support::utf8Text;

// The fields after the time are east, north and depth, while a points file gives north, up and
// east. The numbers 1250.5, 2310.25 and 845 therefore become "2310.25 -845 1250.5", the line to
// expect from this event without a translation.
const std::string kEventLine = "  17  14:02:33.51    1250.5  2310.25  845   1.2  0.35";

// The screen is compared as a whole, so a change of spacing, wording or empty lines in norite has
// to be made here too.
const std::string kHelpScreen =
    "\n"
    "Usage: norite [-t DN DU DE] [filename (.grc)] [filename (.pts)]\n\n"
    "Options:\n\n"
    "-t   Translates events in N,U,E direction given amounts\n"
    "\n"
    "Program will convert a MP250 data file to a\n"
    "TALVERIN PTS file. TALVERIN will read this MP250 file\n"
    "and calculate a stress tensor at each location. Note that\n"
    "the depth values in the MP250 file are converted to up values\n"
    "for the pts file by taking the negative of the depth\n\n"
    "   Example: norite -t 0 13255 0 block1 block1\n\n"
    "This creates a pts file named block1.pts from a MP250 file\n"
    "called block1.grc. The locations of the events are translated\n"
    "13255 units in the up direction\n"
    "\n"
    "norite, part of the TALVERIN input preparation tools\n"
    "Reads MP250 event locations, writes TALVERIN stress points\n"
    "Depths become up values; numbers are kept to six digits\n"
    "Report problems to the TALVERIN tools maintainers\n"
    "\n";

// The scratch folder and the helpers write, read and exists come from the base class. norite runs
// with that folder as its working folder, so a bare name in the arguments means the same file as
// in the helpers.
class NoriteCli : public test_support::ScratchFolderTest<> {
protected:
    ProgramRun run(const std::vector<std::string>& arguments) {
        return test_support::runProgram(NORITE_PROGRAM, arguments, folder.path());
    }
#ifndef _WIN32
    // Runs norite under a file-size limit, so that writing more than a few hundred bytes fails.
    ProgramRun runWithFileSizeLimit(const std::string& arguments) {
        // The shell sets the limit and exec then puts norite in its place, so the limit holds for
        // norite and the exit status is norite's own. Passing the limit raises XFSZ, which by
        // default ends the process; ignoring it, which lasts across exec, turns the overrun into a
        // failed write that norite can report. NORITE_PROGRAM must be a string literal to join its
        // neighbours here, and the arguments go in unquoted, so the shell splits them at spaces.
        return test_support::runProgram(
            "/bin/sh", {"-c", "ulimit -f 1; trap '' XFSZ; exec " NORITE_PROGRAM " " + arguments},
            folder.path());
    }
#endif
};

// A run without arguments counts as a success: status 0, nothing on the error stream and no file
// left in the folder.
TEST_F(NoriteCli, ShowsTheHelpScreenWithoutArguments) {
    ProgramRun result = run({});
    EXPECT_EQ(result.output, nativeText(kHelpScreen));
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.errors, "");
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

// The three runs write the same block1.pts, each replacing the one before. The line that starts
// with * gives no point.
TEST_F(NoriteCli, ConvertsTheWorkedExample) {
    write("block1.grc", "* MP250 events\n" + kEventLine + "\n");
    ProgramRun plain = run({"block1"});
    EXPECT_EQ(plain.output, nativeText("\n" + progress("block1.grc", "block1.pts") + kDone));
    EXPECT_EQ(plain.exitStatus, 0);
    EXPECT_EQ(read("block1.pts"), nativeText("2310.25 -845 1250.5\n"));

    // The amounts stand in the order north, up, east and are added after the depth has become an
    // up value: -845 + 13255 = 12410. Adding to the depth before the change of sign would give
    // -14100.
    ProgramRun shifted = run({"-t", "0", "13255", "0", "block1", "block1"});
    EXPECT_EQ(shifted.output, nativeText("\n- translating events (0,13255,0) NUE\n" +
                                         progress("block1.grc", "block1.pts") + kDone));
    EXPECT_EQ(read("block1.pts"), nativeText("2310.25 12410 1250.5\n"));

    // Numbers keep six digits, so 2310.25 + 5000000 = 5002310.25 is written as 5.00231e+06.
    run({"-t", "5000000", "0", "0", "block1"});
    EXPECT_EQ(read("block1.pts"), nativeText("5.00231e+06 -845 1250.5\n"));
}

// One run and what it must give. When points is empty the file's content is not compared; if the
// status is not 0 either, the run must leave no points file.
struct TranslationCase {
    std::vector<std::string> arguments;
    std::string output; // after the opening empty line
    int exitStatus;
    std::string points; // the points file block1.pts, when the run converts
};

TEST_F(NoriteCli, ReadsTheTranslationOption) {
    write("block1.grc", kEventLine + "\n");
    const std::string converted = progress("block1.grc", "block1.pts") + kDone;
    // Expected for an amount that is no number, for one too large for a float (1e39, where the
    // largest float is about 3.4e38) and for a -t with fewer than three arguments after it.
    const std::string syntaxError = "Syntax error in -t option, abort\n\n";
    // In the cases below this follows the line about the translation, so the option has been read
    // and reported before the lack of a name is.
    const std::string noName = "Commandline Error, No MP250 filename to convert was given\n\n";
    // Reading an amount stops at the first character that does not fit: 5x counts as 5, and north
    // becomes 2310.25 + 5 = 2315.25. A blank amount keeps the value it had, as the 7 does in the
    // case with two options. There 1 and 2 replace 8 and 9 and are not added to them, so up is
    // -845 + 1 = -844. The argument -tx counts as the option, while -T is taken as a file name. A
    // minus sign in an amount does not start a new option.
    const TranslationCase cases[] = {
        {{"-t", "1.5", "2", "3"}, "- translating events (1.5,2,3) NUE\n" + noName, 2, ""},
        {{"-t", "abc", "2", "3", "block1"}, syntaxError, 2, ""},
        {{"-t", "1e39", "2", "3", "block1"}, syntaxError, 2, ""},
        {{"-t", "1", "2"}, syntaxError, 2, ""},
        {{"block1", "-t", "1", "2"}, syntaxError, 2, ""},
        {{"-t"}, syntaxError, 2, ""},
        {{"-t", "5x", "1", "2", "block1"},
         "- translating events (5,1,2) NUE\n" + converted,
         0,
         "2315.25 -844 1252.5\n"},
        {{"-t", "", "1", "  ", "block1"},
         "- translating events (0,1,0) NUE\n" + converted,
         0,
         "2310.25 -844 1250.5\n"},
        {{"-t", "7", "8", "9", "-t", " ", "1", "2", "block1"},
         "- translating events (7,8,9) NUE\n- translating events (7,1,2) NUE\n" + converted,
         0,
         "2317.25 -844 1252.5\n"},
        {{"-t", "123456789", "0", "0"},
         "- translating events (1.23457e+08,0,0) NUE\n" + noName,
         2,
         ""},
        {{"-tx", "1", "2", "3", "block1"},
         "- translating events (1,2,3) NUE\n" + converted,
         0,
         "2311.25 -843 1253.5\n"},
        {{"-t", "-10", "-20", "-30", "block1"},
         "- translating events (-10,-20,-30) NUE\n" + converted,
         0,
         "2300.25 -865 1220.5\n"},
        {{"block1", "-t", "0", "1", "0", "out"},
         "- translating events (0,1,0) NUE\n" + progress("block1.grc", "out.pts") + kDone,
         0,
         ""},
        {{"-T", "1", "2", "3"},
         "Error, can not find the -T.grc MP250 file for reading, aborting\n",
         1,
         ""},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(::testing::PrintToString(testCase.arguments));
        // The cases share one input, so the points file of the case before has to go first. It
        // could otherwise pass for this run's result, or fail the check that a failed run leaves
        // none.
        fs::remove(folder / "block1.pts");
        ProgramRun result = run(testCase.arguments);
        EXPECT_EQ(result.output, nativeText("\n" + testCase.output));
        EXPECT_EQ(result.exitStatus, testCase.exitStatus);
        // The case that writes out.pts has no points either, but its status is 0, so for it the
        // checks above are all.
        if (!testCase.points.empty()) {
            EXPECT_EQ(read("block1.pts"), nativeText(testCase.points));
        } else if (testCase.exitStatus != 0) {
            EXPECT_FALSE(exists("block1.pts"));
            // An amount must not end up as a file name: in "block1 -t 1 2", a 1 taken for the
            // output name would leave 1.pts.
            EXPECT_FALSE(exists("1.pts"));
        }
    }
}

// The input and output names are spelled as norite prints them; output is also the file read back
// after the run.
struct NamingCase {
    std::vector<std::string> present; // files in the folder before the run
    std::vector<std::string> arguments;
    std::string input;  // the name read
    std::string output; // the name written
};

TEST_F(NoriteCli, SettlesFileNames) {
    const NamingCase cases[] = {
        {{"block1.grc"}, {"block1"}, "block1.grc", "block1.pts"},
        {{"block1", "block1.grc"}, {"block1"}, "block1", "blopts"},
        {{"notes.txt"}, {"notes.txt"}, "notes.txt", "notes.pts"},
        {{"block1.GRC"}, {"block1.GRC"}, "block1.GRC", "block1.pts"},
#ifndef _WIN32 // on Windows block1.GRC already ends in the extension
        {{"block1.GRC.grc"}, {"block1.GRC"}, "block1.GRC.grc", "block1.GRC.pts"},
#endif
        {{"block1.txt.grc"}, {"block1.txt"}, "block1.txt.grc", "block1.txt.pts"},
        {{"ab"}, {"ab"}, "ab", "ab.pts"},
        {{"a"}, {"a"}, "a", "a.pts"},
        {{"ab.grc"}, {"ab"}, "ab.grc", "ab.pts"},
        {{"abc"}, {"abc"}, "abc", "pts"},
        {{".grc"}, {".grc"}, ".grc", ".pts"},
        {{"in.grc"}, {"in", "out"}, "in.grc", "out.pts"},
        {{"in.grc"}, {"in", "out.txt"}, "in.grc", "out.txt.pts"},
        {{"in.grc"}, {"in", "out.PTS"}, "in.grc", kNamesIgnoreCase ? "out.PTS" : "out.PTS.pts"},
        {{"in.grc"}, {"in", "out.pts"}, "in.grc", "out.pts"},
        {{"in.grc"}, {"in", "out", "third"}, "in.grc", "out.pts"},
        {{"a-very-long-name-" + std::string(230, 'n') + ".grc"},
         {"a-very-long-name-" + std::string(230, 'n')},
         "a-very-long-name-" + std::string(230, 'n') + ".grc",
         "a-very-long-name-" + std::string(230, 'n') + ".pts"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(::testing::PrintToString(testCase.arguments));
        for (const auto& name : testCase.present) {
            write(name, kEventLine + "\n");
        }
        ProgramRun result = run(testCase.arguments);
        // The files present all hold the same event, so the points cannot tell which one was read.
        // The printed name does: with both block1 and block1.grc in the folder it must be block1.
        EXPECT_EQ(result.output,
                  nativeText("\n" + progress(testCase.input, testCase.output) + kDone));
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(read(testCase.output), nativeText("2310.25 -845 1250.5\n"));
        // A file left over could change what a later case reads: the ab of one case would be taken
        // in place of the ab.grc of another.
        folder.clear();
    }
}

// A short file name in a folder gets .pts appended there; the folder's name is never cut.
TEST_F(NoriteCli, KeepsThePointsFileOfAShortNameInItsFolder) {
    // The names present and written are the test's own paths, with forward slashes. The names
    // typed and output keep the spelling given to norite, which on Windows may hold a backslash or
    // a drive.
    struct FolderCase {
        std::string present; // the input file, written before the run
        std::string typed;   // the one argument, the name read as it is printed
        std::string output;  // the points file's name as printed
        std::string written; // the file that holds the points
    };
    fs::create_directory(folder / "dd");
    // The three characters are counted in the part after the folder: ab has two and becomes
    // ab.pts, abc becomes pts and data becomes dpts. Cutting the whole of dd/ab would give ddpts.
    std::vector<FolderCase> cases = {
        {"dd/ab", "dd/ab", "dd/ab.pts", "dd/ab.pts"}, {"dd/xy", "dd/xy", "dd/xy.pts", "dd/xy.pts"},
        {"dd/a", "dd/a", "dd/a.pts", "dd/a.pts"},     {"dd/abc", "dd/abc", "dd/pts", "dd/pts"},
        {"dd/data", "dd/data", "dd/dpts", "dd/dpts"},
    };
#ifdef _WIN32
    // A backslash separates folders too, and a drive's colon ends its part ("C:dd\\ef" is dd\\ef in
    // the working folder of drive C:).
    const std::string drive = utf8Text(fs::absolute(folder.path()).root_name());
    cases.push_back({"dd/cd", "dd\\cd", "dd\\cd.pts", "dd/cd.pts"});
    cases.push_back({"dd/ef", drive + "dd\\ef", drive + "dd\\ef.pts", "dd/ef.pts"});
    // If the colon did not end the drive's part, C:gh would count as four characters and become
    // Cpts. The drive is the scratch folder's own and norite runs in that folder, so the name
    // leads to the gh there.
    cases.push_back({"gh", drive + "gh", drive + "gh.pts", "gh.pts"});
#endif
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.typed);
        write(testCase.present, kEventLine + "\n");
        ProgramRun result = run({testCase.typed});
        EXPECT_EQ(result.output,
                  nativeText("\n" + progress(testCase.typed, testCase.output) + kDone));
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(read(testCase.written), nativeText("2310.25 -845 1250.5\n"));
        fs::remove(folder / testCase.written);
        fs::remove(folder / testCase.present);
    }
    // Each case removes its two files, so a points file written under a wrong name, such as ddpts
    // beside the folder, would show up here.
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"dd"}));
    EXPECT_TRUE(fs::is_empty(folder / "dd"));
}

// The message gives the name with .grc added, not the name as typed, and the second name must not
// leave an out.pts behind.
TEST_F(NoriteCli, ReportsAMissingInputAndCreatesNothing) {
    ProgramRun result = run({"missing", "out"});
    EXPECT_EQ(
        result.output,
        nativeText("\nError, can not find the missing.grc MP250 file for reading, aborting\n"));
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

TEST_F(NoriteCli, ReportsAnOutputThatCannotBeOpened) {
    write("in.grc", kEventLine + "\n");
    fs::create_directory(folder / "taken.pts");
    // The first name lies in a folder that does not exist; the second becomes taken.pts, which is
    // itself a folder. Neither run prints the progress text, so the refusal comes before a
    // conversion is announced.
    for (const std::string output : {"no-such-folder/out", "taken"}) {
        ProgramRun result = run({"in", output});
        EXPECT_EQ(result.output, nativeText("\nError, can not open the " + output +
                                            ".pts pts file for writing, aborting\n"));
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(read("in.grc"), kEventLine + "\n");
    }
}

// What counts is whether both names lead to the same file, not whether they are spelled alike.
TEST_F(NoriteCli, RefusesToWriteOverItsInput) {
    const std::string events = kEventLine + "\n";
    write("events.grc", events);
    write("data.pts", events);
    fs::create_hard_link(folder / "events.grc", folder / "hard.pts");
    struct Refusal {
        std::vector<std::string> arguments;
        std::string output;
    };
    // The second name ./events.grc gets .pts appended, which is why a link called events.grc.pts
    // is made below. A lone data.pts is refused because putting pts for its last three characters
    // gives the same name again.
    std::vector<Refusal> refusals = {
        {{"events", "hard"}, "hard.pts"},
        {{"events", "./events.grc"}, "./events.grc.pts"},
        {{"data.pts"}, "data.pts"},
        {{"data.pts", "data.pts"}, "data.pts"},
    };
#ifdef _WIN32
    // Windows makes symbolic links only with a privilege (and neither MinGW's std::filesystem nor
    // Wine makes them): a hard link stands in, and letter case gives a name another spelling.
    fs::create_hard_link(folder / "events.grc", folder / "events.grc.pts");
    refusals.push_back({{"data.pts", "DATA.pts"}, "DATA.pts"});
#else
    // A relative link target is resolved from the folder that holds the link, so events.grc means
    // the file beside it.
    fs::create_symlink("events.grc", folder / "soft.pts");
    fs::create_symlink("events.grc", folder / "events.grc.pts");
    refusals.push_back({{"events", "soft"}, "soft.pts"});
#endif
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(::testing::PrintToString(refusal.arguments));
        ProgramRun result = run(refusal.arguments);
        EXPECT_EQ(result.output, nativeText("\nError, the " + refusal.output +
                                            " pts file is the input file, aborting\n"));
        EXPECT_EQ(result.exitStatus, 1);
        // Both inputs are compared after each refusal, since a write through a link would change
        // the file behind it.
        EXPECT_EQ(read("events.grc"), events);
        EXPECT_EQ(read("data.pts"), events);
    }
}

// The points file takes its name only when complete: after a failed run the name holds what it
// held before, nothing or the older file.
TEST_F(NoriteCli, ReportsAReadErrorAndLeavesThePointsFileAsItWas) {
    // A folder opens for reading as a file does; its first read fails.
    fs::create_directory(folder / "folder.grc");
    ProgramRun result = run({"folder.grc"});
    // The input could be opened, so the progress text comes first and the error after it; for a
    // missing input the error stands alone.
    EXPECT_EQ(result.output,
              nativeText("\n" + progress("folder.grc", "folder.pts") +
                         "Error, can not read the folder.grc MP250 file, aborting\n"));
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_FALSE(exists("folder.pts"));

    write("keep.pts", "keep\n");
    ProgramRun kept = run({"folder.grc", "keep"});
    EXPECT_EQ(kept.output, nativeText("\n" + progress("folder.grc", "keep.pts") +
                                      "Error, can not read the folder.grc MP250 file, aborting\n"));
    EXPECT_EQ(kept.exitStatus, 1);
    EXPECT_EQ(read("keep.pts"), "keep\n");
    // The full list of entries would also show a temporary file left behind by either failed run.
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"folder.grc", "keep.pts"}));
}

#ifndef _WIN32
// Not on Windows: it has no limit on the size of a program's files and no device that fails every
// write as /dev/full does (NUL takes everything), and Wine does not enforce the byte-range locks
// that would make a write fail there. What a failure leaves is tested on every platform in
// OutputFile.DiscardedLeavesTheOldFileOrNothing.
TEST_F(NoriteCli, ReportsAWriteErrorAndLeavesNoIncompleteFile) {
    // Each event gives a line of 20 bytes, "2310.25 -845 1250.5" and its line end, so 200 of them
    // make 4000. That is well above the single block of 512 or 1024 bytes that the shell's limit
    // allows.
    std::string events;
    for (int i = 0; i < 200; ++i) {
        events += kEventLine + "\n";
    }
    write("big.grc", events);
    ProgramRun limited = runWithFileSizeLimit("big");
    EXPECT_EQ(limited.output, nativeText("\n" + progress("big.grc", "big.pts") +
                                         "Error, can not write the big.pts pts file, aborting\n"));
    EXPECT_EQ(limited.exitStatus, 1);
    EXPECT_FALSE(exists("big.pts"));
    EXPECT_EQ(read("big.grc"), events);

    // A device is reported but left in place.
    fs::create_symlink("/dev/full", folder / "full.pts");
    // This run has no size limit: /dev/full can be opened, but writes to it fail as on a full
    // disk.
    ProgramRun full = run({"big", "full"});
    EXPECT_EQ(full.output, nativeText("\n" + progress("big.grc", "full.pts") +
                                      "Error, can not write the full.pts pts file, aborting\n"));
    EXPECT_EQ(full.exitStatus, 1);
    EXPECT_TRUE(exists("full.pts"));
}
#endif

// Names beyond ASCII open, are compared and appear in the messages exactly as typed (in UTF-8).
TEST_F(NoriteCli, HandlesNamesBeyondAscii) {
    write("Grube_Süd.grc", kEventLine + "\n");
    ProgramRun converted = run({"Grube_Süd"});
    EXPECT_EQ(converted.output,
              nativeText("\n" + progress("Grube_Süd.grc", "Grube_Süd.pts") + kDone));
    EXPECT_EQ(converted.exitStatus, 0);
    EXPECT_EQ(read("Grube_Süd.pts"), nativeText("2310.25 -845 1250.5\n"));

    ProgramRun named = run({"-t", "0", "1", "0", "Grube_Süd", "東区"});
    EXPECT_EQ(named.output, nativeText("\n- translating events (0,1,0) NUE\n" +
                                       progress("Grube_Süd.grc", "東区.pts") + kDone));
    EXPECT_EQ(read("東区.pts"), nativeText("2310.25 -844 1250.5\n"));

    fs::create_hard_link(folder / "Grube_Süd.grc", folder / "Süd_Verknüpfung.pts");
    // The two names are spelled differently, so the refusal shows that names beyond ASCII are also
    // traced to the file behind them.
    ProgramRun refused = run({"Grube_Süd", "Süd_Verknüpfung"});
    EXPECT_EQ(refused.output, nativeText("\nError, the Süd_Verknüpfung.pts pts file is the input "
                                         "file, aborting\n"));
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_EQ(read("Grube_Süd.grc"), kEventLine + "\n");

    ProgramRun missing = run({"Nördlich"});
    EXPECT_EQ(
        missing.output,
        nativeText("\nError, can not find the Nördlich.grc MP250 file for reading, aborting\n"));
    EXPECT_EQ(missing.exitStatus, 1);
}

TEST_F(NoriteCli, ReadsWindowsFilesAndAwkwardLines) {
    // Two events on one line, 300 spaces apart, must give a single point: what follows the fields
    // of the first is ignored.
    const std::string longLine = kEventLine + std::string(300, ' ') + kEventLine;
    // Five lines give four points. The comment gives none, both kinds of line end are accepted,
    // and the last line, two events with the byte 1a between them, gives one.
    write("mixed.grc", "* from a Windows machine\r\n" + kEventLine + "\r\n" + longLine + "\n" +
                           "  18  14:02:33.51    1 2 0\r\n" + kEventLine + "\x1a" + kEventLine +
                           "\r\n");
    ProgramRun result = run({"mixed"});
    EXPECT_EQ(result.exitStatus, 0);
    // The depth 0 must be written as 0, although the plain negative of a float zero would print as
    // -0.
    EXPECT_EQ(read("mixed.pts"), nativeText("2310.25 -845 1250.5\n"
                                            "2310.25 -845 1250.5\n"
                                            "2 0 1\n"
                                            "2310.25 -845 1250.5\n"));
}

// Finding no event is not an error: the status is 0 and the old points file gives way to an empty
// one.
TEST_F(NoriteCli, WritesAnEmptyPointsFileWhenNoLineIsAccepted) {
    write("none.grc", "* only comments\n\nno events here\n");
    write("none.pts", "old content\n");
    ProgramRun result = run({"none"});
    EXPECT_EQ(result.output, nativeText("\n" + progress("none.grc", "none.pts") + kDone));
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(read("none.pts"), "");
}

} // namespace
} // namespace talverin
