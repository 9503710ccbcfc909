// Reading a line that may go on past the reader's buffer, in the pieces the buffer holds.
#pragma once

#include "textstream/text_reader.h"

#include <string>
#include <string_view>

namespace talverin::test_support {

// The rest of the current line, taken a buffer's piece at a time; peek reads on when the piece
// at hand is used up, and tells the line's end.
inline std::string restOfLineInPieces(LineCharacters& reader) {
    std::string text;
    while (reader.peek() != kEndOfText) {
        const std::string_view piece = reader.atHand();
        text += piece;
        reader.advance(piece.size());
    }
    return text;
}

} // namespace talverin::test_support
