/*
 * Runs a program as a child process with its output on two pipes, and gathers what it prints and
 * how it ends. runProgram makes the pipes, forks, and hands the read ends to collectChildOutput,
 * which reads both until they end, closes them and then waits for the child. Reading comes before
 * waiting because a child that has filled a pipe blocks until someone reads it.
 */
#include "support/program_run.h"

#include "support/child_output.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace talverin::test_support {
namespace {

// Makes a single read, after poll has reported the descriptor, so that neither stream holds up the
// other. End of file or an error clears `open`; after EINTR it stays set and the next round tries
// again.
void readAvailable(int descriptor, std::string& into, bool& open) {
    std::array<char, 65536> chunk;
    ssize_t count = ::read(descriptor, chunk.data(), chunk.size());
    if (count > 0) {
        into.append(chunk.data(), static_cast<std::size_t>(count));
    } else if (count == 0 || errno != EINTR) {
        open = false;
    }
}

} // namespace

ProgramRun collectChildOutput(pid_t child, int outRead, int errRead) {
    ProgramRun run;
    bool outOpen = true;
    bool errOpen = true;
    while (outOpen || errOpen) {
        // poll passes over a negative descriptor and gives it zero revents, so a stream that has
        // ended is left alone while the other goes on.
        pollfd watched[2] = {{outOpen ? outRead : -1, POLLIN, 0},
                             {errOpen ? errRead : -1, POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0) {
            continue;
        }
        // Not only POLLIN counts: the end of a pipe may be reported as POLLHUP alone, and it takes
        // a read to clear the flag and end the loop.
        if (watched[0].revents != 0) {
            readAvailable(outRead, run.output, outOpen);
        }
        if (watched[1].revents != 0) {
            readAvailable(errRead, run.errors, errOpen);
        }
    }
    ::close(outRead);
    ::close(errRead);

    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A program that returns 3 gives status 3 and signal 0; one ended by SIGKILL gives -1 and 9.
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return run;
}

ProgramRun runProgram(const std::filesystem::path& program,
                      const std::vector<std::string>& arguments,
                      const std::filesystem::path& workingFolder) {
    int outPipe[2];
    int errPipe[2];
    if (::pipe(outPipe) != 0 || ::pipe(errPipe) != 0) {
        throw std::runtime_error("pipe failed");
    }
    // The entries point into programText and copies, so both must stay alive and unchanged until
    // execv.
    std::vector<char*> argv;
    std::string programText = program.string();
    argv.push_back(programText.data());
    std::vector<std::string> copies(arguments);
    for (auto& argument : copies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    pid_t child = ::fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        int nothing = ::open("/dev/null", O_RDONLY);
        ::dup2(nothing, STDIN_FILENO);
        ::dup2(outPipe[1], STDOUT_FILENO);
        ::dup2(errPipe[1], STDERR_FILENO);
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        // The folder is entered before execv, so a relative program path is resolved from there.
        // Status 126 means the folder could not be entered, 127 that execv failed. _exit leaves
        // the stdio buffers copied from the parent unflushed, which would otherwise be written
        // twice.
        if (::chdir(workingFolder.c_str()) != 0) {
            ::_exit(126);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);

    return collectChildOutput(child, outPipe[0], errPipe[0]);
}

} // namespace talverin::test_support
