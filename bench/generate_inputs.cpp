// Writes a deterministic synthetic input file for the benchmark:
//
//   bench_generate FORMAT SHAPE MEGABYTES SEED OUTPUT
//
// FORMAT is mp250 (an MP250 event file), spa (a Queens University SPA event file), rdb (an RDB
// event file) or res (a solved results file). The file grows line by line until it holds at least
// MEGABYTES million bytes. The same format, shape, size and seed give the same bytes.
//
// SHAPE says what the lines look like:
// - typical: files like real ones: title and comment lines, coordinates of 3 to 7 significant
//   digits, some negative, some in exponent form, some above a million, and in MP250 files a few
//   events out of range;
// - varied (event files): the same formats as other programs and hands write them: numbers of 1 to
//   9 significant digits in every spelling that "%g" reads, runs of blanks and tabs between fields,
//   and about one line in seven passed over (comments, notes, blank lines, lines of the wrong
//   shape, events out of range);
// - passed-over (event files): nothing but lines that the reader passes over, mostly empty ones;
// - short-lines (results files): boundary results of six-byte lines.
// Every line stays short enough to be read whole by the classic stdio programs, so that they and
// the package's programs must write the same points.
#include "bench/synthetic_numbers.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>

namespace {

using bench::CoordinateMix;
using bench::NumberShape;
using bench::Random;

class LineWriter {
public:
    LineWriter(std::FILE* file, std::size_t longestAllowed)
        : file_(file), longestAllowed_(longestAllowed) {}

    void line(const std::string& text) {
        if (text.size() > longestAllowed_) {
            std::fprintf(stderr, "bench_generate: line of %zu characters, at most %zu allowed\n",
                         text.size(), longestAllowed_);
            std::exit(1);
        }
        std::fwrite(text.data(), 1, text.size(), file_);
        std::fputc('\n', file_);
        written_ += text.size() + 1;
    }
    std::uint64_t written() const { return written_; }

private:
    std::FILE* file_;
    std::size_t longestAllowed_;
    std::uint64_t written_ = 0;
};

std::string twoDigits(int value) {
    return std::string(1, static_cast<char>('0' + value / 10)) +
           static_cast<char>('0' + value % 10);
}

// The clock of a recording: each event a little later than the one before.
class EventClock {
public:
    void advance(Random& random) { milliseconds_ += random.between(200, 90'000); }
    int hour() const { return static_cast<int>(milliseconds_ / 3'600'000 % 24); }
    int minute() const { return static_cast<int>(milliseconds_ / 60'000 % 60); }
    int second() const { return static_cast<int>(milliseconds_ / 1000 % 60); }
    int millisecond() const { return static_cast<int>(milliseconds_ % 1000); }
    // 14:02:33.512
    std::string text() const {
        std::string fraction = std::to_string(1000 + millisecond()).substr(1);
        return twoDigits(hour()) + ":" + twoDigits(minute()) + ":" + twoDigits(second()) + "." +
               fraction;
    }
    // 2019/03/14, one day for every day of recording
    std::string dateText() const {
        const auto day = static_cast<int>(milliseconds_ / 86'400'000);
        return "2019/" + twoDigits(1 + day / 28 % 12) + "/" + twoDigits(1 + day % 28);
    }

private:
    std::int64_t milliseconds_ = 14LL * 3'600'000;
};

std::string paddedLeft(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string smallNumber(Random& random, int lowestMagnitude, int highestMagnitude,
                        int negativePercent) {
    NumberShape shape;
    shape.digits = random.between(2, 3);
    shape.magnitude = random.between(lowestMagnitude, highestMagnitude);
    shape.negative = random.chance(negativePercent);
    return bench::numberText(random, shape);
}

std::string exponentNumber(Random& random, int lowestMagnitude, int highestMagnitude) {
    NumberShape shape;
    shape.digits = random.between(3, 4);
    shape.magnitude = random.between(lowestMagnitude, highestMagnitude);
    shape.exponentForm = true;
    return bench::numberText(random, shape);
}

// ---- MP250 event files (.grc)

constexpr CoordinateMix kMp250Horizontal{2, 4, 4, 4, 0};
constexpr CoordinateMix kMp250Depth{1, 3, 1, 3, 0};
constexpr std::size_t kMp250FieldWidth = 22; // columns 20 to 41

// East, north and depth, each behind at least one blank, right-aligned in columns 20 to 41. About
// one event in a hundred lies out of the range that MP250 files allow.
std::string mp250Field(Random& random) {
    for (;;) {
        std::string values[3] = {bench::coordinateText(random, kMp250Horizontal),
                                 bench::coordinateText(random, kMp250Horizontal),
                                 bench::coordinateText(random, kMp250Depth)};
        if (random.chance(1)) {
            const int which = random.between(0, 2);
            values[which] = random.chance(50) ? "99950" : "1.25e+06";
        }
        std::size_t used = 0;
        for (const auto& value : values) {
            used += value.size() + 1;
        }
        if (used > kMp250FieldWidth) {
            continue; // too wide for the columns: draw again
        }
        std::size_t slack = kMp250FieldWidth - used;
        std::string field;
        for (const auto& value : values) {
            std::size_t extra =
                static_cast<std::size_t>(random.between(0, static_cast<int>(slack)));
            slack -= extra;
            field += std::string(1 + extra, ' ') + value;
        }
        return std::string(slack, ' ') + field;
    }
}

void writeMp250(Random& random, std::uint64_t size, LineWriter& out) {
    out.line("* MP250 event file: synthetic recording for the TALVERIN tools benchmark");
    out.line("* site 3, array A, velocity model 2, coordinates in metres");
    out.line("* Evt Time              East   North  Depth  Mag  Err");
    EventClock clock;
    for (int event = 1; out.written() < size; ++event) {
        clock.advance(random);
        if (random.chance(1)) {
            switch (random.between(0, 3)) {
            case 0:
                out.line("* block " + std::to_string(event / 500) + " relocated with " +
                         std::to_string(random.between(4, 24)) + " stations");
                break;
            case 1:
                out.line("  --  station " + std::to_string(random.between(1, 24)) +
                         " offline, no locations until " + twoDigits(clock.hour()) + ":" +
                         twoDigits(clock.minute()));
                break;
            case 2:
                out.line("");
                break;
            default:
                out.line("MP250 ARRAY A   SITE 3   BLOCK " + std::to_string(event / 500));
                break;
            }
        }
        std::string centiseconds = std::to_string(100 + clock.millisecond() / 10).substr(1);
        std::string line = paddedLeft(std::to_string(event % 10000), 4) + "  " +
                           twoDigits(clock.hour()) + ":" + twoDigits(clock.minute()) + ":" +
                           twoDigits(clock.second()) + "." + centiseconds + "  ";
        line += mp250Field(random);
        line += "  " + paddedLeft(smallNumber(random, 0, 0, 15), 4);
        line += "  " + smallNumber(random, -1, 0, 0);
        if (random.chance(30)) {
            line += "  " + std::to_string(random.between(4, 24)) + "  A";
        }
        out.line(line);
    }
}

// ---- SPA event files (.spa)

constexpr CoordinateMix kNorth{2, 4, 5, 5, 8};
constexpr CoordinateMix kEast{2, 4, 5, 5, 3};
constexpr CoordinateMix kDepth{1, 3, 2, 4, 0};

std::string eventName(int event) {
    return "EV" + std::to_string(10'000'000 + event).substr(1);
}

void writeSpa(Random& random, std::uint64_t size, LineWriter& out) {
    out.line("Queens University SPA event file: synthetic catalogue for the TALVERIN tools "
             "benchmark");
    out.line("Event Time T0 North East Depth Mag Energy Moment ErrN ErrE ErrD Nsta Res");
    EventClock clock;
    for (int event = 1; out.written() < size; ++event) {
        clock.advance(random);
        if (random.chance(1)) {
            out.line(random.chance(50) ? std::string()
                                       : "Block " + std::to_string(event / 500) +
                                             " relocated with velocity model 2");
        }
        NumberShape t0;
        t0.digits = random.between(3, 6);
        t0.magnitude = random.between(0, 1);
        std::string line = eventName(event) + " " + clock.text();
        for (const std::string& number :
             {bench::numberText(random, t0), bench::coordinateText(random, kNorth),
              bench::coordinateText(random, kEast), bench::coordinateText(random, kDepth),
              smallNumber(random, 0, 0, 20), exponentNumber(random, 2, 7),
              exponentNumber(random, 6, 11), smallNumber(random, -1, 0, 0),
              smallNumber(random, -1, 0, 0), smallNumber(random, -1, 0, 0),
              std::to_string(random.between(4, 40)), smallNumber(random, -2, -1, 30)}) {
            line += (random.chance(10) ? "  " : " ") + number;
        }
        out.line(line);
    }
}

// ---- RDB event files (.rdb)

void addField(std::string& line, std::string_view text) {
    line += ' ';
    line += text;
}

void writeRdb(Random& random, std::uint64_t size, LineWriter& out) {
    static constexpr std::string_view kMagnitudeTypes[] = {"ML", "Mw", "MN", "Md"};
    static constexpr std::string_view kQualities[] = {"A", "B", "C", "auto", "manual"};
    out.line("Queens University RDB event catalogue: synthetic data for the TALVERIN tools "
             "benchmark");
    out.line("Date Time Event North East Depth MagType Mag Nsta Quality");
    EventClock clock;
    for (int event = 1; out.written() < size; ++event) {
        clock.advance(random);
        if (random.chance(1)) {
            out.line(random.chance(50) ? std::string()
                                       : "# block " + std::to_string(event / 500) +
                                             " relocated with velocity model 2");
        }
        // One field after the other, so that the draws come in a fixed order.
        std::string line = clock.dateText() + " " + clock.text() + " " + eventName(event);
        addField(line, bench::coordinateText(random, kNorth));
        addField(line, bench::coordinateText(random, kEast));
        addField(line, bench::coordinateText(random, kDepth));
        addField(line, kMagnitudeTypes[random.between(0, 3)]);
        addField(line,
                 random.chance(5) ? exponentNumber(random, -1, 0) : smallNumber(random, 0, 0, 20));
        addField(line, std::to_string(random.between(4, 40)));
        addField(line, kQualities[random.between(0, 4)]);
        out.line(line);
    }
}

// ---- Solved results files (.res)

// A results value as the solver writes it: " -1.23456E+03".
std::string resultValue(Random& random, int lowestMagnitude, int highestMagnitude,
                        int negativePercent) {
    const int exponent = random.between(lowestMagnitude, highestMagnitude);
    const char sign = random.chance(negativePercent) ? '-' : ' ';
    const int first = random.between(1, 9);
    const int rest = random.between(0, 99999);
    char text[32];
    std::snprintf(text, sizeof text, " %c%d.%05dE%c%02d", sign, first, rest,
                  exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
    return text;
}

// Node number; location N, U, E; stress tensor NN, UU, EE, NU, UE, EN; principal stresses;
// displacements XN, XU, XE.
std::string nodeResultLine(Random& random, int node) {
    std::string line = paddedLeft(std::to_string(node), 7);
    for (int i = 0; i < 3; ++i) {
        line += resultValue(random, 1, 4, 20);
    }
    for (int i = 0; i < 9; ++i) {
        line += resultValue(random, -1, 2, 40);
    }
    for (int i = 0; i < 3; ++i) {
        line += resultValue(random, -6, -3, 50);
    }
    return line;
}

// A solver's comment block, then boundary results drawn by `boundaryLine` until `boundaryEnd`
// bytes are written, then a comment block and stress-point lines until `size` (at least one).
void writeResults(Random& random, std::uint64_t boundaryEnd, std::uint64_t size, LineWriter& out,
                  std::string (*boundaryLine)(Random&, int)) {
    const std::string stars(79, '*');
    out.line(stars);
    out.line("**" + std::string(75, ' ') + "**");
    out.line("**" + std::string(33, ' ') + "BEMSOLVER" + std::string(33, ' ') + "**");
    out.line("**" + std::string(75, ' ') + "**");
    out.line(stars);
    out.line("*");
    out.line("* Model synthetic.tvm, solved for the TALVERIN tools benchmark");
    out.line("* Nodal Stresses and Displacements");
    out.line("* |-------|-----------|-----------------------------|");
    out.line("* | Node  |_Location__|_______Stress Tensor_________|");
    out.line("* | No.   | N   U   E | NN | UU | EE | NU | UE | EN |");
    out.line("* |-------|-----------|-----------------------------|");
    int node = 1;
    while (out.written() < boundaryEnd) {
        out.line(boundaryLine(random, node++));
    }
    out.line("*");
    out.line("* Stress Points: grid 1");
    out.line("*");
    int point = 1;
    do {
        std::string line = paddedLeft(std::to_string(point++), 7);
        for (int i = 0; i < 9; ++i) {
            line += resultValue(random, -1, 2, 40);
        }
        out.line(line);
    } while (out.written() < size);
}

// The boundary results fill all but the last hundredth of the file.
void writeRes(Random& random, std::uint64_t size, LineWriter& out) {
    writeResults(random, size - size / 100, size, out, nodeResultLine);
}

// Five characters and the line end: the shortest lines that a copy of data lines must keep up with.
std::string shortResultLine(Random&, int node) {
    return paddedLeft(std::to_string(node % 100'000), 5);
}

void writeShortLineRes(Random& random, std::uint64_t size, LineWriter& out) {
    writeResults(random, size, size, out, shortResultLine);
}

// ---- The varied shape: the same formats as other programs and hands write them

// Draws again until the text fits in `longest` characters.
template <typename Draw>
std::string fitting(std::size_t longest, Draw draw) {
    for (;;) {
        std::string text = draw();
        if (text.size() <= longest) {
            return text;
        }
    }
}

// White space before a field: mostly one blank, often several, in `tabPercent` cases a tab.
std::string variedBlanks(Random& random, int tabPercent) {
    if (random.chance(tabPercent)) {
        return random.chance(50) ? "\t" : " \t ";
    }
    return std::string(random.chance(55) ? 1 : static_cast<std::size_t>(random.between(2, 6)), ' ');
}

// White space between two numbers: a number that begins with a minus sign may also touch the one
// before it (1.5-2.25), as "%g" reads a number only as far as it can continue.
std::string blanksBeforeNumber(Random& random, const std::string& number) {
    if (number[0] == '-' && random.chance(10)) {
        return "";
    }
    return variedBlanks(random, 5);
}

// A number of `fewest` to `most` significant digits whose first digit stands for 10^`lowest` to
// 10^`highest`, in any spelling.
std::string variedNumber(Random& random, int fewest, int most, int lowest, int highest,
                         int negativePercent, int exponentPercent) {
    NumberShape shape;
    shape.digits = random.between(fewest, most);
    shape.magnitude = random.between(lowest, highest);
    shape.negative = random.chance(negativePercent);
    shape.exponentForm = random.chance(exponentPercent);
    return bench::variedNumberText(random, shape);
}

// A coordinate of 1 to 9 significant digits, in any spelling.
std::string variedCoordinate(Random& random, const CoordinateMix& mix) {
    return bench::variedNumberText(random, bench::coordinateShape(random, mix, 1, 9));
}

// One of the choices, each as likely as the others.
template <std::size_t N>
std::string pick(Random& random, const std::string_view (&choices)[N]) {
    return std::string(choices[random.between(0, static_cast<int>(N) - 1)]);
}

// A clock time with none to three decimals of the second: 14:02:33, 14:02:33.5, 14:02:33.512.
std::string variedTime(Random& random, const EventClock& clock) {
    static constexpr std::size_t kLengths[] = {8, 10, 11, 12};
    return clock.text().substr(0, kLengths[random.between(0, 3)]);
}

// White space only: blanks, and now and then a tab.
std::string blankLine(Random& random) {
    return std::string(static_cast<std::size_t>(random.between(1, 30)), ' ') +
           (random.chance(50) ? "\t" : "");
}

// The first `count` words of a line, with the white space between them.
std::string firstWords(const std::string& line, int count) {
    std::size_t end = 0;
    for (int i = 0; i < count && end != std::string::npos; ++i) {
        end = line.find_first_not_of(" \t", end);
        end = end == std::string::npos ? end : line.find_first_of(" \t", end);
    }
    return line.substr(0, end);
}

// ---- MP250, varied

constexpr CoordinateMix kVariedHorizontal{-2, 4, 8, 10, 0};
constexpr CoordinateMix kVariedDepth{-1, 3, 5, 10, 0};
constexpr std::size_t kMp250PrefixWidth = 19; // columns 1 to 19

// Values at and around the upper bound of 99900, some of which MP250 files allow.
constexpr std::string_view kNearTheBound[] = {"99900",   "99899.999", "99899.99", "1E5",
                                              "9.99e+4", "1.25e+06",  "-150000",  "99950"};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Columns 20 to 41 with east, north and depth right-aligned, and behind them what runs past column
// 41: now and then a depth in fixed form stands partly behind it and is cut there.
std::string variedMp250Field(Random& random) {
    for (;;) {
        std::string values[3] = {variedCoordinate(random, kVariedHorizontal),
                                 variedCoordinate(random, kVariedHorizontal),
                                 variedCoordinate(random, kVariedDepth)};
        if (random.chance(2)) {
            values[random.between(0, 2)] = pick(random, kNearTheBound);
        }
        const std::string& depth = values[2];
        std::size_t past = 0;
        if (random.chance(5) && depth.size() > 1 && isDigit(depth[0]) &&
            depth.find_first_of("eE") == std::string::npos) {
            past = static_cast<std::size_t>(
                random.between(1, static_cast<int>(std::min<std::size_t>(3, depth.size() - 1))));
        }
        std::string text;
        for (const auto& value : values) {
            text += variedBlanks(random, 2) + value;
        }
        if (text.size() > kMp250FieldWidth + past) {
            text.clear();
            for (const auto& value : values) {
                text += " " + value;
            }
        }
        if (text.size() <= kMp250FieldWidth + past) {
            return std::string(kMp250FieldWidth + past - text.size(), ' ') + text;
        }
    }
}

// Columns 1 to 19: an event number and the time in one of several layouts, the time's ':' in them.
// Now and then a '*' behind a leading blank, which makes no comment line.
std::string variedMp250Prefix(Random& random, int event, const EventClock& clock) {
    const std::string number = std::to_string(event % 1'000'000);
    const std::string time = variedTime(random, clock);
    std::string prefix;
    switch (random.between(0, 3)) {
    case 0:
        prefix = paddedLeft(number, 4) + "  " + time;
        break;
    case 1:
        prefix = number + " " + time;
        break;
    case 2:
        prefix = time + std::string(static_cast<std::size_t>(random.between(1, 3)), ' ') + number;
        break;
    default:
        prefix = (random.chance(20) ? " *" : " ") + time;
        break;
    }
    if (prefix.size() > kMp250PrefixWidth) {
        prefix = time;
    }
    return prefix + std::string(kMp250PrefixWidth - prefix.size(), ' ');
}

// Behind column 41: magnitude, error and sometimes more columns.
std::string variedMp250Tail(Random& random) {
    std::string tail = variedBlanks(random, 5) + variedNumber(random, 1, 3, 0, 0, 15, 5);
    tail += variedBlanks(random, 5) + variedNumber(random, 1, 3, -2, 0, 0, 5);
    if (random.chance(30)) {
        tail += variedBlanks(random, 5) + std::to_string(random.between(4, 24)) + "  A";
    }
    return tail;
}

std::string variedMp250Event(Random& random, int event, const EventClock& clock) {
    // Columns 20 onwards begin with a blank or a value, so the line is at least 41 long.
    return variedMp250Prefix(random, event, clock) + variedMp250Field(random) +
           variedMp250Tail(random);
}

// A line without an event that the MP250 reader passes over: comments, notes, blank lines.
std::string mp250Remark(Random& random, int event, const EventClock& clock) {
    switch (random.between(0, 6)) {
    case 0:
        return "* block " + std::to_string(event / 500) + ": relocated with " +
               std::to_string(random.between(4, 24)) + " stations";
    case 1:
        return "*" + variedMp250Event(random, event, clock); // an event line commented out
    case 2:
        return "  --  station " + std::to_string(random.between(1, 24)) +
               " offline, no locations until " + twoDigits(clock.hour()) + ":" +
               twoDigits(clock.minute());
    case 3:
        return "";
    case 4:
        return blankLine(random);
    case 5:
        return "Start: " + variedTime(random, clock); // a ':', but fewer than 20 columns
    default:
        return "MP250 ARRAY A   SITE 3   BLOCK " + std::to_string(event / 500);
    }
}

// A line that the MP250 reader passes over: a remark, or one shaped almost like an event line.
std::string passedOverMp250Line(Random& random, int event, const EventClock& clock) {
    switch (random.between(0, 3)) {
    case 0: { // only two numbers in the field
        const std::string two = fitting(kMp250FieldWidth, [&] {
            return " " + variedCoordinate(random, kVariedHorizontal) + " " +
                   variedCoordinate(random, kVariedDepth);
        });
        return variedMp250Prefix(random, event, clock) + paddedLeft(two, kMp250FieldWidth) +
               variedMp250Tail(random);
    }
    case 1: // a ':' in column 20, the first character of the field
        return variedMp250Prefix(random, event, clock) + ":" + variedMp250Field(random).substr(1) +
               variedMp250Tail(random);
    case 2: // a ':' in the first 20 columns, words in the field
        return "Evt   Time:        East  North  Depth   Mag   Err";
    default:
        return mp250Remark(random, event, clock);
    }
}

// ---- SPA and RDB, varied

constexpr std::size_t kWordLineLongest = 198; // characters before the line end
constexpr CoordinateMix kVariedNorth{-1, 4, 5, 8, 8};
constexpr CoordinateMix kVariedEast{-1, 4, 5, 8, 3};

std::string variedEventName(Random& random, int event) {
    switch (random.between(0, 2)) {
    case 0:
        return eventName(event);
    case 1:
        return "E" + std::to_string(event);
    default:
        return "site3/" + std::to_string(event) + "_" + pick(random, {"a", "b", "auto"});
    }
}

std::string variedDate(Random& random, const EventClock& clock) {
    std::string date = clock.dateText();
    if (random.chance(30)) {
        std::replace(date.begin(), date.end(), '/', '-');
    }
    return date;
}

// Fields joined by varied white space; numbers after the first may touch a negative number.
std::string joinedFields(Random& random, std::initializer_list<std::string> words,
                         std::initializer_list<std::string> numbers) {
    std::string line = random.chance(5) ? " " : "";
    bool first = true;
    for (const std::string& word : words) {
        line += (first ? "" : variedBlanks(random, 5)) + word;
        first = false;
    }
    first = true;
    for (const std::string& number : numbers) {
        line += (first ? variedBlanks(random, 5) : blanksBeforeNumber(random, number)) + number;
        first = false;
    }
    return line;
}

// The two words and the twelve numbers of an SPA event line, now and then a thirteenth that the
// reader ignores, and behind them now and then white space.
std::string variedSpaEvent(Random& random, int event, const EventClock& clock) {
    return fitting(kWordLineLongest, [&] {
        std::string line = joinedFields(
            random, {variedEventName(random, event), variedTime(random, clock)},
            {variedNumber(random, 1, 6, 0, 1, 0, 5), variedCoordinate(random, kVariedNorth),
             variedCoordinate(random, kVariedEast), variedCoordinate(random, kVariedDepth),
             variedNumber(random, 1, 3, 0, 0, 20, 5), variedNumber(random, 1, 6, 2, 7, 0, 100),
             variedNumber(random, 1, 6, 6, 11, 0, 100), variedNumber(random, 1, 4, -2, 1, 0, 10),
             variedNumber(random, 1, 4, -2, 1, 0, 10), variedNumber(random, 1, 4, -2, 1, 0, 10),
             variedNumber(random, 1, 2, 0, 1, 0, 0), variedNumber(random, 1, 3, -2, -1, 30, 10)});
        if (random.chance(5)) {
            line += variedBlanks(random, 5) + variedNumber(random, 1, 4, -1, 2, 10, 10);
        }
        if (random.chance(5)) {
            line += variedBlanks(random, 20);
        }
        return line;
    });
}

// A line without an event in a format of words: an empty or a blank line, a block title, the
// column heads or a comment.
std::string wordFormatRemark(Random& random, int event, const EventClock& clock,
                             std::string_view blockTitle, std::string_view heads) {
    switch (random.between(0, 4)) {
    case 0:
        return "";
    case 1:
        return blankLine(random);
    case 2:
        return std::string(blockTitle) + std::to_string(event / 500) +
               " relocated with velocity model 2";
    case 3:
        return std::string(heads);
    default:
        return "# relocated " + variedDate(random, clock) + " " + variedTime(random, clock);
    }
}

std::string spaRemark(Random& random, int event, const EventClock& clock) {
    return wordFormatRemark(
        random, event, clock, "Block ",
        "Event Time T0 North East Depth Mag Energy Moment ErrN ErrE ErrD Nsta Res");
}

// A line that the SPA reader passes over: a remark, or one shaped almost like an event line.
std::string passedOverSpaLine(Random& random, int event, const EventClock& clock) {
    switch (random.between(0, 3)) {
    case 0: // two words and eleven numbers (unless two of them touch)
        return firstWords(variedSpaEvent(random, event, clock), 13);
    case 1: // a word in a number position
        return variedEventName(random, event) + " " + variedTime(random, clock) +
               " ? 2310.25 1250.5 845 1.2 3.1e5 2.2e9 0.1 0.1 0.2 12 0.05";
    default:
        return spaRemark(random, event, clock);
    }
}

// The whole number of field 9 as "%d" reads it: with a sign or leading zeros, or with a fraction,
// which "%d" leaves to field 10.
std::string variedStationCount(Random& random) {
    const std::string count = std::to_string(random.between(4, 40));
    switch (random.between(0, 9)) {
    case 0:
        return "+" + count;
    case 1:
        return "0" + count;
    case 2:
        return count + ".5";
    case 3:
        return std::to_string(random.between(40'000, 999'999)); // beyond 16 bits
    default:
        return count;
    }
}

// The ten fields of an RDB event line, now and then with remarks behind them.
std::string variedRdbEvent(Random& random, int event, const EventClock& clock) {
    return fitting(kWordLineLongest, [&] {
        std::string line = joinedFields(
            random,
            {variedDate(random, clock), variedTime(random, clock), variedEventName(random, event)},
            {variedCoordinate(random, kVariedNorth), variedCoordinate(random, kVariedEast),
             variedCoordinate(random, kVariedDepth)});
        line += variedBlanks(random, 5) + pick(random, {"ML", "Mw", "MN", "Md", "mb"});
        line += variedBlanks(random, 5) + variedNumber(random, 1, 3, 0, 0, 20, 5);
        line += variedBlanks(random, 5) + variedStationCount(random);
        line += variedBlanks(random, 5) + pick(random, {"A", "B", "C", "auto", "manual", "?"});
        if (random.chance(10)) {
            line += variedBlanks(random, 5) + pick(random, {"felt", "blast?", "reviewed 2019"});
        }
        return line;
    });
}

std::string rdbRemark(Random& random, int event, const EventClock& clock) {
    return wordFormatRemark(
        random, event, clock, "# block ",
        "Date       Time          Event    North    East    Depth  MagType Mag Nsta Quality");
}

// A line that the RDB reader passes over: a remark, or one shaped almost like an event line.
std::string passedOverRdbLine(Random& random, int event, const EventClock& clock) {
    switch (random.between(0, 3)) {
    case 0: // nine fields (unless two numbers touch or field 9 holds a fraction)
        return firstWords(variedRdbEvent(random, event, clock), 9);
    case 1: // a word in a number position
        return variedDate(random, clock) + " " + variedTime(random, clock) + " " +
               eventName(event) + " 2310.25 1250.5 ? ML 1.2 12 A";
    default:
        return rdbRemark(random, event, clock);
    }
}

// ---- The varied files

using EventLine = std::string (*)(Random&, int, const EventClock&);

// Two title lines, then event lines, now and then after a line that the reader passes over.
void writeVariedEvents(Random& random, std::uint64_t size, LineWriter& out,
                       std::initializer_list<std::string_view> titles, EventLine event,
                       EventLine passedOver) {
    for (std::string_view title : titles) {
        out.line(std::string(title));
    }
    EventClock clock;
    for (int number = 1; out.written() < size; ++number) {
        clock.advance(random);
        if (random.chance(15)) {
            out.line(passedOver(random, number, clock));
        }
        out.line(event(random, number, clock));
    }
}

void writeVariedMp250(Random& random, std::uint64_t size, LineWriter& out) {
    writeVariedEvents(random, size, out,
                      {"* MP250 event file: synthetic recording in many hands for the TALVERIN "
                       "tools benchmark",
                       "*"},
                      variedMp250Event, passedOverMp250Line);
}

void writeVariedSpa(Random& random, std::uint64_t size, LineWriter& out) {
    writeVariedEvents(
        random, size, out,
        {"Queens University SPA event file: synthetic catalogue in many hands",
         "Event  Time  T0  North  East  Depth  Mag  Energy  Moment  ErrN ErrE ErrD Nsta Res"},
        variedSpaEvent, passedOverSpaLine);
}

void writeVariedRdb(Random& random, std::uint64_t size, LineWriter& out) {
    writeVariedEvents(random, size, out,
                      {"Queens University RDB event catalogue: synthetic data in many hands",
                       "Date Time Event North East Depth MagType Mag Nsta Quality Remarks"},
                      variedRdbEvent, passedOverRdbLine);
}

// ---- Files of passed-over lines only: runs of empty lines between other lines passed over

// About as many bytes in empty lines as in the remarks, which `remark` draws.
template <std::string (*remark)(Random&, int, const EventClock&)>
void writePassedOver(Random& random, std::uint64_t size, LineWriter& out) {
    EventClock clock;
    for (int event = 1; out.written() < size; ++event) {
        clock.advance(random);
        for (int empty = random.between(0, 80); empty > 0; --empty) {
            out.line("");
        }
        out.line(remark(random, event, clock));
    }
}

// ---- The table of inputs

struct Input {
    std::string_view format;
    std::string_view shape;
    std::uint64_t seedOffset;
    std::size_t longestLine; // characters before the line end that the stdio programs read whole
    void (*write)(Random&, std::uint64_t, LineWriter&);
};

constexpr Input kInputs[] = {
    {"mp250", "typical", 1, 196, writeMp250},
    {"spa", "typical", 2, 198, writeSpa},
    {"rdb", "typical", 3, 198, writeRdb},
    {"res", "typical", 4, 253, writeRes},
    {"mp250", "varied", 5, 196, writeVariedMp250},
    {"spa", "varied", 6, 198, writeVariedSpa},
    {"rdb", "varied", 7, 198, writeVariedRdb},
    {"mp250", "passed-over", 8, 196, writePassedOver<mp250Remark>},
    {"spa", "passed-over", 9, 198, writePassedOver<spaRemark>},
    {"rdb", "passed-over", 10, 198, writePassedOver<rdbRemark>},
    {"res", "short-lines", 11, 253, writeShortLineRes},
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fputs("usage: bench_generate mp250|spa|rdb|res typical|varied|passed-over|short-lines "
                   "MEGABYTES SEED OUTPUT\n",
                   stderr);
        return 2;
    }
    const std::string_view format = argv[1];
    const std::string_view shape = argv[2];
    const double megabytes = std::strtod(argv[3], nullptr);
    const std::uint64_t seed = std::strtoull(argv[4], nullptr, 10);
    const char* outputName = argv[5];
    for (const Input& input : kInputs) {
        if (input.format != format || input.shape != shape) {
            continue;
        }
        std::FILE* file = std::fopen(outputName, "wb");
        if (file == nullptr) {
            std::fprintf(stderr, "bench_generate: cannot create %s\n", outputName);
            return 1;
        }
        static char buffer[1 << 20];
        std::setvbuf(file, buffer, _IOFBF, sizeof buffer);
        Random random(seed * 16 + input.seedOffset);
        LineWriter out(file, input.longestLine);
        input.write(random, static_cast<std::uint64_t>(megabytes * 1e6), out);
        if (std::fclose(file) != 0) {
            std::fprintf(stderr, "bench_generate: cannot write %s\n", outputName);
            return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "bench_generate: no %s file of the %s shape\n", argv[1], argv[2]);
    return 2;
}
