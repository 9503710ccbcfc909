// Writes a text file through a buffer, with the platform's own line end, and remembers whether any
// write failed, and why, so that the caller can tell a complete file from an incomplete one.
#pragma once

#include "textstream/platform_file.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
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

    // Writes `text` unchanged. Each write that reaches the file fills the buffer's span of it: the
    // file is written in buffer-sized pieces at multiples of the buffer size, which the system
    // takes faster than pieces at other places. A run that fills the buffer's span goes to the file
    // along with what the buffer holds, straight from `text`, without a copy; so does the `last`
    // run, after which nothing more is written.
    void writeRun(std::string_view text, bool last = false) {
        if (text.size() < roomInBuffer() && !last) {
            next_ = std::copy(text.begin(), text.end(), next_);
        } else {
            writeRunDirectly(text, last);
        }
    }

    // How many bytes fill the buffer's span of the file: a run of that many (or a multiple of the
    // buffer size more) is written without a copy.
    std::size_t roomInBuffer() const { return static_cast<std::size_t>(end_ - next_); }

    // Writes `count` lines, the i-th of which `format(char* out, std::size_t i)` writes at `out`,
    // ending with the pointer past it, given room for kMaxLength characters (any scratch space it
    // uses included); the native line end follows each. The lines go straight into the buffer,
    // with one check of its room for all those that fit.
    template <std::size_t kMaxLength, class Format>
    void writeFormattedLines(std::size_t count, Format format) {
        constexpr std::size_t kRoom = kMaxLength + kNativeLineEnd.size();
        for (std::size_t i = 0; i < count;) {
            const std::size_t fitting = static_cast<std::size_t>(end_ - next_) / kRoom;
            const std::size_t last = i + std::min(fitting, count - i);
            char* out = next_;
            for (; i < last; ++i) {
                out = appendLineEnd(format(out, i));
            }
            next_ = out;
            if (i < count) {
                char line[kRoom];
                const char* lineEnd = appendLineEnd(format(line, i++));
                writeSlow({line, static_cast<std::size_t>(lineEnd - line)});
            }
        }
    }

    // True once a write has failed; nothing more is written then.
    bool failed() const { return failed_; }

    // Writes what the buffer holds and closes the file. False when any write or the close failed.
    bool close();

    // The system's reason for the first write that failed, else for a close that failed; nothing
    // while all succeeded.
    std::optional<SystemError> failure() const { return failure_; }

    FileHandle& file() { return file_; }

private:
    static char* appendLineEnd(char* out) {
        return std::copy(kNativeLineEnd.begin(), kNativeLineEnd.end(), out);
    }
    void writeSlow(std::string_view text);
    void writeRunDirectly(std::string_view text, bool last);
    void flush();
    void noteWrite(bool written);

    FileHandle file_;
    std::unique_ptr<char[]> buffer_;
    char* next_;
    char* end_;
    bool failed_ = false;
    std::optional<SystemError> failure_;
};

} // namespace talverin
