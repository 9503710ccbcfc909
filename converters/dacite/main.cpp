// dacite: converts a Queens University SPA event file (.spa) into a TALVERIN points file (.pts).
#include "converters/common/converter_front_end.h"
#include "converters/readers/spa_reader.h"

namespace {

// Binds the shared converter front end to the SPA line scanner. Both batch functions run the same
// scan, so a tallied run accepts the same lines as a plain one; keep them a pair from one reader.
// An input name not ending exactly in ".spa" gets it appended: "block1" is read as "block1.spa".
constexpr talverin::ConverterProfile kDaciteProfile{
    .programName = "dacite",
    .inputExtension = ".spa",
    .formatWord = "spa",
    .tryInputNameAsGiven = false,
    .helpText = "Program will convert a Queens University SPA file to a\n"
                "TALVERIN PTS file. TALVERIN will read this PTS file\n",
    .creditLines = "dacite, part of the TALVERIN input preparation tools\n"
                   "Reads Queens University SPA event locations\n"
                   "Writes them as TALVERIN stress points, north up east\n"
                   "Depths become up values; numbers are kept to six digits\n"
                   "Report problems to the TALVERIN tools maintainers\n"
                   "\n",
    .readLocationBatch = talverin::readSpaLocationBatch,
    .tallyLocationBatch = talverin::tallySpaLocationBatch,
    .missingFields = talverin::kSpaMissingFields,
};

} // namespace

int main(int argc, char** argv) {
    // The front end's result becomes the exit status, so callers see a failure only through it.
    return talverin::runConverter(kDaciteProfile, argc, argv);
}
