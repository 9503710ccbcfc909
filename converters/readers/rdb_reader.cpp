#include "converters/readers/rdb_reader.h"

namespace talverin {

namespace {

// The scan of one line, inlined into the reading loop: a call a line, with the location handed
// back through memory, costs more than many of the line's fields.
struct ScanRdbFields {
    template <class Source>
    TALVERIN_INLINE std::optional<NueLocation> operator()(Source& line) const {
        auto&& fields = fieldsOf(line);
        return scanRdbLine(fields);
    }
};

} // namespace

std::size_t readRdbLocations(TextReader& input, std::span<NueLocation> batch) {
    return readAcceptedLines(input, batch, ScanRdbFields{});
}

} // namespace talverin
