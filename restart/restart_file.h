// The results file (.res) as restart reads and writes it.
//
// A comment line begins with '*'; every other line, an empty one or one that begins with a blank
// included, is a data line. A solved results file begins with comment lines and then holds the
// boundary results as its first run of data lines; the next comment line starts the stress point
// results, which restart never reads.
//
// A restart file is the fixed comment block that heads bemsolver's table of nodal results, followed
// by the old run's boundary results, copied unchanged but for the line ends. Lines have any length.
#pragma once

#include "textstream/output_file.h"
#include "textstream/text_reader.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace talverin {

// The head of bemsolver's table of nodal results, one entry per line, without line ends: the
// comment block that begins every restart file.
inline constexpr std::array<std::string_view, 15> kCommentBlock = {
    "*******************************************************************************",
    "**                                                                           **",
    "**                                 BEMSOLVER                                 **",
    "**                                                                           **",
    "*******************************************************************************",
    "*",
    "* Nodal Stresses and Displacements",
    "* |-------|-----------|-----------------------------|",
    "* | Node  |_Location__|_______Stress Tensor_________|",
    "* | No.   | N   U   E | NN | UU | EE | NU | UE | EN |",
    "* |-------|-----------|-----------------------------|",
    "*         |--------------------|--------------------|",
    "*         |_Principal_Stresses_|___Displacements____|",
    "*         | Maj. | Int. | Min. |  XN  |  XU  |  XE  |",
    "*         |--------------------|--------------------|",
};

// The size of the blocks in which restart reads the old results file. The data lines go from the
// block straight to the new file, each read bringing what fills the writer's buffer (also 1 MiB):
// a copy in larger blocks leaves the processor's cache and is slower, in smaller ones it takes
// more system calls.
inline constexpr std::size_t kOldResultsBlockSize = std::size_t{1} << 20;

// The solved results file, open for reading with nothing read yet.
struct OldResultsFile {
    std::string name; // the name it was opened under
    TextReader reader;
};

// The new restart file, opened by restart itself (Placing::NeverReplace), nothing written yet.
struct NewResultsFile {
    std::string name;
    OutputFile output;
};

// The error line for an existing entry of the new restart file's name.
std::string alreadyExistsLine(const std::string& newName);

// Writes kCommentBlock, each line with the native line end.
void writeCommentBlock(TextWriter& out);

// Skips the leading comment lines of `in` and copies the run of data lines after them, up to the
// next comment line (left out) or the end of the input. A last line without a line end stays
// without one. Stops early once a write has failed.
void copyBoundaryResults(TextReader& in, TextWriter& out);

// Writes the whole restart file, closes both files and prints the progress lines, ending with
// "done..", once the complete file has its name. When the old file cannot be read, the new one
// cannot be written, or an entry of its name appeared meanwhile, an error line takes the place of
// "done..", no new file is left and the result is false.
bool writeRestartFile(OldResultsFile& oldResults, NewResultsFile& newResults);

} // namespace talverin
