#include "converters/readers/mp250_reader.h"

#include "converters/readers/scanned_line_reader.h"
#include "numbers/character_masks.h"
#include "numbers/masked_fields.h"
#include "numbers/number_scan.h"

#include <algorithm>
#include <cstddef>

namespace talverin {
namespace {

constexpr std::size_t kColonColumns = 20;     // a ":" in columns 1 to 20 marks an event line
constexpr std::size_t kFieldFirstColumn = 20; // the coordinate field is columns 20 to 41
constexpr float kCoordinateLimit = 99900.0f;  // coordinates must be strictly below it

// Whether columns 1 to 20 of a line of at least 20 columns hold a ':': as two overlapping runs of
// sixteen (columns 1-16 and 5-20), which need no mask for the columns past 20.
inline bool hasColon(const char* line) {
    constexpr std::size_t kSecondRun = kColonColumns - kMaskedCharacters;
    return (maskOf(':', line, kMaskedCharacters) |
            maskOf(':', line + kSecondRun, kMaskedCharacters)) != 0;
}

// MP250 lines are read through the mask tier alone: the coordinate field, 22 characters at most,
// is masked once, in two blocks. A line read through the reader has its first columns copied into
// a buffer with load room (judgeCopiedColumns).
using MaskedField = MaskedFields<2>;
static_assert(MaskedField::kWidth >= kMp250JudgedColumns - kFieldFirstColumn + 1,
              "the whole field lies in one window");

bool isBlankText(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return isWhiteSpace(static_cast<unsigned char>(c)); });
}

// Whether the rest of a line whole in the block is white space, for whyNoEventLine. Held by value,
// so that the reading loop hands it over in registers.
struct BlankText {
    std::string_view rest;
    bool operator()() const { return isBlankText(rest); }
};

// Why a line that is too short for the field, a comment line or one without a ':' in columns 1-20
// is no event line, by the first of these that applies: blank, a comment, no ':' in columns 1-20,
// no field. `restIsBlank()` tells whether the line is white space past `columns`, its first ones;
// it is asked only when the columns are.
template <class RestIsBlank>
LineVerdict whyNoEventLine(std::string_view columns, RestIsBlank restIsBlank) {
    if (isBlankText(columns)) {
        return restIsBlank() ? LineVerdict::Blank : LineVerdict::NoEventMark;
    }
    if (columns.front() == '*') {
        return LineVerdict::Comment;
    }
    if (columns.substr(0, kColonColumns).find(':') == std::string_view::npos) {
        return LineVerdict::NoEventMark;
    }
    return LineVerdict::NoEventFields;
}

// Judges a line by its first columns (at most kMp250JudgedColumns of them). A line too short for
// the field, a comment line or one without a ':' in columns 1-20 is passed over, as is one whose
// field does not begin with three coordinates, east, north and depth: each must be a number that
// fits single precision, and below the limit. Without kTellsWhy, a line passed over for any reason
// but its field's is told as one without the ':', and a coordinate too large for single precision
// as a missing one. Forced inline: without it GCC norite passed-over +24% (+4.3 M instructions),
// typical +2.6% (+3.0 M); clang the same counts (and called, passed-over +19%, typical +1.0%).
template <bool kTellsWhy, class RestIsBlank>
TALVERIN_INLINE JudgedLine judgeColumns(std::string_view columns, const char* readableEnd,
                                        RestIsBlank restIsBlank) {
    if (columns.size() < kFieldFirstColumn || columns.front() == '*' || !hasColon(columns.data())) {
        if constexpr (kTellsWhy) {
            return JudgedLine::passed(whyNoEventLine(columns, restIsBlank));
        }
        return JudgedLine::passed(LineVerdict::NoEventMark);
    }
    MaskedField field(StringSource(columns.substr(kFieldFirstColumn - 1), readableEnd));
    CoordinateJudge<kTellsWhy> coordinates;
    float east = 0.0f;
    float north = 0.0f;
    float depth = 0.0f;
    if (!(coordinates.take(field.scanNumber(), east) &&
          coordinates.take(field.scanNumber(), north) &&
          coordinates.take(field.scanNumber(), depth))) {
        return JudgedLine::passed(LineVerdict::NoEventFields);
    }
    const JudgedLine judged = coordinates.verdict({north, -depth, east});
    if (judged.verdict == LineVerdict::Event &&
        std::max({east, north, depth}) >= kCoordinateLimit) {
        return JudgedLine::passed(LineVerdict::AtCoordinateLimit);
    }
    return judged;
}

// The same for a line whose columns stand where nothing may be loaded past them: they are copied
// into a buffer with that room.
template <bool kTellsWhy, class RestIsBlank>
JudgedLine judgeCopiedColumns(std::string_view columns, RestIsBlank restIsBlank) {
    char buffer[kMp250JudgedColumns + MaskedField::kLoad] = {};
    columns = columns.substr(0, kMp250JudgedColumns);
    std::copy(columns.begin(), columns.end(), buffer);
    return judgeColumns<kTellsWhy>({buffer, columns.size()}, buffer + sizeof buffer, restIsBlank);
}

// A line read through the reader: one that crosses the end of the reader's block, or the last.
// Its first columns are gathered first where the block does not hold them all.
template <bool kTellsWhy, class Source>
JudgedLine judgeThroughReader(Source& line) {
    const auto restIsBlank = [&line] {
        skipWhiteSpace(line);
        return line.peek() == kEndOfText;
    };
    const std::string_view atHand = line.atHand();
    if (atHand.size() >= kMp250JudgedColumns || line.lineEndsAfterAtHand()) {
        const std::string_view columns = atHand.substr(0, kMp250JudgedColumns);
        return judgeCopiedColumns<kTellsWhy>(columns, [&] {
            line.advance(columns.size());
            return restIsBlank();
        });
    }
    char columns[kMp250JudgedColumns];
    std::size_t length = 0;
    for (int c = line.peek(); length < kMp250JudgedColumns && c != kEndOfText; c = line.peek()) {
        columns[length++] = static_cast<char>(c);
        line.advance();
    }
    return judgeCopiedColumns<kTellsWhy>({columns, length}, restIsBlank);
}

// Every MP250 line through the mask tier (see MaskedField). The lambda for a line whole in the
// block is forced inline: without it GCC norite passed-over +31% (+5.5 M instructions), typical
// +2.6% (+3.0 M); clang the same counts.
template <class Tally>
std::size_t readMp250Lines(TextReader& input, std::span<NueLocation> batch, Tally& tally) {
    return readAcceptedLines(
        input, batch,
        [](const StringSource& line) TALVERIN_INLINE_LAMBDA {
            const std::string_view text = line.atHand();
            const std::string_view columns = text.substr(0, kMp250JudgedColumns);
            return judgeColumns<Tally::kTellsWhy>(columns, line.readableEnd(),
                                                  BlankText{text.substr(columns.size())});
        },
        [](LineCharacters& line) { return judgeThroughReader<Tally::kTellsWhy>(line); }, tally);
}

} // namespace

std::optional<NueLocation> parseMp250Line(std::string_view columns) {
    return judgeCopiedColumns<false>(columns, [] { return true; }).event();
}

std::size_t readMp250LocationBatch(TextReader& input, std::span<NueLocation> batch) {
    NoTally tally;
    return readMp250Lines(input, batch, tally);
}

std::size_t tallyMp250LocationBatch(TextReader& input, std::span<NueLocation> batch,
                                    LineTally& tally) {
    return readMp250Lines(input, batch, tally);
}

} // namespace talverin
