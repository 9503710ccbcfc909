// What the record readers share: the reading loop, in which each line is judged once, whole,
// straight from the stream whatever its length; and, for the readers whose event lines are
// scanned field by field (SPA, RDB), the scan of a coordinate field.
#pragma once

#include "converters/common/converter_profile.h"
#include "converters/common/line_tally.h"
#include "numbers/inlining.h"
#include "numbers/masked_fields.h"
#include "numbers/number_scan.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace talverin {

// The mask tier's fields of an event line whole in the block, for the readers that scan a line
// field by field: masked 64 characters at a time; a window begins at most at the line's end, so
// its loads stay in the reader's load room.
using MaskedEventFields = MaskedFields<4>;
static_assert(LoadsWithinRoom<MaskedEventFields::kLoad>, "the windows' loads stay there");

// The coordinates of a line, from its fields' scanNumber: each must be a number that fits single
// precision. With kTellsWhy they are judged as the report tells it: each must have the form of a
// number, and only then do their values count, so that a line whose fields are missing is told as
// such even when an earlier coordinate is too large. Without it, the first coordinate that is none
// ends the line's scan.
template <bool kTellsWhy>
class CoordinateJudge {
public:
    // Takes one coordinate into `value`; false when the line's scan ends here.
    bool take(const ScannedFloat& number, float& value) {
        value = number.value;
        if constexpr (kTellsWhy) {
            beyondSingle_ |= number.status == NumberStatus::Overflow;
            return number.status != NumberStatus::NoNumber;
        }
        return number.status == NumberStatus::Value;
    }
    // The verdict on a line whose every field was there: a coordinate too large for single
    // precision makes it pass over.
    JudgedLine verdict(const NueLocation& location) const {
        return beyondSingle_ ? JudgedLine::passed(LineVerdict::BeyondSingle)
                             : JudgedLine{location, LineVerdict::Event};
    }

private:
    bool beyondSingle_ = false;
};

// The verdict on the words that begin a line, for a reader whose lines begin with words, from the
// fields' skipLeadingWords: Event when they are there. A line without its first word is blank; a
// tally that tells nothing needs only to know that the line is none of the format's, and does not
// have the first word read alone (kTellsWhy, skipLeadingWords' `firstAlone`).
constexpr LineVerdict verdictOn(LeadingWords words) {
    switch (words) {
    case LeadingWords::All:
        return LineVerdict::Event;
    case LeadingWords::None:
        return LineVerdict::Blank;
    case LeadingWords::Some:
        break;
    }
    return LineVerdict::NoEventFields;
}

// Takes one line's verdict into `batch` from `count` on, and tells the tally.
template <class Tally>
inline void takeVerdict(const JudgedLine& judged, std::span<NueLocation> batch, std::size_t& count,
                        Tally& tally) {
    if (judged.verdict == LineVerdict::Event) {
        tally.event(count);
        batch[count++] = judged.location;
    } else {
        tally.passed(judged.verdict);
    }
}

// Reads the lines that the buffer holds whole, from here on, into `batch` from `count` on, up to
// its end; gives the new count. An empty line is never an event line: runs of them are passed
// over at once, unless the tally counts each.
template <class ScanLine, class Tally>
std::size_t readWholeLines(TextReader& input, std::span<NueLocation> batch, std::size_t count,
                           ScanLine& scanLine, Tally& tally) {
    WholeLines lines(input);
    std::string_view text;
    while (count < batch.size() && lines.next(text)) {
        if (text.empty()) {
            tally.passed(LineVerdict::Blank);
            if constexpr (!Tally::kTellsWhy) {
                lines.passEmptyLines();
            }
            continue;
        }
        StringSource line(text, lines.readableEnd());
        takeVerdict(scanLine(line), batch, count, tally);
    }
    input.resumeAt(lines.stop());
    return count;
}

// Fills `batch` with the locations of the next lines that the scans accept, as a
// ReadLocationBatch, and tells `tally` what became of every line. Each scan judges a line and
// gives a JudgedLine; the rest of the line is skipped. Nearly every line is whole in the buffer,
// and `scanWholeLine(line)` judges it from `line`, a StringSource over it (with load room behind
// it); the reader reads on when the buffer holds no further whole line, and
// `scanReaderLine(characters)` judges a line that stays longer than the block, or the last one,
// through its characters (LineCharacters).
template <class ScanWholeLine, class ScanReaderLine, class Tally>
std::size_t readAcceptedLines(TextReader& input, std::span<NueLocation> batch,
                              ScanWholeLine scanWholeLine, ScanReaderLine scanReaderLine,
                              Tally& tally) {
    LineCharacters characters(input);
    std::size_t count = 0;
    for (;;) {
        count = readWholeLines(input, batch, count, scanWholeLine, tally);
        if (count == batch.size()) {
            return count;
        }
        if constexpr (!Tally::kTellsWhy) {
            characters.skipEmptyLines();
        }
        if (!characters.beginLine()) {
            return count;
        }
        if (characters.lineEndsAfterAtHand() && !input.failed()) {
            continue; // whole now that the reader has read on
        }
        // A line longer than the block, or the last line and without a line end: read through
        // its characters.
        const JudgedLine judged = scanReaderLine(characters);
        // Whatever follows the last needed field is not looked at.
        const bool ended = characters.endLine();
        if (input.failed()) {
            return count; // a line cut short by a read error is not used
        }
        if (!ended) {
            tally.lastLineUnended();
        }
        takeVerdict(judged, batch, count, tally);
    }
}

} // namespace talverin
