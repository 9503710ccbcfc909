#include "textstream/text_reader.h"

#include "textstream/line_feed_search.h"
#include "textstream/text_mode.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace talverin {
namespace {

// The line-end search may load a step's bytes past the data, which end at the buffer's end.
static_assert(kLineEndRunStride - 1 <= TextReader::kLoadRoom, "the run's loads stay in the room");
static_assert(kLineFeedPiece - 1 <= TextReader::kLoadRoom, "the finder's loads stay in the room");

// Room for the bytes kept across a refill (a held-back CR and a short look-ahead) and more.
constexpr std::size_t kMinimumBlockSize = 16;

char* alignedUp(char* place) {
    const auto address = reinterpret_cast<std::uintptr_t>(place);
    const auto misalignment = address % TextReader::kReadAlignment;
    return misalignment == 0 ? place : place + (TextReader::kReadAlignment - misalignment);
}

} // namespace

TextReader::TextReader(FileHandle file, std::size_t blockSize)
    : file_(std::move(file)), capacity_(std::max(blockSize, kMinimumBlockSize)),
      buffer_(new char[kReadAlignment + capacity_ + 2 * kReadAlignment + kLoadRoom]()),
      blockStart_(alignedUp(buffer_.get())), current_(blockStart_), segmentEnd_(current_),
      dataEnd_(current_) {}

int TextReader::peekSlow(std::size_t ahead) {
    while (static_cast<std::size_t>(segmentEnd_ - current_) <= ahead) {
        if (segmentEndsLine_ || !extendSegment()) {
            return kEndOfText;
        }
    }
    return static_cast<unsigned char>(current_[ahead]);
}

void TextReader::passEmptyLines() {
    for (;;) {
        current_ += lineEndRunLength(current_, dataEnd_);
        segmentEnd_ = current_;
        // The run stops at a line's first character, or at the data's end (a CR held back there
        // may yet begin a CR LF line end).
        if (current_ != endOfLinesRead() || !refill()) {
            return;
        }
    }
}

// The end of a line that goes on past the characters at hand.
bool TextReader::endLongLine() {
    for (;;) {
        current_ = segmentEnd_;
        if (segmentEndsLine_) {
            current_ += lineEndLength_;
            segmentEndsLine_ = false;
            segmentEnd_ = current_;
            return true;
        }
        if (!extendSegment()) {
            return false;
        }
    }
}

// Makes more of the current line available. False when the line has no further characters.
bool TextReader::extendSegment() {
    if (refill()) {
        findSegment();
        return true;
    }
    // The input has ended: the line goes on to the data's end, a CR held back there included.
    if (segmentEnd_ < endOfLinesRead()) {
        segmentEnd_ = endOfLinesRead();
        return true;
    }
    return false;
}

// Moves the few unconsumed bytes to the front and reads behind them until something is added or the
// input ends. False when nothing was added.
bool TextReader::refill(std::size_t most) {
    if (inputEnded_) {
        return false;
    }
    std::size_t kept = static_cast<std::size_t>(dataEnd_ - current_);
    // Behind the kept bytes the read lands at the place in a page that its first byte has in the
    // file.
    char* keptAt = alignedUp(blockStart_ + kept) - kept + position_ % kReadAlignment;
    std::memmove(keptAt, current_, kept);
    lineFeeds_.forget();
    current_ = keptAt;
    segmentEnd_ = current_;
    dataEnd_ = current_ + kept;
    while (!inputEnded_) {
        readBlock(most);
        if (!startPassed_ && !passByteOrderMark()) {
            continue; // the first bytes may yet turn out to be a byte-order mark
        }
        if (dataEnd_ > current_ + kept) {
            return true;
        }
    }
    return false;
}

// Reads once into the free part of the block, at most `most` bytes; notes the end of the input, a
// read error and a Ctrl-Z, which ends the input where it stands.
void TextReader::readBlock(std::size_t most) {
    const auto room = std::min(most, capacity_ - static_cast<std::size_t>(dataEnd_ - current_));
    std::ptrdiff_t count = file_.readSome(dataEnd_, room);
    if (count <= 0) {
        if (count < 0) {
            readError_ = lastSystemError();
        }
        inputEnded_ = true;
        return;
    }
    position_ += static_cast<std::size_t>(count);
    char* added = dataEnd_;
    dataEnd_ += count;
    if (!ctrlZLeftToCaller_) {
        endInputAtCtrlZ(added);
    }
}

// Ends the data at the first Ctrl-Z from `from` on, if there is one.
void TextReader::endInputAtCtrlZ(const char* from) {
    const auto left = static_cast<std::size_t>(dataEnd_ - from);
    if (const void* stop = std::memchr(from, kCtrlZ, left)) {
        const char* ctrlZ = static_cast<const char*>(stop);
        readPastCtrlZ_ = static_cast<std::uint64_t>(dataEnd_ - ctrlZ - 1);
        dataEnd_ = current_ + (ctrlZ - current_);
        inputEnded_ = true;
        endedAtCtrlZ_ = true;
    }
}

std::optional<std::uint64_t> TextReader::bytesAfterCtrlZ() {
    if (!endedAtCtrlZ_) {
        return std::nullopt;
    }
    // The lines are all read: the rest of the file is read into the block, whose data is gone
    // afterwards. A read that fails ends the count, as the end of the file does.
    if (!pastCtrlZCounted_) {
        current_ = segmentEnd_ = dataEnd_ = blockStart_;
        segmentEndsLine_ = false;
        lineFeeds_.forget();
        for (std::ptrdiff_t count = 0; (count = file_.readSome(blockStart_, capacity_)) > 0;) {
            readPastCtrlZ_ += static_cast<std::uint64_t>(count);
        }
        pastCtrlZCounted_ = true;
    }
    return readPastCtrlZ_;
}

// At the start of the input: steps over a UTF-8 byte-order mark, which Windows editors put before
// the text and which is no part of it. False while the bytes read so far are a part of the mark and
// more may follow.
bool TextReader::passByteOrderMark() {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    const std::string_view start(current_, static_cast<std::size_t>(dataEnd_ - current_));
    if (start.size() < kByteOrderMark.size() && kByteOrderMark.starts_with(start) && !inputEnded_) {
        return false;
    }
    startPassed_ = true;
    if (start.starts_with(kByteOrderMark)) {
        current_ += kByteOrderMark.size();
        segmentEnd_ = current_;
    }
    return true;
}

// Sets segmentEnd_ to the next line end at hand, or to the end of the lines read.
void TextReader::findSegment() {
    if (const char* lineFeed = lineFeeds_.next(current_, dataEnd_)) {
        const EndedLine ended = lineEndedAt(current_, lineFeed);
        segmentEnd_ = current_ + ended.line.size();
        lineEndLength_ = ended.lineEndLength;
        segmentEndsLine_ = true;
        return;
    }
    segmentEnd_ = endOfLinesRead();
    segmentEndsLine_ = false;
}

// The held-back CR, the one place of its rule: the end of the data read, less a CR as its last
// byte while the input goes on, since the next byte may show it to begin a CR LF line end. Once
// the input has ended such a CR is an ordinary last character of its line.
char* TextReader::endOfLinesRead() const {
    if (!inputEnded_ && endsInCarriageReturn(current_, dataEnd_)) {
        return dataEnd_ - 1;
    }
    return dataEnd_;
}

} // namespace talverin
