/*
 * Turns what a conversion has gathered into the report's text, and measures how far the written
 * coordinates stray from the points. ConversionReport::pointText checks a point's decimals, with
 * readBackSlowly for exponents outside the one-step range, and passes a point that does not read
 * back on to noteRounded. The line counts come from the LineTally, the ranges from pointsWritten.
 * ConversionReport::text only reads this state, so it tells the whole story only after the last
 * batch and, if there was one, the Ctrl-Z have been noted.
 */
#include "converters/common/conversion_report.h"

#include "numbers/decimal_to_single.h"
#include "numbers/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace talverin {
namespace {

std::string numberText(float value) {
    char text[kMaxFormattedLength];
    return {text, formatNumber(text, value)};
}

// 24 characters hold the longest 64-bit count, which has 20 digits. No terminating zero is
// written: the string is built from start and end.
std::string wholeText(std::uint64_t count) {
    char text[24];
    return {text, std::to_chars(text, text + sizeof text, count).ptr};
}

// As "%.2g" writes it.
std::string twoDigitText(double value) {
    char text[32];
    return {text,
            std::to_chars(text, text + sizeof text, value, std::chars_format::general, 2).ptr};
}

// The text of (-1 if negative) * digits * 10^exponent, for the exact conversions.
std::string decimalText(const WrittenDecimal& decimal) {
    // The sign stays out of the text, so both callers apply decimal.negative themselves. Digits
    // 123456 with exponent -2 give "123456e-2".
    return wholeText(decimal.digits) + "e" + std::to_string(decimal.exponent);
}

// The name of a reason a line passes over, for one line or for several.
struct ReasonName {
    std::string_view singular;
    std::string_view plural;
    std::string_view rest; // after the noun
};

// By LineVerdict; the Event entry is never named, and a line without the format's fields lacks
// what the profile says.
constexpr ReasonName kReasonNames[kLineVerdicts] = {
    {"", "", ""},
    {"blank line", "blank lines", ""},
    {"comment line", "comment lines", ""},
    {"line", "lines", " without \":\" in columns 1 to 20"},
    {"line", "lines", ""},
    {"line", "lines", " with a coordinate beyond single precision"},
    {"line", "lines", " with a value of 99900 or more"},
};

std::string reasonLine(LineVerdict why, const LineList& lines, std::string_view missingFields) {
    // The verdict's numeric value picks the row, so the table's rows must stand in the order of
    // the LineVerdict enumerators.
    const ReasonName& name = kReasonNames[static_cast<std::size_t>(why)];
    std::string text = "  - " + counted(lines.count(), name.singular, name.plural);
    if (why == LineVerdict::NoEventFields) {
        text += ' ';
        text += missingFields;
    } else {
        text += name.rest;
    }
    return text + " " + lines.describe() + "\n";
}

std::string rangeText(std::string_view name, const CoordinateRange& range) {
    return std::string(name) + " " + numberText(range.smallest) + " to " +
           numberText(range.largest);
}

} // namespace

// Zero takes the plural too: "0 points".
std::string counted(std::uint64_t count, std::string_view singular, std::string_view plural) {
    return wholeText(count) + " " + std::string(count == 1 ? singular : plural);
}

// Keeps named_ sorted, holding the smallest lines. count_ must not yet include the new line, since
// it tells how many entries are filled. Once the array is full, `line` must be smaller than the
// largest entry, or there is no place for it. If three fitted and 3, 7, 9 stood there, 5 would
// leave 3, 5, 7.
void LineList::name(std::uint64_t line) {
    const std::size_t named = std::min<std::uint64_t>(count_, kNamed);
    auto end = named_.begin() + static_cast<std::ptrdiff_t>(named);
    const auto place = std::upper_bound(named_.begin(), end, line);
    if (named == kNamed) {
        --end; // the largest gives way
    }
    // Moving from the back keeps the overlapping entries from overwriting one another.
    std::move_backward(place, end, end + 1);
    *place = line;
}

std::string LineList::describe() const {
    if (count_ == 0) {
        return {};
    }
    const std::size_t named = std::min<std::uint64_t>(count_, kNamed);
    std::string text = count_ == 1 ? "(line " : "(lines ";
    for (std::size_t i = 0; i < named; ++i) {
        text += (i == 0 ? "" : ", ") + wholeText(named_[i]);
    }
    // Lines beyond the named ones are known only by their number.
    if (count_ > kNamed) {
        text += " and " + wholeText(count_ - kNamed) + " more";
    }
    return text + ")";
}

std::uint64_t LineTally::linesPassedOver() const {
    std::uint64_t passed = 0;
    for (const LineList& reason : reasons_) {
        passed += reason.count();
    }
    return passed;
}

float readBackSlowly(const WrittenDecimal& decimal) {
    const ScannedFloat single =
        roundDecimal(decimal.digits, decimal.exponent, decimal.negative, [&] {
            // The exact text is built only if roundDecimal calls for it.
            const std::string text = decimalText(decimal);
            return roundTextExactly(text.data(), text.data() + text.size(), decimal.negative);
        });
    // A written finite value always reads back as one.
    return single.value;
}

// The decimal's own value, in double precision: exact to far more digits than the report shows.
double valueOf(const WrittenDecimal& decimal) {
    // Scaling avoids building a text; exponents outside the table are parsed from one instead.
    if (kDoubleScales.holds(decimal.exponent)) {
        return kDoubleScales.scale(decimal.digits, decimal.exponent, decimal.negative);
    }
    const std::string text = decimalText(decimal);
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return decimal.negative ? -value : value;
}

void ConversionReport::noteRounded(const NueLocation& point, const PointDecimals& decimals,
                                   const std::array<bool, 3>& rounded, std::uint64_t line) {
    const float coordinates[] = {point.north, point.up, point.east};
    for (std::size_t i = 0; i < decimals.size(); ++i) {
        if (rounded[i]) {
            ++roundedCoordinates_;
            // The float widens to double exactly, so the difference is that of the written text. A
            // coordinate of 1234567 written as 1.23457e+06 is off by 3.
            const double difference = std::fabs(valueOf(decimals[i]) - coordinates[i]);
            largestRounding_ = std::max(largestRounding_, difference);
        }
    }
    // Added once per point, however many of its coordinates were rounded, so the report can show
    // more coordinates than lines.
    roundedLines_.add(line);
}

std::string ConversionReport::text(std::string_view missingFields) const {
    const std::uint64_t passedOver = lines_.linesPassedOver();
    std::string text = "- " + counted(lines_.linesRead(), "line", "lines") +
                       " read: " + counted(points_, "point", "points") + " written, " +
                       counted(passedOver, "line", "lines") + " passed over\n";
    // Starts past entry 0, the Event entry, which has no name to print.
    for (std::size_t index = 1; index < kLineVerdicts; ++index) {
        const auto why = static_cast<LineVerdict>(index);
        if (lines_.passedFor(why).count() > 0) {
            text += reasonLine(why, lines_.passedFor(why), missingFields);
        }
    }
    // Without points the ranges still hold their starting infinities, which must not be printed.
    if (points_ > 0) {
        text += "- points from " + rangeText("north", north_) + ", " + rangeText("up", up_) + ", " +
                rangeText("east", east_) + "\n";
    }
    if (roundedCoordinates_ > 0) {
        text += "- " + counted(roundedCoordinates_, "coordinate", "coordinates") +
                " rounded to the points file's six significant digits, by up to " +
                twoDigitText(largestRounding_) + " " + roundedLines_.describe() + "\n";
    }
    if (bytesAfterCtrlZ_ && *bytesAfterCtrlZ_ > 0) {
        // The Ctrl-Z stands in the last line read when that line ended with the input.
        const std::uint64_t line = lines_.linesRead() + (lines_.lastLineIsUnended() ? 0 : 1);
        text += "- a Ctrl-Z ended the input in line " + wholeText(line) + "; " +
                counted(*bytesAfterCtrlZ_, "byte", "bytes") + " after it " +
                (*bytesAfterCtrlZ_ == 1 ? "was" : "were") + " not read\n";
    }
    return text;
}

} // namespace talverin
