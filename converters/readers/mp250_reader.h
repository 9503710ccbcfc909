// The record reader for MP250 event files (.grc).
//
// MP250 lines are read by column (counted from 1; nothing outside these columns is looked at):
//   column 1       "*" makes the line a comment line, never used
//   columns 1-20   an event line has at least one ":" somewhere here
//   columns 20-41  east, north and depth, separated by white space
// Each coordinate must be below 99900; up is the negated depth.
#pragma once

#include "converters/common/converter_profile.h"

#include <optional>
#include <string_view>

namespace talverin {

// The columns of a line that decide whether it is an event line.
inline constexpr std::size_t kMp250JudgedColumns = 41;

// What a line with the ':' but no coordinates lacks, in the conversion report.
inline constexpr std::string_view kMp250MissingFields = "without three numbers in columns 20 to 41";

// Fills `batch` with the locations of the next accepted event lines, as a ReadLocationBatch; the
// second form tells `tally` what became of every line.
std::size_t readMp250LocationBatch(TextReader& input, std::span<NueLocation> batch);
std::size_t tallyMp250LocationBatch(TextReader& input, std::span<NueLocation> batch,
                                    LineTally& tally);

// Judges one line given by its first columns (at most kMp250JudgedColumns of them).
std::optional<NueLocation> parseMp250Line(std::string_view columns);

} // namespace talverin
