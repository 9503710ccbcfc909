#include "converters/readers/rdb_reader.h"

namespace talverin {

std::size_t readRdbLocationBatch(TextReader& input, std::span<NueLocation> batch) {
    return readAcceptedLines(input, batch, [](auto& line) TALVERIN_INLINE_LAMBDA {
        auto&& fields = fieldsOf(line);
        return scanRdbLine(fields);
    });
}

} // namespace talverin
