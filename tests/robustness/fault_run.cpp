#include "fault_run.h"

#include "support/child_output.h"

#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>

namespace talverin::testing {
namespace {

// Exit statuses of a child that could not become the program; none of the programs uses them.
constexpr int kSetupFailed = 125;
constexpr int kExecFailed = 127;

// Runs in the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void becomeProgram(char* const* argv, const char* folder, const Fault& fault,
                                int outWrite, int errWrite) {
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
    }
    if (::chdir(folder) != 0) {
        ::_exit(kSetupFailed);
    }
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
    ::execv(argv[0], argv);
    ::_exit(kExecFailed);
}

} // namespace

bool unprivilegedRunsChangeUser() {
    return ::geteuid() == 0;
}

ProgramRun runWithFault(const std::filesystem::path& program,
                        const std::vector<std::string>& arguments,
                        const std::filesystem::path& workingFolder, const Fault& fault) {
    int outPipe[2];
    int errPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    std::vector<std::string> copies{program.string()};
    copies.insert(copies.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& argument : copies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const std::string folder = workingFolder.string();

    pid_t child = ::fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        becomeProgram(argv.data(), folder.c_str(), fault, outPipe[1], errPipe[1]);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);

    ProgramRun run = collectChildOutput(child, outPipe[0], errPipe[0]);
    if (run.exitStatus == kSetupFailed || run.exitStatus == kExecFailed) {
        throw std::runtime_error("could not start " + program.string() + " under the fault");
    }
    return run;
}

} // namespace talverin::testing
