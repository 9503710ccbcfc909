/*
 * Settles a run in a fixed order: the reader's verdict is taken and its file closed, then the
 * output is committed or discarded, and the line matching the result is printed.
 */
#include "textstream/finish_output.h"

#include "textstream/console.h"

namespace talverin {
namespace {

OutputEnding committed(OutputFile& output) {
    switch (output.commit()) {
    case OutputFile::Commit::Done:
        return OutputEnding::Done;
    case OutputFile::Commit::NameTaken:
        return OutputEnding::NameTaken;
    // Leaves the switch for the return below it, which so covers every result but the two above.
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

} // namespace

OutputEnding finishOutput(TextReader& input, OutputFile& output, const OutputEndingLines& lines) {
    // Asked before the input is closed; the result of that close is ignored.
    const bool readComplete = !input.failed();
    input.file().close();
    OutputEnding ending = OutputEnding::ReadFailed;
    if (readComplete) {
        ending = committed(output);
    } else {
        output.discard();
    }
    printText(lineOf(ending, lines));
    return ending;
}

} // namespace talverin
