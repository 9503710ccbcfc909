// What the three converter programs share: the location types and the profile in which they differ.
#pragma once

#include "textstream/text_reader.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace talverin {

// The translation given with -t: north, up and east offsets, all zero unless -t is given.
struct NueOffset {
    float north = 0.0f;
    float up = 0.0f;
    float east = 0.0f;
    friend bool operator==(const NueOffset&, const NueOffset&) = default;
};

// One event location in the column order of the points file; up is the negated depth.
struct NueLocation {
    float north = 0.0f;
    float up = 0.0f;
    float east = 0.0f;
    friend bool operator==(const NueLocation&, const NueLocation&) = default;
};

// What a reader makes of a line: an event line, or the reason it passes the line over. The reasons
// stand in the order in which the readers judge: a line counts under the first that applies.
enum class LineVerdict : std::uint8_t {
    Event,
    Blank,             // nothing but white space
    Comment,           // MP250: "*" in column 1
    NoEventMark,       // MP250: no ":" in columns 1 to 20
    NoEventFields,     // the format's fields are missing or not of their kind
    BeyondSingle,      // a coordinate too large for single precision, as read or once shifted
    AtCoordinateLimit, // MP250: a coordinate of 99900 or more
};
inline constexpr std::size_t kLineVerdicts = 7;

// A line as a reader judged it: for an event line its location, and the verdict. (In this order
// it is laid out as an optional location, which a reader hands back in registers as cheaply.)
struct JudgedLine {
    NueLocation location;
    LineVerdict verdict = LineVerdict::Event;

    static JudgedLine passed(LineVerdict why) { return {{}, why}; }
    std::optional<NueLocation> event() const {
        return verdict == LineVerdict::Event ? std::optional(location) : std::nullopt;
    }
};

// The driver takes the locations from its reader this many at a time.
inline constexpr std::size_t kLocationBatch = 256;

class LineTally;

// A record reader, which the driver calls again and again until it reports the end of the input:
// it fills `batch` with the next accepted locations of the input, in order, and gives their
// number; fewer than the batch holds only at the end of the input (or when a read fails; the
// reader tells which). Lines it does not accept are passed over. A batch of one reads the next
// location; larger batches keep the reading loop within the reader, with the line scan inlined.
using ReadLocationBatch = std::size_t (*)(TextReader& input, std::span<NueLocation> batch);
// The same reader, telling `tally` what it made of every line (for the conversion report). The
// batch holds at most kLocationBatch locations.
using TallyLocationBatch = std::size_t (*)(TextReader& input, std::span<NueLocation> batch,
                                           LineTally& tally);

// The constants in which norite, dacite and gneiss differ.
struct ConverterProfile {
    std::string_view programName;    // shown in the help screen
    std::string_view inputExtension; // ".grc", ".spa" or ".rdb"
    std::string_view formatWord;     // names the input format in messages
    bool tryInputNameAsGiven;        // use an input name that opens as it is, extension or not
    std::string_view helpText;       // the help screen's lines on what the program converts
    std::string_view creditLines;    // the credit block that ends the help screen
    ReadLocationBatch readLocationBatch;
    TallyLocationBatch tallyLocationBatch;
    // What a line without the format's fields lacks, in the report: "without ...".
    std::string_view missingFields;
};

} // namespace talverin
