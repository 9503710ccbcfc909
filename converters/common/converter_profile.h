// What the three converter programs share: the location types and the profile in which they differ.
#pragma once

#include "textstream/text_reader.h"

#include <cstddef>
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

// A record reader, which the driver calls again and again until it reports the end of the input:
// it fills `batch` with the next accepted locations of the input, in order, and gives their
// number; fewer than the batch holds only at the end of the input (or when a read fails; the
// reader tells which). Lines it does not accept are passed over. A batch of one reads the next
// location; larger batches keep the reading loop within the reader, with the line scan inlined.
using ReadLocationBatch = std::size_t (*)(TextReader& input, std::span<NueLocation> batch);

// The constants in which norite, dacite and gneiss differ.
struct ConverterProfile {
    std::string_view programName;    // shown in the help screen
    std::string_view inputExtension; // ".grc", ".spa" or ".rdb"
    std::string_view formatWord;     // names the input format in messages
    bool tryInputNameAsGiven;        // use an input name that opens as it is, extension or not
    std::string_view helpText;       // the help screen's lines on what the program converts
    std::string_view creditLines;    // the credit block that ends the help screen
    ReadLocationBatch readLocationBatch;
};

} // namespace talverin
