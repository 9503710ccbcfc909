#include "numbers/number_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

namespace talverin {
namespace {

// The C library's "%g" is the reference for writing.
void expectSameAsPrintf(float value) {
    char expected[64];
    std::snprintf(expected, sizeof expected, "%g", static_cast<double>(value));
    char written[kMaxFormattedLength];
    char* end = formatNumber(written, value);
    EXPECT_EQ(std::string(written, end), expected) << std::hexfloat << value;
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
