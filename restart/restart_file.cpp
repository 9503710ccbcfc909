#include "restart/restart_file.h"

#include "textstream/console.h"
#include "textstream/finish_output.h"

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

// Copies the current line and the whole lines that the reader holds behind it, up to a comment
// line, in one run.
void copyLines(TextReader& in, TextWriter& out) {
    const TextReader::LineRun lines = in.takeLines(kCommentMark);
    if (lines.text.empty()) {
        copyLine(in, out);
    } else {
        out.writeLines(lines.text, lines.lineEnd);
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
        copyLines(in, out);
        haveLine = in.beginLine();
    }
}

std::string alreadyExistsLine(const std::string& newName) {
    return "Error, new restart file " + newName + " already exists, delete this file\n";
}

bool writeRestartFile(OldResultsFile& oldResults, NewResultsFile& newResults) {
    TextWriter& out = newResults.output.writer();
    writeCommentBlock(out);
    printText("writing comment block\n");
    printText("writing boundary results\n");
    copyBoundaryResults(oldResults.reader, out);

    const std::string readFailed = "Error, can not read old results file " + oldResults.name + "\n";
    const std::string writeFailed =
        "Error, can not write new restart file " + newResults.name + "\n";
    const std::string nameTaken = alreadyExistsLine(newResults.name);
    return finishOutput(oldResults.reader, newResults.output,
                        {.done = "done..\n\n",
                         .readFailed = readFailed,
                         .writeFailed = writeFailed,
                         .nameTaken = nameTaken}) == OutputEnding::Done;
}

} // namespace talverin
