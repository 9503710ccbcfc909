// The record reader for Queens University SPA event files (.spa).
//
// SPA event lines hold two words and then twelve numbers, separated by white space; whatever
// follows the twelfth number is ignored. Numbers 2, 3 and 4 are north, east and depth; up is the
// negated depth. Any other line (a title, a header, a blank line) is passed over. The fields are
// scanned, not split: a number ends at the first character that cannot continue it and the next
// field begins right there, so "1.5-2.25" is two numbers.
#pragma once

#include "converters/readers/scanned_line_reader.h"

#include <optional>

namespace talverin {

// Fills `batch` with the locations of the next accepted event lines, as a ReadLocationBatch.
std::size_t readSpaLocationBatch(TextReader& input, std::span<NueLocation> batch);

// Scans the fields of one line (MaskedFields, or CharacterFields over any character source) and
// gives its location when it is an SPA event line. Only the coordinates are
// converted; the other numbers need only the form of a number. A coordinate too large for single
// precision makes the line pass over.
template <class Fields>
TALVERIN_INLINE std::optional<NueLocation> scanSpaLine(Fields& line) {
    constexpr int kNumbersAfterDepth = 8; // numbers 5 to 12
    float north = 0.0f;
    float east = 0.0f;
    float depth = 0.0f;
    constexpr int kWordsBeforeNumbers = 2; // event, time
    if (line.skipWords(kWordsBeforeNumbers) && line.skipNumber() &&
        isCoordinate(line.scanNumber(), north) && isCoordinate(line.scanNumber(), east) &&
        isCoordinate(line.scanNumber(), depth) && line.skipNumbers(kNumbersAfterDepth)) {
        return NueLocation{north, -depth, east};
    }
    return std::nullopt;
}

} // namespace talverin
