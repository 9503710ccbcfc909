// What the record readers share: the reading loop, in which each line is judged once, whole,
// straight from the stream whatever its length; and, for the readers whose event lines are
// scanned field by field (SPA, RDB), the scan of a coordinate field.
#pragma once

#include "converters/common/converter_profile.h"
#include "numbers/inlining.h"
#include "numbers/masked_fields.h"
#include "numbers/number_scan.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

namespace talverin {

// The event lines scanned field by field are masked 64 characters at a time; a window begins at
// most at the line's end, so its loads stay in the reader's load room.
using MaskedEventFields = MaskedFields<4>;
static_assert(MaskedEventFields::kLoad <= TextReader::kLoadRoom, "the windows' loads stay there");

// A coordinate, from a line's fields' scanNumber: a number whose value fits single precision.
// False when no number begins there or the number is too large, which makes the line pass over.
inline bool isCoordinate(const ScannedFloat& number, float& value) {
    value = number.value;
    return number.status == NumberStatus::Value;
}

// Reads the lines that the buffer holds whole, from here on, into `batch` from `count` on, up to
// its end; gives the new count. An empty line is never an event line: runs of them are passed
// over at once.
template <class ScanLine>
std::size_t readWholeLines(TextReader& input, std::span<NueLocation> batch, std::size_t count,
                           ScanLine& scanLine) {
    TextReader::WholeLines lines = input.wholeLines();
    std::string_view text;
    while (count < batch.size() && lines.next(text)) {
        if (text.empty()) {
            lines.passEmptyLines();
            continue;
        }
        StringSource line(text, lines.readableEnd());
        const std::optional<NueLocation> location = scanLine(line);
        if (location) {
            batch[count++] = *location;
        }
    }
    input.resumeAfter(lines);
    return count;
}

// Fills `batch` with the locations of the next lines that `scanLine` accepts, as a
// ReadLocationBatch. `scanLine(line)` reads the fields of a line from `line`, a StringSource or the
// TextReader itself at the start of a line; the rest of the line is skipped. Nearly every line is
// whole in the buffer, and read there; the reader reads on when the buffer holds no further whole
// line.
template <class ScanLine>
std::size_t readAcceptedLines(TextReader& input, std::span<NueLocation> batch, ScanLine scanLine) {
    std::size_t count = 0;
    for (;;) {
        count = readWholeLines(input, batch, count, scanLine);
        if (count == batch.size()) {
            return count;
        }
        input.skipEmptyLines();
        if (!input.beginLine()) {
            return count;
        }
        if (input.lineEndsAfterAtHand() && !input.failed()) {
            continue; // whole now that the reader has read on
        }
        // A line longer than the block, or the last line and without a line end: read through
        // the reader.
        const std::optional<NueLocation> location = scanLine(input);
        input.endLine(); // whatever follows the last needed field is not looked at
        if (input.failed()) {
            return count; // a line cut short by a read error is not used
        }
        if (location) {
            batch[count++] = *location;
        }
    }
}

// The one place where a reader's tier is chosen, for the readers that scan a line field by field:
// a line whole in the reader's buffer is read by the fast tier (MaskedEventFields), a line read
// through the reader by the character tier. Bound to `auto&&`, so that the fields live as long as
// the line's scan.
template <class Source>
inline auto fieldsOf(Source& line) {
    if constexpr (std::is_same_v<Source, StringSource>) {
        return MaskedEventFields(line);
    } else {
        return CharacterFields<Source>(line);
    }
}

} // namespace talverin
