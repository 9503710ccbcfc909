// Runs one program and reports its wall-clock time and its peak resident memory, taken from the
// resource usage of the ended child process (wait4), so that nothing else need be installed:
//
//   bench_measure [-C DIR] PROGRAM ARGUMENTS...
//
// The program runs in DIR (default: here) with its standard output sent to /dev/null. Prints one
// line: "status=S seconds=T user=U system=Y peak_kib=K", where S is the exit status (or 128 plus
// the signal that ended the program) and K the peak resident set size in KiB.
//
// This program is kept small and links nothing beyond the C library: the child starts as a copy of
// it, and its peak can never be below what the copy held before it started the measured program
// (about 1 MiB). The program runs without address-space randomisation, so that the same run
// gives the same peak.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/personality.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double secondsOf(const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) * 1e-6;
}

double now() {
    timespec time{};
    clock_gettime(CLOCK_MONOTONIC, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

[[noreturn]] void runChild(const char* directory, char** command) {
    if (directory != nullptr && chdir(directory) != 0) {
        std::fprintf(stderr, "bench_measure: cannot enter %s: %s\n", directory,
                     std::strerror(errno));
        _exit(127);
    }
    int nowhere = open("/dev/null", O_WRONLY);
    if (nowhere >= 0) {
        dup2(nowhere, STDOUT_FILENO);
        close(nowhere);
    }
    // Without address-space randomisation the same run touches the same pages every time, so
    // that peaks can be compared to the page.
    personality(ADDR_NO_RANDOMIZE);
    execv(command[0], command);
    std::fprintf(stderr, "bench_measure: cannot start %s: %s\n", command[0], std::strerror(errno));
    _exit(127);
}

} // namespace

int main(int argc, char** argv) {
    int first = 1;
    const char* directory = nullptr;
    if (argc > 2 && std::strcmp(argv[1], "-C") == 0) {
        directory = argv[2];
        first = 3;
    }
    if (first >= argc) {
        std::fputs("usage: bench_measure [-C DIR] PROGRAM ARGUMENTS...\n", stderr);
        return 2;
    }
    std::fflush(stdout);
    const double start = now();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("bench_measure: fork");
        return 1;
    }
    if (child == 0) {
        runChild(directory, argv + first);
    }
    int status = 0;
    rusage usage{};
    pid_t ended;
    do {
        ended = wait4(child, &status, 0, &usage);
    } while (ended < 0 && errno == EINTR);
    const double elapsed = now() - start;
    if (ended < 0) {
        std::perror("bench_measure: wait4");
        return 1;
    }
    const int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::printf("status=%d seconds=%.6f user=%.6f system=%.6f peak_kib=%ld\n", exitStatus, elapsed,
                secondsOf(usage.ru_utime), secondsOf(usage.ru_stime), usage.ru_maxrss);
    return 0;
}
