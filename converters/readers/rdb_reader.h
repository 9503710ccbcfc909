// The record reader for Queens University RDB event files (.rdb).
//
// RDB event lines hold ten fields separated by white space: three words, north, east and depth,
// a word, a number, a whole number (an optional sign and digits, of any length) and a word;
// whatever follows the tenth field is ignored. Up is the negated depth. A word is any run of
// characters other than white space, so a number serves as a word too. Any other line (a title,
// a header, a blank line) is passed over. The fields are scanned, not split: a number or whole
// number ends at the first character that cannot continue it and the next field begins right
// there, so a whole number written "17.5" is 17 followed by the word ".5".
#pragma once

#include "converters/readers/scanned_line_reader.h"

#include <optional>

namespace talverin {

// Fills `batch` with the locations of the next accepted event lines, as a ReadLocationBatch.
std::size_t readRdbLocationBatch(TextReader& input, std::span<NueLocation> batch);

// Scans the fields of one line (MaskedFields, or CharacterFields over any character source) and
// gives its location when it is an RDB event line. Only the coordinates are
// converted; the number and the whole number after them need only their form, and the last word
// only has to begin. A coordinate too large for single precision makes the line pass over.
template <class Fields>
TALVERIN_INLINE std::optional<NueLocation> scanRdbLine(Fields& line) {
    float north = 0.0f;
    float east = 0.0f;
    float depth = 0.0f;
    constexpr int kWordsBeforeNorth = 3; // date, time, event
    if (line.skipWords(kWordsBeforeNorth) && isCoordinate(line.scanNumber(), north) &&
        isCoordinate(line.scanNumber(), east) && isCoordinate(line.scanNumber(), depth) &&
        line.skipWord() && line.skipNumber() && line.skipWholeNumber() && line.wordFollows()) {
        return NueLocation{north, -depth, east};
    }
    return std::nullopt;
}

} // namespace talverin
