// The conversion report, which --report prints after a conversion's "- done": what became of every
// line of the input, the range of the points written, the coordinates that the points file's six
// significant digits round, and the bytes that a Ctrl-Z left unread.
#pragma once

#include "converters/common/converter_profile.h"
#include "converters/common/line_tally.h"
#include "numbers/decimal_to_single.h"
#include "numbers/number_format.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>

namespace talverin {

// The smallest and largest of one coordinate of the points written.
struct CoordinateRange {
    float smallest = std::numeric_limits<float>::infinity();
    float largest = -std::numeric_limits<float>::infinity();
    void widen(float value) {
        smallest = std::min(smallest, value);
        largest = std::max(largest, value);
    }
};

// The single-precision value that `decimal` reads back as, by a reader's rounding.
float readBackSlowly(const WrittenDecimal& decimal);

// Whether `decimal`, the text written for `value`, reads back as `value` in single precision: in
// one step where its power of ten is exact in single precision (its six digits always are), as
// for nearly every coordinate, else by readBackSlowly.
inline bool readsBackAs(float value, const WrittenDecimal& decimal) {
    static_assert(kDigitsWritten <= 7, "the written digits are exact in single precision");
    if (kSingleScales.holds(decimal.exponent)) {
        return roundInOneStep(decimal.digits, decimal.exponent, decimal.negative) == value;
    }
    return readBackSlowly(decimal) == value;
}

// The decimals that a points-file line writes for its coordinates: north, up, east.
using PointDecimals = std::array<WrittenDecimal, 3>;

class ConversionReport {
public:
    // The reader's tally of the lines.
    LineTally& lines() { return lines_; }
    const LineTally& lines() const { return lines_; }

    // Notes the points of a batch, which the points file gets: their ranges.
    void pointsWritten(std::span<const NueLocation> points) {
        for (const NueLocation& point : points) {
            north_.widen(point.north);
            up_.widen(point.up);
            east_.widen(point.east);
        }
        points_ += points.size();
    }

    // Notes the decimals written for `point`, from line `line`: whether the points file's text
    // gives each coordinate back.
    void pointText(const NueLocation& point, const PointDecimals& decimals, std::uint64_t line) {
        const bool north = readsBackAs(point.north, decimals[0]);
        const bool up = readsBackAs(point.up, decimals[1]);
        const bool east = readsBackAs(point.east, decimals[2]);
        if (!(north && up && east)) {
            noteRounded(point, decimals, {!north, !up, !east}, line);
        }
    }

    // A Ctrl-Z ended the input, with `bytesAfter` bytes of the file behind it.
    void endedByCtrlZ(std::uint64_t bytesAfter) { bytesAfterCtrlZ_ = bytesAfter; }

    std::uint64_t pointsWritten() const { return points_; }

    // The report's lines, each with its line end; `missingFields` names what a line without the
    // format's fields lacks.
    std::string text(std::string_view missingFields) const;

private:
    // A point of which the coordinates marked `rounded` do not read back.
    void noteRounded(const NueLocation& point, const PointDecimals& decimals,
                     const std::array<bool, 3>& rounded, std::uint64_t line);

    LineTally lines_;
    std::uint64_t points_ = 0;
    CoordinateRange north_;
    CoordinateRange up_;
    CoordinateRange east_;
    std::uint64_t roundedCoordinates_ = 0;
    double largestRounding_ = 0.0;
    LineList roundedLines_;
    std::optional<std::uint64_t> bytesAfterCtrlZ_;
};

// "1 point" or "3 points": `count` and the noun, in the plural unless the count is one.
std::string counted(std::uint64_t count, std::string_view singular, std::string_view plural);

} // namespace talverin
