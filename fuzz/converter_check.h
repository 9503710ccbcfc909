// The fuzz check shared by the three record readers: the input is an event file, read through the
// text-stream layer and converted by the conversion driver.
#pragma once

#include "converters/common/converter_profile.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace talverin::fuzzing {

struct ReaderUnderTest {
    std::string_view formatWord;
    ReadLocationBatch readLocationBatch;
    TallyLocationBatch tallyLocationBatch;
    // Judges one line given whole as a string, without its line end.
    std::optional<NueLocation> (*judgeLine)(std::string_view line);
    // Checks what the format promises of every location it yields from `line`.
    void (*checkLocation)(std::string_view line, const NueLocation& location) = nullptr;
    // An independent reading of a line: what the judge must give for it, or nothing when that
    // reading cannot tell.
    std::optional<std::optional<NueLocation>> (*readIndependently)(std::string_view line) = nullptr;
};

// The first byte of the input chooses how to read it, the rest is the event file:
//   bits 0-5  the size of the reader's blocks for the stream pass, 16 to 79 bytes, so that lines,
//             line ends and fields fall across block boundaries;
//   bits 6-7  the -t offset of the conversion, from none to one that carries coordinates beyond
//             single precision.
// The invariants:
//   - the reader yields, in order, exactly the locations that its line judge gives for the lines of
//     the file as text mode splits them, whatever the block size, and the read ends without error;
//   - every location is finite and passes the format's own check, and the judge gives what the
//     independent reading of the line gives, where it can tell;
//   - the conversion succeeds, and its points file holds one line per location, formatted as C's
//     printf("%g %g %g") formats the shifted location, with the platform's line end; a location
//     that the offset carries beyond single precision has no line.
void checkConversion(const ReaderUnderTest& reader, const std::uint8_t* data, std::size_t size);

} // namespace talverin::fuzzing
