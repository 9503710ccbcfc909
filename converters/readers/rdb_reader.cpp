#include "converters/readers/rdb_reader.h"

namespace talverin {

std::optional<NueLocation> readRdbLocation(TextReader& input) {
    return readFirstAcceptedLine(input, [](auto& line) { return scanRdbLine(line); });
}

} // namespace talverin
