// Reads a text file in large blocks and hands out its lines as the platform's text-mode streams
// would: a CR directly before an LF belongs to the line end, and a Ctrl-Z (code 26) ends the input.
// A UTF-8 byte-order mark at the very start of the input is passed over. A line may have any
// length; memory stays one block. It serves three kinds of client, each with an interface of its
// own below: (1) lines as a character source, (2) the lines the block holds whole, in place, and
// (3) runs of bytes for a copy that looks at the bytes itself.
#pragma once

#include "numbers/char_source.h"
#include "textstream/line_feed_search.h"
#include "textstream/platform_file.h"
#include "textstream/text_mode.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace talverin {

class TextReader {
public:
    // 64 KiB: a block the system copies in stays in the processor's caches until it is scanned;
    // larger blocks are slower to read, smaller ones cost more calls.
    static constexpr std::size_t kDefaultBlockSize = std::size_t{1} << 16;

    // `blockSize` is the size of each read; tests use small ones to cross block boundaries.
    explicit TextReader(FileHandle file, std::size_t blockSize = kDefaultBlockSize);

    // Where the bytes that may be loaded end, past atHand() and past the data read: the buffer
    // is followed by kLoadRoom bytes that are never filled, and all of it starts zeroed, so that
    // scanners may load a few bytes at a time beyond a line without crossing its allocation.
    static constexpr std::size_t kLoadRoom = 128;
    const char* readableEnd() const { return blockEnd() + kLoadRoom; }

    // A page. Each read lands at the place in a page that its first byte has in the file, however
    // many bytes are kept in front of it: the system then copies whole cache lines, several times
    // faster than when a read lands at another place in a cache line, and each page of the file
    // onto one page of the block, which measured a few percent faster again.
    static constexpr std::size_t kReadAlignment = 4096;

    // True once a read has failed; the input then counts as ended.
    bool failed() const { return readError_.has_value(); }
    // The system's reason for the failed read, once one has failed.
    std::optional<SystemError> readError() const { return readError_; }

    // When a Ctrl-Z ended the input: how many bytes of the file follow it, which are read (and
    // counted, nothing more) to the file's end. Nothing when no Ctrl-Z ended it. Only once the
    // lines are read: the reader has no data afterwards.
    std::optional<std::uint64_t> bytesAfterCtrlZ();

    const FileHandle& file() const { return file_; }
    FileHandle& file() { return file_; }

    // ---- 1. Lines as a character source (CharacterSource), any line of any length: the
    // character tier, the readers' long and last lines, restart's comment block. beginLine starts
    // a line, peek, advance and atHand read it, endLine skips what is left of it.

    // Starts the next line. False when the input holds no further line: the end of the file, a
    // Ctrl-Z, or a read error (tell them apart with failed()).
    bool beginLine() {
        if (current_ == dataEnd_ && !refill()) {
            return false;
        }
        findSegment();
        return true;
    }

    // The character `ahead` places past the current one, as an unsigned char value, or kEndOfText
    // when the line ends before it. Looks ahead only a few places: `ahead` must stay well below
    // the block size.
    int peek(std::size_t ahead = 0) {
        if (static_cast<std::size_t>(segmentEnd_ - current_) > ahead) {
            return static_cast<unsigned char>(current_[ahead]);
        }
        return peekSlow(ahead);
    }

    // Steps over `count` characters; only allowed when peek(count - 1) is not kEndOfText.
    void advance(std::size_t count = 1) { current_ += count; }

    // The characters of the current line from the current place that the buffer holds now, not
    // consumed; the line may go on behind them. Valid until the reader is next used.
    std::string_view atHand() const {
        return {current_, static_cast<std::size_t>(segmentEnd_ - current_)};
    }

    // True when the current line ends right after the characters atHand() gives.
    bool lineEndsAfterAtHand() const { return segmentEndsLine_; }

    // Skips the rest of the current line and its line end. False when the line ended with the
    // input rather than with a line end.
    bool endLine() {
        if (!segmentEndsLine_) {
            return endLongLine();
        }
        current_ = segmentEnd_ + lineEndLength_;
        segmentEnd_ = current_;
        segmentEndsLine_ = false;
        return true;
    }

    // Passes over the empty lines (nothing but a line end) from here on, many at a time: a file
    // may hold millions of them. Only between lines: before beginLine, after endLine.
    void skipEmptyLines() {
        if (current_ == dataEnd_ || *current_ == '\n' || *current_ == '\r') {
            passEmptyLines();
        }
    }

    // ---- 2. Whole lines in place, for the readers' loop (readAcceptedLines): wholeLines hands
    // out the lines the buffer holds whole, without a call a line, and resumeAfter takes up the
    // character source where they stopped.

    class WholeLines;

    // The lines that the buffer holds whole from here on, for a reading loop that takes nearly
    // every line from the buffer in place: it works on the copy, which the compiler keeps in
    // registers, and hands it back with resumeAfter. Only between lines, or right after
    // beginLine; nothing else may use the reader in between.
    WholeLines wholeLines() const;

    // Goes on where `lines` stopped: between lines, the next one not begun.
    void resumeAfter(const WholeLines& lines);

    // ---- 3. Runs of bytes, line ends included, for a copy that looks at the bytes itself
    // (restart's): bytesAtHand shows them, takeBytes takes some, readOn reads more behind them.

    // The bytes read and not yet taken, from the current place on, as they stand in the file up to
    // a Ctrl-Z (unless leaveCtrlZToCaller).
    std::string_view bytesAtHand() const {
        return {current_, static_cast<std::size_t>(dataEnd_ - current_)};
    }

    // Takes the first `count` of bytesAtHand(). No line has begun afterwards: the copy keeps track
    // of where lines begin.
    void takeBytes(std::size_t count) {
        current_ += count;
        segmentEnd_ = current_;
        segmentEndsLine_ = false;
    }

    // From here on the blocks read are not searched for a Ctrl-Z: bytesAtHand() may hold one,
    // and the caller ends the input there itself. For a copy that looks at every byte anyway.
    void leaveCtrlZToCaller() { ctrlZLeftToCaller_ = true; }

    // Reads on behind the bytes at hand, at most `most` bytes (at least one, and no more than the
    // block has room for). False when nothing was added: the input has ended.
    bool readOn(std::size_t most) { return refill(most == 0 ? 1 : most); }

private:
    int peekSlow(std::size_t ahead);
    void passEmptyLines();
    bool endLongLine();
    bool extendSegment();
    bool refill(std::size_t most = SIZE_MAX);
    void readBlock(std::size_t most);
    bool passByteOrderMark();
    void findSegment();
    char* endOfLinesRead() const;
    void endInputAtCtrlZ(const char* from);
    // Past the last place the bytes read may reach: a block moved by up to twice
    // kReadAlignment - 1 bytes to place a read.
    const char* blockEnd() const { return blockStart_ + capacity_ + 2 * kReadAlignment; }

    FileHandle file_;
    std::size_t capacity_;
    std::unique_ptr<char[]> buffer_;
    char* blockStart_; // the first aligned place in buffer_
    char* current_;
    char* segmentEnd_;         // end of the line's characters at hand, current_ <= segmentEnd_
    char* dataEnd_;            // end of the bytes read so far
    LineFeedFinder lineFeeds_; // over the bytes read, from one refill to the next
    bool segmentEndsLine_ = false;
    std::size_t lineEndLength_ = 0;        // 1 for LF, 2 for CR LF, when segmentEndsLine_
    bool inputEnded_ = false;              // no further read: end of file, Ctrl-Z or read error
    std::size_t position_ = 0;             // the bytes read from the file so far
    std::optional<SystemError> readError_; // once a read has failed
    bool startPassed_ = false; // the input's first bytes have been checked for a byte-order mark
    bool ctrlZLeftToCaller_ = false;
    bool endedAtCtrlZ_ = false;
    bool pastCtrlZCounted_ = false;
    std::uint64_t readPastCtrlZ_ = 0; // the bytes read after the Ctrl-Z: its block's, then the rest
};

class TextReader::WholeLines {
public:
    // Takes the next line that the buffer holds whole, without its line end. False when the rest
    // of the buffer holds none: the next line goes on past the bytes read, or the input has ended.
    bool next(std::string_view& line) {
        const char* lineFeed = lineFeeds_.next(current_, dataEnd_);
        if (lineFeed == nullptr) {
            return false;
        }
        line = lineEndedAt(current_, lineFeed).line;
        current_ = lineFeed + 1;
        return true;
    }

    // Passes over the empty lines from here on, those that the buffer holds. Their LFs are found
    // in the pieces that the search for line ends notes anyway; CR LF line ends are rarer.
    void passEmptyLines() {
        current_ = lineFeeds_.pastLineFeeds(current_, dataEnd_);
        if (current_ != dataEnd_ && *current_ == '\r') {
            current_ += lineEndRunLength(current_, dataEnd_);
        }
    }

    // As TextReader::readableEnd().
    const char* readableEnd() const { return readableEnd_; }

private:
    friend class TextReader;
    WholeLines(const char* current, const char* dataEnd, const char* readableEnd,
               const LineFeedFinder& lineFeeds)
        : current_(current), dataEnd_(dataEnd), readableEnd_(readableEnd), lineFeeds_(lineFeeds) {}

    const char* current_;
    const char* dataEnd_;
    const char* readableEnd_;
    LineFeedFinder lineFeeds_;
};

inline TextReader::WholeLines TextReader::wholeLines() const {
    return {current_, dataEnd_, readableEnd(), lineFeeds_};
}

inline void TextReader::resumeAfter(const WholeLines& lines) {
    current_ += lines.current_ - current_;
    segmentEnd_ = current_;
    segmentEndsLine_ = false;
    lineFeeds_ = lines.lineFeeds_;
}

static_assert(CharacterSource<TextReader>);

} // namespace talverin
