// The record reader for Queens University SPA event files (.spa).
//
// SPA event lines hold two words and then twelve numbers, separated by white space; whatever
// follows the twelfth number is ignored. Numbers 2, 3 and 4 are north, east and depth; up is the
// negated depth. Any other line (a title, a header, a blank line) is passed over. The fields are
// scanned, not split: a number ends at the first character that cannot continue it and the next
// field begins right there, so "1.5-2.25" is two numbers.
#pragma once

#include "converters/readers/scanned_line_reader.h"

#include <string_view>

namespace talverin {

// What a line that is no event line and not blank lacks, in the conversion report.
inline constexpr std::string_view kSpaMissingFields = "without two words and twelve numbers";

// Fills `batch` with the locations of the next accepted event lines, as a ReadLocationBatch; the
// second form tells `tally` what became of every line.
std::size_t readSpaLocationBatch(TextReader& input, std::span<NueLocation> batch);
std::size_t tallySpaLocationBatch(TextReader& input, std::span<NueLocation> batch,
                                  LineTally& tally);

// Judges one line from its fields (MaskedFields, or CharacterFields over any character source):
// its location when it is an SPA event line, else why it is none (kTellsWhy: blank lines told
// apart). Only the coordinates are converted; the other numbers need only the form of a number.
// A coordinate too large for single precision makes the line pass over. Forced inline: without it
// GCC dacite passed-over +15% (+5.3 M instructions), typical +2.5%; clang passed-over +12%
// (+4.9 M).
template <bool kTellsWhy, class Fields>
TALVERIN_INLINE JudgedLine scanSpaLine(Fields&& line) {
    constexpr int kWordsBeforeNumbers = 2; // event, time
    constexpr int kNumbersAfterDepth = 8;  // numbers 5 to 12
    if (const LineVerdict words = verdictOn(line.skipLeadingWords(kWordsBeforeNumbers, kTellsWhy));
        words != LineVerdict::Event) {
        return JudgedLine::passed(words);
    }
    CoordinateJudge<kTellsWhy> coordinates;
    float north = 0.0f;
    float east = 0.0f;
    float depth = 0.0f;
    if (line.skipNumber() && coordinates.take(line.scanNumber(), north) &&
        coordinates.take(line.scanNumber(), east) && coordinates.take(line.scanNumber(), depth) &&
        line.skipNumbers(kNumbersAfterDepth)) {
        return coordinates.verdict({north, -depth, east});
    }
    return JudgedLine::passed(LineVerdict::NoEventFields);
}

} // namespace talverin
