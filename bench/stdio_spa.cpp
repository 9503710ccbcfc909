// dacite's conversion written the classic C stdio way, kept as the benchmark's baseline:
//
//   bench_stdio_spa INPUT.spa OUTPUT.pts
//
// Each line is read with fgets into a 200-byte buffer and scanned with sscanf
// "%*s%*s%g%g%g%g%g%g%g%g%g%g%g%g": two words, then twelve numbers into floats. A line that gives
// all twelve is an event line; numbers 2, 3 and 4 are north, east and depth. The point is written
// with fprintf "%g %g %g\n" as north, up (the negated depth) and east, each shifted by the zero
// offset.
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: bench_stdio_spa INPUT OUTPUT\n", stderr);
        return 2;
    }
    std::FILE* input = std::fopen(argv[1], "r");
    if (input == nullptr) {
        std::fprintf(stderr, "bench_stdio_spa: cannot open %s\n", argv[1]);
        return 1;
    }
    std::FILE* output = std::fopen(argv[2], "w");
    if (output == nullptr) {
        std::fprintf(stderr, "bench_stdio_spa: cannot create %s\n", argv[2]);
        return 1;
    }
    const float offsetNorth = 0.0f;
    const float offsetUp = 0.0f;
    const float offsetEast = 0.0f;
    char line[200];
    while (std::fgets(line, sizeof line, input) != nullptr) {
        float n[12];
        if (std::sscanf(line, "%*s%*s%g%g%g%g%g%g%g%g%g%g%g%g", &n[0], &n[1], &n[2], &n[3], &n[4],
                        &n[5], &n[6], &n[7], &n[8], &n[9], &n[10], &n[11]) != 12) {
            continue;
        }
        const float pointNorth = offsetNorth + n[1];
        const float pointUp = offsetUp + -n[3];
        const float pointEast = offsetEast + n[2];
        std::fprintf(output, "%g %g %g\n", static_cast<double>(pointNorth),
                     static_cast<double>(pointUp), static_cast<double>(pointEast));
    }
    std::fclose(input);
    return std::fclose(output) == 0 ? 0 : 1;
}
