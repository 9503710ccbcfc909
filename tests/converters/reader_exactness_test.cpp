// Every reader rounds its coordinates as the C library does: on random numbers and on numbers at
// and beside the halfway point between two neighbouring floats, written with 9 to 30 significant
// digits. Each file is read in large blocks, so that its lines are read in the reader's buffer,
// and in small ones, so that they are read character by character through the stream.
#include "converters/readers/mp250_reader.h"
#include "converters/readers/rdb_reader.h"
#include "converters/readers/spa_reader.h"
#include "location_reading.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace talverin {
namespace {

// A decimal text of `digits` significant digits near `value`, in exponent or fixed form.
std::string withDigits(double value, int digits, bool fixed) {
    char text[128];
    std::snprintf(text, sizeof text, "%.*e", digits - 1, value);
    if (fixed) {
        const int exponent = static_cast<int>(std::strtol(std::strchr(text, 'e') + 1, nullptr, 10));
        if (exponent > -8 && exponent < 30) {
            std::snprintf(text, sizeof text, "%.*f",
                          digits - 1 - exponent > 0 ? digits - 1 - exponent : 0, value);
        }
    }
    return text;
}

// The exact decimal text of a double (every double has one), in exponent form.
std::string exactText(double value) {
    char text[128];
    std::snprintf(text, sizeof text, "%.60e", value);
    std::string exact(text);
    const std::size_t mark = exact.find('e');
    std::string mantissa = exact.substr(0, mark);
    mantissa.erase(mantissa.find_last_not_of('0') + 1);
    if (mantissa.back() == '.') {
        mantissa.pop_back();
    }
    return mantissa + exact.substr(mark);
}

std::size_t significantDigits(const std::string& text) {
    std::size_t count = 0;
    bool leading = true;
    for (char c : text) {
        if (c == 'e') {
            break;
        }
        if (c >= '1' && c <= '9') {
            leading = false;
        }
        count += !leading && c >= '0' && c <= '9' ? 1 : 0;
    }
    return count;
}

// Numbers between `least` and `most` in magnitude: random ones, halfway points written exactly
// where 30 digits hold them, and texts of 9 to 30 digits beside the halfway points.
std::vector<std::string> coordinateTexts(std::mt19937_64& random, float least, float most,
                                         int count) {
    std::vector<std::string> texts;
    std::uniform_int_distribution<int> digits(9, 30);
    while (static_cast<int>(texts.size()) < count) {
        const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()) & 0x7fffffff);
        const float next = std::nextafter(value, INFINITY);
        if (!std::isfinite(next) || value < least || next >= most) {
            continue;
        }
        const double sign = random() % 2 == 0 ? 1.0 : -1.0;
        const double halfway = sign * ((static_cast<double>(value) + next) / 2);
        const bool fixed = random() % 2 == 0;
        if (const std::string exact = exactText(halfway); significantDigits(exact) <= 30) {
            texts.push_back(exact);
        }
        texts.push_back(withDigits(halfway, digits(random), fixed));
        texts.push_back(withDigits(std::nextafter(halfway, 0.0), digits(random), fixed));
        texts.push_back(
            withDigits(sign * std::uniform_real_distribution<double>(least, most)(random),
                       digits(random), fixed));
    }
    return texts;
}

float cValue(const std::string& text) {
    return std::strtof(text.c_str(), nullptr);
}

// Reads `bytes` in large and in small blocks; both must give `expected`, bit for bit.
void expectLocations(ReadLocationBatch read, const std::string& bytes,
                     const std::vector<NueLocation>& expected) {
    test_support::ScratchFolder folder;
    test_support::writeFileBytes(folder / "events", bytes);
    for (std::size_t blockSize : {std::size_t{1} << 16, std::size_t{48}}) {
        SCOPED_TRACE("blocks of " + std::to_string(blockSize));
        const std::vector<NueLocation> locations =
            readAllLocations(read, (folder / "events").string(), blockSize);
        ASSERT_EQ(locations.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(std::bit_cast<std::uint32_t>(locations[i].north),
                      std::bit_cast<std::uint32_t>(expected[i].north))
                << "line " << i + 1;
            ASSERT_EQ(std::bit_cast<std::uint32_t>(locations[i].up),
                      std::bit_cast<std::uint32_t>(expected[i].up))
                << "line " << i + 1;
            ASSERT_EQ(std::bit_cast<std::uint32_t>(locations[i].east),
                      std::bit_cast<std::uint32_t>(expected[i].east))
                << "line " << i + 1;
        }
    }
}

constexpr int kNumbers = 6000;

// SPA and RDB lines: the fields before north, north, east and depth, and the fields after them.
struct FieldLayout {
    const char* name;
    ReadLocationBatch read;
    std::string before;
    std::string after;
};

TEST(ReaderExactness, SpaAndRdbCoordinatesRoundAsTheCLibraryDoes) {
    const FieldLayout layouts[] = {
        {"SPA", readSpaLocationBatch, "w1 w2 0.5 ", " 1 2 3 4 5 6 7 8\n"},
        {"RDB", readRdbLocationBatch, "w1 w2 w3 ", " w7 2.5 17 w10\n"},
    };
    std::mt19937_64 random(918);
    for (const FieldLayout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const std::vector<std::string> texts = coordinateTexts(random, 1e-37f, 3e38f, kNumbers);
        std::string bytes;
        std::vector<NueLocation> expected;
        for (std::size_t i = 0; i + 2 < texts.size(); i += 3) {
            bytes +=
                layout.before + texts[i] + " " + texts[i + 1] + " " + texts[i + 2] + layout.after;
            expected.push_back({cValue(texts[i]), -cValue(texts[i + 2]), cValue(texts[i + 1])});
        }
        expectLocations(layout.read, bytes, expected);
    }
}

// The coordinate field of an MP250 line is 22 characters: the long number stands first, cut to
// the 17 characters that leave room for the two others, and not ending in an exponent mark or sign,
// which would end the number before them.
TEST(ReaderExactness, Mp250CoordinatesRoundAsTheCLibraryDoes) {
    std::mt19937_64 random(920);
    const std::vector<std::string> texts = coordinateTexts(random, 1e-30f, 99000.0f, kNumbers);
    std::string bytes;
    std::vector<NueLocation> expected;
    for (const std::string& text : texts) {
        std::string east = text.substr(0, 17);
        while (std::string_view("eE+-").find(east.back()) != std::string_view::npos) {
            east.pop_back();
        }
        bytes += "  17  14:02:33.51   " + east + " 3 2 1.2 0.35\n";
        if (cValue(east) < 99900.0f) {
            expected.push_back({3.0f, -2.0f, cValue(east)});
        }
    }
    expectLocations(readMp250LocationBatch, bytes, expected);
}

} // namespace
} // namespace talverin
