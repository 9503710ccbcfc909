#include "restart/restart_file.h"

#include "restart/run_stop_search.h"
#include "textstream/console.h"
#include "textstream/finish_output.h"
#include "textstream/text_mode.h"

#include <string_view>

namespace talverin {
namespace {

constexpr char kCommentMark = '*';

// The search may load a step's bytes past the data.
static_assert(LoadsWithinRoom<kRunStopStride - 1>);

// Only the first character decides: a line of any length is a comment line or a data line whole.
bool atCommentLine(LineCharacters& in) {
    return in.peek() == kCommentMark;
}

// How far a copy of data lines got through the bytes it looked at, and whether the copy ends there:
// at a comment line or a Ctrl-Z.
struct RunEnd {
    const char* end;
    bool copyEnds;
};

// Writes the bytes from `from` on, up to the first comment line, a Ctrl-Z or `end`, and finds how
// far that is. Only a line end that differs from the native one is written anew; `lineBegins` tells
// whether `from` starts a line, `last` whether the bytes are the last of the input.
RunEnd writeDataBytes(const char* from, const char* end, bool lineBegins, bool last,
                      RunStopSearch findRunStop, TextWriter& out) {
    const char* const start = from;
    for (const char* at = from;; ++at) {
        at = findRunStop(at, end, kCommentMark);
        if (at == end) {
            break;
        }
        if (*at == kCtrlZ) {
            out.writeRun({from, static_cast<std::size_t>(at - from)}, true);
            return {at, true};
        }
        if (*at == kCommentMark) {
            if (at == start ? lineBegins : at[-1] == '\n') {
                out.writeRun({from, static_cast<std::size_t>(at - from)}, true);
                return {at, true};
            }
            continue;
        }
        const char* lineFeed = lineFeedOfLineEndAt(at, end);
        if (lineFeed == nullptr) {
            continue; // a lone CR, or another control character: part of the line
        }
        const EndedLine ended = lineEndedAt(from, lineFeed);
        if (ended.lineEnd() != kNativeLineEnd) {
            out.writeRun(ended.line);
            out.writeLineEnd();
            from = lineFeed + 1;
        }
        at = lineFeed;
    }
    out.writeRun({from, static_cast<std::size_t>(end - from)}, last);
    return {end, false};
}

// Copies the data lines from the reader's start() on, where a line begins that is no comment
// line, up to the next comment line (left out) or the end of the input. The bytes go from the
// reader's block to the file as they stand, in runs up to the next byte that needs a look
// (findRunStop, which stops at a Ctrl-Z too). Each read is sized so that the run it brings fills
// the writer's buffer, and so goes to the file without a copy.
void copyDataLines(TextReader& in, TextWriter& out) {
    ByteRuns runs(in);
    const RunStopSearch findRunStop = chosenRunStopSearch();
    bool lineBegins = false;
    while (!out.failed()) {
        const bool last = runs.ended();
        const std::string_view bytes = runs.atHand();
        const RunEnd run = writeDataBytes(bytes.data(), bytes.data() + bytes.size(), lineBegins,
                                          last, findRunStop, out);
        const auto taken = static_cast<std::size_t>(run.end - bytes.data());
        if (taken != 0) {
            lineBegins = bytes[taken - 1] == '\n';
        }
        runs.take(taken);
        if (run.copyEnds || last) {
            return;
        }
        runs.readOnTo(out.roomInBuffer());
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
    LineCharacters lines(in);
    bool haveLine = lines.beginLine();
    while (haveLine && atCommentLine(lines)) {
        lines.endLine();
        haveLine = lines.beginLine();
    }
    if (haveLine) {
        copyDataLines(in, out);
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
