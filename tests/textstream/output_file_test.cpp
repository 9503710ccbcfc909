// Outputs that take their names only when complete, on every platform: until the commit the name
// holds what it held, a discard leaves it so, and nothing else is left in the folder.
#include "textstream/output_file.h"

#include "support/scratch_folder.h"
#include "support/system_reasons.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include "support/windows_api.h"

#include <chrono>
#include <thread>
#endif

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace talverin {
namespace {

namespace fs = std::filesystem;
using test_support::readFileBytes;
using test_support::ScratchFolder;
using test_support::utf8Text;
using test_support::writeFileBytes;

OutputFile openedFor(const std::string& name, Placing placing) {
    OutputFile::Opening opening = OutputFile::open(name, placing);
    EXPECT_EQ(opening.outcome, CreateOutcome::Created);
    if (!opening.file) {
        throw std::runtime_error("cannot open " + name);
    }
    return std::move(*opening.file);
}

TEST(OutputFile, ReplacesTheOldFileOnlyWhenCommitted) {
    ScratchFolder folder;
    const std::string name = utf8Text(folder / "out.pts");
    writeFileBytes(folder / "out.pts", "old");
    OutputFile output = openedFor(name, Placing::Replace);
    output.writer().write("new");
    EXPECT_EQ(readFileBytes(folder / "out.pts"), "old");
    EXPECT_EQ(output.commit(), OutputFile::Commit::Done);
    EXPECT_FALSE(output.failure().has_value());
    EXPECT_EQ(readFileBytes(folder / "out.pts"), "new");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.pts"});
}

TEST(OutputFile, DiscardedLeavesTheOldFileOrNothing) {
    ScratchFolder folder;
    writeFileBytes(folder / "old.pts", "old");
    for (const std::string file : {"old.pts", "new.pts"}) {
        SCOPED_TRACE(file);
        OutputFile output = openedFor(utf8Text(folder / file), Placing::Replace);
        output.writer().write("half written");
        output.discard();
        EXPECT_EQ(folder.entries(), std::vector<std::string>{"old.pts"});
        EXPECT_EQ(readFileBytes(folder / "old.pts"), "old");
    }
    {
        OutputFile dropped = openedFor(utf8Text(folder / "old.pts"), Placing::Replace);
        dropped.writer().write("never committed");
    }
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"old.pts"});
    EXPECT_EQ(readFileBytes(folder / "old.pts"), "old");
}

// A hard link is another name of the old file: it keeps the old content.
TEST(OutputFile, GivesTheNewFileToTheOutputNameOnly) {
    ScratchFolder folder;
    writeFileBytes(folder / "out.pts", "old");
    fs::create_hard_link(folder / "out.pts", folder / "other.pts");
    OutputFile output = openedFor(utf8Text(folder / "out.pts"), Placing::Replace);
    output.writer().write("new");
    EXPECT_EQ(output.commit(), OutputFile::Commit::Done);
    EXPECT_EQ(readFileBytes(folder / "out.pts"), "new");
    EXPECT_EQ(readFileBytes(folder / "other.pts"), "old");
}

TEST(OutputFile, NeverReplacesAnEntryThatAppearedMeanwhile) {
    ScratchFolder folder;
    const std::string name = utf8Text(folder / "new.res");
    OutputFile output = openedFor(name, Placing::NeverReplace);
    output.writer().write("restart file");
    writeFileBytes(folder / "new.res", "someone else's");
    EXPECT_EQ(output.commit(), OutputFile::Commit::NameTaken);
    EXPECT_EQ(readFileBytes(folder / "new.res"), "someone else's");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"new.res"});

    EXPECT_EQ(OutputFile::open(name, Placing::NeverReplace).outcome, CreateOutcome::AlreadyExists);
    const std::string other = utf8Text(folder / "other.res");
    OutputFile placed = openedFor(other, Placing::NeverReplace);
    placed.writer().write("restart file");
    EXPECT_EQ(placed.commit(), OutputFile::Commit::Done);
    EXPECT_EQ(readFileBytes(folder / "other.res"), "restart file");
}

// The temporary file's name is cut to fit where the output's own name is long; names beyond
// ASCII are kept whole.
TEST(OutputFile, PlacesOutputsOfLongAndNonAsciiNames) {
    ScratchFolder folder;
    const std::string longName = std::string(120, 'L') + "東区" + std::string(120, 'M') + ".pts";
    for (const std::string& file : {longName, std::string("Grube_Süd.pts")}) {
        OutputFile output = openedFor(utf8Text(folder / file), Placing::Replace);
        output.writer().write("points");
        EXPECT_EQ(output.commit(), OutputFile::Commit::Done);
        EXPECT_EQ(readFileBytes(folder / file), "points");
    }
    EXPECT_EQ(folder.entries().size(), 2u);
}

// With the system's reason for the file that it tried last: the name itself, written directly.
TEST(OutputFile, ReportsAnOutputThatCannotBeOpened) {
    struct Case {
        std::string name;
        Placing placing;
        unsigned long reason;
    };
    const Case cases[] = {
        {"taken.pts", Placing::Replace, test_support::kFolderNotWritable},
        {"missing/out.pts", Placing::Replace, test_support::kNoSuchFolder},
        {"missing/new.res", Placing::NeverReplace, test_support::kNoSuchFolder},
    };
    ScratchFolder folder;
    fs::create_directory(folder / "taken.pts");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OutputFile::Opening opening = OutputFile::open(utf8Text(folder / c.name), c.placing);
        EXPECT_EQ(opening.outcome, CreateOutcome::Failed);
        EXPECT_FALSE(opening.file.has_value());
        EXPECT_EQ(opening.error.code, c.reason);
    }
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"taken.pts"});
}

// A folder that took the output's name meanwhile cannot be replaced by a file; the temporary file
// goes.
TEST(OutputFile, ReportsWhyTheOutputCouldNotTakeItsName) {
    ScratchFolder folder;
    OutputFile output = openedFor(utf8Text(folder / "out.pts"), Placing::Replace);
    output.writer().write("new");
    fs::create_directory(folder / "out.pts");
    EXPECT_EQ(output.commit(), OutputFile::Commit::Failed);
    ASSERT_TRUE(output.failure().has_value());
    EXPECT_EQ(output.failure()->code, test_support::kFolderNotWritable);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.pts"});
}

#ifndef _WIN32
// A device is written directly; one that is full refuses the first write.
TEST(OutputFile, ReportsWhyTheOutputCouldNotBeWritten) {
    OutputFile output = openedFor("/dev/full", Placing::Replace);
    output.writer().write("points");
    EXPECT_EQ(output.commit(), OutputFile::Commit::Failed);
    ASSERT_TRUE(output.failure().has_value());
    EXPECT_EQ(describeSystemError(*output.failure()), "No space left on device");
}
#endif

#ifdef _WIN32
// A virus scanner or an indexer opens a file just written, sharing reading and writing but not
// its removal or renaming, and lets it go `heldFor` later. Commits the output meanwhile.
OutputFile::Commit commitWhileScanned(const ScratchFolder& folder, OutputFile& output,
                                      std::chrono::milliseconds heldFor) {
    const std::vector<std::string> temporary = folder.entries();
    EXPECT_EQ(temporary.size(), 1u);
    const HANDLE scanner =
        ::CreateFileW((folder / temporary.at(0)).c_str(), GENERIC_READ,
                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(scanner, INVALID_HANDLE_VALUE);
    std::thread lettingGo([scanner, heldFor] {
        std::this_thread::sleep_for(heldFor);
        ::CloseHandle(scanner);
    });
    const OutputFile::Commit committed = output.commit();
    lettingGo.join();
    return committed;
}

// Let go within the moment that the output waits for it, the file takes its name. Held past that
// moment (about a second), the output fails, and the temporary file is removed once the scanner
// lets go of it within the moment that its removal waits.
TEST(OutputFile, WaitsAMomentForAScannerToLetGo) {
    struct Case {
        std::chrono::milliseconds heldFor;
        OutputFile::Commit committed;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {std::chrono::milliseconds(300), OutputFile::Commit::Done, {"new.res"}},
        {std::chrono::milliseconds(1500), OutputFile::Commit::Failed, {}},
    };
    ScratchFolder folder;
    for (const Case& entry : cases) {
        for (const Placing placing : {Placing::Replace, Placing::NeverReplace}) {
            SCOPED_TRACE(entry.heldFor.count());
            folder.clear();
            OutputFile output = openedFor(utf8Text(folder / "new.res"), placing);
            output.writer().write("restart file");
            EXPECT_EQ(commitWhileScanned(folder, output, entry.heldFor), entry.committed);
            EXPECT_EQ(folder.entries(), entry.left);
            if (entry.committed == OutputFile::Commit::Done) {
                EXPECT_EQ(readFileBytes(folder / "new.res"), "restart file");
            }
        }
    }
}
#endif

} // namespace
} // namespace talverin
