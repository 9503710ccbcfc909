/*
 * Gathers text in a buffer and passes it to the file in whole blocks, with long runs going out
 * straight from the caller's memory behind the bytes held. After a failed write, later text is
 * dropped unwritten. close() writes the remainder and reports the outcome.
 */
#include "textstream/text_writer.h"

#include <algorithm>
#include <utility>

namespace talverin {

// bufferSize must be above zero, or writeSlow would never advance.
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

void TextWriter::writeRunDirectly(std::string_view text, bool last) {
    const std::size_t room = roomInBuffer();
    const std::string_view held(buffer_.get(), static_cast<std::size_t>(next_ - buffer_.get()));
    const std::size_t bufferSize = held.size() + room;
    // Unless last, text must be at least room long, or the subtraction wraps. With 3 bytes held,
    // room 5 and 22 of text, 5 + 17 / 8 * 8 = 21 go directly: 24 in all, three blocks.
    const std::size_t direct =
        last ? text.size() : room + (text.size() - room) / bufferSize * bufferSize;
    if (!failed_) {
        noteWrite(file_.writeAll(held, text.substr(0, direct)));
    }
    next_ = buffer_.get();
    write(text.substr(direct));
}

void TextWriter::flush() {
    std::string_view pending(buffer_.get(), static_cast<std::size_t>(next_ - buffer_.get()));
    if (!failed_ && !pending.empty()) {
        noteWrite(file_.writeAll(pending));
    }
    // Emptied even after a failure, so writeSlow finds room again and ends.
    next_ = buffer_.get();
}

// Called right after a write, so that a failure's reason is the write's own.
void TextWriter::noteWrite(bool written) {
    if (!written) {
        failure_ = lastSystemError();
        failed_ = true;
    }
}

bool TextWriter::close() {
    flush();
    // The file is closed even when the flush failed, but the earlier reason stays.
    if (!file_.close() && !failure_) {
        failure_ = lastSystemError();
    }
    return !failure_;
}

} // namespace talverin
