// norite's conversion written the classic C stdio way, kept as the benchmark's baseline:
//
//   bench_stdio_mp250 INPUT.grc OUTPUT.pts
//
// Each line is read with fgets into a 200-byte buffer (at most 197 characters of it), judged by
// its columns: "*" in column 1 makes a comment line, an event line has a ":" in columns 1 to 20,
// and columns 20 to 41 hold east, north and depth, read with sscanf "%g%g%g" into floats. Each
// value must be below 99900. The point is written with fprintf "%g %g %g\n" as north, up (the
// negated depth) and east, each shifted by the zero offset.
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kLineRead = 198; // up to 197 characters and the terminator
constexpr std::size_t kColonColumns = 20;
constexpr std::size_t kFieldStart = 19; // column 20, counted from 0
constexpr std::size_t kFieldWidth = 22; // columns 20 to 41
constexpr float kLimit = 99900.0f;

bool hasColonInFirstColumns(const char* line) {
    for (std::size_t i = 0; i < kColonColumns && line[i] != '\0'; ++i) {
        if (line[i] == ':') {
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: bench_stdio_mp250 INPUT OUTPUT\n", stderr);
        return 2;
    }
    std::FILE* input = std::fopen(argv[1], "r");
    if (input == nullptr) {
        std::fprintf(stderr, "bench_stdio_mp250: cannot open %s\n", argv[1]);
        return 1;
    }
    std::FILE* output = std::fopen(argv[2], "w");
    if (output == nullptr) {
        std::fprintf(stderr, "bench_stdio_mp250: cannot create %s\n", argv[2]);
        return 1;
    }
    const float offsetNorth = 0.0f;
    const float offsetUp = 0.0f;
    const float offsetEast = 0.0f;
    char line[200];
    // A line during whose reading the file ends is not used.
    while (std::fgets(line, kLineRead, input) != nullptr && !std::feof(input)) {
        if (line[0] == '*' || !hasColonInFirstColumns(line)) {
            continue;
        }
        // Columns 20 to 41, or fewer when the line ends earlier.
        char field[kFieldWidth + 1] = "";
        const std::size_t length = std::strlen(line);
        if (length > kFieldStart) {
            const std::size_t cut = std::min(length - kFieldStart, kFieldWidth);
            std::memcpy(field, line + kFieldStart, cut);
            field[cut] = '\0';
        }
        float east = 0.0f;
        float north = 0.0f;
        float depth = 0.0f;
        if (std::sscanf(field, "%g%g%g", &east, &north, &depth) != 3) {
            continue;
        }
        if (!(east < kLimit && north < kLimit && depth < kLimit)) {
            continue;
        }
        const float pointNorth = offsetNorth + north;
        const float pointUp = offsetUp + -depth;
        const float pointEast = offsetEast + east;
        std::fprintf(output, "%g %g %g\n", static_cast<double>(pointNorth),
                     static_cast<double>(pointUp), static_cast<double>(pointEast));
    }
    std::fclose(input);
    return std::fclose(output) == 0 ? 0 : 1;
}
