#include "textstream/text_reader.h"

#include "textstream/line_feed_search.h"
#include "textstream/run_stop_search.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace talverin {
namespace {

constexpr char kCtrlZ = '\x1a';

// The line-end search may load a step's bytes past the data, which end at the buffer's end.
static_assert(kLineFeedStride - 1 <= TextReader::kLoadRoom, "the search's loads stay in the room");
static_assert(kLineEndRunStride - 1 <= TextReader::kLoadRoom, "the run's loads stay in the room");
static_assert(kRunStopStride - 1 <= TextReader::kLoadRoom, "the run stops' loads stay in the room");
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
      dataEnd_(current_), runClean_(current_) {}

int TextReader::peekSlow(std::size_t ahead) {
    while (static_cast<std::size_t>(segmentEnd_ - current_) <= ahead) {
        if (segmentEndsLine_ || !extendSegment()) {
            return kEndOfText;
        }
    }
    return static_cast<unsigned char>(current_[ahead]);
}

std::string_view TextReader::takeRun() {
    while (current_ == segmentEnd_) {
        if (segmentEndsLine_ || !extendSegment()) {
            return {};
        }
    }
    std::string_view run(current_, static_cast<std::size_t>(segmentEnd_ - current_));
    current_ = segmentEnd_;
    return run;
}

TextReader::LineRun TextReader::takeLines(char stopMark) {
    watchRuns(stopMark);
    // Room to read on: the line at hand is shorter than the block.
    if (!segmentEndsLine_ && static_cast<std::size_t>(dataEnd_ - current_) < capacity_) {
        refill();
        findSegment();
    }
    if (!segmentEndsLine_ || *current_ == stopMark) {
        return {};
    }
    const bool crLineFeed = lineEndLength_ == 2;
    const char* end = crLineFeed ? crLineFeedLinesEnd(stopMark) : lineFeedLinesEnd(stopMark);
    const LineRun run{{current_, static_cast<std::size_t>(end - current_)},
                      crLineFeed ? std::string_view("\r\n") : std::string_view("\n")};
    current_ += run.text.size();
    segmentEnd_ = current_;
    segmentEndsLine_ = false;
    return run;
}

// From here on each block read is searched for run stops of `stopMark`.
void TextReader::watchRuns(char stopMark) {
    if (!watchingRuns_ || runMark_ != stopMark) {
        watchingRuns_ = true;
        runMark_ = stopMark;
        runClean_ = current_;
    }
}

// Past the last whole line at hand, from the current one on, that ends with an LF alone, before
// the first line that begins with `stopMark` or ends with CR LF. The current line ends with an LF
// alone. Comment marks and CRs are rare, so the search looks at each byte that may be one of them
// rather than at each line; the bytes searched as they were read are not searched again.
const char* TextReader::lineFeedLinesEnd(char stopMark) {
    const char* from = segmentEnd_ + 1; // past the current line's LF
    const char* stop = findRunStop(std::max<const char*>(from, runClean_), dataEnd_, stopMark);
    runClean_ = current_ + (stop - current_);
    for (;; stop = findRunStop(stop + 1, dataEnd_, stopMark)) {
        if (stop == dataEnd_) {
            return lastLineEnd(from, dataEnd_);
        }
        if (*stop == '\r' && stop + 1 < dataEnd_ && stop[1] == '\n') {
            return lastLineEnd(from, stop);
        }
        if (*stop == stopMark && stop[-1] == '\n') {
            return stop;
        }
    }
}

// Past the last whole line at hand, from the current one on, that ends with CR LF, before the first
// line that begins with `stopMark` or ends with an LF alone. The current line ends with CR LF.
const char* TextReader::crLineFeedLinesEnd(char stopMark) const {
    const char* lineStart = segmentEnd_ + 2;
    while (lineStart < dataEnd_ && *lineStart != stopMark) {
        const char* lineFeed = findLineFeed(lineStart, dataEnd_);
        if (lineFeed == nullptr || lineFeed == lineStart || lineFeed[-1] != '\r') {
            break;
        }
        lineStart = lineFeed + 1;
    }
    return lineStart;
}

// Past the last LF before `end`, or `from` when there is none from `from` on.
const char* TextReader::lastLineEnd(const char* from, const char* end) {
    while (end > from && end[-1] != '\n') {
        --end;
    }
    return end;
}

void TextReader::passEmptyLines() {
    for (;;) {
        current_ += lineEndRunLength(current_, dataEnd_);
        segmentEnd_ = current_;
        // The run stops at a line's first character, or at the data's end; a CR as the last byte
        // read may yet be followed by an LF.
        const auto left = dataEnd_ - current_;
        const bool crHeldBack = left == 1 && *current_ == '\r';
        if ((left != 0 && !crHeldBack) || !refill()) {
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
    // The input has ended: a CR held back at the end of the data is an ordinary last character.
    if (segmentEnd_ < dataEnd_) {
        segmentEnd_ = dataEnd_;
        return true;
    }
    return false;
}

// Moves the few unconsumed bytes to the front and reads behind them until something is added or the
// input ends. False when nothing was added.
bool TextReader::refill() {
    if (inputEnded_) {
        return false;
    }
    std::size_t kept = static_cast<std::size_t>(dataEnd_ - current_);
    // Behind the kept bytes the read lands at the place in a page that its first byte has in the
    // file.
    char* keptAt = alignedUp(blockStart_ + kept) - kept + position_ % kReadAlignment;
    std::memmove(keptAt, current_, kept);
    runClean_ = runClean_ >= current_ ? keptAt + (runClean_ - current_) : keptAt;
    lineFeeds_.forget();
    current_ = keptAt;
    segmentEnd_ = current_;
    dataEnd_ = current_ + kept;
    while (!inputEnded_) {
        readBlock();
        if (!startPassed_ && !passByteOrderMark()) {
            continue; // the first bytes may yet turn out to be a byte-order mark
        }
        if (dataEnd_ > current_ + kept) {
            return true;
        }
    }
    return false;
}

// Reads once into the free part of the block; notes the end of the input, a read error and a
// Ctrl-Z, which ends the input where it stands.
void TextReader::readBlock() {
    const auto room = capacity_ - static_cast<std::size_t>(dataEnd_ - current_);
    std::ptrdiff_t count = file_.readSome(dataEnd_, room);
    if (count <= 0) {
        failed_ = count < 0;
        inputEnded_ = true;
        return;
    }
    position_ += static_cast<std::size_t>(count);
    char* added = dataEnd_;
    dataEnd_ += count;
    if (!watchingRuns_) {
        endInputAtCtrlZ(added);
        return;
    }
    // A Ctrl-Z is one of the run stops: the search for both looks at each byte once.
    char* stop = added + (findRunStop(added, dataEnd_, runMark_) - added);
    if (runClean_ == added) {
        runClean_ = stop;
    }
    endInputAtCtrlZ(stop);
}

// Ends the data at the first Ctrl-Z from `from` on, if there is one.
void TextReader::endInputAtCtrlZ(const char* from) {
    const auto left = static_cast<std::size_t>(dataEnd_ - from);
    if (const void* stop = std::memchr(from, kCtrlZ, left)) {
        dataEnd_ = current_ + (static_cast<const char*>(stop) - current_);
        inputEnded_ = true;
    }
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

// Sets segmentEnd_ to the next line end at hand, or to the end of the data. A CR as the last byte
// read is held back until the next byte shows whether it starts a CR LF line end.
void TextReader::findSegment() {
    if (const char* found = lineFeeds_.next(current_, dataEnd_)) {
        char* lineFeed = current_ + (found - current_);
        bool crBefore = lineFeed > current_ && lineFeed[-1] == '\r';
        segmentEnd_ = crBefore ? lineFeed - 1 : lineFeed;
        lineEndLength_ = crBefore ? 2 : 1;
        segmentEndsLine_ = true;
        return;
    }
    segmentEnd_ = dataEnd_;
    segmentEndsLine_ = false;
    if (!inputEnded_ && segmentEnd_ > current_ && segmentEnd_[-1] == '\r') {
        --segmentEnd_;
    }
}

} // namespace talverin
