#include "converters/common/conversion_driver.h"

#include "converters/common/conversion_report.h"
#include "numbers/number_format.h"
#include "textstream/console.h"
#include "textstream/finish_output.h"
#include "textstream/output_file.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <utility>

namespace talverin {
namespace {

void printLine(std::string_view a, std::string_view b = {}, std::string_view c = {},
               std::string_view d = {}, std::string_view e = {}) {
    for (auto piece : {a, b, c, d, e}) {
        printText(piece);
    }
}

bool namesTheSameFile(const FileHandle& input, const std::string& outputName) {
    auto inputIdentity = input.identity();
    auto outputIdentity = identityOfName(outputName);
    return inputIdentity && outputIdentity && *inputIdentity == *outputIdentity;
}

// Copies every location the reader yields to the points file; stops early when writing fails.
// Locations go in batches: reading a few hundred lines and then writing their points keeps each
// loop's code and branch history together, which runs faster than alternating line by line, and
// the reader is called once a batch.
void copyLocations(const ConverterProfile& profile, TextReader& input, TextWriter& output,
                   const NueOffset& offset) {
    NueLocation batch[kLocationBatch];
    const bool checkSums = mayCarryBeyondSinglePrecision(offset);
    for (std::size_t count = kLocationBatch; count == kLocationBatch && !output.failed();) {
        count = profile.readLocationBatch(input, std::span(batch));
        const std::size_t kept =
            checkSums ? keepThoseThatFitShifted({batch, count}, offset) : count;
        output.writeFormattedLines<kMaxPointLineLength>(kept, [&](char* out, std::size_t i) {
            return formatPointLine(out, shiftLocation(batch[i], offset));
        });
    }
}

bool fitsSinglePrecision(const NueLocation& point) {
    return std::isfinite(point.north) && std::isfinite(point.up) && std::isfinite(point.east);
}

// copyLocations for the conversion report: the reader tells the report what became of every line,
// and each point written is noted, with the decimals written for it and its line.
void copyReportedLocations(const ConverterProfile& profile, TextReader& input, TextWriter& output,
                           const NueOffset& offset, ConversionReport& report) {
    NueLocation batch[kLocationBatch];
    LineTally& lines = report.lines();
    const bool checkSums = mayCarryBeyondSinglePrecision(offset);
    for (std::size_t count = kLocationBatch; count == kLocationBatch && !output.failed();) {
        count = profile.tallyLocationBatch(input, std::span(batch), lines);
        const std::size_t kept =
            checkSums ? keepThoseThatFitShifted({batch, count}, offset, lines) : count;
        for (std::size_t i = 0; i < kept; ++i) {
            batch[i] = shiftLocation(batch[i], offset);
        }
        report.pointsWritten({batch, kept});
        output.writeFormattedLines<kMaxPointLineLength>(kept, [&](char* out, std::size_t i) {
            PointDecimals decimals;
            WrittenDecimal* next = decimals.data();
            out = layPointLine(out, batch[i], [&next](char* at, float value) {
                return formatNumber(at, value, *next++);
            });
            report.pointText(batch[i], decimals, lines.lineOfEvent(i));
            return out;
        });
    }
    if (!input.failed()) {
        if (const auto bytes = input.bytesAfterCtrlZ()) {
            report.endedByCtrlZ(*bytes);
        }
    }
}

} // namespace

bool mayCarryBeyondSinglePrecision(const NueOffset& offset) {
    // A sum rounds to infinity only when its exact value reaches the largest value plus half a unit
    // in its last place, 2^103: an offset smaller than that carries no finite coordinate so far.
    constexpr float kHalfLastPlaceOfLargest = 0x1p103f;
    return std::max({std::fabs(offset.north), std::fabs(offset.up), std::fabs(offset.east)}) >=
           kHalfLastPlaceOfLargest;
}

std::size_t keepThoseThatFitShifted(std::span<NueLocation> batch, const NueOffset& offset,
                                    LineTally& lines) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        if (fitsSinglePrecision(shiftLocation(batch[i], offset))) {
            lines.moveEvent(i, kept);
            batch[kept++] = batch[i];
        } else {
            lines.passedWhenShifted(lines.lineOfEvent(i));
        }
    }
    return kept;
}

std::size_t keepThoseThatFitShifted(std::span<NueLocation> batch, const NueOffset& offset) {
    // Sums of finite values are never nan, only infinite.
    const auto kept = std::remove_if(batch.begin(), batch.end(), [&](const NueLocation& location) {
        return !fitsSinglePrecision(shiftLocation(location, offset));
    });
    return static_cast<std::size_t>(kept - batch.begin());
}

char* formatPointLine(char* out, const NueLocation& shifted) {
    return layPointLine(out, shifted,
                        [](char* at, float value) { return formatNumber(at, value); });
}

ConversionOutcome convertEvents(const ConverterProfile& profile, const std::string& inputName,
                                const std::string& outputName, const NueOffset& offset,
                                ConversionReport* report) {
    // With the report, every error line of a failed call of the system is followed by its reason.
    const bool withReasons = report != nullptr;
    auto inputFile = openForReading(inputName);
    if (!inputFile) {
        const SystemError why = lastSystemError();
        printLine("Error, can not find the ", inputName, " ", profile.formatWord,
                  " file for reading, aborting\n");
        if (withReasons) {
            printReason(why);
        }
        return ConversionOutcome::InputMissing;
    }
    // The points file replaces what its name held, so it must not be the input under another name.
    if (namesTheSameFile(*inputFile, outputName)) {
        printLine("Error, the ", outputName, " pts file is the input file, aborting\n");
        return ConversionOutcome::OutputIsInput;
    }
    auto opening = OutputFile::open(outputName, Placing::Replace);
    if (!opening.file) {
        inputFile->close();
        printLine("Error, can not open the ", outputName, " pts file for writing, aborting\n");
        if (withReasons) {
            printReason(opening.error);
        }
        return ConversionOutcome::OutputUnopened;
    }
    OutputFile& output = *opening.file;
    printLine("- reading the ", inputName, " file\n");
    printLine("- writing the ", outputName, " file\n");

    TextReader input(std::move(*inputFile));
    if (report) {
        copyReportedLocations(profile, input, output.writer(), offset, *report);
    } else {
        copyLocations(profile, input, output.writer(), offset);
    }
    const std::string readFailed = "Error, can not read the " + inputName + " " +
                                   std::string(profile.formatWord) + " file, aborting\n";
    const std::string writeFailed =
        "Error, can not write the " + outputName + " pts file, aborting\n";
    // A points file replaces its name, which it therefore never finds taken.
    const OutputEnding ending = finishOutput(input, output,
                                             {.done = report ? "- done\n" : "- done\n\n",
                                              .readFailed = readFailed,
                                              .writeFailed = writeFailed,
                                              .nameTaken = writeFailed,
                                              .showReason = withReasons});
    switch (ending) {
    case OutputEnding::Done:
        if (report) {
            printLine(report->text(profile.missingFields), "\n");
        }
        return ConversionOutcome::Converted;
    case OutputEnding::ReadFailed:
        return ConversionOutcome::ReadFailed;
    case OutputEnding::WriteFailed:
    case OutputEnding::NameTaken:
        break;
    }
    return ConversionOutcome::WriteFailed;
}

} // namespace talverin
