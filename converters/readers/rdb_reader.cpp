#include "converters/readers/rdb_reader.h"

namespace talverin {
namespace {

template <class Tally>
std::size_t readRdbLines(TextReader& input, std::span<NueLocation> batch, Tally& tally) {
    return readAcceptedLines(
        input, batch,
        [](auto& line) TALVERIN_INLINE_LAMBDA {
            auto&& fields = fieldsOf(line);
            return scanRdbLine<Tally::kTellsWhy>(fields);
        },
        tally);
}

} // namespace

std::size_t readRdbLocationBatch(TextReader& input, std::span<NueLocation> batch) {
    NoTally tally;
    return readRdbLines(input, batch, tally);
}

std::size_t tallyRdbLocationBatch(TextReader& input, std::span<NueLocation> batch,
                                  LineTally& tally) {
    return readRdbLines(input, batch, tally);
}

} // namespace talverin
