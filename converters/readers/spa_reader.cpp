#include "converters/readers/spa_reader.h"

namespace talverin {
namespace {

template <class Tally>
std::size_t readSpaLines(TextReader& input, std::span<NueLocation> batch, Tally& tally) {
    return readAcceptedLines(
        input, batch,
        [](auto& line) TALVERIN_INLINE_LAMBDA {
            auto&& fields = fieldsOf(line);
            return scanSpaLine<Tally::kTellsWhy>(fields);
        },
        tally);
}

} // namespace

std::size_t readSpaLocationBatch(TextReader& input, std::span<NueLocation> batch) {
    NoTally tally;
    return readSpaLines(input, batch, tally);
}

std::size_t tallySpaLocationBatch(TextReader& input, std::span<NueLocation> batch,
                                  LineTally& tally) {
    return readSpaLines(input, batch, tally);
}

} // namespace talverin
