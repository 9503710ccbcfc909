// A points file that another program holds open without sharing it (hold_file): norite waits a
// moment for it to be let go before it gives up. Let go within that moment, the new points file
// takes its place; held longer, the run fails with the usual error line, the old file keeps its
// bytes and no temporary file is left.
#include "support/converter_messages.h"
#include "support/native_text.h"
#include "support/program_run.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace talverin {
namespace {

using test_support::kDone;
using test_support::nativeText;
using test_support::ProgramRun;
using test_support::progress;
using test_support::utf8Text;

const std::string kOldPoints = "1 2 3\r\n";

class HeldPointsFile : public test_support::ScratchFolderTest<> {
protected:
    void SetUp() override {
        write("block1.grc", "* MP250 events\n"
                            "  17  14:02:33.51    1250.5  2310.25  845   1.2  0.35\n");
        write("block1.pts", kOldPoints);
    }

    // Runs norite on block1 while hold_file holds block1.pts with `holdArguments` (milliseconds,
    // then what it waits for), and gives norite's run; hold_file must have held the file.
    ProgramRun convertWhileHeld(const std::vector<std::string>& holdArguments) {
        std::vector<std::string> arguments = {utf8Text(folder / "block1.pts"),
                                              utf8Text(folder / "held")};
        arguments.insert(arguments.end(), holdArguments.begin(), holdArguments.end());
        std::atomic<bool> holderEnded = false;
        ProgramRun holder;
        std::thread holding([&] {
            holder = test_support::runProgram(HOLD_FILE_PROGRAM, arguments, folder.path());
            holderEnded = true;
        });
        while (!exists("held") && !holderEnded) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ProgramRun run = test_support::runProgram(NORITE_PROGRAM, {"block1"}, folder.path());
        holding.join();
        EXPECT_EQ(holder.exitStatus, 0) << "hold_file did not hold the points file";
        return run;
    }
};

TEST_F(HeldPointsFile, IsReplacedOnceLetGoWithinAMoment) {
    // Held until 300 ms after norite's temporary file appears, well within the moment it waits.
    const ProgramRun run = convertWhileHeld({"300", utf8Text(folder / ".block1.pts.*.tmp")});
    EXPECT_EQ(run.output, nativeText("\n" + progress("block1.grc", "block1.pts") + kDone));
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(read("block1.pts"), nativeText("2310.25 -845 1250.5\n"));
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"block1.grc", "block1.pts", "held"}));
}

TEST_F(HeldPointsFile, KeepsTheOldFileWhenHeldLonger) {
    // Held until three seconds after norite's temporary file appears, well past that moment.
    const ProgramRun run = convertWhileHeld({"3000", utf8Text(folder / ".block1.pts.*.tmp")});
    EXPECT_EQ(run.output, nativeText("\n" + progress("block1.grc", "block1.pts") +
                                     "Error, can not write the block1.pts pts file, aborting\n"));
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(read("block1.pts"), kOldPoints);
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"block1.grc", "block1.pts", "held"}));
}

} // namespace
} // namespace talverin
