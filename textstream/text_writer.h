// Writes a text file through a buffer, with the platform's own line end, and remembers whether any
// write failed, so that the caller can tell a complete file from an incomplete one.
#pragma once

#include "textstream/platform_file.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string_view>

namespace talverin {

class TextWriter {
public:
    static constexpr std::size_t kDefaultBufferSize = std::size_t{1} << 20;

    explicit TextWriter(FileHandle file, std::size_t bufferSize = kDefaultBufferSize);

    void write(std::string_view text) {
        if (text.size() <= static_cast<std::size_t>(end_ - next_)) {
            next_ = std::copy(text.begin(), text.end(), next_);
        } else {
            writeSlow(text);
        }
    }
    void writeLineEnd() { write(kNativeLineEnd); }

    // Writes whole lines, each followed by `lineEnd`, with the native line end in its place. Long
    // runs that need no change go to the file straight from `lines`.
    void writeLines(std::string_view lines, std::string_view lineEnd);

    // Writes a line whose text `format(char* out)` writes at `out` and ends with the pointer past
    // it, given room for kMaxLength characters (any scratch space it uses included); the native
    // line end follows. The text goes straight into the buffer when the buffer has the room.
    template <std::size_t kMaxLength, class Format>
    void writeLine(Format format) {
        constexpr std::size_t kRoom = kMaxLength + kNativeLineEnd.size();
        if (static_cast<std::size_t>(end_ - next_) >= kRoom) {
            next_ = appendLineEnd(format(next_));
            return;
        }
        char line[kRoom];
        const char* end = appendLineEnd(format(line));
        writeSlow({line, static_cast<std::size_t>(end - line)});
    }

    // True once a write has failed; nothing more is written then.
    bool failed() const { return failed_; }

    // Writes what the buffer holds and closes the file. False when any write or the close failed.
    bool close();

    FileHandle& file() { return file_; }

private:
    static char* appendLineEnd(char* out) {
        return std::copy(kNativeLineEnd.begin(), kNativeLineEnd.end(), out);
    }
    void writeSlow(std::string_view text);
    void writeRun(std::string_view text);
    void flush();

    FileHandle file_;
    std::unique_ptr<char[]> buffer_;
    char* next_;
    char* end_;
    bool failed_ = false;
};

} // namespace talverin
