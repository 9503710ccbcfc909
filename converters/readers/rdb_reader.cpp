#include "converters/readers/rdb_reader.h"

namespace talverin {

std::optional<NueLocation> readRdbLocation(TextReader& input) {
    return readFirstAcceptedLine(input, [](TextReader& line) { return scanRdbLine(line); });
}

} // namespace talverin
