// gneiss's conversion written the classic C stdio way, kept as the benchmark's baseline:
//
//   bench_stdio_rdb INPUT.rdb OUTPUT.pts
//
// Each line is read with fgets into a 200-byte buffer and scanned with sscanf
// "%s %s %s %g %g %g %s %g %d %s": three words, north, east and depth, a word, a number, a whole
// number and a word. A line that gives all ten fields is an event line. The point is written with
// fprintf "%g %g %g\n" as north, up (the negated depth) and east, each shifted by the zero offset.
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: bench_stdio_rdb INPUT OUTPUT\n", stderr);
        return 2;
    }
    std::FILE* input = std::fopen(argv[1], "r");
    if (input == nullptr) {
        std::fprintf(stderr, "bench_stdio_rdb: cannot open %s\n", argv[1]);
        return 1;
    }
    std::FILE* output = std::fopen(argv[2], "w");
    if (output == nullptr) {
        std::fprintf(stderr, "bench_stdio_rdb: cannot create %s\n", argv[2]);
        return 1;
    }
    const float offsetNorth = 0.0f;
    const float offsetUp = 0.0f;
    const float offsetEast = 0.0f;
    char line[200];
    // A word can be no longer than the line that holds it.
    char word1[200];
    char word2[200];
    char word3[200];
    while (std::fgets(line, sizeof line, input) != nullptr) {
        float north = 0.0f;
        float east = 0.0f;
        float depth = 0.0f;
        float number = 0.0f;
        int whole = 0;
        if (std::sscanf(line, "%s %s %s %g %g %g %s %g %d %s", word1, word2, word3, &north, &east,
                        &depth, word3, &number, &whole, word3) != 10) {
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
