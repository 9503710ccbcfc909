// The wildcard patterns of the Windows file listing: * and ?, a leading dot, surrogate pairs, and
// the comparison of the other characters left to the caller.
#include "textstream/name_pattern.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace talverin {
namespace {

// As a file system that ignores the case of ASCII letters compares characters (the one Windows
// uses folds more letters; the matcher leaves that to it).
bool sameIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
    const auto upper = [](char16_t unit) {
        return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - u'a' + u'A') : unit;
    };
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i])) {
            return false;
        }
    }
    return true;
}

bool sameExactly(std::u16string_view a, std::u16string_view b) {
    return a == b;
}

// The name as the failure message shows it: its ASCII characters, other units as \x... .
std::string shown(std::u16string_view text) {
    std::string bytes;
    for (const char16_t unit : text) {
        if (unit < 0x80) {
            bytes += static_cast<char>(unit);
        } else {
            bytes += "\\x" + std::to_string(static_cast<unsigned>(unit));
        }
    }
    return bytes;
}

TEST(NamePattern, MatchesAsAPosixShellMatchesFileNames) {
    const struct {
        std::u16string_view pattern;
        std::u16string_view name;
        bool matches;
    } cases[] = {
        {u"*.grc", u"block1.grc", true},
        {u"*.grc", u"a.grcx", false}, // no short names, no old rules of the system's own matching
        {u"*.grc", u"grc", false},
        {u"*.grc", u".grc", false},
        {u"*", u"x", true},
        {u"*", u"", true},
        {u"?", u"", false},
        {u"?", u"a", true},
        {u"?", u"ab", false},
        {u"b?.grc", u"b1.grc", true},
        {u"b?.grc", u"b.grc", false},
        {u"b*", u"b", true},
        {u"*S?d*.grc", u"Grube_S\u00fcd.grc", true},
        {u"a*b*c", u"aXbYbZc", true},
        {u"a*b", u"abab", true},
        {u"a*b", u"abac", false},
        {u"*a*a", u"aa", true},
        {u"*ab", u"aab", true},
        {u"a**?", u"a", false},
        {u"a**?", u"ab", true},
        {u"*x", u"abc", false},
        {u"block1.grc", u"block1.grc", true},
        {u"block1.grc", u"block1.grc2", false},
        {u"block1.grc", u"block1.gr", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(matchesNamePattern(c.name, c.pattern, sameIgnoringAsciiCase), c.matches)
            << shown(c.pattern) << " against " << shown(c.name);
    }
}

TEST(NamePattern, MatchesANameThatBeginsWithADotOnlyWhereThePatternDoes) {
    EXPECT_FALSE(matchesNamePattern(u".block1.pts.1f2e.tmp", u"*", sameExactly));
    EXPECT_FALSE(matchesNamePattern(u".block1.pts.1f2e.tmp", u"*.tmp", sameExactly));
    EXPECT_FALSE(matchesNamePattern(u".hidden", u"?hidden", sameExactly));
    EXPECT_TRUE(matchesNamePattern(u".block1.pts.1f2e.tmp", u".*.tmp", sameExactly));
    EXPECT_TRUE(matchesNamePattern(u".hidden", u".*", sameExactly));
    EXPECT_TRUE(matchesNamePattern(u"a.b.grc", u"a*", sameExactly)); // a dot inside is any other
}

TEST(NamePattern, LeavesTheComparisonOfOtherCharactersToTheCaller) {
    EXPECT_TRUE(matchesNamePattern(u"S4.SPA", u"*.spa", sameIgnoringAsciiCase));
    EXPECT_TRUE(matchesNamePattern(u"r1.rdb", u"R?.RDB", sameIgnoringAsciiCase));
    EXPECT_FALSE(matchesNamePattern(u"S4.SPA", u"*.spa", sameExactly));
    EXPECT_TRUE(matchesNamePattern(u"S4.SPA", u"*.SPA", sameExactly));
    // Wildcards are the matcher's own, whatever the caller's comparison says.
    const SameNameCharacter never = [](std::u16string_view, std::u16string_view) { return false; };
    EXPECT_TRUE(matchesNamePattern(u"ab", u"??", never));
    EXPECT_TRUE(matchesNamePattern(u"ab", u"*", never));
    EXPECT_FALSE(matchesNamePattern(u"ab", u"a*", never));
}

TEST(NamePattern, TakesASurrogatePairAsOneCharacter) {
    constexpr std::u16string_view kName = u"x\U0001F600y.grc"; // x, a pair, y
    EXPECT_EQ(kName.size(), 8u);
    EXPECT_TRUE(matchesNamePattern(kName, u"x?y.grc", sameExactly));
    EXPECT_FALSE(matchesNamePattern(kName, u"x??y.grc", sameExactly));
    EXPECT_TRUE(matchesNamePattern(kName, u"*\U0001F600*", sameExactly));
    EXPECT_TRUE(matchesNamePattern(kName, u"x\U0001F600y.grc", sameExactly));
    EXPECT_FALSE(matchesNamePattern(kName, u"x\U0001F601y.grc", sameExactly));
    // The caller compares the pair whole, as one character.
    const SameNameCharacter wholePairs = [](std::u16string_view a, std::u16string_view b) {
        EXPECT_TRUE(a.size() == 1 || a == u"\U0001F600") << shown(a);
        return a == b;
    };
    EXPECT_TRUE(matchesNamePattern(kName, u"x\U0001F600y.grc", wholePairs));
    // A unit of a pair that stands alone is a character of its own.
    EXPECT_TRUE(matchesNamePattern(u"\xD83D.grc", u"?.grc", sameExactly));
    EXPECT_TRUE(matchesNamePattern(u"\xDE00\xD83D.grc", u"??.grc", sameExactly));
    EXPECT_FALSE(matchesNamePattern(u"\xDE00\xD83D.grc", u"?.grc", sameExactly));
}

} // namespace
} // namespace talverin
