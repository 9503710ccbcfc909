// Runs the built gneiss in a scratch folder: its help screen, and the command-line tests it shares
// with dacite, on RDB event files.
#include "field_converter_cli.h"

#include <string>

namespace talverin {
namespace {

const std::string kHelpScreen =
    "\n"
    "Usage: gneiss [-t DN DU DE] [filename (.rdb)] [filename (.pts)]\n\n"
    "Options:\n\n"
    "-t   Translates events in N,U,E direction given amounts\n"
    "\n"
    "Program will convert a Queens University RDB file to a\n"
    "TALVERIN PTS file. TALVERIN will read this PTS file\n"
    "and calculate a stress tensor at each location. Note that\n"
    "the depth values in the rdb file are converted to up values\n"
    "for the pts file by taking the negative of the depth\n\n"
    "   Example: gneiss -t 0 13255 0 block1 block1\n\n"
    "This creates a pts file named block1.pts from a rdb file\n"
    "called block1.rdb. The locations of the events are translated\n"
    "13255 units in the up direction\n"
    "\n"
    "gneiss, part of the TALVERIN input preparation tools\n"
    "Reads Queens University RDB event locations, writes TALVERIN stress points\n"
    "Depths become up values; numbers are kept to six digits\n"
    "Report problems to the TALVERIN tools maintainers\n"
    "\n";

// Has to be defined before kGneiss, whose initialiser copies it into several lines: objects of one
// source file are initialised in the order of their definitions.
const std::string kEventLine = "word1 word2 word3 10234.5 5120.75 1893.2 word7 2.5 17 word10";

const ConverterUnderTest kGneiss{
    .name = "gneiss",
    .program = GNEISS_PROGRAM,
    .extension = ".rdb",
    .formatWord = "rdb",
    .helpScreen = kHelpScreen,
    .eventLine = kEventLine,
    .awkwardLines =
        {
            "RDB event file: block 1\r\n",
            "date time id north east depth kind magnitude count station\r\n",
            kEventLine + "\r\n",
            "w w w 1 2 3 w 2.5 17\r\n", // nine fields
            "w w w 1.5-2.25 0 w 2.5 17.5\n",
            "w w w 1 2 3 w 2.5 17 w" + std::string(100000, ' ') + kEventLine + "\n",
            "w w w 1 1e39 3 w 2.5 17 w\n",
            "w w w 1234567 -0.00001 99950 w 2.5 4e2\n",
            kEventLine + "\x1a" + kEventLine + "\n",
        },
    .awkwardPoints = "10234.5 -1893.2 5120.75\n"
                     "1.5 0 -2.25\n"
                     "1 -3 2\n"
                     "1.23457e+06 -99950 -1e-05\n"
                     "10234.5 -1893.2 5120.75\n",
};

// Runs the shared FieldConverterCli tests with kGneiss as their one parameter.
INSTANTIATE_TEST_SUITE_P(Rdb, FieldConverterCli, ::testing::Values(kGneiss), converterName);

} // namespace
} // namespace talverin
