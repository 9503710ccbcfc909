// What the fuzz targets share: the check that stops a run on a broken invariant, a scratch folder
// for the files a target writes, and the lines of a file as text mode gives them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The entry points that libFuzzer calls, or the replay program in builds without libFuzzer.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace talverin::fuzzing {

// Stops the run with a message on standard error when an invariant does not hold; libFuzzer then
// keeps the input that broke it.
#define FUZZ_CHECK(condition)                                                                      \
    ((condition) ? void(0) : ::talverin::fuzzing::invariantBroken(#condition, __FILE__, __LINE__))
[[noreturn]] void invariantBroken(const char* condition, const char* file, int line);

// Sends what the programs' code prints on standard output to /dev/null: a fuzz run calls it
// millions of times. libFuzzer and the replay program report on standard error.
void silenceStandardOutput();

// A folder of the process's own in the temporary folder, made on first use and removed when the
// process ends normally.
class ScratchFiles {
public:
    static ScratchFiles& instance();

    const std::string& folder() const { return folder_; }
    std::string path(std::string_view name) const;
    void write(std::string_view name, std::string_view bytes) const;
    std::string read(std::string_view name) const;
    void remove(std::string_view name) const;

private:
    ScratchFiles();
    std::string folder_;
};

// One line of a file as text mode reads it: a Ctrl-Z ends the file, a UTF-8 byte-order mark at its
// very start is passed over, LF or CR LF ends a line (the CR LF only when the LF follows directly),
// and a last line may have no line end at all.
struct TextLine {
    std::string_view text; // without its line end
    bool ended;            // false for a last line without a line end
};
std::vector<TextLine> textModeLines(std::string_view bytes);

// White space as C's isspace gives it in the C locale.
bool isCSpace(char c);

// The length of the number that begins `text`, in the form the event files write numbers: an
// optional sign, digits with an optional decimal point (at least one digit), then an optional
// exponent (e or E, an optional sign and at least one digit). 0 when no number begins there.
std::size_t numberFormLength(std::string_view text);

// The bytes of the input after its first, and that first byte (0 for an empty input), which a
// target uses to choose how to run.
struct SplitInput {
    std::uint8_t settings;
    std::string_view rest;
};
SplitInput splitSettings(const std::uint8_t* data, std::size_t size);

} // namespace talverin::fuzzing
