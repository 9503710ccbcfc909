// Runs a built program with a fault arranged around it: standard output that cannot be written, a
// limit on the size of the files it writes, the identity of an unprivileged user, so that the file
// permissions it meets are enforced even when the tests run as root, or failures injected into
// its system calls (fault_injection.cpp, which also records the program's writes when asked).
#pragma once

#include "support/program_run.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace talverin::test_support {

enum class StandardOutput {
    Captured, // a pipe whose contents the run returns
    Full,     // /dev/full: every write fails as on a full device
    Closed,   // no standard output at all
    File,     // a file (Fault::outputFile), created or emptied, as a log that a shell redirects to
};

struct Fault {
    StandardOutput output = StandardOutput::Captured;
    std::filesystem::path outputFile{}; // with StandardOutput::File
    // When set, no file the program writes may grow past this many bytes; a write beyond it fails
    // (the signal it would raise is ignored) instead of ending the program.
    long fileSizeLimit = -1;
    // Runs the program as the unprivileged user and group 65534 (nobody) when the tests run as
    // root; otherwise the tests' own user already meets the permissions.
    bool unprivileged = false;
    // Injected: reads of files fail once this many bytes have been read (when not negative).
    long readLimit = -1;
    // Injected: closing a file written reports an error; renaming and linking fail.
    bool closeFails = false;
    bool placingFails = false;
    // Injected: the file system offers no unnamed files (O_TMPFILE), so that temporary files have
    // names from the start.
    bool noUnnamedFiles = false;
    // The program starts with this signal ignored, as under nohup (when not 0).
    int ignoredSignal = 0;
    // No fault, a record: when set, each write the program makes to a regular file is recorded
    // in this file (see fault_injection.cpp).
    std::filesystem::path writeRecord{};
};

// Runs `program` with `arguments` in `workingFolder` under `fault`, standard input empty, and
// waits for its end. Standard output is empty in the run unless it is captured. `whileRunning`,
// when given, is called with the program's process id once it has started; it may signal the
// program, and must leave it to end.
ProgramRun runWithFault(const std::filesystem::path& program,
                        const std::vector<std::string>& arguments,
                        const std::filesystem::path& workingFolder, const Fault& fault,
                        const std::function<void(int processId)>& whileRunning = {});

// The numeric user and group that unprivileged runs take.
inline constexpr unsigned kUnprivilegedId = 65534;

// True when runs with Fault::unprivileged change identity (the tests run as root).
bool unprivilegedRunsChangeUser();

} // namespace talverin::test_support
