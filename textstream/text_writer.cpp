#include "textstream/text_writer.h"

#include <utility>

namespace talverin {

TextWriter::TextWriter(FileHandle file, std::size_t bufferSize)
    : file_(std::move(file)), capacity_(bufferSize), buffer_(new char[bufferSize]),
      next_(buffer_.get()), end_(next_ + bufferSize) {}

void TextWriter::writeSlow(std::string_view text) {
    flush();
    if (text.size() >= capacity_) {
        // Larger than the buffer: straight through.
        failed_ = failed_ || !file_.writeAll(text);
        return;
    }
    next_ = std::copy(text.begin(), text.end(), next_);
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
