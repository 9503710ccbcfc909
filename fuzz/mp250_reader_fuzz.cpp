// Fuzz target: the MP250 reader (norite) on arbitrary event files; see converter_check.h. An MP250
// location also holds the three numbers that begin columns 20 to 41, each as the C library's
// strtof reads it, and each coordinate is below 99900.
#include "converters/readers/mp250_reader.h"
#include "fuzz/converter_check.h"
#include "fuzz/support/fuzz_support.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace talverin;
using namespace talverin::fuzzing;

void checkMp250Location(std::string_view line, const NueLocation& location) {
    FUZZ_CHECK(location.north < 99900.0f && location.east < 99900.0f && -location.up < 99900.0f);
    const std::string_view columns = line.substr(0, kMp250JudgedColumns);
    FUZZ_CHECK(!columns.starts_with('*'));
    FUZZ_CHECK(columns.substr(0, 20).find(':') != std::string_view::npos);
    std::string_view field = columns.substr(19);
    float values[3]; // east, north, depth
    for (float& value : values) {
        while (!field.empty() && isCSpace(field.front())) {
            field.remove_prefix(1);
        }
        const std::size_t length = numberFormLength(field);
        FUZZ_CHECK(length > 0);
        value = std::strtof(std::string(field.substr(0, length)).c_str(), nullptr);
        field.remove_prefix(length);
    }
    const NueLocation fromC{values[1], -values[2], values[0]};
    FUZZ_CHECK(std::memcmp(&fromC, &location, sizeof location) == 0);
}

const ReaderUnderTest kMp250{
    .formatWord = "MP250",
    .readLocationBatch = readMp250LocationBatch,
    .tallyLocationBatch = tallyMp250LocationBatch,
    .judgeLine = parseMp250Line,
    .checkLocation = checkMp250Location,
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    checkConversion(kMp250, data, size);
    return 0;
}
