// Runs one program and reports its peak resident memory, taken from the resource usage of the
// ended child (wait4):
//
//   peak_memory PROGRAM ARGUMENTS...
//
// The program runs here with its standard output sent to /dev/null. Prints one line,
// "status=S peak_kib=K", where S is its exit status (-1 when it did not end normally).
//
// A child's peak can never be below what it held as a copy of its parent before it started the
// program, so this parent is kept small (C library only) and the test that starts it stays out of
// the figure.
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: peak_memory PROGRAM ARGUMENTS...\n", stderr);
        return 2;
    }
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) {
        std::perror("peak_memory: fork");
        return 1;
    }
    if (child == 0) {
        const int nowhere = open("/dev/null", O_WRONLY);
        if (nowhere < 0 || dup2(nowhere, STDOUT_FILENO) < 0) {
            _exit(127);
        }
        execv(argv[1], argv + 1);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) {
        std::perror("peak_memory: wait4");
        return 1;
    }
    std::printf("status=%d peak_kib=%ld\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                usage.ru_maxrss);
    return 0;
}
