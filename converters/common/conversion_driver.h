// The conversion driver: opens the event file and the points file, takes the locations from the
// program's record reader, shifts each by the offset and writes one points-file line per location.
//
// The points file (.pts) holds one line per accepted event, north up east, each number as "%g"
// writes it, separated by single blanks; nothing else.
#pragma once

#include "converters/common/converter_profile.h"
#include "converters/common/line_tally.h"
#include "numbers/number_format.h"

#include <cstddef>
#include <span>
#include <string>

namespace talverin {

// How a conversion ended. Every outcome but Converted has printed its error line.
enum class ConversionOutcome {
    Converted,      // the complete points file has its name
    InputMissing,   // the input file cannot be opened
    OutputIsInput,  // the points file's name reaches the input file
    OutputUnopened, // the points file cannot be opened for writing
    ReadFailed,     // the input could not be read to its end
    WriteFailed,    // the points file could not be written or given its name
};

class ConversionReport;

// Converts the input to its end. The points file takes its name only when complete (see
// OutputFile): after a failure the name holds what it held before. With a `report`, the reader
// tells it what became of every line, and a conversion that ends well prints it after "- done".
ConversionOutcome convertEvents(const ConverterProfile& profile, const std::string& inputName,
                                const std::string& outputName, const NueOffset& offset,
                                ConversionReport* report = nullptr);

// `location` shifted by `offset`, each coordinate one single-precision addition. The offset is
// always added, so a zero up from a zero depth gives 0, not -0.
inline NueLocation shiftLocation(const NueLocation& location, const NueOffset& offset) {
    return {offset.north + location.north, offset.up + location.up, offset.east + location.east};
}

// An offset can carry a coordinate that fits single precision past its largest value (about
// 3.4e38): such an event passes over like a line whose own coordinate is too large, so that no
// "inf" ever reaches a points file. False when `offset` carries no finite coordinate that far.
bool mayCarryBeyondSinglePrecision(const NueOffset& offset);

// Keeps, in order, the locations of `batch` whose shifted coordinates all fit single precision;
// gives how many are kept.
std::size_t keepThoseThatFitShifted(std::span<NueLocation> batch, const NueOffset& offset);
// The same, telling `lines` of each event passed over and keeping its lines with the events kept.
std::size_t keepThoseThatFitShifted(std::span<NueLocation> batch, const NueOffset& offset,
                                    LineTally& lines);

// One points-file line for a shifted location, without its line end. `out` has room for
// kMaxPointLineLength characters.
inline constexpr std::size_t kMaxPointLineLength = 3 * kMaxFormattedLength + 2;
char* formatPointLine(char* out, const NueLocation& shifted);

// The layout of a points-file line: north, up and east, in that order, each written by
// `writeNumber(out, value)`, which gives the end, separated by single blanks.
template <class WriteNumber>
char* layPointLine(char* out, const NueLocation& point, WriteNumber writeNumber) {
    out = writeNumber(out, point.north);
    *out++ = ' ';
    out = writeNumber(out, point.up);
    *out++ = ' ';
    return writeNumber(out, point.east);
}

} // namespace talverin
