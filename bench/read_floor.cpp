// The read floor: reads a file in 1 MiB blocks and counts its line ends. No program that reads the
// whole file can be faster; the benchmark measures the others against it.
//
//   bench_read_floor FILE
//
// Prints the number of line ends.
#include <algorithm>
#include <cstdio>

namespace {

constexpr std::size_t kBlockSize = std::size_t{1} << 20;
char block[kBlockSize];

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: bench_read_floor FILE\n", stderr);
        return 2;
    }
    std::FILE* file = std::fopen(argv[1], "rb");
    if (file == nullptr) {
        std::fprintf(stderr, "bench_read_floor: cannot open %s\n", argv[1]);
        return 1;
    }
    std::setvbuf(file, nullptr, _IONBF, 0); // each block goes straight into `block`
    long long lineEnds = 0;
    for (;;) {
        std::size_t count = std::fread(block, 1, kBlockSize, file);
        lineEnds += std::count(block, block + count, '\n');
        if (count < kBlockSize) {
            break;
        }
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        std::fprintf(stderr, "bench_read_floor: cannot read %s\n", argv[1]);
        return 1;
    }
    std::printf("%lld\n", lineEnds);
    return 0;
}
