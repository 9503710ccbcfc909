// Standard output, where every message of the package goes, and the exit statuses of its programs.
#pragma once

#include "textstream/platform_file.h"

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
// success. In a console window of the program's own (waitsForEnterAtEnd) it then writes
// kPressEnterLine and waits for Enter before it returns.
int finishProcess(ExitStatus status);

// A program started from Explorer (a double-click, or a file dropped onto it) gets a console window
// of its own, which closes the moment the program ends. Such a program asks for Enter at its end,
// so that its messages can be read: when it is the only process on the console and both standard
// input and standard output are that console. Started from a Command Prompt, PowerShell or a
// script, or with either stream redirected, it ends as usual.
bool waitsForEnterAtEnd(const ConsoleSharing& console);
inline constexpr std::string_view kPressEnterLine = "Press Enter to close this window.\n";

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
