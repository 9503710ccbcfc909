/*
 * Runs one event file through a reader in several ways and demands that they agree. Judging the
 * lines one at a time builds the list of expected locations, and that list is the yardstick for
 * the batch reading, the tallied reading and the points file of a full conversion. The judging
 * therefore comes first, and the later steps share its list, the scratch file and the block size.
 */
#include "fuzz/converter_check.h"

#include "converters/common/conversion_driver.h"
#include "converters/common/line_tally.h"
#include "fuzz/support/fuzz_support.h"
#include "textstream/platform_file.h"
#include "textstream/text_reader.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace talverin::fuzzing {
namespace {

// Indexed by the top two bits of the settings, so there must be an entry for each value from 0 to
// 3. With the last entry, small coordinates vanish in rounding: 5 + FLT_MAX is still FLT_MAX and
// prints as 3.40282e+38.
constexpr NueOffset kOffsets[] = {
    {0.0f, 0.0f, 0.0f},
    {0.0f, 13255.0f, 0.0f},
    {-1.5e4f, 2.5e-3f, 99899.0f},
    {FLT_MAX, -FLT_MAX, FLT_MAX}, // carries any coordinate from about 1e31 on beyond it
};

// Compares bytes rather than values, so 0.0 and -0.0 differ. A depth of 0, negated into `up`,
// gives such a -0.0.
bool sameBits(const NueLocation& a, const NueLocation& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

std::vector<NueLocation> readThroughStream(const ReaderUnderTest& reader, const std::string& name,
                                           std::size_t blockSize) {
    auto file = openForReading(name);
    FUZZ_CHECK(file.has_value());
    TextReader input(std::move(*file), blockSize);
    std::vector<NueLocation> locations;
    // Batches of one to four locations in turn, so that batches end after every kind of line.
    constexpr std::size_t kLargestBatch = 4;
    NueLocation batch[kLargestBatch];
    for (std::size_t size = 1;; size = size % kLargestBatch + 1) {
        const std::size_t count = reader.readLocationBatch(input, {batch, size});
        // Must hold before the insert, which would otherwise read beyond `batch`.
        FUZZ_CHECK(count <= size);
        locations.insert(locations.end(), batch, batch + count);
        // A batch that is not full ends the reading. With three locations the calls ask for 1, 2
        // and 3 and get 1, 2 and 0.
        if (count < size) {
            break;
        }
    }
    // A short batch ends the loop whatever its cause, so a read error has to be ruled out
    // separately.
    FUZZ_CHECK(!input.failed());
    FUZZ_CHECK(reader.readLocationBatch(input, std::span(batch)) == 0); // the end stays the end
    return locations;
}

// The reading that the conversion report takes, in batches as the driver takes them.
std::vector<NueLocation> readTallied(const ReaderUnderTest& reader, const std::string& name,
                                     std::size_t blockSize, LineTally& tally) {
    auto file = openForReading(name);
    FUZZ_CHECK(file.has_value());
    TextReader input(std::move(*file), blockSize);
    std::vector<NueLocation> locations;
    // Starting at a full count lets the loop begin. When the locations fill the last batch
    // exactly, one more call has to return 0 before it stops.
    for (std::size_t count = kLocationBatch; count == kLocationBatch;) {
        NueLocation batch[kLocationBatch];
        count = reader.tallyLocationBatch(input, std::span(batch), tally);
        locations.insert(locations.end(), batch, batch + count);
    }
    FUZZ_CHECK(!input.failed());
    return locations;
}

// An empty line counts as blank too, since the loop then finds nothing against it.
bool isBlank(std::string_view text) {
    for (char c : text) {
        if (!isCSpace(c)) {
            return false;
        }
    }
    return true;
}

std::string expectedPoints(const std::vector<NueLocation>& locations, const NueOffset& offset) {
    std::string points;
    for (const NueLocation& location : locations) {
        // The sums are kept as floats, so that they round to single precision before printing and
        // an overflow shows as infinity. North 2e31 shifted by FLT_MAX is infinite, and the
        // location gets no line.
        const float north = offset.north + location.north;
        const float up = offset.up + location.up;
        const float east = offset.east + location.east;
        if (!std::isfinite(north) || !std::isfinite(up) || !std::isfinite(east)) {
            continue;
        }
        char line[128];
        const int length = std::snprintf(line, sizeof line, "%g %g %g", static_cast<double>(north),
                                         static_cast<double>(up), static_cast<double>(east));
        // snprintf returns the length it needed even when it cut the text, so this catches
        // truncation. Three numbers of up to 12 characters, such as -3.40282e+38, and two spaces
        // need only 38.
        FUZZ_CHECK(length > 0 && static_cast<std::size_t>(length) < sizeof line);
        points.append(line, static_cast<std::size_t>(length));
        points += kNativeLineEnd;
    }
    return points;
}

} // namespace

void checkConversion(const ReaderUnderTest& reader, const std::uint8_t* data, std::size_t size) {
    const auto [settings, file] = splitSettings(data, size);
    // For a settings byte of 197, the low bits give 5 and so blocks of 21 bytes, and the high bits
    // give 3, the FLT_MAX offset.
    const std::size_t blockSize = 16 + (settings & 63u);
    const NueOffset offset = kOffsets[settings >> 6];

    std::vector<NueLocation> expected;
    const std::vector<TextLine> lines = textModeLines(file);
    std::uint64_t blankLines = 0;
    for (const TextLine& line : lines) {
        blankLines += isBlank(line.text) ? 1u : 0u;
        const std::optional<NueLocation> location = reader.judgeLine(line.text);
        if (reader.readIndependently) {
            // The outer optional is empty when the independent reading is undecided, and the line
            // is then not compared. An empty inner one means the line holds no event.
            if (const auto independent = reader.readIndependently(line.text)) {
                // Comes before the bit comparison, which dereferences the inner optional whenever
                // `location` is set.
                FUZZ_CHECK(independent->has_value() == location.has_value());
                FUZZ_CHECK(!location || sameBits(**independent, *location));
            }
        }
        if (location) {
            FUZZ_CHECK(std::isfinite(location->north) && std::isfinite(location->up) &&
                       std::isfinite(location->east));
            if (reader.checkLocation) {
                reader.checkLocation(line.text, *location);
            }
            expected.push_back(*location);
        }
    }

    const ScratchFiles& files = ScratchFiles::instance();
    files.write("events", file);
    const std::vector<NueLocation> yielded =
        readThroughStream(reader, files.path("events"), blockSize);
    // Equal sizes keep the indexing of `expected` below within bounds.
    FUZZ_CHECK(yielded.size() == expected.size());
    for (std::size_t i = 0; i < yielded.size(); ++i) {
        FUZZ_CHECK(sameBits(yielded[i], expected[i]));
    }
    // The report's reading yields the same, and tells of every line once: the blank ones as such.
    LineTally tally;
    const std::vector<NueLocation> tallied =
        readTallied(reader, files.path("events"), blockSize, tally);
    FUZZ_CHECK(tallied.size() == expected.size());
    for (std::size_t i = 0; i < tallied.size(); ++i) {
        FUZZ_CHECK(sameBits(tallied[i], expected[i]));
    }
    FUZZ_CHECK(tally.linesRead() == lines.size());
    // Each line either yields a location or is passed over: five lines with three locations leave
    // two passed over, blank ones included.
    FUZZ_CHECK(tally.linesPassedOver() + tallied.size() == lines.size());
    FUZZ_CHECK(tally.passedFor(LineVerdict::Blank).count() == blankLines);
    // An empty file has no last line, so the tally must say false, and `lines.back()` is not
    // evaluated.
    FUZZ_CHECK(tally.lastLineIsUnended() == (!lines.empty() && !lines.back().ended));

    const ConverterProfile profile{.programName = "fuzz",
                                   .inputExtension = ".in",
                                   .formatWord = reader.formatWord,
                                   .tryInputNameAsGiven = false,
                                   .helpText = "",
                                   .creditLines = "",
                                   .readLocationBatch = reader.readLocationBatch,
                                   .tallyLocationBatch = reader.tallyLocationBatch,
                                   .missingFields = ""};
    // The scratch files are shared between inputs, so an earlier points file is removed before
    // this conversion writes its own.
    files.remove("events.pts");
    FUZZ_CHECK(convertEvents(profile, files.path("events"), files.path("events.pts"), offset) ==
               ConversionOutcome::Converted);
    FUZZ_CHECK(files.read("events.pts") == expectedPoints(expected, offset));
    FUZZ_CHECK(files.read("events") == file);
}

} // namespace talverin::fuzzing
