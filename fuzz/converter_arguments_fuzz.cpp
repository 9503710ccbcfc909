// Fuzz target: the converters' command line (scanArguments, and scanBatchArguments for the same
// arguments after --each), on argument lists taken from the input.
//
// The first byte of the input chooses the program (norite, dacite or gneiss); the rest, split at
// NUL bytes, is the argument list. A "/" in an argument becomes "_", so that the names norite
// tries to open stay inside the target's scratch folder, which holds a few files of the names
// users give. The scan runs in-process: it prints nothing and never ends the program, so every
// argument list is checked in the same process.
//
// The invariant: the scan gives what the README's rules for the command line give, written out
// below step by step. -t takes the next three arguments as north, up and east, each read as a
// number after white space (the characters after it ignored): an empty or blank one keeps the
// value before it, one that is no number or too large for single precision is a syntax error, and
// so is a missing one; every -t read in full gets its translation line. The first other argument
// is the input name, the second the points-file name, and further ones are ignored. Default
// extensions are appended to names that do not end in them exactly; norite first uses an input
// name as given when a file of that name can be opened. With one name the points-file name is the
// input name with its last three characters turned into "pts" (".pts" appended to a shorter one).
#include "converters/common/converter_front_end.h"
#include "fuzz/support/fuzz_support.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace talverin;
using namespace talverin::fuzzing;

std::size_t noReader(TextReader&, std::span<NueLocation>) {
    return 0;
}

ConverterProfile profile(std::string_view name, std::string_view extension, std::string_view word,
                         bool tryInputNameAsGiven) {
    return {.programName = name,
            .inputExtension = extension,
            .formatWord = word,
            .tryInputNameAsGiven = tryInputNameAsGiven,
            .helpText = "",
            .creditLines = "",
            .readLocationBatch = noReader,
            .tallyLocationBatch = nullptr,
            .missingFields = ""};
}

const ConverterProfile kProfiles[] = {
    profile("norite", ".grc", "MP250", true),
    profile("dacite", ".spa", "spa", false),
    profile("gneiss", ".rdb", "rdb", false),
};

// Files that exist in the scratch folder, so that norite's first try sometimes succeeds.
const char* const kPresentFiles[] = {"block1", "ab", "a", "data.pts", "block1.GRC", "notes.txt"};

bool sameBits(const NueOffset& a, const NueOffset& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

enum class ValueRead { Number, Blank, Invalid };

// One -t value as the README describes it, read by the C library.
ValueRead readValue(std::string_view argument, float& component) {
    std::size_t at = 0;
    while (at < argument.size() && isCSpace(argument[at])) {
        ++at;
    }
    if (at == argument.size()) {
        return ValueRead::Blank;
    }
    const std::size_t length = numberFormLength(argument.substr(at));
    if (length == 0) {
        return ValueRead::Invalid;
    }
    const float value = std::strtof(std::string(argument.substr(at, length)).c_str(), nullptr);
    if (std::isinf(value)) {
        return ValueRead::Invalid;
    }
    component = value;
    return ValueRead::Number;
}

bool opensForReading(const std::string& name) {
    const int descriptor = ::open(name.c_str(), O_RDONLY);
    if (descriptor < 0) {
        return false;
    }
    ::close(descriptor);
    return true;
}

std::string withExtension(const std::string& name, std::string_view extension) {
    return name.ends_with(extension) ? name : name + std::string(extension);
}

// Where each character of a UTF-8 name begins, read from the front: a lead byte followed by as
// many continuation bytes as it announces is one character; any other byte is one of its own.
std::vector<std::size_t> characterStarts(std::string_view name) {
    auto continues = [&](std::size_t at) {
        return at < name.size() && (static_cast<unsigned char>(name[at]) & 0xC0) == 0x80;
    };
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at < name.size();) {
        starts.push_back(at);
        const auto lead = static_cast<unsigned char>(name[at]);
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        std::size_t following = 1;
        while (following < length && continues(at + following)) {
            ++following;
        }
        at += following == length ? length : 1;
    }
    return starts;
}

// The arguments walked as the README describes them: every -t read in full, the offset of the
// last, the other arguments (the names) in order, and the usage error, if any.
struct ExpectedScan {
    std::vector<NueOffset> translations;
    NueOffset offset;
    std::vector<std::string> names;
    std::string usageError;
};

ExpectedScan expectedScan(const ConverterProfile& program,
                          const std::vector<std::string>& arguments) {
    ExpectedScan expected;
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        if (!arguments[at].starts_with("-t")) {
            expected.names.push_back(arguments[at]);
            continue;
        }
        NueOffset& offset = expected.offset;
        for (float* component : {&offset.north, &offset.up, &offset.east}) {
            if (++at == arguments.size() ||
                readValue(arguments[at], *component) == ValueRead::Invalid) {
                expected.usageError = "Syntax error in -t option, abort\n";
                return expected;
            }
        }
        expected.translations.push_back(offset);
    }
    if (expected.names.empty()) {
        expected.usageError = "Commandline Error, No " + std::string(program.formatWord) +
                              " filename to convert was given\n";
    }
    return expected;
}

CommandLine expectedCommandLine(const ConverterProfile& program, const ExpectedScan& scan) {
    CommandLine expected;
    expected.translations = scan.translations;
    expected.usageError = scan.usageError;
    if (!scan.usageError.empty()) {
        return expected;
    }
    const std::vector<std::string>& names = scan.names;
    const NueOffset offset = scan.offset;
    ConversionRequest request;
    request.offset = offset;
    request.inputName = program.tryInputNameAsGiven && opensForReading(names[0])
                            ? names[0]
                            : withExtension(names[0], program.inputExtension);
    if (names.size() >= 2) {
        request.outputName = withExtension(names[1], ".pts");
    } else {
        const std::vector<std::size_t> starts = characterStarts(request.inputName);
        request.outputName = starts.size() < 3
                                 ? request.inputName + ".pts"
                                 : request.inputName.substr(0, starts[starts.size() - 3]) + "pts";
    }
    expected.request = request;
    return expected;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const ScratchFiles& files = ScratchFiles::instance();
    for (const char* name : kPresentFiles) {
        files.write(name, "");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [settings, text] = splitSettings(data, size);
    const ConverterProfile& program = kProfiles[settings % 3];
    std::vector<std::string> arguments;
    if (!text.empty()) {
        std::string_view rest = text;
        for (;;) {
            const std::size_t end = rest.find('\0');
            std::string argument(rest.substr(0, end));
            for (char& c : argument) {
                c = c == '/' ? '_' : c;
            }
            arguments.push_back(std::move(argument));
            if (end == std::string_view::npos) {
                break;
            }
            rest.remove_prefix(end + 1);
        }
    }
    std::vector<const char*> argv;
    for (const auto& argument : arguments) {
        argv.push_back(argument.c_str());
    }

    // The names are looked up in the scratch folder; libFuzzer's own names stay where they were.
    const int here = ::open(".", O_RDONLY | O_DIRECTORY);
    FUZZ_CHECK(here >= 0 && ::chdir(ScratchFiles::instance().folder().c_str()) == 0);
    const CommandLine scanned = scanArguments(program, argv);
    const ExpectedScan scan = expectedScan(program, arguments);
    const CommandLine expected = expectedCommandLine(program, scan);
    const BatchCommandLine batch = scanBatchArguments(program, argv);
    FUZZ_CHECK(::fchdir(here) == 0);
    ::close(here);

    // After --each every name is an input, kept as typed (the shell has expanded any wildcards);
    // the -t options and the usage errors are those of the plain command line.
    FUZZ_CHECK(batch.usageError == scan.usageError);
    FUZZ_CHECK(batch.translations.size() == scan.translations.size());
    if (scan.usageError.empty()) {
        FUZZ_CHECK(batch.inputNames == scan.names);
        FUZZ_CHECK(sameBits(batch.offset, scan.offset));
    }

    FUZZ_CHECK(scanned.translations.size() == expected.translations.size());
    for (std::size_t i = 0; i < scanned.translations.size(); ++i) {
        const NueOffset& offset = scanned.translations[i];
        FUZZ_CHECK(std::isfinite(offset.north) && std::isfinite(offset.up) &&
                   std::isfinite(offset.east));
        FUZZ_CHECK(sameBits(offset, expected.translations[i]));
    }
    FUZZ_CHECK(scanned.request.has_value() == expected.request.has_value());
    FUZZ_CHECK(scanned.usageError == expected.usageError);
    if (scanned.request) {
        FUZZ_CHECK(scanned.request->inputName == expected.request->inputName);
        FUZZ_CHECK(scanned.request->outputName == expected.request->outputName);
        FUZZ_CHECK(sameBits(scanned.request->offset, expected.request->offset));
    }
    return 0;
}
