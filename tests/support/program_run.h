// Runs a built program in a folder of its own and captures what it prints, for the tests that
// check the programs' standard output, exit status and files byte for byte.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace talverin::test_support {

struct ProgramRun {
    int exitStatus = -1; // the status the program ended with; -1 when it did not end normally
    int signal = 0;      // POSIX: the signal that ended it, 0 when it ended by itself
    std::string output;  // everything it wrote to standard output
    std::string errors;  // everything it wrote to standard error
};

// Runs `program` with `arguments` in `workingFolder`, standard input empty.
ProgramRun runProgram(const std::filesystem::path& program,
                      const std::vector<std::string>& arguments,
                      const std::filesystem::path& workingFolder);

} // namespace talverin::test_support
