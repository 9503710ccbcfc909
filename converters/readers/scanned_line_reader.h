// What the record readers share: the reading loop, in which each line is judged once, whole,
// straight from the stream whatever its length; and, for the readers whose event lines are
// scanned field by field (SPA, RDB), the scan of a coordinate field.
#pragma once

#include "converters/common/converter_profile.h"
#include "numbers/masked_line.h"
#include "numbers/number_scan.h"

#include <optional>
#include <type_traits>

namespace talverin {

// A line whole in the reader's buffer is scanned in place: the scanners' widest load from any
// place in it must stay within the buffer's load room.
static_assert(kInPlaceLoad <= TextReader::kLoadRoom, "the scanners' loads stay in the room");

// The event lines scanned field by field are masked 64 characters at a time (MaskedLine); a
// window begins at most at the line's end, so its loads stay in the room too.
using MaskedEventLine = MaskedLine<4>;
static_assert(MaskedEventLine::kLoad <= TextReader::kLoadRoom, "the windows' loads stay there");

// The fields of a line: a line in the reader's buffer through the masks of its characters
// (MaskedEventLine), any other source as it is. Bound to `auto&&`, so that the masks live as long
// as the line's scan.
template <class Source>
TALVERIN_INLINE decltype(auto) fieldsOf(Source& line) {
    if constexpr (std::is_same_v<Source, StringSource>) {
        return MaskedEventLine(line);
    } else {
        return (line);
    }
}

// Reads a coordinate: a number whose value fits single precision. False when no number begins
// here or the number overflows, which makes the line pass over.
template <class Source>
TALVERIN_INLINE bool scanCoordinate(Source& source, float& value) {
    ScannedFloat number = scanFloat(source);
    value = number.value;
    return number.status == NumberStatus::Value;
}

// Skips `count` numbers whose values are not used, checking only their form.
template <class Source>
TALVERIN_INLINE bool skipFloats(Source& source, int count) {
    for (int i = 0; i < count; ++i) {
        if (!skipFloat(source)) {
            return false;
        }
    }
    return true;
}

// Yields the location of the first line from here on that `scanLine` accepts, or nothing at the
// end of the input. `scanLine(input)` reads the fields of the current line from the stream; the
// rest of the line is skipped. A line cut short by a read error is not used.
// An empty line is never an event line: runs of them are passed over at once.
template <class ScanLine>
std::optional<NueLocation> readFirstAcceptedLine(TextReader& input, ScanLine scanLine) {
    for (input.skipEmptyLines(); input.beginLine(); input.skipEmptyLines()) {
        std::optional<NueLocation> location;
        if (input.lineEndsAfterAtHand()) {
            // The whole line is in the buffer: nearly always.
            StringSource line(input.atHand(), input.readableEnd());
            location = scanLine(line);
        } else {
            location = scanLine(input);
        }
        input.endLine(); // whatever follows the last needed field is not looked at
        if (input.failed()) {
            return std::nullopt;
        }
        if (location) {
            return location;
        }
    }
    return std::nullopt;
}

} // namespace talverin
