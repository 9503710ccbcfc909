// POSIX only: gathers what a forked child writes to its standard output and error pipes until it
// ends, for the process runners that set up the child in their own ways.
#pragma once

#include "support/program_run.h"

#include <sys/types.h>

namespace talverin::test_support {

// Reads both pipes to their end, closes them, and waits for `child`.
ProgramRun collectChildOutput(pid_t child, int outRead, int errRead);

} // namespace talverin::test_support
