#include "converters/readers/rdb_reader.h"

namespace talverin {

std::size_t readRdbLocations(TextReader& input, std::span<NueLocation> batch) {
    return readAcceptedLines(input, batch, [](auto& line) { return scanRdbLine(line); });
}

} // namespace talverin
