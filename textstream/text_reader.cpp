#include "textstream/text_reader.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

namespace talverin {
namespace {

// The line-end searches may load a step's bytes past the data.
static_assert(LoadsWithinRoom<kLineEndRunStride - 1> && LoadsWithinRoom<kLineFeedPiece - 1>);

// Room for the bytes kept across a read (a held-back CR and a short look-ahead) and more.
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
      blockStart_(alignedUp(buffer_.get())), start_(blockStart_), dataEnd_(blockStart_) {}

EndedLine TextReader::lineAt(const char* from) {
    if (const char* lineFeed = lineFeeds_.next(from, dataEnd_)) {
        return lineEndedAt(from, lineFeed);
    }
    return {{from, static_cast<std::size_t>(linesEnd() - from)}, 0};
}

bool TextReader::readOn(std::size_t most, CtrlZ ctrlZ) {
    if (inputEnded_) {
        return false;
    }
    // The bytes not taken go to the front, where the next read lands behind them at the place in a
    // page that its first byte has in the file.
    const auto kept = static_cast<std::size_t>(dataEnd_ - start_);
    char* keptAt = alignedUp(blockStart_ + kept) - kept + position_ % kReadAlignment;
    std::memmove(keptAt, start_, kept);
    lineFeeds_.forget();
    start_ = keptAt;
    dataEnd_ = keptAt + kept;
    if (position_ == 0) {
        passByteOrderMark(most, ctrlZ);
    }
    while (static_cast<std::size_t>(dataEnd_ - start_) == kept && !inputEnded_) {
        readOnce(most, ctrlZ);
    }
    return static_cast<std::size_t>(dataEnd_ - start_) > kept;
}

// At the start of the input: reads until the first bytes show whether they are a UTF-8 byte-order
// mark, which Windows editors put before the text and which is no part of it, and passes one over.
void TextReader::passByteOrderMark(std::size_t most, CtrlZ ctrlZ) {
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    std::string_view first;
    do {
        readOnce(most, ctrlZ);
        first = {start_, static_cast<std::size_t>(dataEnd_ - start_)};
    } while (first.size() < kMark.size() && kMark.starts_with(first) && !inputEnded_);
    start_ += first.starts_with(kMark) ? kMark.size() : 0;
}

// Reads once into the free part of the block, at most `most` bytes; notes the end of the input, a
// read error and, unless it is left in the data, a Ctrl-Z, which ends the input where it stands.
void TextReader::readOnce(std::size_t most, CtrlZ ctrlZ) {
    const auto room = std::min(most, capacity_ - static_cast<std::size_t>(dataEnd_ - start_));
    const std::ptrdiff_t count = file_.readSome(dataEnd_, room);
    if (count <= 0) {
        if (count < 0) {
            readError_ = lastSystemError();
        }
        inputEnded_ = true;
        return;
    }
    const auto size = static_cast<std::size_t>(count);
    position_ += size;
    char* added = dataEnd_;
    dataEnd_ += count;
    const void* stop = ctrlZ == CtrlZ::EndsInput ? std::memchr(added, kCtrlZ, size) : nullptr;
    if (const char* ctrlZAt = static_cast<const char*>(stop)) {
        readPastCtrlZ_ = static_cast<std::uint64_t>(dataEnd_ - ctrlZAt - 1);
        dataEnd_ = added + (ctrlZAt - added);
        inputEnded_ = endedAtCtrlZ_ = true;
    }
}

std::optional<std::uint64_t> TextReader::bytesAfterCtrlZ() {
    if (!endedAtCtrlZ_) {
        return std::nullopt;
    }
    // The lines are all read: the rest of the file is read into the block, whose data is gone
    // afterwards. A read that fails ends the count, as the end of the file does.
    if (!pastCtrlZCounted_) {
        start_ = dataEnd_ = blockStart_;
        lineFeeds_.forget();
        for (std::ptrdiff_t count = 0; (count = file_.readSome(blockStart_, capacity_)) > 0;) {
            readPastCtrlZ_ += static_cast<std::uint64_t>(count);
        }
        pastCtrlZCounted_ = true;
    }
    return readPastCtrlZ_;
}

// ---- LineCharacters

int LineCharacters::peekSlow(std::size_t ahead) {
    while (static_cast<std::size_t>(segmentEnd_ - current_) <= ahead) {
        if (lineEndLength_ != 0 || !extendSegment()) {
            return kEndOfText;
        }
    }
    return static_cast<unsigned char>(current_[ahead]);
}

// The end of a line that goes on past the characters at hand.
bool LineCharacters::endLongLine() {
    for (current_ = segmentEnd_; peekSlow(0) != kEndOfText; current_ = segmentEnd_) {
    }
    if (lineEndLength_ != 0) {
        return endLine();
    }
    reader_.takeTo(current_);
    return false;
}

// A run stops at a line's first character, or where the lines read end (at a CR held back).
void LineCharacters::passEmptyLines() {
    do {
        current_ += lineEndRunLength(current_, reader_.dataEnd());
    } while (current_ == reader_.linesEnd() && readOn());
    reader_.takeTo(current_);
}

// Makes more of the current line available. False when the line has no further characters.
bool LineCharacters::extendSegment() {
    if (readOn()) {
        findSegment();
        return true;
    }
    // The input has ended: the line goes on to the data's end, a CR held back there included.
    if (segmentEnd_ < reader_.linesEnd()) {
        segmentEnd_ = reader_.linesEnd();
        return true;
    }
    return false;
}

// Reads on behind the current place, the bytes before it taken. False when nothing was added.
bool LineCharacters::readOn() {
    if (reader_.inputEnded()) {
        return false;
    }
    reader_.takeTo(current_);
    const bool added = reader_.readOn();
    current_ = segmentEnd_ = reader_.start();
    return added;
}

} // namespace talverin
