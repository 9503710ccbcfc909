// The conversion driver: opens the event file and the points file, takes the locations from the
// program's record reader, shifts each by the offset and writes one points-file line per location.
//
// The points file (.pts) holds one line per accepted event, north up east, each number as "%g"
// writes it, separated by single blanks; nothing else.
#pragma once

#include "converters/common/converter_profile.h"
#include "converters/common/number_format.h"

#include <string>

namespace talverin {

// Converts the input to its end. Returns 1 on success; 0 after printing an error line when a file
// cannot be opened, read or written, or the points file would be the input file itself. A points
// file that could not be completed is removed.
int convertEvents(const ConverterProfile& profile, const std::string& inputName,
                  const std::string& outputName, const NueOffset& offset);

// One points-file line for `location` shifted by `offset`, without its line end. Each coordinate is
// one single-precision addition. `out` has room for kMaxPointLineLength characters.
inline constexpr std::size_t kMaxPointLineLength = 3 * kMaxFormattedLength + 2;
char* formatPointLine(char* out, const NueLocation& location, const NueOffset& offset);

} // namespace talverin
