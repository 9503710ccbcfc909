// Fuzz target: the SPA reader (dacite) on arbitrary event files; see converter_check.h. Each line
// is also read independently (split_line_reading.h) and must be judged the same.
#include "converters/readers/spa_reader.h"
#include "fuzz/converter_check.h"
#include "fuzz/split_line_reading.h"
#include "fuzz/support/fuzz_support.h"

namespace {

using namespace talverin;
using namespace talverin::fuzzing;

const ReaderUnderTest kSpa{
    .formatWord = "spa",
    .readLocationBatch = readSpaLocationBatch,
    .tallyLocationBatch = tallySpaLocationBatch,
    .judgeLine =
        [](std::string_view line) {
            StringSource source(line);
            CharacterFields<StringSource> fields(source);
            return scanSpaLine<false>(fields).event();
        },
    .readIndependently =
        [](std::string_view line) {
            using enum FieldRole;
            static const std::vector<FieldRole> kRoles = {Word,   Word,   Number, North,  East,
                                                          Depth,  Number, Number, Number, Number,
                                                          Number, Number, Number, Number};
            return readSplitLine(line, kRoles);
        },
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    checkConversion(kSpa, data, size);
    return 0;
}
