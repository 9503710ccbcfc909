#include "converters/readers/spa_reader.h"

namespace talverin {

std::optional<NueLocation> readSpaLocation(TextReader& input) {
    return readFirstAcceptedLine(input, [](auto& line) {
        auto&& fields = fieldsOf(line);
        return scanSpaLine(fields);
    });
}

} // namespace talverin
