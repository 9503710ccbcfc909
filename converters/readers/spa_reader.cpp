#include "converters/readers/spa_reader.h"

namespace talverin {
namespace {

// An SPA line whole in the block is read through its masks (the mask tier), one read through
// the reader character by character (the character tier). Forced inline, the first lambda costs
// GCC dacite typical +0.5% (+0.5 M instructions); clang the same counts.
template <class Tally>
std::size_t readSpaLines(TextReader& input, std::span<NueLocation> batch, Tally& tally) {
    return readAcceptedLines(
        input, batch,
        [](const StringSource& line) {
            return scanSpaLine<Tally::kTellsWhy>(MaskedEventFields(line));
        },
        [](LineCharacters& line) { return scanSpaLine<Tally::kTellsWhy>(CharacterFields(line)); },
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
