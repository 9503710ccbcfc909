#include "converters/readers/mp250_reader.h"

#include "converters/readers/scanned_line_reader.h"
#include "numbers/character_masks.h"
#include "numbers/masked_fields.h"
#include "numbers/number_scan.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>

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

// The coordinate field, 22 characters at most, is masked once, in two blocks.
using MaskedField = MaskedFields<2>;
static_assert(MaskedField::kWidth >= kMp250JudgedColumns - kFieldFirstColumn + 1,
              "the whole field lies in one window");

// A coordinate, from the field's scanNumber: a number below the limit.
inline bool isMp250Coordinate(const ScannedFloat& number, float& value) {
    value = number.value;
    return number.status == NumberStatus::Value && value < kCoordinateLimit;
}

// Reads the three coordinates of the field.
std::optional<NueLocation> scanMp250Field(std::string_view field, const char* readableEnd) {
    MaskedField fields(StringSource(field, readableEnd));
    float east = 0.0f;
    float north = 0.0f;
    float depth = 0.0f;
    if (isMp250Coordinate(fields.scanNumber(), east) &&
        isMp250Coordinate(fields.scanNumber(), north) &&
        isMp250Coordinate(fields.scanNumber(), depth)) {
        return NueLocation{north, -depth, east};
    }
    return std::nullopt;
}

// Judges a line by its first columns. A line too short for the field, a comment line or one
// without a ':' in columns 1-20 is passed over, as is one whose field does not begin with three
// coordinates.
inline std::optional<NueLocation> judgeMp250Line(std::string_view columns,
                                                 const char* readableEnd) {
    columns = columns.substr(0, kMp250JudgedColumns);
    if (columns.size() < kFieldFirstColumn || columns.front() == '*' || !hasColon(columns.data())) {
        return std::nullopt;
    }
    return scanMp250Field(columns.substr(kFieldFirstColumn - 1), readableEnd);
}

} // namespace

std::optional<NueLocation> parseMp250Line(std::string_view columns) {
    // The window over the field loads bytes past the columns: they are copied into a buffer with
    // that room.
    char buffer[kMp250JudgedColumns + MaskedField::kLoad] = {};
    columns = columns.substr(0, kMp250JudgedColumns);
    std::copy(columns.begin(), columns.end(), buffer);
    return judgeMp250Line({buffer, columns.size()}, buffer + sizeof buffer);
}

namespace {

// Gathers the first columns of a line that crosses the end of the reader's block.
template <class Source>
std::optional<NueLocation> judgeFirstColumns(Source& line) {
    char columns[kMp250JudgedColumns];
    std::size_t length = 0;
    for (int c = line.peek(); length < kMp250JudgedColumns && c != kEndOfText; c = line.peek()) {
        columns[length++] = static_cast<char>(c);
        line.advance();
    }
    return parseMp250Line({columns, length});
}

} // namespace

std::size_t readMp250LocationBatch(TextReader& input, std::span<NueLocation> batch) {
    return readAcceptedLines(input, batch, [](auto& line) {
        std::string_view atHand = line.atHand();
        if constexpr (std::is_same_v<decltype(line), StringSource&>) {
            return judgeMp250Line(atHand, line.readableEnd());
        } else if (atHand.size() >= kMp250JudgedColumns || line.lineEndsAfterAtHand()) {
            return parseMp250Line(atHand);
        }
        return judgeFirstColumns(line);
    });
}

} // namespace talverin
