// Runs the built dacite in a scratch folder: its help screen, and the command-line tests it shares
// with gneiss, on SPA event files.
#include "field_converter_cli.h"

#include <string>

namespace talverin {
namespace {

// The whole output of a run without arguments, compared exactly, so its empty first and last lines
// count too.
const std::string kHelpScreen =
    "\n"
    "Usage: dacite [-t DN DU DE] [filename (.spa)] [filename (.pts)]\n\n"
    "Options:\n\n"
    "-t   Translates events in N,U,E direction given amounts\n"
    "\n"
    "Program will convert a Queens University SPA file to a\n"
    "TALVERIN PTS file. TALVERIN will read this PTS file\n"
    "and calculate a stress tensor at each location. Note that\n"
    "the depth values in the spa file are converted to up values\n"
    "for the pts file by taking the negative of the depth\n\n"
    "   Example: dacite -t 0 13255 0 block1 block1\n\n"
    "This creates a pts file named block1.pts from a spa file\n"
    "called block1.spa. The locations of the events are translated\n"
    "13255 units in the up direction\n"
    "\n"
    "dacite, part of the TALVERIN input preparation tools\n"
    "Reads Queens University SPA event locations\n"
    "Writes them as TALVERIN stress points, north up east\n"
    "Depths become up values; numbers are kept to six digits\n"
    "Report problems to the TALVERIN tools maintainers\n"
    "\n";

// Two words and twelve numbers, of which the second to fourth are north, east and depth. This and
// the other strings must stay above kDacite, which copies them while the globals are initialised
// in order.
const std::string kEventLine = "word1 word2 0.5 10234.5 5120.75 1893.2 1 2 3 4 5 6 7 8";
const std::string kEightMore = " 1 2 3 4 5 6 7 8";

// Nine lines give five points. The titles, the line of eleven numbers and the one with 1e39, too
// large for single precision, give none. "1.5-2.25" splits at the sign into north 1.5 and east
// -2.25. A second event on the same line, after 100000 spaces or a Ctrl-Z, adds no point. 1234567
// comes out as 1.23457e+06, at six digits.
const ConverterUnderTest kDacite{
    .name = "dacite",
    .program = DACITE_PROGRAM,
    .extension = ".spa",
    .formatWord = "spa",
    .helpScreen = kHelpScreen,
    .eventLine = kEventLine,
    .awkwardLines =
        {
            "SPA event file: block 1\r\n",
            "date time n1 north east depth n5 n6 n7 n8 n9 n10 n11 n12\r\n",
            kEventLine + "\r\n",
            "w w 0.5 1 2 3 4 5 6 7 8 9 10\r\n", // eleven numbers
            "w w 0 1.5-2.25 0" + kEightMore + "\n",
            "w w 0 1 2 3" + kEightMore + std::string(100000, ' ') + kEventLine + "\n",
            "w w 0 1 1e39 3" + kEightMore + "\n",
            "w w 0 1234567 -0.00001 99950" + kEightMore + "\n",
            kEventLine + "\x1a" + kEventLine + "\n",
        },
    .awkwardPoints = "10234.5 -1893.2 5120.75\n"
                     "1.5 0 -2.25\n"
                     "1 -3 2\n"
                     "1.23457e+06 -99950 -1e-05\n"
                     "10234.5 -1893.2 5120.75\n",
};

// Runs every FieldConverterCli test of the shared header against this one program.
INSTANTIATE_TEST_SUITE_P(Spa, FieldConverterCli, ::testing::Values(kDacite), converterName);

} // namespace
} // namespace talverin
