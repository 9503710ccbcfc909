// The converters' front end on its own: how names are settled.
#include "converters/common/converter_front_end.h"

#include <gtest/gtest.h>

#include <string>

namespace talverin {
namespace {

struct DerivedNameCase {
    std::string input;
    std::string output;
};

// The last three characters give way to "pts"; a character of several UTF-8 bytes counts as one.
TEST(DeriveOutputName, ReplacesTheLastThreeCharacters) {
    const DerivedNameCase cases[] = {
        {"block1.grc", "block1.pts"},
        {"events.dat", "events.pts"},
        {"abc", "pts"},
        {"ab", "ab.pts"},
        {"a", "a.pts"},
        {"Grube_S\xC3\xBC"
         "d",
         "Grube_pts"},
        {"\xE6\x9D\xB1\xE5\x8C\xBA", "\xE6\x9D\xB1\xE5\x8C\xBA.pts"}, // two characters
        {"x\xF0\x9F\x98\x80yz", "xpts"},                              // a four-byte character
        {"data.gr\xC3\xA9", "data.pts"},
        // Bytes that form no UTF-8 character count one each.
        {"abc\xBC", "apts"},
        {"ab\xC3", "pts"},
        {"\xBC\xBC\xBC\xBC\xBC", "\xBC\xBCpts"},
    };
    for (const DerivedNameCase& testCase : cases) {
        EXPECT_EQ(deriveOutputName(testCase.input), testCase.output) << testCase.input;
    }
}

} // namespace
} // namespace talverin
