// The one ending of every run that reads a file and writes an output from it: both files closed,
// the output given its name only when the input was read to its end and every write succeeded,
// and one line on standard output that says how it ended.
#pragma once

#include "textstream/output_file.h"
#include "textstream/text_reader.h"

#include <optional>
#include <string_view>

namespace talverin {

enum class OutputEnding {
    Done,        // the complete output has its name
    ReadFailed,  // the input could not be read to its end: the output was discarded
    WriteFailed, // a write, the close or the placing failed: the name holds what it held
    NameTaken,   // Placing::NeverReplace: an entry of the name appeared meanwhile
};

// The line printed for each ending, line end included.
struct OutputEndingLines {
    std::string_view done;
    std::string_view readFailed;
    std::string_view writeFailed;
    std::string_view nameTaken; // for an output that replaces its name, this never happens
    // After the readFailed or writeFailed line, the line "- reason: " and the system's message for
    // the failed call (the input's read, or the output's first failed call), where it gave one.
    bool showReason = false;
};

// Prints "- reason: " and the system's message for `reason`, when the system gave one (a code of 0
// gives none): the line that follows an error line to say why the call failed.
void printReason(std::optional<SystemError> reason);

// Closes `input`, then commits `output` when the input was read without error and discards it
// otherwise; prints the line of the ending (and its reason, when asked) and returns it.
OutputEnding finishOutput(TextReader& input, OutputFile& output, const OutputEndingLines& lines);

} // namespace talverin
