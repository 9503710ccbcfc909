// What a record reader tells of the lines it reads, for the conversion report: each line's number
// (from 1, as an editor counts lines) and what the reader made of it. The readers are written
// once for both kinds of tally: NoTally, which the plain conversion takes, tells nothing and
// costs nothing; LineTally counts.
#pragma once

#include "converters/common/converter_profile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace talverin {

// How many lines a list has, and the smallest few of them, which the report names. Its memory is
// the same whatever the number of lines.
class LineList {
public:
    static constexpr std::size_t kNamed = 5;

    // Lines come in order, but for the few that the driver passes over after their batch.
    void add(std::uint64_t line) {
        if (count_ < kNamed || line < named_.back()) {
            name(line);
        }
        ++count_;
    }

    std::uint64_t count() const { return count_; }

    // "(line 4)", "(lines 4, 9)", "(lines 4, 9, 12, 13, 20 and 7 more)"; empty for no line.
    std::string describe() const;

private:
    void name(std::uint64_t line);

    std::uint64_t count_ = 0;
    std::array<std::uint64_t, kNamed> named_{};
};

// The plain conversion's tally: it tells nothing.
struct NoTally {
    static constexpr bool kTellsWhy = false;
    void event(std::size_t) {}
    void passed(LineVerdict) {}
    void lastLineUnended() {}
};

// Every line a reader reads, in order: an event line takes slot `slot` of the reader's batch, a
// line passed over counts under its reason.
class LineTally {
public:
    static constexpr bool kTellsWhy = true;

    void event(std::size_t slot) { eventLines_[slot] = ++lines_; }
    void passed(LineVerdict why) { reasons_[static_cast<std::size_t>(why)].add(++lines_); }
    // The last line read ended with the input, not with a line end.
    void lastLineUnended() { lastLineUnended_ = true; }

    // An event line that the offset carries beyond single precision, which passes over too.
    void passedWhenShifted(std::uint64_t line) {
        reasons_[static_cast<std::size_t>(LineVerdict::BeyondSingle)].add(line);
    }

    // The line of the event in slot `slot` of the last batch.
    std::uint64_t lineOfEvent(std::size_t slot) const { return eventLines_[slot]; }
    // The event in slot `from` now stands in slot `to`.
    void moveEvent(std::size_t from, std::size_t to) { eventLines_[to] = eventLines_[from]; }

    std::uint64_t linesRead() const { return lines_; }
    const LineList& passedFor(LineVerdict why) const {
        return reasons_[static_cast<std::size_t>(why)];
    }
    std::uint64_t linesPassedOver() const;
    bool lastLineIsUnended() const { return lastLineUnended_; }

private:
    std::uint64_t lines_ = 0;
    std::array<LineList, kLineVerdicts> reasons_; // the Event entry stays empty
    std::array<std::uint64_t, kLocationBatch> eventLines_{};
    bool lastLineUnended_ = false;
};

} // namespace talverin
