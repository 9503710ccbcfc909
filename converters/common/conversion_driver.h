// The conversion driver: opens the event file and the points file, takes the locations from the
// program's record reader, shifts each by the offset and writes one points-file line per location.
//
// The points file (.pts) holds one line per accepted event, north up east, each number as "%g"
// writes it, separated by single blanks; nothing else.
#pragma once

#include "converters/common/converter_profile.h"
#include "numbers/number_format.h"

#include <optional>
#include <string>

namespace talverin {

// Converts the input to its end. Returns 1 on success; 0 after printing an error line when a file
// cannot be opened, read or written, or the points file would be the input file itself. The
// points file takes its name only when complete (see OutputFile): after a failure the name holds
// what it held before.
int convertEvents(const ConverterProfile& profile, const std::string& inputName,
                  const std::string& outputName, const NueOffset& offset);

// `location` shifted by `offset`, each coordinate one single-precision addition. Nothing when a
// sum lies beyond single precision: an offset can carry a coordinate that fits past the largest
// value (about 3.4e38), and such an event passes over like a line whose own coordinate is too
// large, so that no "inf" ever reaches a points file.
std::optional<NueLocation> shiftLocation(const NueLocation& location, const NueOffset& offset);

// One points-file line for a shifted location, without its line end. `out` has room for
// kMaxPointLineLength characters.
inline constexpr std::size_t kMaxPointLineLength = 3 * kMaxFormattedLength + 2;
char* formatPointLine(char* out, const NueLocation& shifted);

} // namespace talverin
