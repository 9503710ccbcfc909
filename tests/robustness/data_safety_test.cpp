// Faults arranged around the built programs: standard output that cannot be written, a full
// device, inputs that are gone or unreadable, files and folders the user may not write, and the
// input reached under other names. Whatever happens, no file is lost, none is left half-written
// looking complete, the program says what went wrong and its exit status is not 0.
//
// The cases already run by the command-line tests of each program (tests/converters,
// tests/restart) are not repeated here.
#include "fault_run.h"
#include "program_table.h"
#include "support/program_run.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace talverin {
namespace {

namespace fs = std::filesystem;
using test_support::Fault;
using test_support::ProgramRun;
using test_support::ScratchFolder;
using test_support::StandardOutput;
using namespace robustness;

// --- Standard output that cannot be written -------------------------------------------------

struct UnwritableOutputCase {
    std::string what;
    std::string program;
    std::vector<std::string> arguments;
    // May be left empty for runs that need no files; the test checks for that first, because
    // calling an empty std::function throws. It is called twice for each pass, once per folder, so
    // it must lay out the same files both times or the snapshots cannot match.
    std::function<void(const Folder&)> prepare;
    int exitStatus; // the status of the same run with standard output written
};

// A run whose messages are lost never ends with 0: a run that would have succeeded ends with 1, one
// that fails keeps its own status. Its files come out as those of the same run with its messages
// written, and no message strays into them.
TEST(UnwritableStandardOutput, NeverEndsWithSuccess) {
    // A flat table is built first and run afterwards, so the expected status of each run stands
    // beside its arguments: 0 for a run that succeeds, 1 for files missing or refused, 2 for a
    // command line that cannot be used.
    std::vector<UnwritableOutputCase> cases;
    for (const Converter* converter : kConverters) {
        const Converter& c = *converter;
        // Capturing `c` copies the whole converter into the lambda. The lambda is stored in
        // `cases` and called after this loop has ended, so it must not lean on anything local to
        // one iteration.
        const auto withInput = [c](const Folder& folder) {
            folder.write("events" + c.extension, c.eventLine + "\n");
        };
        cases.push_back({c.name + " help screen", c.program, {}, {}, 0});
        cases.push_back({c.name + " conversion", c.program, {"events"}, withInput, 0});
        cases.push_back({c.name + " translated conversion",
                         c.program,
                         {"-t", "0", "1", "0", "events", "out"},
                         withInput,
                         0});
        cases.push_back({c.name + " missing input", c.program, {"missing"}, {}, 1});
        // same.pts is a link to the input itself, so the ordinary run is already refused with 1.
        // With its messages lost it must still be refused, and the input must come out untouched.
        cases.push_back({c.name + " input refused as output",
                         c.program,
                         {"events", "same"},
                         [c](const Folder& folder) {
                             folder.write("events" + c.extension, c.eventLine + "\n");
                             folder.link("events" + c.extension, "same.pts");
                         },
                         1});
        // The input exists here, so that the "x" in place of a number is the one thing wrong and
        // the status 2 can come from nothing else.
        cases.push_back(
            {c.name + " syntax error", c.program, {"-t", "x", "0", "0", "events"}, withInput, 2});
        cases.push_back({c.name + " no file name", c.program, {"-t", "1", "2", "3"}, {}, 2});
    }
    const auto withOld = [](const Folder& folder) { folder.write("old.res", kDataLine + "\n"); };
    cases.push_back({"restart help screen", kRestart, {}, {}, 0});
    // One argument brings up the help screen like none at all, but counts as a wrong command line:
    // the status is 2, and it stays 2 when the screen cannot be written.
    cases.push_back({"restart help screen for one argument", kRestart, {"old"}, withOld, 2});
    cases.push_back({"restart run", kRestart, {"old", "new"}, withOld, 0});
    cases.push_back({"restart missing old file", kRestart, {"missing", "new"}, {}, 1});
    cases.push_back({"restart existing new file", kRestart, {"old", "old"}, withOld, 1});

    // The two ways of losing messages fail differently. Writing to /dev/full fails for lack of
    // space, often not before the buffer is flushed. With the descriptor closed, the next file a
    // program opens can be given its number, and messages would then land in that file; the
    // snapshot comparison below would show it.
    for (StandardOutput output : {StandardOutput::Full, StandardOutput::Closed}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what + (output == StandardOutput::Full ? ", /dev/full" : ", closed"));
            // Two folders prepared alike: one for the run whose messages arrive, one for the run
            // whose messages are lost. The first run supplies the files that the second is
            // measured against.
            Folder written;
            Folder lost;
            if (c.prepare) {
                c.prepare(written);
                c.prepare(lost);
            }
            // Checks the table's own status before the faulty run, so that a wrong entry shows up
            // here and is not mistaken for an effect of the lost output.
            EXPECT_EQ(run(c.program, c.arguments, written).exitStatus, c.exitStatus);
            ProgramRun result = run(c.program, c.arguments, lost, {.output = output});
            // Lost messages turn success into 1 and change nothing else: 0 becomes 1, 1 stays 1
            // and 2 stays 2.
            EXPECT_EQ(result.exitStatus, c.exitStatus == 0 ? 1 : c.exitStatus);
            EXPECT_EQ(lost.snapshot(), written.snapshot());
        }
    }
}

// --- Output on a full device, or beyond the file-size limit --------------------------------------

constexpr long kFileSizeLimit = 512;

// Gives enough events for the points to pass kFileSizeLimit. A point line holds at least three
// digits, two spaces and a line end, 6 bytes, so 200 events make at least 1200 bytes against a
// limit of 512. A shorter input could fit under the limit, and the run would then succeed.
std::string manyEvents(const Converter& converter) {
    std::string events;
    for (int i = 0; i < 200; ++i) {
        events += converter.eventLine + "\n";
    }
    return events;
}

// The points file's name leads to a device that accepts an open but fails each write with "no
// space left". The failure thus comes after the progress message, and the error speaks of writing,
// not of opening.
TEST(OutputFailure, ConverterReportsAFullDeviceAndLeavesIt) {
    for (const Converter* converter : {&kDacite, &kGneiss}) { // norite: its own tests
        const Converter& c = *converter;
        SCOPED_TRACE(c.name);
        Folder folder;
        folder.write("big" + c.extension, manyEvents(c));
        folder.link("/dev/full", "full.pts");
        const auto before = folder.snapshot();
        ProgramRun result = run(c.program, {"big", "full"}, folder);
        EXPECT_EQ(result.output, "\n" + progress("big" + c.extension, "full.pts") +
                                     "Error, can not write the full.pts pts file, aborting\n");
        EXPECT_EQ(result.exitStatus, 1);
        // The link must still be there afterwards: cleaning up after a failed run may not remove a
        // name that leads to a device, nor leave a partial file beside it.
        EXPECT_EQ(folder.snapshot(), before);
    }
}

// With the report, the error line says why: the system's own words.
TEST(OutputFailure, ReportTellsWhyTheFullDeviceFailed) {
    for (const Converter* converter : kConverters) {
        const Converter& c = *converter;
        SCOPED_TRACE(c.name);
        Folder folder;
        folder.write("big" + c.extension, manyEvents(c));
        folder.link("/dev/full", "full.pts");
        ProgramRun result = run(c.program, {"--report", "big", "full"}, folder);
        // The first two lines are the same as without --report; the report adds its reason as a
        // line of its own below the error, with the system's text for the error that the write
        // met.
        EXPECT_EQ(result.output, "\n" + progress("big" + c.extension, "full.pts") +
                                     "Error, can not write the full.pts pts file, aborting\n"
                                     "- reason: No space left on device\n");
        EXPECT_EQ(result.exitStatus, 1);
    }
}

// An ordinary points file that did not exist before the run. The limit lets the output begin and
// then stops it at 512 bytes, so there is a partial result to clear away.
TEST(OutputFailure, ConverterLeavesNoPointsFileItCouldNotComplete) {
    for (const Converter* converter : {&kDacite, &kGneiss}) { // norite: its own tests
        const Converter& c = *converter;
        SCOPED_TRACE(c.name);
        Folder folder;
        folder.write("big" + c.extension, manyEvents(c));
        const auto before = folder.snapshot();
        ProgramRun result = run(c.program, {"big"}, folder, {.fileSizeLimit = kFileSizeLimit});
        EXPECT_EQ(result.output, "\n" + progress("big" + c.extension, "big.pts") +
                                     "Error, can not write the big.pts pts file, aborting\n");
        EXPECT_EQ(result.exitStatus, 1);
        // The snapshot was taken when the folder held just the input, so equality means that
        // neither big.pts nor a temporary file under another name is left.
        EXPECT_EQ(folder.snapshot(), before);
    }
}

// A points file reached through a link is written beside the link's target, which keeps its
// bytes when the run fails; the link stays.
TEST(OutputFailure, ConverterKeepsAPointsFileReachedThroughALink) {
    for (const Converter* converter : kConverters) {
        const Converter& c = *converter;
        SCOPED_TRACE(c.name);
        Folder folder;
        folder.write("big" + c.extension, manyEvents(c));
        fs::create_directory(folder / "results");
        // The old points file has 21 bytes, far below the limit, while the new points would need
        // more than 512. The run therefore fails on its new output, and the old bytes must still
        // be readable through out.pts.
        folder.write("results/block.pts", "an older points file\n");
        folder.link("results/block.pts", "out.pts");
        const auto before = folder.snapshot();
        ProgramRun result =
            run(c.program, {"big", "out"}, folder, {.fileSizeLimit = kFileSizeLimit});
        EXPECT_EQ(result.output, "\n" + progress("big" + c.extension, "out.pts") +
                                     "Error, can not write the out.pts pts file, aborting\n");
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(folder.snapshot(), before);
    }
}

// --- Inputs that are gone ----------------------------------------------------------------------

TEST(VanishedInput, IsReportedAndNothingIsCreated) {
    for (const Converter* converter : kConverters) {
        const Converter& c = *converter;
        SCOPED_TRACE(c.name);
        Folder folder;
        // A link without a target: the folder lists the name, but opening it fails as for a
        // missing file. A check that looked at the folder's entry alone would take the input to be
        // present.
        folder.link("moved-away" + c.extension, "events" + c.extension); // its file is gone
        const auto before = folder.snapshot();
        ProgramRun result = run(c.program, {"events", "out"}, folder);
        // No progress message is expected before the error: the input is found missing before the
        // conversion is announced, and so before out.pts could be created.
        EXPECT_EQ(result.output, "\nError, can not find the events" + c.extension + " " +
                                     c.formatWord + " file for reading, aborting\n");
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(folder.snapshot(), before);
    }
    Folder folder;
    folder.link("moved-away.res", "old.res");
    const auto before = folder.snapshot();
    ProgramRun result = run(kRestart, {"old", "new"}, folder);
    EXPECT_EQ(result.output, "\nError, file old.res does not exist\n");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(folder.snapshot(), before);
}

// --- Permissions, enforced by running as an unprivileged user ----------------------------------

// The program copied where the unprivileged user may run it, whatever folder it was built in.
class UnprivilegedProgram {
public:
    // `path_` is built from `folder_`, which works because members are initialized in the order of
    // their declaration, not in the order written here.
    explicit UnprivilegedProgram(const std::string& program)
        : path_(folder_ / fs::path(program).filename().string()) {
        fs::copy_file(program, path_);
        // The folder needs read and search permission for everyone, or the other user could not
        // reach the program in it, whatever the permissions of the program itself.
        fs::permissions(folder_.path(), fs::perms::owner_all | fs::perms::group_read |
                                            fs::perms::group_exec | fs::perms::others_read |
                                            fs::perms::others_exec);
    }
    std::string path() const { return path_.string(); }

private:
    // Must stay declared before `path_`, whose initializer uses it. The copy is meant to last as
    // long as this object, so the object has to outlive each run of path().
    ScratchFolder folder_;
    fs::path path_;
};

// Gives `name` to the user that unprivileged runs take, with exactly `permissions`.
void handOver(const fs::path& name, fs::perms permissions) {
    // The owner changes only when unprivileged runs really take another user; otherwise the files
    // already belong to the user that runs the program. ASSERT_EQ returns from this function
    // alone, so after a failed lchown the calling test carries on, marked as failed.
    if (test_support::unprivilegedRunsChangeUser()) {
        ASSERT_EQ(
            ::lchown(name.c_str(), test_support::kUnprivilegedId, test_support::kUnprivilegedId),
            0);
    }
    // Replaces the permission bits as a whole instead of adding to them. This call follows a
    // symbolic link while lchown does not, so `name` should be a real file or folder, as it is in
    // all the calls here.
    fs::permissions(name, permissions);
}

constexpr fs::perms kReadOnly =
    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
constexpr fs::perms kOpenFolder = fs::perms::owner_all | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read |
                                  fs::perms::others_exec;
// Without write permission on a folder no entry can be created, renamed or removed in it, not even
// by its owner, unless that is root. Files already there can still be opened as their own
// permissions allow.
constexpr fs::perms kClosedFolder = fs::perms::owner_read | fs::perms::owner_exec |
                                    fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec;

struct PermissionCase {
    std::string what;
    std::vector<std::string> arguments;
    // Where the folder is to be closed, that has to be the last step: a test that does not run as
    // root could not create any more files in it afterwards.
    std::function<void(const Folder&)> prepare; // files and folder handed to the user
    std::string output;                         // after the opening empty line
};

// Runs cases that must all end alike: the given message, status 1 and a folder that has not
// changed. The program is copied once and shared by the cases, while each case gets a fresh
// folder.
void runPermissionCases(const std::string& program, const std::vector<PermissionCase>& cases) {
    const UnprivilegedProgram copy(program);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Folder folder;
        // The user owns an open folder before the case prepares its files. A case that leaves it
        // open thus shows that the refusal comes from a file's permissions, not from the folder's.
        handOver(folder.path(), kOpenFolder);
        c.prepare(folder);
        const auto before = folder.snapshot();
        ProgramRun result = run(copy.path(), c.arguments, folder, {.unprivileged = true});
        EXPECT_EQ(result.output, "\n" + c.output);
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(folder.snapshot(), before);
    }
}

TEST(Permissions, ConverterKeepsAReadOnlyPointsFileAndReportsWhatItCannotOpen) {
    for (const Converter* converter : kConverters) {
        const Converter& c = *converter;
        SCOPED_TRACE(c.name);
        const std::string input = "events" + c.extension;
        // Read permission is enough for the input, since the converter does not write to it. The
        // cases below hold copies of this lambda and add the one obstacle that each of them is
        // about.
        const auto readableInput = [c, input](const Folder& folder) {
            folder.write(input, c.eventLine + "\n");
            handOver(folder / input, kReadOnly);
        };
        runPermissionCases(
            c.program, {
                           {"a read-only points file",
                            {"events"},
                            [readableInput](const Folder& folder) {
                                readableInput(folder);
                                folder.write("events.pts", "an older points file\n");
                                // The folder is writable, so the system would let the user rename
                                // a new file over this one: renaming depends on the folder's
                                // permissions, not on those of the file replaced. The refusal
                                // expected here must therefore come from the converter looking at
                                // the file itself.
                                handOver(folder / "events.pts", kReadOnly);
                            },
                            "Error, can not open the events.pts pts file for writing, aborting\n"},
                           {"a folder the user may not write in",
                            {"events"},
                            [readableInput](const Folder& folder) {
                                readableInput(folder);
                                // There is no events.pts yet, so neither a temporary file nor the
                                // points file itself can be created and writing in place is no way
                                // out either.
                                handOver(folder.path(), kClosedFolder);
                            },
                            "Error, can not open the events.pts pts file for writing, aborting\n"},
                           {"an input the user may not read",
                            {"events"},
                            [c, input](const Folder& folder) {
                                folder.write(input, c.eventLine + "\n");
                                // An input that exists but cannot be read gives the same "can not
                                // find" message as a missing one; with --report, the next test
                                // expects the reason to tell the two apart.
                                handOver(folder / input, fs::perms::none);
                            },
                            "Error, can not find the " + input + " " + c.formatWord +
                                " file for reading, aborting\n"},
                       });
    }
}

TEST(Permissions, ReportTellsWhyTheConverterCannotOpenAFile) {
    for (const Converter* converter : kConverters) {
        const Converter& c = *converter;
        SCOPED_TRACE(c.name);
        const std::string input = "events" + c.extension;
        runPermissionCases(
            c.program, {
                           {"a folder the user may not write in",
                            {"--report", "events"},
                            [c, input](const Folder& folder) {
                                folder.write(input, c.eventLine + "\n");
                                handOver(folder / input, kReadOnly);
                                handOver(folder.path(), kClosedFolder);
                            },
                            "Error, can not open the events.pts pts file for writing, aborting\n"
                            "- reason: Permission denied\n"},
                           {"an input the user may not read",
                            {"--report", "events"},
                            [c, input](const Folder& folder) {
                                folder.write(input, c.eventLine + "\n");
                                handOver(folder / input, fs::perms::none);
                            },
                            "Error, can not find the " + input + " " + c.formatWord +
                                " file for reading, aborting\n- reason: Permission denied\n"},
                       });
    }
}

// Root may write any file: a read-only points file is replaced as a writable one is, and the new
// file keeps the old one's read-only permission bits.
TEST(Permissions, RootReplacesAReadOnlyPointsFile) {
    // The permission checks that the other tests rely on do not stop root, so this outcome can be
    // had only when the tests themselves run as root.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root may write a read-only file";
    }
    for (const Converter* converter : kConverters) {
        const Converter& c = *converter;
        SCOPED_TRACE(c.name);
        Folder folder;
        folder.write("events" + c.extension, c.eventLine + "\n");
        // Converts once into a new file to get the bytes that the replacement must have. ASSERT
        // stops the test here if that fails, as there would be nothing to compare with.
        ASSERT_EQ(run(c.program, {"events", "expected"}, folder).exitStatus, 0);
        folder.write("events.pts", "an older points file\n");
        fs::permissions(folder / "events.pts", kReadOnly);
        ProgramRun result = run(c.program, {"events"}, folder);
        EXPECT_EQ(result.output, "\n" + progress("events" + c.extension, "events.pts") + kDone);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(folder.read("events.pts"), folder.read("expected.pts"));
        EXPECT_EQ(fs::status(folder / "events.pts").permissions(), kReadOnly);
    }
}

// Where no temporary file can be made (a folder the user may not write in) but the points file may
// be written, it is written in place, as it always was; a failed run then empties it, since the
// folder keeps its entry.
TEST(Permissions, ConverterWritesInPlaceWhereNoTemporaryFileCanBeMade) {
    for (const Converter* converter : kConverters) {
        const Converter& c = *converter;
        SCOPED_TRACE(c.name);
        const UnprivilegedProgram copy(c.program);
        Folder folder;
        handOver(folder.path(), kOpenFolder);
        folder.write("events" + c.extension, c.eventLine + "\n");
        folder.write("big" + c.extension, manyEvents(c));
        folder.write("events.pts", "an older points file\n");
        // The points file is writable by its owner although the folder will not be. This pairing
        // leads to writing in place: no new entry can be made, but the existing file can be opened
        // and overwritten.
        handOver(folder / "events.pts", fs::perms::owner_read | fs::perms::owner_write);
        handOver(folder.path(), kClosedFolder);

        ProgramRun written = run(copy.path(), {"events"}, folder, {.unprivileged = true});
        EXPECT_EQ(written.output, "\n" + progress("events" + c.extension, "events.pts") + kDone);
        EXPECT_EQ(written.exitStatus, 0);
        const std::string points = folder.read("events.pts");
        EXPECT_EQ(std::count(points.begin(), points.end(), '\n'), 1) << points; // one event
        const auto before = folder.snapshot();

        // The second run starts from the points that the first one wrote and hits the limit
        // partway. Writing in place has by then overwritten them, so the old content cannot be
        // brought back, and an empty file is left in place of a cut-off one that might pass for
        // complete.
        ProgramRun failed = run(copy.path(), {"big", "events"}, folder,
                                {.fileSizeLimit = kFileSizeLimit, .unprivileged = true});
        EXPECT_EQ(failed.output, "\n" + progress("big" + c.extension, "events.pts") +
                                     "Error, can not write the events.pts pts file, aborting\n");
        EXPECT_EQ(failed.exitStatus, 1);
        EXPECT_EQ(folder.read("events.pts"), "");
        // The number of entries is compared, not the snapshots themselves, because events.pts is
        // meant to have changed: it held one point before and is empty now.
        EXPECT_EQ(folder.snapshot().size(), before.size());
    }
}

TEST(Permissions, RestartReportsWhatItCannotOpenOrCreate) {
    // Leaves old.res readable, so that in the cases using it the run gets past the old file and is
    // stopped by the new one.
    const auto readableOld = [](const Folder& folder) {
        folder.write("old.res", kDataLine + "\n");
        handOver(folder / "old.res", kReadOnly);
    };
    runPermissionCases(kRestart,
                       {
                           {"a folder the user may not write in",
                            {"old", "new"},
                            [readableOld](const Folder& folder) {
                                readableOld(folder);
                                handOver(folder.path(), kClosedFolder);
                            },
                            "Error, can not create new restart file new.res\n"},
                           {"an old results file the user may not read",
                            {"old", "new"},
                            [](const Folder& folder) {
                                folder.write("old.res", kDataLine + "\n");
                                // The restart program words an unreadable old file as one that
                                // does not exist, the same message as for a link whose target is
                                // gone.
                                handOver(folder / "old.res", fs::perms::none);
                            },
                            "Error, file old.res does not exist\n"},
                           {"a read-only file of the new name",
                            {"old", "new"},
                            [readableOld](const Folder& folder) {
                                readableOld(folder);
                                folder.write("new.res", "kept\n");
                                // Here the name being taken is what counts: the message asks for
                                // the file to be deleted and does not speak of permissions. The
                                // "kept" line must survive the run.
                                handOver(folder / "new.res", kReadOnly);
                            },
                            "Error, new restart file new.res already exists, delete this file\n"},
                       });
}

// --- The input reached under another name ------------------------------------------------------

struct SpellingCase {
    std::string what;
    std::vector<const Converter*> converters; // those whose own tests do not already run it
    // Takes the input's full name because it differs by converter: the same case links to "events"
    // with each converter's own extension.
    std::function<void(const Folder&, const std::string& input)> prepare;
    std::vector<std::string> arguments; // "@" stands for the folder's absolute name
    std::string output;                 // the points-file name in the message
};

// Works on its own copy of the list, so the table entries keep their "@" for the next folder. Only
// a leading "@" is replaced: in a folder /tmp/a, "@/old" becomes "/tmp/a/old". Expected messages
// are passed through it too, as lists of one.
std::vector<std::string> spelled(std::vector<std::string> arguments, const Folder& folder) {
    for (auto& argument : arguments) {
        if (argument.starts_with('@')) {
            argument = folder.path().string() + argument.substr(1);
        }
    }
    return arguments;
}

TEST(SameFile, ConverterNeverWritesOverItsInputUnderAnotherName) {
    // A hard link is a second name for the same file, with no target to follow. Resolving the
    // names to their ends still gives two different paths; what they share is the identity of the
    // file.
    const auto hardLink = [](const Folder& folder, const std::string& input) {
        fs::create_hard_link(folder / input, folder / "hard.pts");
    };
    const auto folderLink = [](const Folder& folder, const std::string& input) {
        fs::create_hard_link(folder / input, folder / "hard.pts");
        // The alias leads back to the folder that holds it, so alias/hard.pts and hard.pts are one
        // entry reached by two paths.
        folder.link(".", "alias");
    };
    const SpellingCase cases[] = {
        {"a symbolic link",
         {&kDacite, &kGneiss},
         [](const Folder& folder, const std::string& input) { folder.link(input, "soft.pts"); },
         {"events", "soft"},
         "soft.pts"},
        {"a chain of symbolic links",
         {&kNorite, &kDacite, &kGneiss},
         [](const Folder& folder, const std::string& input) {
             folder.link(input, "first");
             folder.link("first", "chain.pts");
         },
         {"events", "chain"},
         "chain.pts"},
        {"a hard link through a linked folder",
         {&kNorite, &kDacite, &kGneiss},
         folderLink,
         {"events", "alias/hard"},
         "alias/hard.pts"},
        {"the input through a linked folder",
         {&kNorite, &kDacite, &kGneiss},
         folderLink,
         {"alias/events", "hard"},
         "hard.pts"},
        {"a hard link spelled with ..",
         {&kNorite, &kDacite, &kGneiss},
         [hardLink](const Folder& folder, const std::string& input) {
             hardLink(folder, input);
             // The folder has to exist although the path leaves it at once: the system looks up
             // "sub" before it follows "..", and opening sub/../hard.pts would fail without it.
             fs::create_directory(folder / "sub");
         },
         {"events", "sub/../hard"},
         "sub/../hard.pts"},
        {"an absolute input name and a link",
         {&kNorite, &kDacite, &kGneiss},
         [](const Folder& folder, const std::string& input) {
             folder.link((folder / input).string(), "soft.pts");
         },
         {"@/events", "soft"},
         "soft.pts"},
    };
    for (const auto& c : cases) {
        for (const Converter* converter : c.converters) {
            SCOPED_TRACE(c.what + ", " + converter->name);
            Folder folder;
            const std::string input = "events" + converter->extension;
            folder.write(input, converter->eventLine + "\n");
            c.prepare(folder, input);
            const auto before = folder.snapshot();
            ProgramRun result = run(converter->program, spelled(c.arguments, folder), folder);
            // The refusal comes before any progress message, and the name in it is the one the
            // user typed plus .pts, not the path it resolves to.
            EXPECT_EQ(result.output,
                      "\nError, the " + c.output + " pts file is the input file, aborting\n");
            EXPECT_EQ(result.exitStatus, 1);
            EXPECT_EQ(folder.snapshot(), before);
        }
    }
}

// norite reads a name as given when such a file exists, so the points-file name can spell the
// input's own name another way.
TEST(SameFile, NoriteNeverWritesOverAnInputNamedLikeAPointsFile) {
    struct Spelling {
        std::vector<std::string> arguments; // "@" stands for the folder's absolute name
        std::string output;
    };
    // With data.pts as the input, "./data" gains its extension and becomes "./data.pts", the same
    // file. In the entry with a single argument no output is named: the points-file name made from
    // alias/data.pts is that very name, so the input alone is enough to collide.
    const Spelling spellings[] = {
        {{"data.pts", "./data"}, "./data.pts"},   {{"data.pts", "sub/../data"}, "sub/../data.pts"},
        {{"data.pts", "@/data"}, "@/data.pts"},   {{"alias/data.pts"}, "alias/data.pts"},
        {{"@/data.pts", "data.pts"}, "data.pts"},
    };
    for (const auto& spelling : spellings) {
        SCOPED_TRACE(::testing::PrintToString(spelling.arguments));
        Folder folder;
        folder.write("data.pts", kNorite.eventLine + "\n");
        fs::create_directory(folder / "sub");
        folder.link(".", "alias");
        const auto before = folder.snapshot();
        ProgramRun result = run(kNorite.program, spelled(spelling.arguments, folder), folder);
        EXPECT_EQ(result.output, "\nError, the " + spelled({spelling.output}, folder)[0] +
                                     " pts file is the input file, aborting\n");
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(folder.snapshot(), before);
    }
}

// Refused with its own message: told that the file exists, a user would delete the solved results.
TEST(SameFile, RestartNeverWritesOverTheOldResultsFileUnderAnotherName) {
    // Each pair holds the new name as typed and the restart file name that the message must show.
    // A name without extension gains .res, and another extension is replaced: alias/old.tvm
    // becomes alias/old.res, which is old.res again through the alias.
    const std::pair<std::string, std::string> spellings[] = {
        {"./old", "./old.res"}, {"sub/../old", "sub/../old.res"},   {"alias/old", "alias/old.res"},
        {"@/old", "@/old.res"}, {"alias/old.tvm", "alias/old.res"},
    };
    for (const auto& [newName, restartName] : spellings) {
        SCOPED_TRACE(newName);
        Folder folder;
        folder.write("old.res", "* solved\n" + kDataLine + "\n");
        fs::create_directory(folder / "sub");
        folder.link(".", "alias");
        const auto before = folder.snapshot();
        ProgramRun result = run(kRestart, spelled({"old", newName}, folder), folder);
        EXPECT_EQ(result.output, "\nError, new restart file " + spelled({restartName}, folder)[0] +
                                     " is the old results file, aborting\n");
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(folder.snapshot(), before);
    }
}

// --- An offset that carries an event beyond single precision -----------------------------------

// The sum of a coordinate and a -t offset can pass the largest single-precision value (about
// 3.4e38) although both fit; such an event passes over like a line whose own coordinate is too
// large, so that no "inf" reaches the points file. (MP250 coordinates stay below 99900, too small
// to carry any offset past it.)
TEST(OffsetBeyondSinglePrecision, PassesTheEventOver) {
    // The point is the fourth column, the sixth negated and the fifth, each plus its offset of
    // 1e38, 3e38 and -1e38. The first event gives 3e38 + 1e38 = 4e38, too large. The third gives
    // 3e38 + 3e38 = 6e38 in the second place, where the sign change made -3e38 positive. The
    // second event stays in range with -3e38 + 1e38 = -2e38.
    const std::pair<const Converter*, std::string> files[] = {
        {&kDacite, "w w 0 3e38 1 2 1 2 3 4 5 6 7 8\n"
                   "w w 0 -3e38 1 2 1 2 3 4 5 6 7 8\n"
                   "w w 0 1 3e38 -3e38 1 2 3 4 5 6 7 8\n"},
        {&kGneiss, "w w w 3e38 1 2 w 1 2 w\n"
                   "w w w -3e38 1 2 w 1 2 w\n"
                   "w w w 1 3e38 -3e38 w 1 2 w\n"},
    };
    for (const auto& [converter, events] : files) {
        SCOPED_TRACE(converter->name);
        Folder folder;
        folder.write("big" + converter->extension, events);
        ProgramRun result = run(converter->program, {"-t", "1e38", "3e38", "-1e38", "big"}, folder);
        EXPECT_EQ(result.output, "\n- translating events (1e+38,3e+38,-1e+38) NUE\n" +
                                     progress("big" + converter->extension, "big.pts") + kDone);
        // Events passed over do not make the run a failure: it still reports that it is done and
        // ends with 0.
        EXPECT_EQ(result.exitStatus, 0);
        // The whole file is compared, so the one surviving event must be its only line. The small
        // coordinates 1 and 2 vanish beside offsets of this size, which leaves 3e+38 and -1e+38 as
        // printed.
        EXPECT_EQ(folder.read("big.pts"), "-2e+38 3e+38 -1e+38\n");
    }
}

} // namespace
} // namespace talverin
