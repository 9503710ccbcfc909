// The read floor: reads a file in 1 MiB blocks and counts its line ends. No program that reads the
// whole file line by line can be faster; the benchmark measures the others against it.
//
//   bench_read_floor FILE [COPY]
//
// Prints the number of line ends. With COPY it instead writes each block to that file, made anew:
// the plainest block copy, the least that a program copying the file must do. The blocks are read
// with read() into one page-aligned buffer and written from it with write(), nothing in between.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::size_t kBlockSize = std::size_t{1} << 20;
constexpr std::size_t kPageSize = 4096;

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

bool writeAll(int file, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t count = ::write(file, data, size);
        if (count <= 0) {
            return false;
        }
        data += count;
        size -= static_cast<std::size_t>(count);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fputs("usage: bench_read_floor FILE [COPY]\n", stderr);
        return 2;
    }
    const int file = ::open(argv[1], O_RDONLY);
    const int copy = argc == 3 ? ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0666) : -1;
    if (file < 0 || (argc == 3 && copy < 0)) {
        std::fprintf(stderr, "bench_read_floor: cannot open %s\n", argv[file < 0 ? 1 : 2]);
        return 1;
    }
    char* block = static_cast<char*>(std::aligned_alloc(kPageSize, kBlockSize));
    if (block == nullptr) {
        std::fputs("bench_read_floor: out of memory\n", stderr);
        return 1;
    }
    long long lineEnds = 0;
    bool failed = false;
    for (;;) {
        const ssize_t count = ::read(file, block, kBlockSize);
        if (count <= 0) {
            failed = count < 0;
            break;
        }
        const auto size = static_cast<std::size_t>(count);
        if (copy >= 0) {
            failed = !writeAll(copy, block, size);
            if (failed) {
                break;
            }
        } else {
            lineEnds += countLineEnds(block, size);
        }
    }
    ::close(file);
    if (copy >= 0) {
        failed = ::close(copy) != 0 || failed;
    }
    if (failed) {
        std::fputs("bench_read_floor: cannot read or copy the file\n", stderr);
        return 1;
    }
    if (copy < 0) {
        std::printf("%lld\n", lineEnds);
    }
    return 0;
}
