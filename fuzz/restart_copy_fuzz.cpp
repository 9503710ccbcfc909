// Fuzz target: the restart file writer (writeRestartFile) on arbitrary old results files.
//
// The first byte of the input chooses how to read and write, the rest is the old results file:
//   bits 0-5  the size of the reader's blocks, 16 to 79 bytes;
//   bits 6-7  the size of the writer's buffer: 7, 61 or 509 bytes, or its default.
// The invariants: the writer reports success; the restart file is the fixed comment block followed
// by the old file's first run of data lines after its leading comment lines, each line whole and
// unchanged with the platform's line end (a last line without a line end stays without one), as a
// plain line-by-line reading finds them, though restart copies whole runs of lines at a time; the
// old file is not changed.
#include "fuzz/support/fuzz_support.h"
#include "restart/restart_file.h"
#include "textstream/platform_file.h"

#include <string>
#include <string_view>
#include <utility>

namespace {

using namespace talverin;
using namespace talverin::fuzzing;

constexpr std::size_t kWriterBufferSizes[] = {7, 61, 509, TextWriter::kDefaultBufferSize};

bool isComment(const TextLine& line) {
    return line.text.starts_with('*');
}

// The restart file for `oldResults`, as the results file format defines it, read line by line as
// text mode reads it (textModeLines: a UTF-8 byte-order mark at the start is no part of the text).
std::string expectedRestartFile(std::string_view oldResults) {
    std::string expected;
    for (std::string_view line : kCommentBlock) {
        expected += line;
        expected += kNativeLineEnd;
    }
    const std::vector<TextLine> lines = textModeLines(oldResults);
    std::size_t at = 0;
    while (at < lines.size() && isComment(lines[at])) {
        ++at;
    }
    for (; at < lines.size() && !isComment(lines[at]); ++at) {
        expected += lines[at].text;
        if (lines[at].ended) {
            expected += kNativeLineEnd;
        }
    }
    return expected;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [settings, oldResults] = splitSettings(data, size);
    const ScratchFiles& files = ScratchFiles::instance();
    files.write("old.res", oldResults);
    files.remove("new.res");

    auto oldFile = openForReading(files.path("old.res"));
    FUZZ_CHECK(oldFile.has_value());
    OutputFile::Opening opening = OutputFile::open(files.path("new.res"), Placing::NeverReplace,
                                                   kWriterBufferSizes[settings >> 6]);
    FUZZ_CHECK(opening.file.has_value());
    OldResultsFile oldResultsFile{files.path("old.res"),
                                  TextReader(std::move(*oldFile), 16 + (settings & 63u))};
    NewResultsFile newResultsFile{files.path("new.res"), std::move(*opening.file)};
    FUZZ_CHECK(writeRestartFile(oldResultsFile, newResultsFile));

    FUZZ_CHECK(files.read("new.res") == expectedRestartFile(oldResults));
    FUZZ_CHECK(files.read("old.res") == oldResults);
    return 0;
}
