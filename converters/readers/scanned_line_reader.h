// What the record readers share: the reading loop, in which each line is judged once, whole,
// straight from the stream whatever its length; and, for the readers whose event lines are
// scanned field by field (SPA, RDB), the scan of a coordinate field.
#pragma once

#include "converters/common/converter_profile.h"
#include "numbers/masked_line.h"
#include "numbers/number_scan.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

namespace talverin {

// The event lines scanned field by field are masked 64 characters at a time (MaskedLine); a
// window begins at most at the line's end, so its loads stay in the reader's load room.
using MaskedEventLine = MaskedLine<4>;
static_assert(MaskedEventLine::kLoad <= TextReader::kLoadRoom, "the windows' loads stay there");

// The fields of a line: a line in the reader's buffer through the masks of its characters
// (MaskedEventLine), any other source as it is. Bound to `auto&&`, so that the masks live as long
// as the line's scan.
template <class Source>
inline decltype(auto) fieldsOf(Source& line) {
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

// Skips `count` fields with `skipField`, as long as each is there.
template <class Source, class SkipField>
inline bool skipFields(Source& source, int count, SkipField skipField) {
    for (int i = 0; i < count; ++i) {
        if (!skipField(source)) {
            return false;
        }
    }
    return true;
}

// Skips `count` words (a MaskedLine has its own, which finds them at once).
template <class Source>
inline bool skipWords(Source& source, int count) {
    return skipFields(source, count, [](Source& field) { return skipWord(field); });
}

// Whether a word follows, for a line's last field (a MaskedLine has its own, which does not look
// for the word's end); the place afterwards is left unspecified.
template <class Source>
inline bool wordFollows(Source& source) {
    return skipWord(source);
}

// Skips `count` numbers whose values are not used, checking only their form.
template <class Source>
inline bool skipFloats(Source& source, int count) {
    return skipFields(source, count, [](Source& field) { return skipFloat(field); });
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

} // namespace talverin
