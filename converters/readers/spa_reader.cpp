#include "converters/readers/spa_reader.h"

namespace talverin {

std::optional<NueLocation> readSpaLocation(TextReader& input) {
    return readFirstAcceptedLine(input, [](auto& line) { return scanSpaLine(line); });
}

} // namespace talverin
