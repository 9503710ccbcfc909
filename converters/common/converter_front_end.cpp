#include "converters/common/converter_front_end.h"

#include "converters/common/conversion_driver.h"
#include "converters/common/conversion_report.h"
#include "numbers/number_format.h"
#include "numbers/number_scan.h"
#include "textstream/platform_file.h"

#include <algorithm>
#include <span>

namespace talverin {
namespace {

constexpr std::string_view kOutputExtension = ".pts";

// Shown after the help screen by --help: the options that stand before every other argument.
constexpr std::string_view kLeadingOptionsHelp =
    "Leading options, before any other argument:\n"
    "\n"
    "--each      convert each file named after it into a points file of its own\n"
    "--report    tell after each conversion what became of every line\n"
    "--help      show this screen\n"
    "--version   show the program's version\n"
    "\n";
constexpr std::string_view kSyntaxError = "Syntax error in -t option, abort\n";

// Only the first two characters count: "-t5" is the option as well, and its 5 is not taken as a
// value.
bool isTranslationOption(std::string_view argument) {
    return argument.starts_with("-t");
}

void printTranslation(const NueOffset& offset) {
    // The fixed text takes 30 characters, so the 32 beyond the three numbers cover it; lengthen
    // the wording and this room must grow too.
    char line[3 * kMaxFormattedLength + 32];
    char* end = line;
    auto append = [&end](std::string_view text) {
        for (char c : text) {
            *end++ = c;
        }
    };
    append("- translating events (");
    end = formatNumber(end, offset.north);
    append(",");
    end = formatNumber(end, offset.up);
    append(",");
    end = formatNumber(end, offset.east);
    append(") NUE\n");
    printText({line, static_cast<std::size_t>(end - line)});
}

// Reads the three values after a -t at arguments[at] into a copy of `offset`; nothing when one is
// missing or not a number.
std::optional<NueOffset> readTranslation(std::span<const char* const> arguments, std::size_t at,
                                         NueOffset offset) {
    // The order here is the order on the command line. A blank value counts as read and leaves its
    // component as it came in; since `offset` is a copy, a failure at the second or third value
    // leaves the caller's offset whole.
    for (float* component : {&offset.north, &offset.up, &offset.east}) {
        ++at;
        if (at >= arguments.size() ||
            readOffsetComponent(arguments[at], *component) == OffsetRead::Invalid) {
            return std::nullopt;
        }
    }
    return offset;
}

// Where the last character of a non-empty UTF-8 `text` begins: a lead byte with up to three
// continuation bytes after it is one character. A byte that is part of no such sequence counts as
// a character of its own, so a name in another encoding is still cut at a byte.
std::size_t startOfLastCharacter(std::string_view text) {
    constexpr auto isContinuation = [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
    };
    constexpr std::size_t kMostContinuations = 3;
    const std::size_t last = text.size() - 1;
    std::size_t start = last;
    // Stepping back stops after three continuation bytes, so a long run of them cannot pull the
    // cut further left.
    while (start > 0 && last - start < kMostContinuations && isContinuation(text[start])) {
        --start;
    }
    const auto lead = static_cast<unsigned char>(text[start]);
    // The tests run from the highest lead byte down, because 0xF0 would also pass the lower
    // limits.
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // The length the lead byte promises must match the bytes present. For C3 A9 both are 2 and the
    // character starts at C3; for "a" followed by A9 the lead promises 1 but 2 are there, so only
    // the last byte is cut.
    const bool wholeSequence = !isContinuation(text[start]) && length == text.size() - start;
    return wholeSequence ? start : last;
}

// The arguments in the order given: every -t with its three values, and the other arguments,
// which are file names.
struct ScannedArguments {
    std::vector<NueOffset> translations; // every -t read in full, in order
    NueOffset offset;                    // the last of them, or zero
    std::vector<std::string_view> names;
    bool syntaxError = false; // a -t whose values are missing or no numbers ends the scan
};

ScannedArguments scanOptionsAndNames(std::span<const char* const> arguments) {
    ScannedArguments scanned;
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        std::string_view argument = arguments[at];
        if (!isTranslationOption(argument)) {
            scanned.names.push_back(argument);
            continue;
        }
        auto offset = readTranslation(arguments, at, scanned.offset);
        if (!offset) {
            scanned.syntaxError = true;
            break;
        }
        scanned.offset = *offset;
        scanned.translations.push_back(*offset);
        at += 3;
    }
    return scanned;
}

std::string noFileNameMessage(const ConverterProfile& profile) {
    return "Commandline Error, No " + std::string(profile.formatWord) +
           " filename to convert was given\n";
}

void printTranslations(const std::vector<NueOffset>& translations) {
    for (const NueOffset& offset : translations) {
        printTranslation(offset);
    }
}

// One conversion, as a run of its own ends it: 0 when the points file is complete, 1 otherwise.
ExitStatus convert(const ConverterProfile& profile, const ConversionRequest& request,
                   ConversionReport* report) {
    const ConversionOutcome outcome =
        convertEvents(profile, request.inputName, request.outputName, request.offset, report);
    return outcome == ConversionOutcome::Converted ? ExitStatus::Success : ExitStatus::FileFailure;
}

// What became of a batch's files, for the report's total.
struct BatchTotal {
    std::uint64_t converted = 0;
    std::uint64_t pointsWritten = 0;
    std::vector<std::string_view> failed; // the input names as given
    std::uint64_t files() const { return converted + failed.size(); }
};

// "- 3 files: 2 converted (4790 points written), 1 failed: missing.grc", and an empty line.
std::string batchTotalText(const BatchTotal& total) {
    constexpr std::size_t kNamed = 5;
    std::string text = "- " + counted(total.files(), "file", "files") + ": " +
                       std::to_string(total.converted) + " converted (" +
                       counted(total.pointsWritten, "point", "points") + " written)";
    if (!total.failed.empty()) {
        text += ", " + std::to_string(total.failed.size()) + " failed: ";
        for (std::size_t i = 0; i < total.failed.size() && i < kNamed; ++i) {
            text += (i == 0 ? "" : ", ") + std::string(total.failed[i]);
        }
        if (total.failed.size() > kNamed) {
            text += " and " + std::to_string(total.failed.size() - kNamed) + " more";
        }
    }
    return text + "\n\n";
}

// Each input in turn, as if the program had been run once for it with the same -t options: the
// same lines on standard output, the same points file. The status is the worst of the runs'.
// The end of the program (and, in a console window of its own, the wait for Enter) comes once,
// after the last; an interrupt ends the program in the middle of any run, as it ends a single one.
// With the report, each run reports, and the batch's total follows the last.
int runBatch(const ConverterProfile& profile, std::span<const char* const> arguments,
             bool reporting) {
    const BatchCommandLine batch = scanBatchArguments(profile, arguments);
    if (!batch.usageError.empty()) {
        printText("\n");
        printTranslations(batch.translations);
        return abortWithMessage(batch.usageError, ExitStatus::UsageError);
    }
    ExitStatus worst = ExitStatus::Success;
    BatchTotal total;
    for (const std::string& inputName : batch.inputNames) {
        printText("\n");
        printTranslations(batch.translations);
        std::optional<ConversionReport> report;
        if (reporting) {
            report.emplace();
        }
        const ExitStatus status =
            convert(profile, settleNames(profile, inputName, std::nullopt, batch.offset),
                    report ? &*report : nullptr);
        worst = std::max(worst, status);
        if (status != ExitStatus::Success) {
            total.failed.push_back(inputName);
        } else if (report) {
            ++total.converted;
            total.pointsWritten += report->pointsWritten();
        }
    }
    if (reporting) {
        printText(batchTotalText(total));
    }
    return finishProcess(worst);
}

// The options that stand before every other argument, each at most once, in either order.
struct LeadingOptions {
    bool each = false;
    bool report = false;
    std::size_t count = 0; // the arguments they take
};

LeadingOptions leadingOptionsOf(std::span<const char* const> arguments) {
    LeadingOptions options;
    for (; options.count < arguments.size(); ++options.count) {
        const std::string_view argument = arguments[options.count];
        if (argument == kEachOption && !options.each) {
            options.each = true;
        } else if (argument == kReportOption && !options.report) {
            options.report = true;
        } else {
            break;
        }
    }
    return options;
}

std::string settleInputName(const ConverterProfile& profile, std::string name) {
    // This opening only tests the name; convertEvents opens the file again by the name returned
    // here.
    if (profile.tryInputNameAsGiven && openForReading(name)) {
        return name;
    }
    return applyDefaultExtension(std::move(name), profile.inputExtension);
}

} // namespace

// The screen goes out in one piece, as one write to a file or pipe.
void printUsage(const ConverterProfile& profile) {
    const std::string name(profile.programName);
    const std::string word(profile.formatWord);
    const std::string extension(profile.inputExtension);
    std::string screen =
        "Usage: " + name + " [-t DN DU DE] [filename (" + extension + ")] [filename (.pts)]\n\n";
    screen += "Options:\n\n";
    screen += "-t   Translates events in N,U,E direction given amounts\n";
    screen += "\n";
    // The profile's text goes in with nothing added, so it has to bring its own line ends.
    screen += profile.helpText;
    screen += "and calculate a stress tensor at each location. Note that\n";
    screen += "the depth values in the " + word + " file are converted to up values\n";
    screen += "for the pts file by taking the negative of the depth\n\n";
    screen += "   Example: " + name + " -t 0 13255 0 block1 block1\n\n";
    screen += "This creates a pts file named block1.pts from a " + word + " file\n";
    screen += "called block1" + extension + ". The locations of the events are translated\n";
    screen += "13255 units in the up direction\n";
    screen += "\n";
    screen += profile.creditLines;
    printText(screen);
}

CommandLine scanArguments(const ConverterProfile& profile, std::span<const char* const> arguments) {
    CommandLine commandLine;
    ScannedArguments scanned = scanOptionsAndNames(arguments);
    commandLine.translations = std::move(scanned.translations);
    if (scanned.syntaxError) {
        commandLine.usageError = kSyntaxError;
    } else if (scanned.names.empty()) {
        commandLine.usageError = noFileNameMessage(profile);
    } else {
        // Names after the second are ignored.
        const auto outputName =
            scanned.names.size() > 1 ? std::optional(scanned.names[1]) : std::nullopt;
        commandLine.request = settleNames(profile, scanned.names[0], outputName, scanned.offset);
    }
    return commandLine;
}

BatchCommandLine scanBatchArguments(const ConverterProfile& profile,
                                    std::span<const char* const> arguments) {
    BatchCommandLine batch;
    ScannedArguments scanned = scanOptionsAndNames(arguments);
    batch.translations = std::move(scanned.translations);
    batch.offset = scanned.offset;
    if (scanned.syntaxError) {
        batch.usageError = kSyntaxError;
        return batch;
    }
    for (std::string_view name : scanned.names) {
        for (std::string& input : expandWildcards(std::string(name))) {
            batch.inputNames.push_back(std::move(input));
        }
    }
    if (batch.inputNames.empty()) {
        batch.usageError = noFileNameMessage(profile);
    }
    return batch;
}

ConversionRequest settleNames(const ConverterProfile& profile, std::string_view inputName,
                              std::optional<std::string_view> outputName, const NueOffset& offset) {
    ConversionRequest request;
    request.inputName = settleInputName(profile, std::string(inputName));
    request.outputName = outputName
                             ? applyDefaultExtension(std::string(*outputName), kOutputExtension)
                             : deriveOutputName(request.inputName);
    request.offset = offset;
    return request;
}

std::string applyDefaultExtension(std::string name, std::string_view extension) {
    if (!endsInExtension(name, extension)) {
        name += extension;
    }
    return name;
}

std::string deriveOutputName(const std::string& inputName) {
    constexpr std::size_t kReplaced = 3; // "pts" takes the place of the last three characters
    // Only the file's own name gives way, never its folder's: dd/ab must not become ddpts.
    const std::size_t nameStart = fileNameStart(inputName);
    std::size_t kept = inputName.size();
    for (std::size_t count = 0; count < kReplaced; ++count) {
        if (kept == nameStart) {
            return inputName + std::string(kOutputExtension);
        }
        const std::string_view rest =
            std::string_view(inputName).substr(nameStart, kept - nameStart);
        kept = nameStart + startOfLastCharacter(rest);
    }
    return inputName.substr(0, kept) + "pts";
}

OffsetRead readOffsetComponent(std::string_view argument, float& component) {
    StringSource source(argument);
    skipWhiteSpace(source);
    // Tested before scanning, since scanFloat would report blank text as no number and the two
    // cases must stay apart.
    if (source.peek() == kEndOfText) {
        return OffsetRead::Blank;
    }
    ScannedFloat number = scanFloat(source);
    if (number.status != NumberStatus::Value) {
        return OffsetRead::Invalid;
    }
    component = number.value;
    return OffsetRead::Value;
}

int abortWithMessage(std::string_view text, ExitStatus status) {
    printText(text);
    printText("\n");
    return finishProcess(status);
}

int runConverter(const ConverterProfile& profile, int argc, const char* const* argv) {
    auto arguments = std::span<const char* const>(argv, static_cast<std::size_t>(argc)).subspan(1);
    const StandardOption option =
        arguments.empty() ? StandardOption::None : standardOptionOf(arguments.front());
    if (option == StandardOption::Version) {
        printVersion(profile.programName);
        return finishProcess(ExitStatus::Success);
    }
    const LeadingOptions leading = leadingOptionsOf(arguments);
    if (leading.each) {
        return runBatch(profile, arguments.subspan(leading.count), leading.report);
    }
    printText("\n");
    if (arguments.empty() || option == StandardOption::Help) {
        printUsage(profile);
        if (option == StandardOption::Help) {
            printText(kLeadingOptionsHelp);
        }
        return finishProcess(ExitStatus::Success);
    }
    const CommandLine commandLine = scanArguments(profile, arguments.subspan(leading.count));
    printTranslations(commandLine.translations);
    if (!commandLine.request) {
        return abortWithMessage(commandLine.usageError, ExitStatus::UsageError);
    }
    std::optional<ConversionReport> report;
    if (leading.report) {
        report.emplace();
    }
    return finishProcess(convert(profile, *commandLine.request, report ? &*report : nullptr));
}

} // namespace talverin
