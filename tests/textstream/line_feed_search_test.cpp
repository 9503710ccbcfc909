#include "textstream/line_feed_search.h"
#include "textstream/text_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace talverin {
namespace {

// Each finder this build holds, the one the reader uses among them.
template <class Finder>
class LineFeedFinderTest : public testing::Test {};
#ifdef TALVERIN_SSE2
using Finders = testing::Types<PortableLineFeedFinder, Sse2LineFeedFinder>;
#else
using Finders = testing::Types<PortableLineFeedFinder>;
#endif
TYPED_TEST_SUITE(LineFeedFinderTest, Finders);

// A block as the reader holds it: the data, then the load room. The room is full of LFs, so that
// a search that reports a place past the data's end is caught.
struct Block {
    static constexpr std::size_t kData = 6 * kLineFeedPiece;
    std::vector<char> bytes = std::vector<char>(kData + kLoadRoom, '\n');
    const char* at(std::size_t place) const { return bytes.data() + place; }
};

// Line after line, as a reading loop asks: every LF that memchr finds, from every start, to every
// end near the data's end, with LFs on both sides of the finder's pieces.
TYPED_TEST(LineFeedFinderTest, FindsWhatMemchrFindsLineAfterLine) {
    Block block;
    const std::size_t lineFeeds[] = {0, 1, 62, 63, 64, 65, 100, 127, 128, 129, 191, 192, 250};
    for (std::size_t end = Block::kData - 2 * kLineFeedPiece - 2; end <= Block::kData; ++end) {
        for (std::size_t from = 0; from < 2 * kLineFeedPiece + 2; ++from) {
            std::memset(block.bytes.data(), 'x', Block::kData);
            for (std::size_t place : lineFeeds) {
                block.bytes[place] = '\n';
                block.bytes[Block::kData - 1 - place] = '\n';
            }
            TypeParam finder;
            for (const char* at = block.at(from); at <= block.at(end);) {
                const void* expected =
                    std::memchr(at, '\n', static_cast<std::size_t>(block.at(end) - at));
                const char* found = finder.next(at, block.at(end));
                ASSERT_EQ(found, expected) << "from " << at - block.at(0) << " to " << end;
                if (found == nullptr) {
                    break;
                }
                at = found + 1;
            }
        }
    }
}

// The plain reading of a run of LFs.
const char* pastLineFeedsByBytes(const char* from, const char* end) {
    while (from < end && *from == '\n') {
        ++from;
    }
    return from;
}

// Runs of LFs that start and end on both sides of the finder's pieces, and reach the data's end,
// behind which lie more LFs; each run after an LF found, as a reading loop passes over empty lines.
TYPED_TEST(LineFeedFinderTest, PassesRunsOfLineFeedsAsAPlainReadingDoes) {
    Block block;
    for (std::size_t start : {0u, 1u, 63u, 64u, 65u, 127u, 128u}) {
        for (std::size_t length : {0u, 1u, 2u, 63u, 64u, 65u, 128u, 200u}) {
            for (std::size_t end = start; end <= Block::kData; end += 13) {
                std::memset(block.bytes.data(), 'x', Block::kData);
                std::memset(block.bytes.data() + start, '\n',
                            std::min(length, Block::kData - start));
                TypeParam finder;
                // The finder as a reading loop leaves it: having found the LF before the run.
                if (start > 0) {
                    block.bytes[start - 1] = '\n';
                    ASSERT_EQ(finder.next(block.at(start - 1), block.at(end)), block.at(start - 1));
                }
                EXPECT_EQ(finder.pastLineFeeds(block.at(start), block.at(end)),
                          pastLineFeedsByBytes(block.at(start), block.at(end)))
                    << "start " << start << ", length " << length << ", end " << end;
            }
        }
    }
}

} // namespace
} // namespace talverin
