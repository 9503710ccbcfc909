// Fuzz target: the RDB reader (gneiss) on arbitrary event files; see converter_check.h. Each line
// is also read independently (split_line_reading.h) and must be judged the same.
#include "converters/readers/rdb_reader.h"
#include "fuzz/converter_check.h"
#include "fuzz/split_line_reading.h"
#include "fuzz/support/fuzz_support.h"

namespace {

using namespace talverin;
using namespace talverin::fuzzing;

const ReaderUnderTest kRdb{
    .formatWord = "rdb",
    .readLocationBatch = readRdbLocationBatch,
    .tallyLocationBatch = tallyRdbLocationBatch,
    .judgeLine =
        [](std::string_view line) {
            StringSource source(line);
            CharacterFields<StringSource> fields(source);
            return scanRdbLine<false>(fields).event();
        },
    .readIndependently =
        [](std::string_view line) {
            using enum FieldRole;
            static const std::vector<FieldRole> kRoles = {Word,  Word, Word,   North,       East,
                                                          Depth, Word, Number, WholeNumber, Word};
            return readSplitLine(line, kRoles);
        },
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    checkConversion(kRdb, data, size);
    return 0;
}
