// Writes a deterministic synthetic input file for the benchmark:
//
//   bench_generate FORMAT MEGABYTES SEED OUTPUT
//
// FORMAT is mp250 (an MP250 event file), spa (a Queens University SPA event file), rdb (an RDB
// event file) or res (a solved results file). The file grows line by line until it holds at least
// MEGABYTES million bytes. The same format, size and seed give the same bytes.
//
// The files look like real ones: title and comment lines, coordinates of 3 to 7 significant
// digits, some negative, some in exponent form, some above a million, and in MP250 files a few
// events out of range. Every line stays short enough to be read whole by the classic stdio
// programs, so that they and the package's programs must write the same points.
#include "bench/synthetic_numbers.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

void writeRes(Random& random, std::uint64_t size, LineWriter& out) {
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
    // The boundary results fill all but the last hundredth of the file.
    const std::uint64_t boundaryEnd = size - size / 100;
    int node = 1;
    while (out.written() < boundaryEnd) {
        out.line(nodeResultLine(random, node++));
    }
    out.line("*");
    out.line("* Stress Points: grid 1");
    out.line("*");
    for (int point = 1; out.written() < size; ++point) {
        std::string line = paddedLeft(std::to_string(point), 7);
        for (int i = 0; i < 9; ++i) {
            line += resultValue(random, -1, 2, 40);
        }
        out.line(line);
    }
}

struct Format {
    std::string_view name;
    std::uint64_t seedOffset;
    std::size_t longestLine; // characters before the line end that the stdio programs read whole
    void (*write)(Random&, std::uint64_t, LineWriter&);
};

constexpr Format kFormats[] = {
    {"mp250", 1, 196, writeMp250},
    {"spa", 2, 198, writeSpa},
    {"rdb", 3, 198, writeRdb},
    {"res", 4, 253, writeRes},
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fputs("usage: bench_generate mp250|spa|rdb|res MEGABYTES SEED OUTPUT\n", stderr);
        return 2;
    }
    const std::string_view name = argv[1];
    const double megabytes = std::strtod(argv[2], nullptr);
    const std::uint64_t seed = std::strtoull(argv[3], nullptr, 10);
    for (const Format& format : kFormats) {
        if (format.name != name) {
            continue;
        }
        std::FILE* file = std::fopen(argv[4], "wb");
        if (file == nullptr) {
            std::fprintf(stderr, "bench_generate: cannot create %s\n", argv[4]);
            return 1;
        }
        static char buffer[1 << 20];
        std::setvbuf(file, buffer, _IOFBF, sizeof buffer);
        Random random(seed * 16 + format.seedOffset);
        LineWriter out(file, format.longestLine);
        format.write(random, static_cast<std::uint64_t>(megabytes * 1e6), out);
        if (std::fclose(file) != 0) {
            std::fprintf(stderr, "bench_generate: cannot write %s\n", argv[4]);
            return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "bench_generate: unknown format %s\n", argv[1]);
    return 2;
}
