// The line-end rule that every reading path uses.
#include "textstream/text_mode.h"

#include <gtest/gtest.h>

#include <string_view>

namespace talverin {
namespace {

TEST(TextMode, TakesACarriageReturnRightBeforeTheLineFeedIntoTheLineEnd) {
    const struct {
        std::string_view bytes; // a line from its start to its LF, which ends the bytes
        std::string_view line;
        std::size_t lineEndLength;
    } cases[] = {
        {"12 34\n", "12 34", 1}, {"12 34\r\n", "12 34", 2}, {"\n", "", 1},
        {"\r\n", "", 2},         {"1\r2\n", "1\r2", 1},     {"1\r\r\n", "1\r", 2},
    };
    for (const auto& c : cases) {
        const char* lineFeed = c.bytes.data() + c.bytes.size() - 1;
        const EndedLine ended = lineEndedAt(c.bytes.data(), lineFeed);
        EXPECT_EQ(ended.line, c.line) << c.bytes;
        EXPECT_EQ(ended.lineEndLength, c.lineEndLength) << c.bytes;
        EXPECT_EQ(ended.lineEnd(), c.bytes.substr(c.line.size())) << c.bytes;
    }
    // A CR before the line's start belongs to no line end of this line.
    constexpr std::string_view kAfterCr = "\r\nx";
    EXPECT_EQ(lineEndedAt(kAfterCr.data() + 1, kAfterCr.data() + 1).lineEndLength, 1u);
}

TEST(TextMode, FindsTheLineFeedOfALineEndThatBeginsAtAPlace) {
    constexpr std::string_view kBytes = "\n\r\nx\r\r";
    const char* end = kBytes.data() + kBytes.size();
    EXPECT_EQ(lineFeedOfLineEndAt(kBytes.data(), end), kBytes.data());
    EXPECT_EQ(lineFeedOfLineEndAt(kBytes.data() + 1, end), kBytes.data() + 2);
    EXPECT_EQ(lineFeedOfLineEndAt(kBytes.data() + 3, end), nullptr); // x
    EXPECT_EQ(lineFeedOfLineEndAt(kBytes.data() + 4, end), nullptr); // a lone CR
    EXPECT_EQ(lineFeedOfLineEndAt(kBytes.data() + 5, end), nullptr); // a CR at the end
    EXPECT_EQ(lineFeedOfLineEndAt(end, end), nullptr);
}

} // namespace
} // namespace talverin
