// An independent reading of the event lines that are scanned field by field (SPA, RDB), for their
// fuzz targets: the line split into fields at C white space, and each number field read with the
// C library's strtof. It judges only the lines whose fields it can read whole that way; a field
// that holds a number with something glued to it ("1.5-2.25", "17.5" for a whole number, "0x10")
// is read by the formats' own rules for what follows a number, and makes the line undecided.
#pragma once

#include "converters/common/converter_profile.h"
#include "fuzz/support/fuzz_support.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talverin::fuzzing {

// What each field of an event line is, in order.
enum class FieldRole {
    Word,   // any characters
    Number, // a number whose value is not used
    North,  // the coordinates: numbers that must fit single precision
    East,
    Depth,
    WholeNumber, // an optional sign and digits
};

// One field read on its own.
enum class FieldReading {
    Number,   // the whole field is one number
    NoNumber, // no number begins the field
    Unclear,  // a number with something glued to it
};

inline std::vector<std::string> splitAtCWhiteSpace(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    while (at < line.size()) {
        for (; at < line.size() && isCSpace(line[at]); ++at) {
        }
        const std::size_t start = at;
        for (; at < line.size() && !isCSpace(line[at]); ++at) {
        }
        if (at > start) {
            fields.emplace_back(line.substr(start, at - start));
        }
    }
    return fields;
}

// A field is a number when strtof reads all of it and it holds only the characters of decimal
// numbers; none begins it when strtof reads no decimal digit (nothing, inf or nan).
inline FieldReading readNumber(const std::string& field, float& value) {
    char* end = nullptr;
    value = std::strtof(field.c_str(), &end);
    const std::string_view read(field.c_str(), static_cast<std::size_t>(end - field.c_str()));
    if (read.find_first_of("0123456789") == std::string_view::npos) {
        return FieldReading::NoNumber;
    }
    const bool decimal = field.find_first_not_of("0123456789.+-eE") == std::string::npos;
    return decimal && read.size() == field.size() ? FieldReading::Number : FieldReading::Unclear;
}

inline FieldReading readWholeNumber(const std::string& field) {
    const std::size_t digits = field[0] == '+' || field[0] == '-' ? 1 : 0;
    if (digits == field.size() || field[digits] < '0' || field[digits] > '9') {
        return FieldReading::NoNumber;
    }
    return field.find_first_not_of("0123456789", digits) == std::string::npos
               ? FieldReading::Number
               : FieldReading::Unclear;
}

// The location a line with fields in these roles gives, or nothing when it is no event line;
// undecided (the outer nothing) when a field is unclear.
inline std::optional<std::optional<NueLocation>>
readSplitLine(std::string_view line, const std::vector<FieldRole>& roles) {
    const std::vector<std::string> fields = splitAtCWhiteSpace(line);
    NueLocation location;
    for (std::size_t i = 0; i < roles.size(); ++i) {
        if (i == fields.size()) {
            return std::optional<NueLocation>{}; // too few fields
        }
        float value = 0.0f;
        FieldReading reading = FieldReading::Number;
        if (roles[i] == FieldRole::WholeNumber) {
            reading = readWholeNumber(fields[i]);
        } else if (roles[i] != FieldRole::Word) {
            reading = readNumber(fields[i], value);
        }
        if (reading == FieldReading::Unclear) {
            return std::nullopt;
        }
        const bool coordinate = roles[i] == FieldRole::North || roles[i] == FieldRole::East ||
                                roles[i] == FieldRole::Depth;
        if (reading == FieldReading::NoNumber || (coordinate && std::isinf(value))) {
            return std::optional<NueLocation>{};
        }
        location.north = roles[i] == FieldRole::North ? value : location.north;
        location.east = roles[i] == FieldRole::East ? value : location.east;
        location.up = roles[i] == FieldRole::Depth ? -value : location.up;
    }
    return std::optional<NueLocation>{location};
}

} // namespace talverin::fuzzing
