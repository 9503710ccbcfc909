#include "converters/readers/rdb_reader.h"

namespace talverin {

std::optional<NueLocation> readRdbLocation(TextReader& input) {
    return readFirstAcceptedLine(input, [](auto& line) {
        auto&& fields = fieldsOf(line);
        return scanRdbLine(fields);
    });
}

} // namespace talverin
