#include "converters/readers/rdb_reader.h"

namespace talverin {

namespace {

// RDB lines hold few numbers among their words: their windows look at a number's point in place
// rather than mask the points, which measured fewer instructions than masking them.
using MaskedRdbLine = MaskedLine<4, PointSearch::LookedAt>;

// The scan of one line, inlined into the reading loop: a call a line, with the location handed
// back through memory, costs more than many of the line's fields.
struct ScanRdbFields {
    template <class Source>
    inline std::optional<NueLocation> operator()(Source& line) const {
        auto&& fields = fieldsOf<MaskedRdbLine>(line);
        return scanRdbLine(fields);
    }
};

} // namespace

std::size_t readRdbLocationBatch(TextReader& input, std::span<NueLocation> batch) {
    return readAcceptedLines(input, batch, ScanRdbFields{});
}

} // namespace talverin
