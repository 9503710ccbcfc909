#include "textstream/text_writer.h"

#include <algorithm>
#include <utility>

namespace talverin {

TextWriter::TextWriter(FileHandle file, std::size_t bufferSize)
    : file_(std::move(file)), buffer_(new char[bufferSize]), next_(buffer_.get()),
      end_(next_ + bufferSize) {}

// Fills the buffer to the brim before each write, so that the system sees whole blocks.
void TextWriter::writeSlow(std::string_view text) {
    while (!text.empty()) {
        const std::size_t part = std::min(text.size(), static_cast<std::size_t>(end_ - next_));
        next_ = std::copy_n(text.begin(), part, next_);
        text.remove_prefix(part);
        if (next_ == end_) {
            flush();
        }
    }
}

void TextWriter::writeLines(std::string_view lines, std::string_view lineEnd) {
    if (lineEnd == kNativeLineEnd) {
        writeRun(lines);
        return;
    }
    while (!lines.empty()) {
        const std::size_t end = lines.find(lineEnd);
        write(lines.substr(0, end));
        writeLineEnd();
        lines.remove_prefix(end + lineEnd.size());
    }
}

// From 64 KiB on, copying a run into the buffer costs about as much as a system call of its own,
// and it would leave more of the buffer's memory in use: such a run, or one of half the buffer when
// that is less, goes straight to the file once what the buffer holds is written.
void TextWriter::writeRun(std::string_view text) {
    constexpr std::size_t kDirectRunSize = std::size_t{64} << 10;
    const auto bufferSize = static_cast<std::size_t>(end_ - buffer_.get());
    if (text.size() < std::min(kDirectRunSize, bufferSize / 2)) {
        write(text);
        return;
    }
    flush();
    if (!failed_) {
        failed_ = !file_.writeAll(text);
    }
}

void TextWriter::flush() {
    std::string_view pending(buffer_.get(), static_cast<std::size_t>(next_ - buffer_.get()));
    if (!failed_ && !pending.empty()) {
        failed_ = !file_.writeAll(pending);
    }
    next_ = buffer_.get();
}

bool TextWriter::close() {
    flush();
    bool closed = file_.close();
    return closed && !failed_;
}

} // namespace talverin
