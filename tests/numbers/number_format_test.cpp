#include "numbers/number_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace talverin {
namespace {

// The decimal of a text as "%g" writes it, read here on its own: the digits without trailing zeros.
WrittenDecimal decimalOf(const std::string& text) {
    WrittenDecimal decimal{0, 0, text.starts_with('-')};
    std::size_t at = decimal.negative ? 1 : 0;
    int places = 0;
    bool afterPoint = false;
    for (; at < text.size() && text[at] != 'e'; ++at) {
        if (text[at] == '.') {
            afterPoint = true;
        } else {
            decimal.digits = decimal.digits * 10 + static_cast<std::uint32_t>(text[at] - '0');
            places += afterPoint ? 1 : 0;
        }
    }
    decimal.exponent = (at < text.size() ? std::stoi(text.substr(at + 1)) : 0) - places;
    return decimal;
}

// The same decimal with its trailing zeros taken into the exponent.
WrittenDecimal shortest(WrittenDecimal decimal) {
    while (decimal.digits != 0 && decimal.digits % 10 == 0) {
        decimal.digits /= 10;
        ++decimal.exponent;
    }
    if (decimal.digits == 0) {
        decimal.exponent = 0;
    }
    return decimal;
}

// The C library's "%g" is the reference for writing; the decimal that formatNumber gives is the
// one its text writes.
void expectSameAsPrintf(float value) {
    char expected[64];
    std::snprintf(expected, sizeof expected, "%g", static_cast<double>(value));
    char written[kMaxFormattedLength];
    char* end = formatNumber(written, value);
    EXPECT_EQ(std::string(written, end), expected) << std::hexfloat << value;

    WrittenDecimal decimal;
    char told[kMaxFormattedLength];
    EXPECT_EQ(std::string(told, formatNumber(told, value, decimal)), expected);
    const WrittenDecimal fromText = shortest(decimalOf(expected));
    const WrittenDecimal given = shortest(decimal);
    EXPECT_EQ(given.digits, fromText.digits) << expected;
    EXPECT_EQ(given.exponent, fromText.exponent) << expected;
    EXPECT_EQ(given.negative, fromText.negative) << expected;
}

TEST(NumberFormat, WritesAsPrintfG) {
    const float cases[] = {
        0.0f,        -0.0f,    1.0f,         -845.0f,      2310.25f,     12410.0f,
        99899.99f,   99900.0f, 123456.7f,    999999.0f,    999999.5f,    1234567.0f,
        5002310.25f, 0.0001f,  0.00001f,     0.000123456f, 123456789.0f, FLT_MAX,
        -FLT_MAX,    FLT_MIN,  FLT_TRUE_MIN, 1e-40f,       11361.8f,
    };
    for (float value : cases) {
        expectSameAsPrintf(value);
    }
    // The edges of the writer's fast paths: the fixed form, and the millions.
    const std::vector<float> edges[] = {
        {123456.5f, 123457.5f, 12345.25f, 12345.75f},   // exact halves, to even
        {99999.95f, 9.999996f, 0.09999996f, 999999.4f}, // rounding up into the next place
        {0x1.a36e2cp-14f, 0x1.a36e2ep-14f, 0x1.a36e30p-14f, 9.99999e-05f}, // about 10^-4
        {0x1.e847fep19f, 0x1p19f, 0x1p20f, 0x1p-14f},       // about 10^6, binade edges
        {0.000999999f, 0.00123457f, 0.0123457f, 0.123457f}, // each place of the point
        {1.23457f, 12.3457f, 123.457f, 1234.57f, 12345.7f},
        {100000.0f, 120000.0f, 0.000100001f, 0.125f, 0.03125f, -0.5f, 7.0f}, // trailing zeros
        {1234565.0f, 1234575.0f, 1000005.0f, 1000015.0f}, // millions: exact halves
        {9999994.0f, 9999995.0f, 1e7f, 0x1.fffffep22f, 0x1p20f, 0x1p23f, -1.25e6f}, // 10^7, binades
    };
    for (const auto& group : edges) {
        for (float value : group) {
            expectSameAsPrintf(value);
        }
    }
    std::mt19937 random(42);
    for (int i = 0; i < 1000000; ++i) {
        float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        if (std::isfinite(value)) {
            expectSameAsPrintf(value);
        }
    }
}

} // namespace
} // namespace talverin
