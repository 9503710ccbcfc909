#include "restart/run_stop_search.h"
#include "textstream/text_reader.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace talverin {
namespace {

// A search that this build holds, checked against the byte-by-byte reference. `runs` is false where
// this processor cannot run it.
struct NamedSearch {
    std::string name;
    RunStopSearch search;
    bool runs = true;
};

// Test names and messages show the search by its name.
void PrintTo(const NamedSearch& search, std::ostream* out) {
    *out << search.name;
}

std::vector<NamedSearch> searches() {
    std::vector<NamedSearch> found = {{"chosen", chosenRunStopSearch()},
                                      {"bytewise", findRunStopBytewise}};
#ifdef TALVERIN_SSE2
    found.push_back({"SSE2", findRunStopSse2});
#endif
#ifdef TALVERIN_AVX2_SEARCH
    found.push_back({"AVX2", findRunStopAvx2, avx2Available()});
#endif
    return found;
}

class RunStopSearchTest : public testing::TestWithParam<NamedSearch> {
protected:
    void SetUp() override {
        if (!GetParam().runs) {
            GTEST_SKIP() << "this processor has no " << GetParam().name << ": the "
                         << GetParam().name << " search is built but not tested here";
        }
    }
};

INSTANTIATE_TEST_SUITE_P(EverySearch, RunStopSearchTest, testing::ValuesIn(searches()),
                         [](const testing::TestParamInfo<NamedSearch>& each) {
                             return each.param.name;
                         });

// A block as the reader holds it: the data, then the load room. The room is full of run stops,
// so that a search that reports a place past the data's end is caught.
struct Block {
    static constexpr std::size_t kData = 3 * kRunStopStride;
    std::vector<char> bytes = std::vector<char>(kData + kLoadRoom, '\r');
    Block() { std::fill_n(bytes.begin(), kData, '7'); }
    const char* at(std::size_t place) const { return bytes.data() + place; }
};

TEST_P(RunStopSearchTest, FindsEachStopAtEveryPlaceNearABlocksEnd) {
    const RunStopSearch search = GetParam().search;
    Block block;
    for (std::size_t end = Block::kData - kRunStopStride - 2; end <= Block::kData; ++end) {
        for (std::size_t from = end - kRunStopStride - 1; from <= end; ++from) {
            for (std::size_t stop = from; stop <= end; ++stop) {
                if (stop < end) {
                    block.bytes[stop] = '*';
                }
                ASSERT_EQ(search(block.at(from), block.at(end), '*'), block.at(stop))
                    << "from " << from << " to " << end;
                if (stop < end) {
                    block.bytes[stop] = '7';
                }
            }
        }
    }
}

// Every byte value in every place of a step: the searches tell run stops from other bytes as
// isRunStop does, whatever the mark.
TEST_P(RunStopSearchTest, TellsEveryByteAsTheReferenceDoes) {
    const RunStopSearch search = GetParam().search;
    for (const char mark : {'*', '#', '\n', '\x80'}) {
        Block block;
        for (int code = 0; code < 256; ++code) {
            const std::size_t place = static_cast<std::size_t>(code) % kRunStopStride;
            block.bytes[place] = static_cast<char>(code);
            const char* expected = findRunStopBytewise(block.at(0), block.at(Block::kData), mark);
            ASSERT_EQ(search(block.at(0), block.at(Block::kData), mark), expected)
                << "byte " << code << " at " << place << ", mark " << int{mark};
            block.bytes[place] = '7';
        }
    }
}

TEST(RunStopSearch, StopsAtLineEndsToChangeCtrlZAndTheMarkOnly) {
    EXPECT_TRUE(isRunStop('\r', '*'));
    EXPECT_TRUE(isRunStop('\x1a', '*'));
    EXPECT_TRUE(isRunStop('*', '*'));
    EXPECT_TRUE(isRunStop('\f', '*')); // looked at once more, and passed
    for (const char c : {'\t', ' ', '0', 'E', '+', '-', '.', '\x7f', '\xef'}) {
        EXPECT_FALSE(isRunStop(c, '*')) << int{c};
    }
    // An LF alone is written anew only where the native line end is CR LF.
    EXPECT_EQ(isRunStop('\n', '*'), kNativeLineEnd != "\n");
}

} // namespace
} // namespace talverin
