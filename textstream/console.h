// Standard output, where every message of the package goes, and the exit statuses of its programs.
#pragma once

#include <string_view>

namespace talverin {

enum class ExitStatus : int {
    Success = 0,     // a normal run, or the help screen asked for by giving no arguments
    FileFailure = 1, // a file could not be opened, read or written, or was refused
    UsageError = 2,  // the command line was misused
};

// Writes text to standard output unchanged (the console's own text mode supplies its line end).
// Text that holds a line end reaches the file or pipe before printText returns.
void printText(std::string_view text);

// Flushes standard output and gives the status the process should end with: `status`, or
// FileFailure when standard output could not be written, so that lost messages never pass for
// success.
int finishProcess(ExitStatus status);

// The two words that every program of the package answers as its first argument, as command-line
// users expect; any other argument keeps its ordinary meaning.
enum class StandardOption {
    None,
    Help,    // "--help": the help screen, as with no arguments
    Version, // "--version": one line naming the program, the package and its version
};
StandardOption standardOptionOf(std::string_view firstArgument);

// Writes "NAME (TALVERIN input tools) VERSION" and a line end.
void printVersion(std::string_view programName);

} // namespace talverin
