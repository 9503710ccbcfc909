#include "textstream/console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string_view>

namespace talverin {
namespace {

// A default-constructed view has no data pointer; the sanitizer build stops on any library call
// that is handed one.
TEST(Console, PrintsAnEmptyTextWithoutTouchingTheStream) {
    printText(std::string_view{});
    printText("");
    EXPECT_EQ(std::ferror(stdout), 0);
}

} // namespace
} // namespace talverin
