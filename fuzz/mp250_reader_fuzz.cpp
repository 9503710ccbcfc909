// Fuzz target: the MP250 reader (norite) on arbitrary event files; see converter_check.h. An MP250
// location also agrees with the C library's reading of columns 20 to 41 (sscanf "%f%f%f"), and
// each of its coordinates is below 99900.
#include "converters/readers/mp250_reader.h"
#include "fuzz/converter_check.h"
#include "fuzz/support/fuzz_support.h"

#include <cstdio>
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
    const std::string field(columns.substr(19));
    float east = 0.0f;
    float north = 0.0f;
    float depth = 0.0f;
    FUZZ_CHECK(std::sscanf(field.c_str(), "%f%f%f", &east, &north, &depth) == 3);
    const NueLocation fromC{north, -depth, east};
    FUZZ_CHECK(std::memcmp(&fromC, &location, sizeof location) == 0);
}

const ReaderUnderTest kMp250{
    .formatWord = "MP250",
    .readNextLocation = readMp250Location,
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
