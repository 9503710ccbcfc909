// The conversion report, which --report prints after a conversion's "- done": what became of every
// line of the input, the range of the points written, the coordinates that the points file's six
// significant digits round, and the bytes that a Ctrl-Z left unread.
#pragma once

#include "converters/common/converter_profile.h"
#include "converters/common/line_tally.h"

#include <cstdint>
#include <optional>
#include <string>

namespace talverin {

// The smallest and largest of one coordinate of the points written.
struct CoordinateRange {
    float smallest = 0.0f;
    float largest = 0.0f;
};

class ConversionReport {
public:
    // The reader's tally of the lines.
    LineTally& lines() { return lines_; }
    const LineTally& lines() const { return lines_; }

    // Notes a point written to the points file, from line `line`: the ranges, and which of its
    // coordinates the file's text does not give back.
    void pointWritten(const NueLocation& point, std::uint64_t line);

    // A Ctrl-Z ended the input, with `bytesAfter` bytes of the file behind it.
    void endedByCtrlZ(std::uint64_t bytesAfter) { bytesAfterCtrlZ_ = bytesAfter; }

    std::uint64_t pointsWritten() const { return points_; }

    // The report's lines, each with its line end; `missingFields` names what a line without the
    // format's fields lacks.
    std::string text(std::string_view missingFields) const;

private:
    void noteRounding(float written, bool& rounded);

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

// How a text file reads the written text of `value` back: the single-precision value, and the
// text's own value (in double precision, exact to far more digits than the report shows).
struct ReadBack {
    float single;
    double exact;
};
ReadBack readBackWritten(float value);

} // namespace talverin
