/*
 * Turns the command line into at most one restart run and an exit status. runRestart deals with
 * the version, the help screen and the argument count, then hands the two names to
 * buildRestartFile. That opens the old results, derives the new name, compares the two files and
 * creates the new one, in this order, before writeRestartFile does the copying. A step that fails
 * prints its own error line, so the callers above it pass on only the failure.
 */
#include "restart/restart_command.h"

#include "restart/restart_file.h"
#include "restart/restart_names.h"
#include "textstream/console.h"

#include <optional>
#include <string_view>
#include <utility>

namespace talverin {
namespace {

constexpr int kFewestArguments = 2; // the old name and the new name are both required
constexpr int kMostArguments = 4;   // a third and a fourth argument are accepted and ignored

constexpr std::string_view kHelpScreen =
    "Usage: restart <oldfile> <newfile>\n\n"
    "Creates a restart file to be used with bemsolver.\n"
    "A restart file can be used in cases where you want different\n"
    "stress points (planes/grids/free pts.) calculated than in a\n"
    "previous run. The geometry (nodes/elements) must be the same.\n"
    "The oldfile is the name of the solved datafile, the .res or\n"
    ".tvm extension is not necessary. The newfile is the name of\n"
    "the new tvm file containing unsolved stress point locations.\n"
    "The .tvm extension is not necessary.\n"
    "ie. restart test test2  -> creates a test2.res file for use\n"
    "                           with the test2.tvm file.\n"
    "Once you have created the restart files, run bemsolver\n"
    "with the -r option.\n"
    "ie. bsv -r test2\n\n"
    "restart, part of the TALVERIN input preparation tools\n"
    "Carries the solved boundary results of one model over\n"
    "to a new model with the same nodes and elements\n"
    "The new tvm file itself is never opened\n"
    "Report problems to the TALVERIN tools maintainers\n"
    "\n"
    " To use:\n"
    "1. Create the new tvm file containing the geometry and the new\n"
    "   field point locations (grids/planes/free points).Say new.tvm\n"
    "\n"
    "2. If the name of the solved file is old.tvm/old.res then type:\n"
    "   restart old new. Then run bemsolver, ie. bsv -r new\n\n";

// For "test" this tries test.res, then test; the result carries the name that worked, which later
// messages show.
std::optional<OldResultsFile> openOldResults(const std::string& oldName) {
    std::string extended = extendedOldName(oldName);
    if (auto file = openForReading(extended)) {
        return OldResultsFile{std::move(extended),
                              TextReader(std::move(*file), kOldResultsBlockSize)};
    }
    // Equal names mean the name already ended in the extension, so a second try would only repeat
    // the first.
    if (oldName != extended) {
        if (auto file = openForReading(oldName)) {
            return OldResultsFile{oldName, TextReader(std::move(*file), kOldResultsBlockSize)};
        }
    }
    printText("Error, file " + extended + " does not exist\n");
    return std::nullopt;
}

// True when `name` reaches the old results file, by any spelling or link: deleting it, as the
// message for an existing file would ask, would destroy the solved results.
bool isTheOldResultsFile(const OldResultsFile& oldResults, const std::string& name) {
    // The old side is asked through the open file, not its name, so another path to the same file
    // still matches. When either identity is missing the answer is false, and the creation that
    // follows has to refuse an existing entry.
    const auto oldIdentity = oldResults.reader.file().identity();
    const auto newIdentity = identityOfName(name);
    return oldIdentity && newIdentity && *oldIdentity == *newIdentity;
}

// Opens the restart file so that no existing entry of that name (an unreadable file, a dangling
// link) is ever written to, neither now nor when the finished file takes its name.
std::optional<NewResultsFile> createNewResults(const std::string& name) {
    OutputFile::Opening opening = OutputFile::open(name, Placing::NeverReplace);
    if (opening.file) {
        return NewResultsFile{name, std::move(*opening.file)};
    }
    // An existing entry gets its own message because the user can clear it by deleting the file;
    // other failures get the general one.
    if (opening.outcome == CreateOutcome::AlreadyExists) {
        printText(alreadyExistsLine(name));
    } else {
        printText("Error, can not create new restart file " + name + "\n");
    }
    return std::nullopt;
}

} // namespace

void printRestartHelp() {
    printText(kHelpScreen);
}

bool buildRestartFile(const std::string& oldName, const std::string& newModelName) {
    // The old file is opened first, so a wrong old name ends the run before a new file is created.
    auto oldResults = openOldResults(oldName);
    if (!oldResults) {
        return false;
    }
    const std::string newName = newResultsName(newModelName);
    // Has to precede createNewResults: "restart test test.tvm" leads to test.res on both sides,
    // and creation would report it merely as an existing file.
    if (isTheOldResultsFile(*oldResults, newName)) {
        printText("Error, new restart file " + newName + " is the old results file, aborting\n");
        return false;
    }
    auto newResults = createNewResults(newName);
    if (!newResults) {
        return false;
    }
    printText("opening " + newResults->name + " for writing\n");
    return writeRestartFile(*oldResults, *newResults);
}

int runRestart(int argc, const char* const* argv) {
    // Only the first argument can be an option, and it is looked at only when there is one.
    const StandardOption option = argc > 1 ? standardOptionOf(argv[1]) : StandardOption::None;
    if (option == StandardOption::Version) {
        printVersion("restart");
        return finishProcess(ExitStatus::Success);
    }
    printText("\n");
    // No arguments at all counts as asking for help and succeeds, whereas "restart test" (one
    // given, two needed) shows the same screen below but ends with UsageError.
    if (argc <= 1 || option == StandardOption::Help) {
        printRestartHelp();
        return finishProcess(ExitStatus::Success);
    }
    const int given = argc - 1;
    if (given < kFewestArguments || given > kMostArguments) {
        printRestartHelp();
        return finishProcess(ExitStatus::UsageError);
    }
    // The count check above guarantees that both names are present.
    const bool built = buildRestartFile(argv[1], argv[2]);
    return finishProcess(built ? ExitStatus::Success : ExitStatus::FileFailure);
}

} // namespace talverin
