// The write floor: writes a given number of bytes from memory into a new file, in 1 MiB blocks,
// reading nothing. No program that writes that much can be faster; with the read floor it bounds
// what a program that copies a file can reach.
//
//   bench_write_floor BYTES OUT
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kBlockSize = std::size_t{1} << 20;
char block[kBlockSize];

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: bench_write_floor BYTES OUT\n", stderr);
        return 2;
    }
    const unsigned long long total = std::strtoull(argv[1], nullptr, 10);
    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "bench_write_floor: cannot create %s\n", argv[2]);
        return 1;
    }
    std::setvbuf(out, nullptr, _IONBF, 0); // each block goes straight from `block`
    std::memset(block, '7', sizeof block);
    bool failed = false;
    for (unsigned long long written = 0; written < total && !failed;) {
        const std::size_t count =
            total - written < kBlockSize ? static_cast<std::size_t>(total - written) : kBlockSize;
        failed = std::fwrite(block, 1, count, out) != count;
        written += count;
    }
    failed = std::fclose(out) != 0 || failed;
    if (failed) {
        std::fputs("bench_write_floor: cannot write the file\n", stderr);
        return 1;
    }
    return 0;
}
