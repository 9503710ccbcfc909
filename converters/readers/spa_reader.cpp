#include "converters/readers/spa_reader.h"

namespace talverin {

std::size_t readSpaLocationBatch(TextReader& input, std::span<NueLocation> batch) {
    return readAcceptedLines(input, batch, [](auto& line) TALVERIN_INLINE_LAMBDA {
        auto&& fields = fieldsOf(line);
        return scanSpaLine(fields);
    });
}

} // namespace talverin
