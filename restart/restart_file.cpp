#include "restart/restart_file.h"

#include "textstream/console.h"

#include <array>
#include <string_view>

namespace talverin {
namespace {

constexpr char kCommentMark = '*';

// The head of bemsolver's table of nodal results, one entry per line, without line ends.
constexpr std::array<std::string_view, 15> kCommentBlock = {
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

// Only the first character decides: a line of any length is a comment line or a data line whole.
bool atCommentLine(TextReader& in) {
    return in.peek() == kCommentMark;
}

// Copies the rest of the current line in the runs the reader holds, so a line of any length needs
// no more memory than the reader's block.
void copyLine(TextReader& in, TextWriter& out) {
    for (auto run = in.takeRun(); !run.empty(); run = in.takeRun()) {
        out.write(run);
    }
    if (in.endLine()) {
        out.writeLineEnd();
    }
}

} // namespace

void writeCommentBlock(TextWriter& out) {
    for (std::string_view line : kCommentBlock) {
        out.write(line);
        out.writeLineEnd();
    }
}

void copyBoundaryResults(TextReader& in, TextWriter& out) {
    bool haveLine = in.beginLine();
    while (haveLine && atCommentLine(in)) {
        in.endLine();
        haveLine = in.beginLine();
    }
    while (haveLine && !atCommentLine(in) && !out.failed()) {
        copyLine(in, out);
        haveLine = in.beginLine();
    }
}

bool writeRestartFile(OldResultsFile& oldResults, NewResultsFile& newResults) {
    // Taken while the file is open: it lets the removal below touch only the file written here.
    const auto written = newResults.writer.file().identity();

    writeCommentBlock(newResults.writer);
    printText("writing comment block\n");
    printText("writing boundary results\n");
    copyBoundaryResults(oldResults.reader, newResults.writer);

    const bool readComplete = !oldResults.reader.failed();
    oldResults.reader.file().close();
    const bool writeComplete = newResults.writer.close();
    if (readComplete && writeComplete) {
        printText("done..\n\n");
        return true;
    }
    if (written) {
        discardIncompleteOutput(newResults.name, *written);
    }
    if (!readComplete) {
        printText("Error, can not read old results file " + oldResults.name + "\n");
    } else {
        printText("Error, can not write new restart file " + newResults.name + "\n");
    }
    return false;
}

} // namespace talverin
