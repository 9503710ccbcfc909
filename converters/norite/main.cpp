// norite: converts an MP250 event file (.grc) into a TALVERIN points file (.pts).
#include "converters/common/converter_front_end.h"
#include "converters/readers/mp250_reader.h"

namespace {

// Supplies the column-based MP250 scanner to the shared front end. Here a name that opens as typed
// is used unchanged, before ".grc" is tried. The derived points name still replaces the last three
// characters, so an existing "block1" gives "blopts", while "block1.grc" gives "block1.pts".
constexpr talverin::ConverterProfile kNoriteProfile{
    .programName = "norite",
    .inputExtension = ".grc",
    .formatWord = "MP250",
    .tryInputNameAsGiven = true,
    .helpText = "Program will convert a MP250 data file to a\n"
                "TALVERIN PTS file. TALVERIN will read this MP250 file\n",
    .creditLines = "norite, part of the TALVERIN input preparation tools\n"
                   "Reads MP250 event locations, writes TALVERIN stress points\n"
                   "Depths become up values; numbers are kept to six digits\n"
                   "Report problems to the TALVERIN tools maintainers\n"
                   "\n",
    .readLocationBatch = talverin::readMp250LocationBatch,
    .tallyLocationBatch = talverin::tallyMp250LocationBatch,
    .missingFields = talverin::kMp250MissingFields,
};

} // namespace

int main(int argc, char** argv) {
    // The profile has static lifetime, so the front end may refer to it throughout the run.
    return talverin::runConverter(kNoriteProfile, argc, argv);
}
