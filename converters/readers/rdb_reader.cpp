#include "converters/readers/rdb_reader.h"

namespace talverin {
namespace {

// An RDB line whole in the block is read through its masks (the mask tier), one read through
// the reader character by character (the character tier). The first lambda is forced inline:
// without it GCC gneiss typical +1.9% (+2.4 M instructions), varied +1.9%; clang the same counts.
template <class Tally>
std::size_t readRdbLines(TextReader& input, std::span<NueLocation> batch, Tally& tally) {
    return readAcceptedLines(
        input, batch,
        [](const StringSource& line) TALVERIN_INLINE_LAMBDA {
            return scanRdbLine<Tally::kTellsWhy>(MaskedEventFields(line));
        },
        [](LineCharacters& line) { return scanRdbLine<Tally::kTellsWhy>(CharacterFields(line)); },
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
