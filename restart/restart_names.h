// The names restart works with: the old results file found from the old model's name, and the new
// results file named after the new model file (test2.tvm gets test2.res). An extension counts only
// as the exact last four characters of a name, upper and lower case differing (on Windows, whose
// names ignore letter case, in any case); names have any length and are never cut.
#pragma once

#include <string>
#include <string_view>

namespace talverin {

// The old name with ".res" appended, unless it already ends in ".res" or ".RES" (on Windows in any
// letter case). This is the first
// name tried for the old results file; the name as typed is the second.
std::string extendedOldName(std::string_view oldName);

// The new model file's name with a final ".tvm" or ".TVM" (on Windows in any letter case) removed
// and ".res" appended.
std::string newResultsName(std::string_view newModelName);

} // namespace talverin
