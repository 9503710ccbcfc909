// The restart program's command line: the old, solved model's name and the new model file's name,
// then at most two further arguments, which are ignored. The new model file is never opened; only
// its name is used, to name the new restart file.
#pragma once

#include <string>

namespace talverin {

// Runs restart over its command line; returns the process exit status.
int runRestart(int argc, const char* const* argv);

// Writes the help screen.
void printRestartHelp();

// Opens the old results file (the extended old name first, then the name as typed), refuses a new
// restart file name that reaches it or any existing entry, creates the new restart file named
// after the new model and writes it. False after printing an error line.
bool buildRestartFile(const std::string& oldName, const std::string& newModelName);

} // namespace talverin
