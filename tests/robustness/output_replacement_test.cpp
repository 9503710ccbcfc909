// Runs that end before their output is complete: stopped by a signal in the middle of their work,
// killed, or failing part-way. The output's name holds exactly what it held before the run (the
// older file, or nothing) and no temporary file is left, whether the file system gives the
// temporary file no name until the end or, as injected here, a name from the start. The messages
// printed until then have reached the pipe or the log file that standard output goes to.
//
// The input comes through a FIFO: the test writes part of a file and holds the FIFO open, so
// that the program is in the middle of its work, its output begun, when the signal comes.
#include "fault_run.h"
#include "program_table.h"
#include "support/program_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace talverin {
namespace {

using test_support::Fault;
using test_support::ProgramRun;
using test_support::StandardOutput;
using namespace robustness;

// One program with an input of its own and the output it writes.
struct Program {
    std::string name;
    std::string program;
    std::vector<std::string> arguments;
    std::string input;     // the input file's name
    std::string output;    // the output file's name
    std::string oldOutput; // what the output's name holds before the run; restart: nothing
    std::function<std::string(int records)> inputOf;
    std::string started;    // standard output up to the error line
    std::string readError;  // the error line when the input cannot be read
    std::string writeError; // the error line when the output cannot be completed
};

std::string repeated(const std::string& line, int count) {
    std::string lines;
    for (int i = 0; i < count; ++i) {
        lines += line + "\n";
    }
    return lines;
}

std::vector<Program> programs() {
    std::vector<Program> all;
    for (const Converter* converter : kConverters) {
        const Converter& c = *converter;
        const std::string input = "events" + c.extension;
        all.push_back(
            {c.name,
             c.program,
             {"events"},
             input,
             "events.pts",
             "an older points file\n",
             [c](int records) { return repeated(c.eventLine, records); },
             "\n" + progress(input, "events.pts"),
             "Error, can not read the " + input + " " + c.formatWord + " file, aborting\n",
             "Error, can not write the events.pts pts file, aborting\n"});
    }
    all.push_back({"restart",
                   kRestart,
                   {"old", "new"},
                   "old.res",
                   "new.res",
                   "",
                   [](int records) { return "* solved\n" + repeated(kDataLine, records); },
                   "\nopening new.res for writing\nwriting comment block\n"
                   "writing boundary results\n",
                   "Error, can not read old results file old.res\n",
                   "Error, can not write new restart file new.res\n"});
    return all;
}

// Whether the file system gives temporary files no name until the end, or (injected) a name from
// the start, so that the signal handlers have a file to remove.
enum class Temporary { Unnamed, Named };
constexpr Temporary kTemporaries[] = {Temporary::Unnamed, Temporary::Named};

std::string describe(Temporary temporary) {
    return temporary == Temporary::Unnamed ? "unnamed temporary file" : "named temporary file";
}

Fault faultFor(Temporary temporary, Fault fault = {}) {
    fault.noUnnamedFiles = temporary == Temporary::Named;
    return fault;
}

// The folder with the older output in it, when the program has one.
void prepareOutput(const Folder& folder, const Program& p) {
    if (!p.oldOutput.empty()) {
        folder.write(p.output, p.oldOutput);
    }
}

// The names in the folder that temporary files of `output` take (.events.pts.k3x9qa.tmp).
std::vector<std::string> temporaryFiles(const Folder& folder, const std::string& output) {
    std::vector<std::string> names;
    for (const std::string& name : folder.entries()) {
        if (name.starts_with("." + output + ".") && name.ends_with(".tmp")) {
            names.push_back(name);
        }
    }
    return names;
}

constexpr auto kPatience = std::chrono::seconds(20);

// True while the process runs (it has not ended, collected or not).
bool isRunning(int processId) {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(processId), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

// The writing end of a FIFO that the program `processId` reads, opened once the program opens
// it, closed when it goes.
class FifoFeed {
public:
    FifoFeed(const fs::path& fifo, int processId) : processId_(processId) {
        std::signal(SIGPIPE, SIG_IGN); // a program that has ended makes writes fail, nothing more
        while ((descriptor_ = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 &&
               errno == ENXIO && waiting()) {
        }
        if (descriptor_ >= 0) {
            ::fcntl(descriptor_, F_SETFL, 0);
        }
    }
    FifoFeed(const FifoFeed&) = delete;
    FifoFeed& operator=(const FifoFeed&) = delete;
    ~FifoFeed() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }

    // Writes `bytes` and waits until the program has read them all.
    bool feed(const std::string& bytes) {
        if (descriptor_ < 0 || ::write(descriptor_, bytes.data(), bytes.size()) !=
                                   static_cast<ssize_t>(bytes.size())) {
            return false;
        }
        int unread = 0;
        while (::ioctl(descriptor_, FIONREAD, &unread) == 0 && unread > 0 && waiting()) {
        }
        return unread == 0;
    }

private:
    // Waits a moment; false once the program has ended or taken too long.
    bool waiting() {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return isRunning(processId_) && std::chrono::steady_clock::now() < deadline_;
    }

    int processId_;
    std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::now() + kPatience;
    int descriptor_ = -1;
};

// Waits until the process has ended, leaving it to be collected.
void awaitEnd(int processId) {
    siginfo_t info;
    while (::waitid(P_PID, static_cast<id_t>(processId), &info, WEXITED | WNOWAIT) != 0 &&
           errno == EINTR) {
    }
}

// A folder with the input as a FIFO and the older output, when the program has one.
void prepareFifo(const Folder& folder, const Program& p) {
    ASSERT_EQ(::mkfifo((folder / p.input).c_str(), 0600), 0);
    prepareOutput(folder, p);
}

// Runs the program on part of its input through a FIFO and sends it `signal` in the middle of
// its work, once it has read that part (and so begun its output, after its progress lines).
// The input is a FIFO in a folder made ready for runStopped.
ProgramRun runStopped(const Program& p, const Folder& folder, Temporary temporary, int signal,
                      const Fault& fault = {}) {
    return run(p.program, p.arguments, folder, faultFor(temporary, fault), [&](int processId) {
        FifoFeed input(folder / p.input, processId);
        EXPECT_TRUE(input.feed(p.inputOf(40))) << "the program did not read its input";
        if (temporary == Temporary::Named) {
            EXPECT_EQ(temporaryFiles(folder, p.output).size(), 1u) << "no temporary file to remove";
        }
        ::kill(processId, signal);
        awaitEnd(processId);
    });
}

TEST(Interrupted, LeavesTheOutputAsItWasAndNoTemporaryFile) {
    for (const Program& p : programs()) {
        for (Temporary temporary : kTemporaries) {
            for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
                SCOPED_TRACE(p.name + ", " + describe(temporary) + ", " + strsignal(signal));
                Folder folder;
                prepareFifo(folder, p);
                const auto before = folder.snapshot();
                ProgramRun result = runStopped(p, folder, temporary, signal);
                EXPECT_EQ(result.signal, signal); // the shell shows 128 + its number
                EXPECT_EQ(result.output, p.started);
                EXPECT_EQ(folder.snapshot(), before);
            }
        }
    }
}

// A program started with a signal ignored (nohup ignores SIGHUP) keeps it ignored: the signal
// does not stop it, and it completes its output.
TEST(Interrupted, AnIgnoredSignalStaysIgnored) {
    for (const Program& p : programs()) {
        SCOPED_TRACE(p.name);
        Folder folder;
        prepareFifo(folder, p);
        ProgramRun result =
            run(p.program, p.arguments, folder, {.ignoredSignal = SIGHUP}, [&](int processId) {
                FifoFeed input(folder / p.input, processId);
                EXPECT_TRUE(input.feed(p.inputOf(40)));
                ::kill(processId, SIGHUP);
                EXPECT_TRUE(input.feed("\n")); // still reading
            });
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_NE(folder.read(p.output), p.oldOutput);
        EXPECT_TRUE(temporaryFiles(folder, p.output).empty());
    }
}

// A killed program removes nothing; the output's name keeps what it held all the same. Only a
// temporary file that had a name can be left, and its name tells what it was for. The log that
// its standard output was redirected to holds its progress lines, written before it was killed.
TEST(Killed, LeavesTheOutputAsItWasAndItsProgressInTheLog) {
    for (const Program& p : programs()) {
        for (Temporary temporary : kTemporaries) {
            SCOPED_TRACE(p.name + ", " + describe(temporary));
            Folder folder;
            prepareFifo(folder, p);
            const auto before = folder.snapshot();
            Folder logs;
            const Fault toLog{.output = StandardOutput::File, .outputFile = logs / "run.log"};
            ProgramRun result = runStopped(p, folder, temporary, SIGKILL, toLog);
            EXPECT_EQ(result.signal, SIGKILL);
            EXPECT_EQ(logs.read("run.log"), p.started);
            if (temporary == Temporary::Named) {
                const auto left = temporaryFiles(folder, p.output);
                ASSERT_EQ(left.size(), 1u);
                fs::remove(folder / left.front());
            }
            EXPECT_EQ(folder.snapshot(), before);
        }
    }
}

// An interrupt in the middle of a batch (--each) ends the whole batch, as it ends a single run:
// the inputs converted before it keep their new points files, the one in progress keeps its older
// one, and no later input is begun.
TEST(Interrupted, EndsAWholeBatchKeepingTheFinishedOutputs) {
    constexpr int kLargeInput = 100000; // lines, some megabytes
    for (const Converter* converter : kConverters) {
        for (Temporary temporary : kTemporaries) {
            const Converter& c = *converter;
            SCOPED_TRACE(c.name + ", " + describe(temporary));
            Folder folder;
            const std::string large = repeated(c.eventLine, kLargeInput);
            folder.write("first" + c.extension, large);
            folder.write("third" + c.extension, large);
            ASSERT_EQ(::mkfifo((folder / ("second" + c.extension)).c_str(), 0600), 0);
            folder.write("second.pts", "an older points file\n");
            const std::vector<std::string> batch = {"--each", "first", "second", "third"};
            ProgramRun result =
                run(c.program, batch, folder, faultFor(temporary), [&](int processId) {
                    FifoFeed input(folder / ("second" + c.extension), processId);
                    EXPECT_TRUE(input.feed(repeated(c.eventLine, 40)));
                    if (temporary == Temporary::Named) {
                        EXPECT_EQ(temporaryFiles(folder, "second.pts").size(), 1u);
                    }
                    ::kill(processId, SIGINT);
                    awaitEnd(processId);
                });
            EXPECT_EQ(result.signal, SIGINT);
            EXPECT_EQ(result.output, "\n" + progress("first" + c.extension, "first.pts") + kDone +
                                         "\n" + progress("second" + c.extension, "second.pts"));
            EXPECT_EQ(folder.read("second.pts"), "an older points file\n");
            EXPECT_FALSE(folder.exists("third.pts"));
            EXPECT_TRUE(temporaryFiles(folder, "second.pts").empty());
            // The first points file is the one a run of its own writes.
            const std::string first = folder.read("first.pts");
            fs::remove(folder / "first.pts");
            ASSERT_EQ(run(c.program, {"first"}, folder).exitStatus, 0);
            EXPECT_EQ(first, folder.read("first.pts"));
            EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), kLargeInput);
        }
    }
}

// An entry of the restart file's name that appears while restart works is never replaced: the
// run ends with the refusal, and no temporary file is left.
TEST(Interrupted, RestartNeverReplacesAFileThatAppearedMeanwhile) {
    const Program restart = programs().back();
    for (Temporary temporary : kTemporaries) {
        SCOPED_TRACE(describe(temporary));
        Folder folder;
        prepareFifo(folder, restart);
        ProgramRun result =
            run(kRestart, {"old", "new"}, folder, faultFor(temporary), [&](int processId) {
                FifoFeed input(folder / "old.res", processId);
                EXPECT_TRUE(input.feed(restart.inputOf(40)));
                folder.write("new.res", "someone else's\n");
            });
        EXPECT_EQ(result.output,
                  restart.started +
                      "Error, new restart file new.res already exists, delete this file\n");
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(folder.snapshot(),
                  (std::vector<std::string>{"new.res: someone else's\n", "old.res fifo"}));
    }
}

struct Failure {
    std::string what;
    Fault fault;
    bool inputIsAFolder; // a folder opens for reading as a file does; its first read fails
    bool readFails;      // the error is the input's, otherwise the output's
};

constexpr long kFileSizeLimit = 512;

TEST(FailedRun, LeavesTheOutputAsItWasAndNoTemporaryFile) {
    const Failure failures[] = {
        {"a folder as input", {}, true, true},
        {"a read error part-way", {.readLimit = 1000}, false, true},
        {"a failed write", {.fileSizeLimit = kFileSizeLimit}, false, false},
        {"a failed close", {.closeFails = true}, false, false},
        {"a failed rename", {.placingFails = true}, false, false},
    };
    for (const Program& p : programs()) {
        for (Temporary temporary : kTemporaries) {
            for (const Failure& failure : failures) {
                SCOPED_TRACE(p.name + ", " + describe(temporary) + ", " + failure.what);
                Folder folder;
                if (failure.inputIsAFolder) {
                    fs::create_directory(folder / p.input);
                } else {
                    folder.write(p.input, p.inputOf(200));
                }
                prepareOutput(folder, p);
                const auto before = folder.snapshot();
                ProgramRun result =
                    run(p.program, p.arguments, folder, faultFor(temporary, failure.fault));
                EXPECT_EQ(result.output,
                          p.started + (failure.readFails ? p.readError : p.writeError));
                EXPECT_EQ(result.exitStatus, 1);
                EXPECT_EQ(folder.snapshot(), before);
            }
        }
    }
}

// The same runs without a fault complete, so that the faults above are what made them fail.
TEST(FailedRun, CompletesWithoutTheFault) {
    for (const Program& p : programs()) {
        for (Temporary temporary : kTemporaries) {
            SCOPED_TRACE(p.name + ", " + describe(temporary));
            Folder folder;
            folder.write(p.input, p.inputOf(200));
            prepareOutput(folder, p);
            ProgramRun result = run(p.program, p.arguments, folder, faultFor(temporary));
            EXPECT_EQ(result.exitStatus, 0);
            EXPECT_NE(folder.read(p.output), p.oldOutput);
            EXPECT_TRUE(temporaryFiles(folder, p.output).empty());
        }
    }
}

// An output that is no regular file is written directly, as it always was: a FIFO stays a FIFO,
// and its reader gets the points.
TEST(ReplacedOutput, WritesAFifoDirectly) {
    for (const Converter* converter : kConverters) {
        const Converter& c = *converter;
        SCOPED_TRACE(c.name);
        Folder folder;
        folder.write("events" + c.extension, c.eventLine + "\n");
        folder.write("expected" + c.extension, c.eventLine + "\n");
        ASSERT_EQ(run(c.program, {"expected"}, folder).exitStatus, 0);
        ASSERT_EQ(::mkfifo((folder / "events.pts").c_str(), 0600), 0);
        std::string points;
        ProgramRun result = run(c.program, {"events"}, folder, {}, [&](int) {
            const int fifo = ::open((folder / "events.pts").c_str(), O_RDONLY | O_CLOEXEC);
            char chunk[256];
            for (ssize_t count; fifo >= 0 && (count = ::read(fifo, chunk, sizeof chunk)) > 0;) {
                points.append(chunk, static_cast<std::size_t>(count));
            }
            ::close(fifo);
        });
        EXPECT_EQ(result.output, "\n" + progress("events" + c.extension, "events.pts") + kDone);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(points, folder.read("expected.pts"));
        EXPECT_TRUE(fs::is_fifo(folder / "events.pts"));
    }
}

fs::perms permissionsOf(const fs::path& file) {
    return fs::status(file).permissions();
}

// The new points file takes the old one's permission bits; a new one gets 0666 less the umask.
// Other names of the old file (hard links) keep the old content; the output's name gets the new.
TEST(ReplacedOutput, KeepsPermissionBitsAndLeavesOtherNamesOfTheOldFile) {
    const auto writable = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    for (const Converter* converter : kConverters) {
        for (Temporary temporary : kTemporaries) {
            const Converter& c = *converter;
            SCOPED_TRACE(c.name + ", " + describe(temporary));
            Folder folder;
            folder.write("events" + c.extension, c.eventLine + "\n");
            folder.write("kept.pts", "an older points file\n");
            fs::permissions(folder / "kept.pts", writable);
            fs::create_hard_link(folder / "kept.pts", folder / "other-name.pts");
            const mode_t umask = ::umask(027);
            ProgramRun kept = run(c.program, {"events", "kept"}, folder, faultFor(temporary));
            ProgramRun fresh = run(c.program, {"events", "new"}, folder, faultFor(temporary));
            ::umask(umask);
            EXPECT_EQ(kept.exitStatus, 0);
            EXPECT_EQ(fresh.exitStatus, 0);
            EXPECT_EQ(permissionsOf(folder / "kept.pts"), writable);
            EXPECT_EQ(folder.read("kept.pts"), folder.read("new.pts"));
            EXPECT_EQ(folder.read("other-name.pts"), "an older points file\n");
            EXPECT_EQ(permissionsOf(folder / "new.pts"), fs::perms(0640));
        }
    }
    Folder folder;
    folder.write("old.res", kDataLine + "\n");
    const mode_t umask = ::umask(027);
    ProgramRun restart = run(kRestart, {"old", "new"}, folder);
    ::umask(umask);
    EXPECT_EQ(restart.exitStatus, 0);
    EXPECT_EQ(permissionsOf(folder / "new.res"), fs::perms(0640));
}

} // namespace
} // namespace talverin
