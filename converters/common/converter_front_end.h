// The front end that every converter program starts in: the opening empty line, the help screen,
// the -t option, the file names with their default extensions, then the conversion.
#pragma once

#include "converters/common/converter_profile.h"
#include "textstream/console.h"

#include <string>
#include <string_view>

namespace talverin {

// Runs one converter program over its command line; returns the process exit status.
int runConverter(const ConverterProfile& profile, int argc, const char* const* argv);

// Writes the program's help screen.
void printUsage(const ConverterProfile& profile);

// Appends `extension` unless the name's last four characters are exactly it (byte for byte).
std::string applyDefaultExtension(std::string name, std::string_view extension);

// The points-file name when only an input name is given: the input name with its last three
// characters overwritten by "pts"; a name of one or two characters gets ".pts" appended.
std::string deriveOutputName(const std::string& inputName);

enum class OffsetRead {
    Value,   // the argument begins with a number, now in `component`
    Blank,   // empty or only white space: `component` keeps its value
    Invalid, // no number, or one too large for single precision
};
// Reads one -t value; characters after the number are ignored ("12abc" reads as 12).
OffsetRead readOffsetComponent(std::string_view argument, float& component);

// Writes `text` and one line end on standard output and ends the program with `status`.
[[noreturn]] void abortWithMessage(std::string_view text, ExitStatus status);

} // namespace talverin
