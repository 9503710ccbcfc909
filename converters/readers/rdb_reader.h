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

#include <string_view>

namespace talverin {

// What a line that is no event line and not blank lacks, in the conversion report.
inline constexpr std::string_view kRdbMissingFields = "without the ten fields of an RDB line";

// Fills `batch` with the locations of the next accepted event lines, as a ReadLocationBatch; the
// second form tells `tally` what became of every line.
std::size_t readRdbLocationBatch(TextReader& input, std::span<NueLocation> batch);
std::size_t tallyRdbLocationBatch(TextReader& input, std::span<NueLocation> batch,
                                  LineTally& tally);

// Judges one line from its fields (MaskedFields, or CharacterFields over any character source):
// its location when it is an RDB event line, else why it is none (kTellsWhy: blank lines told
// apart). Only the coordinates are converted; the number and the whole number after them need
// only their form, and the last word only has to begin. A coordinate too large for single
// precision makes the line pass over. Forced inline: without it GCC gneiss typical +8.9%
// (+11.4 M instructions), passed-over +16%; clang typical +4.3% (+5.9 M), passed-over +10%.
template <bool kTellsWhy, class Fields>
TALVERIN_INLINE JudgedLine scanRdbLine(Fields&& line) {
    constexpr int kWordsBeforeNorth = 3; // date, time, event
    if (const LineVerdict words = verdictOn(line.skipLeadingWords(kWordsBeforeNorth, kTellsWhy));
        words != LineVerdict::Event) {
        return JudgedLine::passed(words);
    }
    CoordinateJudge<kTellsWhy> coordinates;
    float north = 0.0f;
    float east = 0.0f;
    float depth = 0.0f;
    if (coordinates.take(line.scanNumber(), north) && coordinates.take(line.scanNumber(), east) &&
        coordinates.take(line.scanNumber(), depth) && line.skipWord() && line.skipNumber() &&
        line.skipWholeNumber() && line.wordFollows()) {
        return coordinates.verdict({north, -depth, east});
    }
    return JudgedLine::passed(LineVerdict::NoEventFields);
}

} // namespace talverin
