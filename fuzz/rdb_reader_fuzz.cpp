// Fuzz target: the RDB reader (gneiss) on arbitrary event files; see converter_check.h.
#include "converters/readers/rdb_reader.h"
#include "fuzz/converter_check.h"
#include "fuzz/support/fuzz_support.h"

namespace {

using namespace talverin;
using namespace talverin::fuzzing;

const ReaderUnderTest kRdb{
    .formatWord = "rdb",
    .readNextLocation = readRdbLocation,
    .judgeLine =
        [](std::string_view line) {
            StringSource source(line);
            return scanRdbLine(source);
        },
    .checkLocation = [](std::string_view, const NueLocation&) {},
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
