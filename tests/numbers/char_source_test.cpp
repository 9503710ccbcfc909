#include "numbers/char_source.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace talverin {
namespace {

// A source needs every operation of the contract; a type short of one is no source.
struct WithoutLineEnd {
    int peek(std::size_t = 0) { return kEndOfText; }
    void advance(std::size_t = 1) {}
    std::string_view atHand() const { return {}; }
};
static_assert(!CharacterSource<WithoutLineEnd>);
static_assert(!CharacterSource<std::string_view>);

TEST(StringSource, GivesItsCharactersThenTheEndOfText) {
    StringSource source(std::string_view("a\0\xff", 3));
    EXPECT_EQ(source.peek(), 'a');
    EXPECT_EQ(source.peek(1), 0); // a NUL is a character
    EXPECT_EQ(source.peek(2), 0xff);
    EXPECT_EQ(source.peek(3), kEndOfText);
    source.advance(2);
    EXPECT_EQ(source.atHand(), std::string_view("\xff"));
    EXPECT_EQ(source.remaining(), 1u);
    source.advance();
    EXPECT_EQ(source.peek(), kEndOfText);
    EXPECT_TRUE(source.atHand().empty());
    EXPECT_TRUE(source.lineEndsAfterAtHand());
}

TEST(StringSource, MayLoadUpToTheBufferEndOnly) {
    const std::string buffer = "12 34 and more bytes";
    StringSource field(std::string_view(buffer).substr(0, 5), buffer.data() + buffer.size());
    EXPECT_EQ(field.peek(5), kEndOfText); // the bytes after the text are no part of it
    EXPECT_EQ(field.readableEnd(), buffer.data() + buffer.size());
    const StringSource alone("12");
    EXPECT_EQ(alone.readableEnd() - alone.position(), 2);
}

} // namespace
} // namespace talverin
