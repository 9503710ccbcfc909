/*
 * Makes the inputs of the micro-benchmarks on first use and keeps them until the program ends. The
 * number texts come from a seeded generator, the float values are parsed from those same texts in
 * the same order, and the lines file is written to the temporary folder from a second sequence.
 * Each accessor holds its result in a function-local static, so later calls return the same
 * object.
 */
#include "bench/micro/sample_text.h"

#include "bench/synthetic_numbers.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

constexpr std::uint64_t kSeed = 6;
constexpr std::size_t kNumberCount = 4096;
constexpr std::size_t kLinesFileBytes = std::size_t{8} << 20;

// The first digit stands for 10^1 to 10^4 in the common case; negative numbers, exponent forms and
// values of magnitude 6 are each drawn at 5 percent.
constexpr bench::CoordinateMix kMix{1, 4, 5, 5, 5};

// Removes the lines file when the program ends.
struct LinesFile {
    SampleLinesFile file;
    ~LinesFile() {
        if (!file.name.empty()) {
            std::remove(file.name.c_str());
        }
    }
};

void writeLines(LinesFile& lines) {
    namespace fs = std::filesystem;
    lines.file.name =
        (fs::temp_directory_path() / ("talverin-micro-" + std::to_string(getpid()) + ".spa"))
            .string();
    std::FILE* out = std::fopen(lines.file.name.c_str(), "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "cannot create %s\n", lines.file.name.c_str());
        std::exit(1);
    }
    // A seed of its own, so that the file does not repeat the sequence of sampleNumbers().
    bench::Random random(kSeed + 1);
    // The size is tested before each line, so the file ends with a whole line, at 8 MiB or just
    // past it.
    for (int event = 1; lines.file.bytes < kLinesFileBytes; ++event) {
        std::string line = "EV" + std::to_string(event) + " 14:02:33.512";
        for (int i = 0; i < 12; ++i) {
            line += ' ';
            line += bench::coordinateText(random, kMix);
        }
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), out);
        lines.file.bytes += line.size();
    }
    std::fclose(out);
}

} // namespace

const SampleNumbers& sampleNumbers() {
    static const SampleNumbers sample = [] {
        SampleNumbers made;
        bench::Random random(kSeed);
        for (std::size_t i = 0; i < kNumberCount; ++i) {
            made.texts.push_back(bench::coordinateText(random, kMix));
            made.bytes += made.texts.back().size();
        }
        return made;
    }();
    return sample;
}

const std::vector<float>& sampleValues() {
    static const std::vector<float> values = [] {
        std::vector<float> made;
        for (const std::string& text : sampleNumbers().texts) {
            made.push_back(std::strtof(text.c_str(), nullptr));
        }
        return made;
    }();
    return values;
}

const SampleLinesFile& sampleLinesFile() {
    static LinesFile lines;
    if (lines.file.name.empty()) {
        writeLines(lines);
    }
    return lines.file;
}
