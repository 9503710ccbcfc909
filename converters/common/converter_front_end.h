// The front end that every converter program starts in: the opening empty line, the help screen,
// the -t option, the file names with their default extensions, then the conversion.
#pragma once

#include "converters/common/converter_profile.h"
#include "textstream/console.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace talverin {

// Runs one converter program over its command line; returns the process exit status.
int runConverter(const ConverterProfile& profile, int argc, const char* const* argv);

// The conversion that a command line asks for.
struct ConversionRequest {
    std::string inputName;
    std::string outputName;
    NueOffset offset;
};

// What a command line asks for: the conversion, or a usage error that ends the program instead.
// Each -t read in full is kept in order, because each gets its translation line on the screen,
// even when a later argument is the usage error.
struct CommandLine {
    std::vector<NueOffset> translations;      // every -t read in full, in order
    std::optional<ConversionRequest> request; // the conversion, unless the command line is misused
    std::string usageError;                   // otherwise the message that ends the program
};

// Reads the arguments that follow the program's name: -t and its three values, then the input name
// and the points-file name with their default extensions. Prints nothing and never ends the
// program. When the profile tries the input name as given (norite), that name is opened to see
// whether a file of that name exists.
CommandLine scanArguments(const ConverterProfile& profile, std::span<const char* const> arguments);

// "--each" as the first argument: every name that follows is an input, converted as if the program
// had been run once for each name with the same -t options.
inline constexpr std::string_view kEachOption = "--each";

// "--report" before the names (alone, or with --each in either order): each conversion that ends
// well tells what became of every line of its input; errors from the system tell its reason.
inline constexpr std::string_view kReportOption = "--report";

// What a command line that begins with --each asks for, the arguments after it.
struct BatchCommandLine {
    std::vector<NueOffset> translations; // every -t read in full, in order
    NueOffset offset;                    // the one every conversion takes: the last -t's
    std::vector<std::string> inputNames; // in order, as typed (wildcards expanded on Windows)
    std::string usageError;              // a bad -t, or no name: the message that ends the program
};

// Reads the arguments after --each: -t options anywhere, every other argument an input name, each
// expanded by expandWildcards. The names are settled only when their turn comes (settleNames), as
// each would be in a run of its own. Prints nothing and never ends the program.
BatchCommandLine scanBatchArguments(const ConverterProfile& profile,
                                    std::span<const char* const> arguments);

// The names of one conversion: the input name as typed, with its default extension unless the
// profile uses an existing file of exactly that name, and the points-file name, typed (with .pts
// unless it ends in it) or derived from the input name.
ConversionRequest settleNames(const ConverterProfile& profile, std::string_view inputName,
                              std::optional<std::string_view> outputName, const NueOffset& offset);

// Writes the program's help screen.
void printUsage(const ConverterProfile& profile);

// Appends `extension` unless the name's last four characters are it: byte for byte, or in any
// letter case where names ignore it (Windows).
std::string applyDefaultExtension(std::string name, std::string_view extension);

// The points-file name when only an input name is given: the input name with its last three
// characters overwritten by "pts"; a file name of one or two characters (the part after the last
// folder separator) gets ".pts" appended, so the points file stays in the input's folder. Names
// are UTF-8: a character of several bytes counts as one, so it is never cut in two.
std::string deriveOutputName(const std::string& inputName);

enum class OffsetRead {
    Value,   // the argument begins with a number, now in `component`
    Blank,   // empty or only white space: `component` keeps its value
    Invalid, // no number, or one too large for single precision
};
// Reads one -t value; characters after the number are ignored ("12abc" reads as 12).
OffsetRead readOffsetComponent(std::string_view argument, float& component);

// Writes `text` and one line end on standard output; returns the exit status the program then ends
// with, finishProcess(status).
[[nodiscard]] int abortWithMessage(std::string_view text, ExitStatus status);

} // namespace talverin
