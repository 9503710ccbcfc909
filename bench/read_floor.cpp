// The read floor: reads a file in 1 MiB blocks and counts its line ends. No program that reads the
// whole file line by line can be faster; the benchmark measures the others against it.
//
//   bench_read_floor FILE [COPY]
//
// Prints the number of line ends. With COPY it also writes each block to that file: the least that
// a program copying the file must do, which shows how much of the read floor writing leaves.
#include <algorithm>
#include <cstdio>

namespace {

constexpr std::size_t kBlockSize = std::size_t{1} << 20;
char block[kBlockSize];

// Counts in runs of at most 255 bytes with a one-byte counter, which the compiler turns into wide
// vector compares; a plain std::count widens every byte and is several times slower.
long long countLineEnds(const char* data, std::size_t size) {
    constexpr std::size_t kRun = 255;
    long long total = 0;
    while (size > 0) {
        const std::size_t run = std::min(size, kRun);
        unsigned char count = 0;
        for (std::size_t i = 0; i < run; ++i) {
            count = static_cast<unsigned char>(count + (data[i] == '\n'));
        }
        total += count;
        data += run;
        size -= run;
    }
    return total;
}

std::FILE* openUnbuffered(const char* name, const char* mode) {
    std::FILE* file = std::fopen(name, mode);
    if (file == nullptr) {
        std::fprintf(stderr, "bench_read_floor: cannot open %s\n", name);
    } else {
        std::setvbuf(file, nullptr, _IONBF, 0); // each block goes straight to or from `block`
    }
    return file;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fputs("usage: bench_read_floor FILE [COPY]\n", stderr);
        return 2;
    }
    std::FILE* file = openUnbuffered(argv[1], "rb");
    std::FILE* copy = argc == 3 ? openUnbuffered(argv[2], "wb") : nullptr;
    if (file == nullptr || (argc == 3 && copy == nullptr)) {
        return 1;
    }
    long long lineEnds = 0;
    bool failed = false;
    for (;;) {
        std::size_t count = std::fread(block, 1, kBlockSize, file);
        lineEnds += countLineEnds(block, count);
        if (copy != nullptr && std::fwrite(block, 1, count, copy) != count) {
            failed = true;
            break;
        }
        if (count < kBlockSize) {
            break;
        }
    }
    failed = failed || std::ferror(file) != 0;
    std::fclose(file);
    if (copy != nullptr) {
        failed = std::fclose(copy) != 0 || failed;
    }
    if (failed) {
        std::fputs("bench_read_floor: cannot read or copy the file\n", stderr);
        return 1;
    }
    std::printf("%lld\n", lineEnds);
    return 0;
}
