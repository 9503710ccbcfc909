/*
 * Starts a program in a forked child whose environment, signals, descriptors, limits and identity
 * have been arranged to produce a chosen fault. The parent builds the argument and environment
 * arrays before forking, since the child may not allocate memory. The child then changes its own
 * state step by step and calls execve; a step that it checks and finds failed ends it with a
 * reserved exit status. The parent collects the output and turns such a status into an exception,
 * so that a failed setup is not taken for the program's own result.
 */
#include "fault_run.h"

#include "support/child_output.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <stdexcept>
#include <string_view>
#include <sys/resource.h>
#include <unistd.h>

namespace talverin::test_support {
namespace {

// Exit statuses of a child that could not become the program; none of the programs uses them.
constexpr int kSetupFailed = 125;
constexpr int kExecFailed = 127;

// The environment of the program: the tests' own, with the injected faults switched on.
std::vector<std::string> environmentFor(const Fault& fault) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!std::string_view(*entry).starts_with("ASAN_OPTIONS=")) { // given below
            environment.emplace_back(*entry);
        }
    }
    // Kept apart from the inherited entries because its being empty decides below whether the
    // library is preloaded at all.
    std::vector<std::string> injected;
    // Zero is a real limit: the first read of a file then fails.
    if (fault.readLimit >= 0) {
        injected.push_back("TALVERIN_FAULT_READ_LIMIT=" + std::to_string(fault.readLimit));
    }
    if (fault.closeFails) {
        injected.emplace_back("TALVERIN_FAULT_CLOSE=1");
    }
    if (fault.placingFails) {
        injected.emplace_back("TALVERIN_FAULT_PLACE=1");
    }
    if (fault.noUnnamedFiles) {
        injected.emplace_back("TALVERIN_FAULT_NO_UNNAMED=1");
    }
    if (!fault.writeRecord.empty()) {
        injected.push_back("TALVERIN_RECORD_WRITES=" + fault.writeRecord.string());
    }
    // The caller's options are kept and extended: "detect_leaks=0" becomes
    // "detect_leaks=0:verify_asan_link_order=0". The inherited entry was skipped above, so the
    // name appears once.
    const char* options = std::getenv("ASAN_OPTIONS");
    std::string sanitizerOptions = options ? options : "";
    if (!injected.empty()) {
        environment.insert(environment.end(), injected.begin(), injected.end());
        environment.emplace_back("LD_PRELOAD=" FAULT_INJECTION_LIBRARY);
        // The sanitizers' runtime would insist on being loaded first.
        sanitizerOptions += ":verify_asan_link_order=0";
    }
    if (!sanitizerOptions.empty()) {
        environment.push_back("ASAN_OPTIONS=" + sanitizerOptions);
    }
    return environment;
}

// The pointers borrow the strings' own storage, so `texts` must outlive them unchanged. The
// closing null is how execve finds the end of the array.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Runs in the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void becomeProgram(char* const* argv, char* const* environment, const char* folder,
                                const Fault& fault, int outWrite, int errWrite) {
    // The interrupts take their default actions, whatever the tests were started with.
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        std::signal(signal, SIG_DFL);
    }
    // A blocked signal would stay blocked across exec, and the program would never receive it.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // Has to follow the loop above, which would undo it for SIGHUP. An ignored signal stays
    // ignored across exec.
    if (fault.ignoredSignal != 0) {
        std::signal(fault.ignoredSignal, SIG_IGN);
    }
    // The copies that dup2 makes lack the close-on-exec flag, so they reach the program while the
    // pipes' original descriptors close.
    int nothing = ::open("/dev/null", O_RDONLY);
    if (nothing < 0 || ::dup2(nothing, STDIN_FILENO) < 0 || ::dup2(errWrite, STDERR_FILENO) < 0) {
        ::_exit(kSetupFailed);
    }
    switch (fault.output) {
    case StandardOutput::Captured:
        if (::dup2(outWrite, STDOUT_FILENO) < 0) {
            ::_exit(kSetupFailed);
        }
        break;
    case StandardOutput::Full: {
        int full = ::open("/dev/full", O_WRONLY);
        if (full < 0 || ::dup2(full, STDOUT_FILENO) < 0) {
            ::_exit(kSetupFailed);
        }
        break;
    }
    case StandardOutput::Closed:
        ::close(STDOUT_FILENO);
        break;
    case StandardOutput::File: {
        // Opened before the folder, size limit and user change, so a relative name is resolved in
        // the tests' own folder and with their permissions.
        int log = ::open(fault.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log < 0 || ::dup2(log, STDOUT_FILENO) < 0) {
            ::_exit(kSetupFailed);
        }
        break;
    }
    }
    if (::chdir(folder) != 0) {
        ::_exit(kSetupFailed);
    }
    // With a limit of 512, a 20-byte write at offset 500 stores 12 bytes and the next one fails
    // with EFBIG.
    if (fault.fileSizeLimit >= 0) {
        const rlim_t limit = static_cast<rlim_t>(fault.fileSizeLimit);
        const rlimit size{limit, limit};
        if (::setrlimit(RLIMIT_FSIZE, &size) != 0 || std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR) {
            ::_exit(kSetupFailed);
        }
    }
    if (fault.unprivileged && ::geteuid() == 0) {
        // Groups first: once the user is changed, they can no longer be dropped.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kUnprivilegedId) != 0 ||
            ::setuid(kUnprivilegedId) != 0 || ::geteuid() != kUnprivilegedId) {
            ::_exit(kSetupFailed);
        }
    }
    ::execve(argv[0], argv, environment);
    ::_exit(kExecFailed);
}

} // namespace

// The same check that the child makes before changing user.
bool unprivilegedRunsChangeUser() {
    return ::geteuid() == 0;
}

ProgramRun runWithFault(const std::filesystem::path& program,
                        const std::vector<std::string>& arguments,
                        const std::filesystem::path& workingFolder, const Fault& fault,
                        const std::function<void(int processId)>& whileRunning) {
    int outPipe[2];
    int errPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    // The path is also argv[0], which execve takes without searching PATH; a relative one is
    // resolved after the change to `workingFolder`.
    std::vector<std::string> copies{program.string()};
    copies.insert(copies.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = pointersTo(copies);
    std::vector<std::string> environment = environmentFor(fault);
    std::vector<char*> envp = pointersTo(environment);
    const std::string folder = workingFolder.string();

    pid_t child = ::fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        becomeProgram(argv.data(), envp.data(), folder.c_str(), fault, outPipe[1], errPipe[1]);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    // Nothing has read the pipes yet, so a callback that awaits the program's end relies on its
    // output fitting in them.
    if (whileRunning) {
        whileRunning(child);
    }

    ProgramRun run = collectChildOutput(child, outPipe[0], errPipe[0]);
    if (run.exitStatus == kSetupFailed || run.exitStatus == kExecFailed) {
        throw std::runtime_error("could not start " + program.string() + " under the fault");
    }
    return run;
}

} // namespace talverin::test_support
