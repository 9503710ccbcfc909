#include "textstream/console.h"

#include "textstream/package_version.h"
#include "textstream/platform_file.h"

#include <cstdio>

namespace talverin {
namespace {

bool consoleWindowFailed = false; // a write to a console window (writeToConsoleWindow) failed

} // namespace

void printText(std::string_view text) {
    // An empty view may hold no data pointer at all, and fwrite must never be given a null one.
    if (text.empty()) {
        return;
    }
    if (auto written = writeToConsoleWindow(text)) {
        consoleWindowFailed = consoleWindowFailed || !*written;
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    // A finished line goes to the file or pipe at once, so that the log of a run that is killed
    // shows how far it got; a failed write stays marked on the stream for finishProcess.
    if (text.find('\n') != std::string_view::npos) {
        std::fflush(stdout);
    }
}

StandardOption standardOptionOf(std::string_view firstArgument) {
    if (firstArgument == "--help" || (kSlashQuestionMarkAsksForHelp && firstArgument == "/?")) {
        return StandardOption::Help;
    }
    if (firstArgument == "--version") {
        return StandardOption::Version;
    }
    return StandardOption::None;
}

void printVersion(std::string_view programName) {
    printText(programName);
    printText(" (TALVERIN input tools) ");
    printText(kPackageVersion);
    printText("\n");
}

bool waitsForEnterAtEnd(const ConsoleSharing& console) {
    return console.attachedProcesses == 1 && console.inputIsConsole && console.outputIsConsole;
}

int finishProcess(ExitStatus status) {
    bool outputLost = std::fflush(stdout) != 0 || std::ferror(stdout) != 0 || consoleWindowFailed;
    if (waitsForEnterAtEnd(examineConsole())) {
        printText(kPressEnterLine);
        waitForEnterOnConsole();
    }
    if (outputLost && status == ExitStatus::Success) {
        return static_cast<int>(ExitStatus::FileFailure);
    }
    return static_cast<int>(status);
}

} // namespace talverin
