// The block layer under every reading of a text file. A TextReader reads the file in large blocks
// and holds the rules that every reading shares: a UTF-8 byte-order mark at the very start is
// passed over, a Ctrl-Z (code 26) ends the input, and lines end as the platform's text-mode streams
// end them (a CR directly before an LF belongs to the line end). A line may have any length; memory
// stays one block. Three views take its bytes, each in its own way: LineCharacters, WholeLines and
// ByteRuns, below. A view holds a place of its own only while it reads; between views, reading
// goes on at the reader's start().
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

// The load room: kLoadRoom bytes behind the block that no read fills, zeroed from the start like
// the whole block, so that a search may load up to kLoadRoom bytes past the end of any bytes the
// reader hands out without leaving its buffer or loading a byte never written. A search that
// loads up to kReach bytes past the bytes it is given checks that with LoadsWithinRoom<kReach>.
inline constexpr std::size_t kLoadRoom = 128;
template <std::size_t kReach>
concept LoadsWithinRoom = kReach <= kLoadRoom;

// What a read does with a Ctrl-Z: end the input there, or leave it in the bytes read for a view
// that looks at every byte anyway and ends the input there itself.
enum class CtrlZ { EndsInput, LeftInData };

// Where a view of whole lines stopped: the start of a line, none of it taken, with what the search
// for LFs noted. Only WholeLines::stop makes one and only TextReader::resumeAt takes it, so that
// the next view goes on at a line's start. Valid until the reader next reads.
class LineStart {
    friend class TextReader;
    friend class WholeLines;
    LineStart(const char* at, const LineFeedFinder& lineFeeds) : at_(at), lineFeeds_(lineFeeds) {}
    const char* at_;
    LineFeedFinder lineFeeds_;
};

class TextReader {
public:
    // 64 KiB: a block the system copies in stays in the processor's caches until it is scanned;
    // larger blocks are slower to read, smaller ones cost more calls.
    static constexpr std::size_t kDefaultBlockSize = std::size_t{1} << 16;

    // A page. Each read lands at the place in a page that its first byte has in the file, however
    // many bytes are kept in front of it: the system then copies whole cache lines, several times
    // faster than when a read lands at another place in a cache line, and each page of the file
    // onto one page of the block, which measured a few percent faster again.
    static constexpr std::size_t kReadAlignment = 4096;

    // `blockSize` is the size of each read; tests use small ones to cross block boundaries.
    explicit TextReader(FileHandle file, std::size_t blockSize = kDefaultBlockSize);

    // The bytes read and not yet taken, as they stand in the file up to a Ctrl-Z that ended it.
    const char* start() const { return start_; }
    const char* dataEnd() const { return dataEnd_; }
    // Where the load room ends.
    const char* readableEnd() const { return blockEnd() + kLoadRoom; }

    // The one rule of where the lines of the bytes read end. A line is whole when its LF is among
    // them; the characters of one that is not go to linesEnd(): the data's end, less a CR as its
    // last byte while the input goes on, since the next byte may show it to begin a CR LF line end.
    // Once the input has ended such a CR is an ordinary last character of its line.
    const char* linesEnd() const {
        return dataEnd_ - (!inputEnded_ && dataEnd_ != start_ && dataEnd_[-1] == '\r');
    }
    // The line from `from` as far as the bytes read hold it: with the length of its line end, or
    // up to linesEnd() with a length of 0.
    EndedLine lineAt(const char* from);

    // The search for LFs among the bytes read, which the views share. Every move of the bytes
    // drops what it noted.
    const LineFeedFinder& lineFeeds() const { return lineFeeds_; }

    // Takes the bytes before `place`, which a view has read: the next read drops them.
    void takeTo(const char* place) { start_ = place; }
    // Takes the bytes before the line where a view of whole lines stopped.
    void resumeAt(const LineStart& place) {
        start_ = place.at_;
        lineFeeds_ = place.lineFeeds_;
    }

    // Moves the bytes not taken to the front of the block and reads behind them, at most `most`
    // bytes a read (and no more than the block has room for), until a read adds something or the
    // input ends. False when nothing was added.
    bool readOn(std::size_t most = SIZE_MAX, CtrlZ ctrlZ = CtrlZ::EndsInput);

    // True once no read adds anything more: the end of the file, a Ctrl-Z, or a read error.
    bool inputEnded() const { return inputEnded_; }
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

private:
    void passByteOrderMark(std::size_t most, CtrlZ ctrlZ);
    void readOnce(std::size_t most, CtrlZ ctrlZ);
    // Past the last place the bytes read may reach: a block moved by up to twice
    // kReadAlignment - 1 bytes to place a read.
    const char* blockEnd() const { return blockStart_ + capacity_ + 2 * kReadAlignment; }

    FileHandle file_;
    std::size_t capacity_;
    std::unique_ptr<char[]> buffer_;
    char* blockStart_; // the first aligned place in buffer_
    const char* start_;
    char* dataEnd_;
    LineFeedFinder lineFeeds_;
    bool inputEnded_ = false;
    std::size_t position_ = 0; // the bytes read from the file so far
    std::optional<SystemError> readError_;
    bool endedAtCtrlZ_ = false;
    bool pastCtrlZCounted_ = false;
    std::uint64_t readPastCtrlZ_ = 0; // the bytes read after the Ctrl-Z: its block's, then the rest
};

// The characters of one line after another, any line of any length (a CharacterSource): for the
// character tier, the readers' long and last lines, restart's comment lines. beginLine starts a
// line at the reader's start(), peek, advance and atHand read it, endLine takes the rest of it and
// its line end. Nothing else takes from the reader while a line is begun.
class LineCharacters {
public:
    explicit LineCharacters(TextReader& reader) : reader_(reader) {}

    // Starts the next line. False when the input holds no further line (the end of the file, a
    // Ctrl-Z, or a read error: the reader's failed() tells).
    bool beginLine() {
        current_ = reader_.start();
        if (current_ == reader_.dataEnd() && !readOn()) {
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

    // The current line's characters from the current place that the block holds now, not
    // consumed; the line may go on behind them. Valid until the view is next used.
    std::string_view atHand() const {
        return {current_, static_cast<std::size_t>(segmentEnd_ - current_)};
    }

    // True when the current line ends right after the characters atHand() gives.
    bool lineEndsAfterAtHand() const { return lineEndLength_ != 0; }

    // Takes the rest of the current line and its line end. False when the line ended with the
    // input rather than with a line end.
    bool endLine() {
        if (lineEndLength_ == 0) {
            return endLongLine();
        }
        current_ = segmentEnd_ + lineEndLength_;
        segmentEnd_ = current_;
        lineEndLength_ = 0;
        reader_.takeTo(current_);
        return true;
    }

    // Passes over the empty lines (nothing but a line end) from here on, many at a time: a file
    // may hold millions of them. Only between lines.
    void skipEmptyLines() {
        current_ = reader_.start();
        if (current_ == reader_.dataEnd() || *current_ == '\n' || *current_ == '\r') {
            passEmptyLines();
        }
    }

private:
    int peekSlow(std::size_t ahead);
    void passEmptyLines();
    bool endLongLine();
    bool extendSegment();
    bool readOn();
    void findSegment() {
        const EndedLine line = reader_.lineAt(current_);
        segmentEnd_ = current_ + line.line.size();
        lineEndLength_ = line.lineEndLength;
    }
    TextReader& reader_;
    const char* current_ = nullptr;
    const char* segmentEnd_ = nullptr; // end of the line's characters at hand
    std::size_t lineEndLength_ = 0;    // of the line end right after them; 0 while none is at hand
};

static_assert(CharacterSource<LineCharacters>);

// The lines that the block holds whole, from the reader's start() on, in place and without a call a
// line: for the readers' loop (readAcceptedLines), which takes nearly every line so. A copy, which
// the compiler keeps in registers: nothing else takes from the reader until stop() hands back.
class WholeLines {
public:
    explicit WholeLines(const TextReader& reader)
        : current_(reader.start()), dataEnd_(reader.dataEnd()), readableEnd_(reader.readableEnd()),
          lineFeeds_(reader.lineFeeds()) {}

    // Takes the next line that the block holds whole, without its line end. False when the rest
    // of the block holds none: the next line goes on past the bytes read, or the input has ended.
    bool next(std::string_view& line) {
        const char* lineFeed = lineFeeds_.next(current_, dataEnd_);
        if (lineFeed == nullptr) {
            return false;
        }
        line = lineEndedAt(current_, lineFeed).line;
        current_ = lineFeed + 1;
        return true;
    }

    // Passes over the empty lines from here on that the block holds. Their LFs are found in the
    // pieces that the search for LFs notes anyway; CR LF line ends are rarer.
    void passEmptyLines() {
        current_ = lineFeeds_.pastLineFeeds(current_, dataEnd_);
        if (current_ != dataEnd_ && *current_ == '\r') {
            current_ += lineEndRunLength(current_, dataEnd_);
        }
    }

    // As TextReader::readableEnd().
    const char* readableEnd() const { return readableEnd_; }
    // Where the lines stopped, for TextReader::resumeAt: the start of the next line.
    LineStart stop() const { return {current_, lineFeeds_}; }

private:
    const char* current_;
    const char* dataEnd_;
    const char* readableEnd_;
    LineFeedFinder lineFeeds_;
};

// Runs of bytes, line ends included, for a copy that looks at every byte itself (restart's): atHand
// shows the bytes of the lines read (to the reader's linesEnd()), take takes some, readOnTo reads
// more behind them. Its reads leave a Ctrl-Z in the bytes: the copy ends the input there itself.
class ByteRuns {
public:
    explicit ByteRuns(TextReader& reader) : reader_(reader) {}
    std::string_view atHand() const {
        return {reader_.start(), static_cast<std::size_t>(reader_.linesEnd() - reader_.start())};
    }
    // Takes the first `count` of atHand().
    void take(std::size_t count) { reader_.takeTo(reader_.start() + count); }
    // True when no more bytes come: atHand() holds the last of them.
    bool ended() const { return reader_.inputEnded(); }
    // Reads on until the bytes held (those at hand and a CR held back behind them) are at most
    // `total`, or one more than before.
    void readOnTo(std::size_t total) {
        const auto held = static_cast<std::size_t>(reader_.dataEnd() - reader_.start());
        reader_.readOn(total > held ? total - held : 1, CtrlZ::LeftInData);
    }

private:
    TextReader& reader_;
};

} // namespace talverin
