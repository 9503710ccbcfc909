#include "textstream/line_feed_search.h"
#include "textstream/text_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace talverin {
namespace {

// A block as the reader holds it: the data, then the load room. The room is full of LFs, so that
// a search that reports a place past the data's end is caught.
struct Block {
    static constexpr std::size_t kData = 3 * kLineFeedStride;
    std::vector<char> bytes = std::vector<char>(kData + TextReader::kLoadRoom, '\n');
    const char* at(std::size_t place) const { return bytes.data() + place; }
};

TEST(LineFeedSearch, FindsWhatMemchrFindsAtEveryPlaceNearABlocksEnd) {
    Block block;
    // Searches from every start in the last two strides, to every end near the data's end, for
    // no LF and for one at every place before that end.
    for (std::size_t end = Block::kData - kLineFeedStride - 2; end <= Block::kData; ++end) {
        for (std::size_t from = end - kLineFeedStride - 1; from <= end; ++from) {
            std::memset(block.bytes.data(), 'x', Block::kData);
            for (std::size_t lineFeed = from; lineFeed <= end; ++lineFeed) {
                if (lineFeed < end) {
                    block.bytes[lineFeed] = '\n';
                }
                const void* expected = std::memchr(block.at(from), '\n', end - from);
                ASSERT_EQ(findLineFeed(block.at(from), block.at(end)), expected)
                    << "from " << from << " to " << end << ", LF at " << lineFeed;
                if (lineFeed < end) {
                    block.bytes[lineFeed] = 'x';
                }
            }
        }
    }
}

TEST(LineFeedSearch, TakesTheFirstOfSeveral) {
    Block block;
    std::memset(block.bytes.data(), 'x', Block::kData);
    block.bytes[200] = '\n';
    block.bytes[70] = '\n';
    block.bytes[300] = '\n';
    EXPECT_EQ(findLineFeed(block.at(3), block.at(Block::kData)), block.at(70));
    EXPECT_EQ(findLineFeed(block.at(71), block.at(Block::kData)), block.at(200));
    EXPECT_EQ(findLineFeed(block.at(71), block.at(200)), nullptr);
    EXPECT_EQ(findLineFeed(block.at(5), block.at(5)), nullptr);
}

} // namespace
} // namespace talverin
