// Memory that does not grow with the input: each program (the converters also with --report, on
// files of millions of lines passed over) converts a small input and a large one of the same
// make-up, a single line of 16 MiB and of 100 MiB, a file of 64 MiB and of 1 GiB, and its
// peak resident memory must come out the same within a small allowance. The small inputs are
// still larger than any of the programs' buffers, so that both runs fill them. The inputs are
// generated in a temporary folder and removed after each run. Nothing here is timed.
#include "support/program_run.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace talverin {
namespace {

namespace fs = std::filesystem;
using test_support::ScratchFolder;

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

// How much more the large run may hold at its peak: room for the odd page of the C library, and
// far below what keeping even a hundredth of the large input would take.
constexpr long kAllowedGrowthKib = 1024;

// Writes a generated file through a large buffer, so that the test itself stays small too.
class GeneratedFile {
public:
    explicit GeneratedFile(const fs::path& name)
        : file_(std::fopen(name.c_str(), "wb")), buffer_(new char[kMiB]) {
        if (!file_ || std::setvbuf(file_, buffer_.get(), _IOFBF, kMiB) != 0) {
            throw std::runtime_error("cannot write " + name.string());
        }
    }
    ~GeneratedFile() {
        if (file_) {
            std::fclose(file_);
        }
    }
    GeneratedFile(const GeneratedFile&) = delete;
    GeneratedFile& operator=(const GeneratedFile&) = delete;

    void add(const std::string& text, std::uint64_t times = 1) {
        for (std::uint64_t i = 0; i < times; ++i) {
            if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) {
                throw std::runtime_error("a generated file could not be written");
            }
        }
    }
    // A run of `length` copies of `c`.
    void addRun(char c, std::uint64_t length) {
        const std::string piece(kMiB, c);
        for (; length >= kMiB; length -= kMiB) {
            add(piece);
        }
        add(std::string(length, c));
    }
    void close() {
        if (std::fclose(std::exchange(file_, nullptr)) != 0) {
            throw std::runtime_error("a generated file could not be completed");
        }
    }

private:
    std::FILE* file_;
    std::unique_ptr<char[]> buffer_;
};

// What the output file must hold once the run is over.
struct Expected {
    std::uint64_t lines = 0;
    std::uint64_t bytes = 0;
};

// Counts the lines and bytes of a file, a block at a time.
Expected measureFile(const fs::path& name) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(name.c_str(), "rb"),
                                                         std::fclose);
    if (!file) {
        throw std::runtime_error("cannot read " + name.string());
    }
    Expected found;
    std::vector<char> block(kMiB);
    for (std::size_t count; (count = std::fread(block.data(), 1, block.size(), file.get())) > 0;) {
        found.bytes += count;
        found.lines +=
            static_cast<std::uint64_t>(std::count(block.data(), block.data() + count, '\n'));
    }
    return found;
}

// One program, the two kinds of input it is given, and what they make it write.
struct MemoryCase {
    std::string name;
    std::string program;
    std::vector<std::string> arguments; // reads "in" and writes "out"
    std::string input;                  // the input file's name
    std::string output;                 // the output file's name
    // Writes an input holding one line of about `length` bytes that the program must take in
    // whole, between ordinary lines.
    std::function<Expected(GeneratedFile&, std::uint64_t length)> longLine;
    // Writes an input of about `size` bytes of ordinary lines, with lines that are passed over.
    std::function<Expected(GeneratedFile&, std::uint64_t size)> largeFile;
};

void PrintTo(const MemoryCase& memoryCase, std::ostream* out) {
    *out << memoryCase.name;
}

// A converter's input: runs of its event lines, each run followed by one long line that the
// reader passes over after its first few characters.
Expected converterFile(GeneratedFile& file, std::uint64_t size, const std::string& eventLine,
                       const std::string& passedOverStart, std::size_t pointLength) {
    constexpr std::uint64_t kEventsPerRun = 4096;
    const std::uint64_t passedOverLength = 3 * (kEventsPerRun * (eventLine.size() + 1));
    const std::uint64_t runLength = kEventsPerRun * (eventLine.size() + 1) + passedOverLength + 1;
    const std::uint64_t runs = size / runLength;
    for (std::uint64_t run = 0; run < runs; ++run) {
        file.add(eventLine + "\n", kEventsPerRun);
        file.add(passedOverStart);
        file.addRun('c', passedOverLength - passedOverStart.size());
        file.add("\n");
    }
    const std::uint64_t events = runs * kEventsPerRun;
    return {events, events * (pointLength + 1)};
}

// For the conversion report: every event line followed by lines that are passed over, a blank one
// among them, so that a large file has millions of them.
Expected passedOverFile(GeneratedFile& file, std::uint64_t size, const std::string& eventLine,
                        const std::string& passedOver, std::size_t pointLength) {
    const std::string run = eventLine + "\n" + passedOver + "\n\n";
    const std::uint64_t events = size / run.size();
    file.add(run, events);
    return {events, events * (pointLength + 1)};
}

const std::string kMp250Event = "  17  14:02:33.51    1250.5  2310.25  845   1.2  0.35";
const std::string kMp250Point = "2310.25 -845 1250.5";
const std::string kSpaEvent = "word1 word2 0.5 10234.5 5120.75 1893.2 1 2 3 4 5 6 7 8";
const std::string kRdbEvent = "word1 word2 word3 10234.5 5120.75 1893.2 word7 2.5 17 word10";
const std::string kFieldPoint = "10234.5 -1893.2 5120.75";
const std::string kDataLine =
    "    12  1250.0  -845.0  2310.0  -12.5  -30.1  -18.7  2.4  -0.8  1.1  -11.9  -18.9  -30.5";
// The restart file's comment block: 15 lines, 79 characters in the first five, 53 in lines 8 to
// 15, and lines 6 and 7 ("*" and "* Nodal Stresses and Displacements").
constexpr std::uint64_t kCommentBlockLines = 15;
constexpr std::uint64_t kCommentBlockBytes = 5 * 80 + 2 + 35 + 8 * 54;

const MemoryCase kCases[] = {
    {"norite",
     NORITE_PROGRAM,
     {"in", "out"},
     "in.grc",
     "out.pts",
     // An event line whose columns beyond the judged ones run on.
     [](GeneratedFile& file, std::uint64_t length) {
         file.add(kMp250Event + "\n");
         file.add(kMp250Event);
         file.addRun(' ', length);
         file.add("\n" + kMp250Event + "\n");
         return Expected{3, 3 * (kMp250Point.size() + 1)};
     },
     [](GeneratedFile& file, std::uint64_t size) {
         return converterFile(file, size, kMp250Event, "* ", kMp250Point.size());
     }},
    {"dacite",
     DACITE_PROGRAM,
     {"in", "out"},
     "in.spa",
     "out.pts",
     // An event line whose first word runs on: the line is scanned whole.
     [](GeneratedFile& file, std::uint64_t length) {
         file.add(kSpaEvent + "\n");
         file.addRun('w', length);
         file.add(kSpaEvent + "\n" + kSpaEvent + "\n");
         return Expected{3, 3 * (kFieldPoint.size() + 1)};
     },
     [](GeneratedFile& file, std::uint64_t size) {
         return converterFile(file, size, kSpaEvent, "title line ", kFieldPoint.size());
     }},
    {"gneiss",
     GNEISS_PROGRAM,
     {"in", "out"},
     "in.rdb",
     "out.pts",
     [](GeneratedFile& file, std::uint64_t length) {
         file.add(kRdbEvent + "\n");
         file.addRun('w', length);
         file.add(kRdbEvent + "\n" + kRdbEvent + "\n");
         return Expected{3, 3 * (kFieldPoint.size() + 1)};
     },
     [](GeneratedFile& file, std::uint64_t size) {
         return converterFile(file, size, kRdbEvent, "title line of ", kFieldPoint.size());
     }},
    // With the report, which counts every line and names a few of each reason's.
    {"norite_report",
     NORITE_PROGRAM,
     {"--report", "in", "out"},
     "in.grc",
     "out.pts",
     [](GeneratedFile& file, std::uint64_t length) {
         file.add(kMp250Event + "\n");
         file.addRun(' ', length); // a blank line
         file.add("\n" + kMp250Event + "\n");
         return Expected{2, 2 * (kMp250Point.size() + 1)};
     },
     [](GeneratedFile& file, std::uint64_t size) {
         return passedOverFile(file, size, kMp250Event, "no colon", kMp250Point.size());
     }},
    {"dacite_report",
     DACITE_PROGRAM,
     {"--report", "in", "out"},
     "in.spa",
     "out.pts",
     [](GeneratedFile& file, std::uint64_t length) {
         file.add(kSpaEvent + "\n");
         file.addRun('w', length);
         file.add("\n" + kSpaEvent + "\n");
         return Expected{2, 2 * (kFieldPoint.size() + 1)};
     },
     [](GeneratedFile& file, std::uint64_t size) {
         return passedOverFile(file, size, kSpaEvent, "title", kFieldPoint.size());
     }},
    {"gneiss_report",
     GNEISS_PROGRAM,
     {"--report", "in", "out"},
     "in.rdb",
     "out.pts",
     [](GeneratedFile& file, std::uint64_t length) {
         file.add(kRdbEvent + "\n");
         file.addRun('\t', length); // a blank line
         file.add("\n" + kRdbEvent + "\n");
         return Expected{2, 2 * (kFieldPoint.size() + 1)};
     },
     [](GeneratedFile& file, std::uint64_t size) {
         return passedOverFile(file, size, kRdbEvent, "title", kFieldPoint.size());
     }},
    {"restart",
     RESTART_PROGRAM,
     {"in", "out"},
     "in.res",
     "out.res",
     // A data line that is copied whole.
     [](GeneratedFile& file, std::uint64_t length) {
         file.add("* solved\n" + kDataLine + "\n");
         file.addRun('7', length);
         file.add("\n" + kDataLine + "\n* stress points\n" + kDataLine + "\n");
         return Expected{kCommentBlockLines + 3,
                         kCommentBlockBytes + 2 * (kDataLine.size() + 1) + length + 1};
     },
     // Boundary results all through: every line is copied.
     [](GeneratedFile& file, std::uint64_t size) {
         const std::uint64_t lines = size / (kDataLine.size() + 1);
         file.add("* solved\n");
         file.add(kDataLine + "\n", lines);
         return Expected{kCommentBlockLines + lines,
                         kCommentBlockBytes + lines * (kDataLine.size() + 1)};
     }},
};

class BoundedMemory : public ::testing::TestWithParam<MemoryCase> {
protected:
    // Generates the input, runs the program on it and gives its peak resident memory in KiB.
    long peakFor(const std::function<Expected(GeneratedFile&, std::uint64_t)>& generate,
                 std::uint64_t size) {
        const MemoryCase& memoryCase = GetParam();
        ScratchFolder folder;
        GeneratedFile input(folder / memoryCase.input);
        const Expected expected = generate(input, size);
        input.close();

        std::vector<std::string> arguments{memoryCase.program};
        arguments.insert(arguments.end(), memoryCase.arguments.begin(), memoryCase.arguments.end());
        const auto run = test_support::runProgram(PEAK_MEMORY_PROGRAM, arguments, folder.path());
        EXPECT_EQ(run.errors, "");
        int status = -1;
        long peak = 0;
        EXPECT_EQ(std::sscanf(run.output.c_str(), "status=%d peak_kib=%ld", &status, &peak), 2)
            << run.output;
        EXPECT_EQ(status, 0);
        const Expected written = measureFile(folder / memoryCase.output);
        EXPECT_EQ(written.lines, expected.lines);
        EXPECT_EQ(written.bytes, expected.bytes);
        return peak;
    }

    void expectNoGrowth(const std::string& what, long smallPeak, long largePeak) {
        std::cout << GetParam().name << ", " << what << ": peak " << smallPeak << " KiB small, "
                  << largePeak << " KiB large\n";
        RecordProperty("small_peak_kib", static_cast<int>(smallPeak));
        RecordProperty("large_peak_kib", static_cast<int>(largePeak));
        EXPECT_GT(smallPeak, 0);
        EXPECT_LE(largePeak, smallPeak + kAllowedGrowthKib);
    }
};

TEST_P(BoundedMemory, DoesNotGrowWithTheLineLength) {
    const long small = peakFor(GetParam().longLine, 16 * kMiB);
    const long large = peakFor(GetParam().longLine, 100 * kMiB);
    expectNoGrowth("a line of 16 MiB and of 100 MiB", small, large);
}

TEST_P(BoundedMemory, DoesNotGrowWithTheFileSize) {
    const long small = peakFor(GetParam().largeFile, 64 * kMiB);
    const long large = peakFor(GetParam().largeFile, kGiB);
    expectNoGrowth("a file of 64 MiB and of 1 GiB", small, large);
}

std::string caseName(const ::testing::TestParamInfo<MemoryCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Programs, BoundedMemory, ::testing::ValuesIn(kCases), caseName);

} // namespace
} // namespace talverin
