// gneiss: converts a Queens University RDB event file (.rdb) into a TALVERIN points file (.pts).
#include "converters/common/converter_front_end.h"
#include "converters/readers/rdb_reader.h"

namespace {

// Joins the RDB line scanner to the shared front end, which takes all that is particular to this
// format from here. The extension match is exact in case: "run.RDB" becomes "run.RDB.rdb", and
// with no second name the points go to "run.RDB.pts", the last three characters being replaced.
constexpr talverin::ConverterProfile kGneissProfile{
    .programName = "gneiss",
    .inputExtension = ".rdb",
    .formatWord = "rdb",
    .tryInputNameAsGiven = false,
    .helpText = "Program will convert a Queens University RDB file to a\n"
                "TALVERIN PTS file. TALVERIN will read this PTS file\n",
    .creditLines = "gneiss, part of the TALVERIN input preparation tools\n"
                   "Reads Queens University RDB event locations, writes TALVERIN stress points\n"
                   "Depths become up values; numbers are kept to six digits\n"
                   "Report problems to the TALVERIN tools maintainers\n"
                   "\n",
    .readLocationBatch = talverin::readRdbLocationBatch,
    .tallyLocationBatch = talverin::tallyRdbLocationBatch,
    .missingFields = talverin::kRdbMissingFields,
};

} // namespace

int main(int argc, char** argv) {
    // Nothing is handled before this call; argument scanning needs the profile for its extension
    // and error wording.
    return talverin::runConverter(kGneissProfile, argc, argv);
}
