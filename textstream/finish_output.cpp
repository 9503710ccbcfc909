/*
 * Ends a run by folding two results, whether the reader met an error and what commit() returned,
 * into one OutputEnding. That value then chooses the line to print, the object asked for the
 * system's reason, and the result handed back. The output is committed or discarded before
 * anything is printed, so the line tells what has already happened.
 */
#include "textstream/finish_output.h"

#include "textstream/console.h"

#include <optional>
#include <string>

namespace talverin {
namespace {

OutputEnding committed(OutputFile& output) {
    switch (output.commit()) {
    case OutputFile::Commit::Done:
        return OutputEnding::Done;
    case OutputFile::Commit::NameTaken:
        return OutputEnding::NameTaken;
    case OutputFile::Commit::Failed:
        break;
    }
    return OutputEnding::WriteFailed;
}

std::string_view lineOf(OutputEnding ending, const OutputEndingLines& lines) {
    switch (ending) {
    case OutputEnding::Done:
        return lines.done;
    case OutputEnding::ReadFailed:
        return lines.readFailed;
    case OutputEnding::NameTaken:
        return lines.nameTaken;
    case OutputEnding::WriteFailed:
        break;
    }
    return lines.writeFailed;
}

// Why the run ended as it did: the system's reason for the call that failed, where it gave one.
std::optional<SystemError> reasonOf(OutputEnding ending, const TextReader& input,
                                    const OutputFile& output) {
    // Done and NameTaken leave this empty, so printReason prints nothing for them even when
    // showReason is set.
    std::optional<SystemError> reason;
    if (ending == OutputEnding::ReadFailed) {
        reason = input.readError();
    } else if (ending == OutputEnding::WriteFailed) {
        reason = output.failure();
    }
    return reason;
}

} // namespace

void printReason(std::optional<SystemError> reason) {
    if (reason && reason->code != 0) {
        printText("- reason: " + describeSystemError(*reason) + "\n");
    }
}

OutputEnding finishOutput(TextReader& input, OutputFile& output, const OutputEndingLines& lines) {
    const bool readComplete = !input.failed();
    // The output may replace the very file that was read, and Windows can refuse to replace a file
    // still open, so the input is closed first.
    input.file().close();
    OutputEnding ending = OutputEnding::ReadFailed;
    if (readComplete) {
        ending = committed(output);
    } else {
        output.discard();
    }
    printText(lineOf(ending, lines));
    if (lines.showReason) {
        printReason(reasonOf(ending, input, output));
    }
    return ending;
}

} // namespace talverin
