// Proves the points-file number writer exact: every finite single-precision value is written as
// the standard library's to_chars(double, general, 6) writes it (defined as printf's "%.6g"), and a
// large seeded sample is checked against the C library's printf("%g") itself.
#include "numbers/number_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace talverin {
namespace {

struct Mismatch {
    std::uint32_t bits;
    std::string written;
    std::string expected;
};

// Collects mismatches from several threads at once. The total is atomic and the stored examples
// are guarded by the mutex. expectNone reads the examples without locking, so it must run after
// the workers have been joined.
class MismatchLog {
public:
    void add(std::uint32_t bits, std::string_view written, std::string_view expected) {
        // Counted before the limit of ten is looked at, so the total stays exact while a broken
        // writer cannot fill memory with examples.
        ++count_;
        std::lock_guard lock(mutex_);
        if (first_.size() < 10) {
            first_.push_back({bits, std::string(written), std::string(expected)});
        }
    }
    void expectNone() {
        for (const auto& mismatch : first_) {
            ADD_FAILURE() << std::hexfloat << std::bit_cast<float>(mismatch.bits) << " (bits 0x"
                          << std::hex << mismatch.bits << "): wrote " << mismatch.written
                          << ", expected " << mismatch.expected;
        }
        EXPECT_EQ(count_.load(), 0u);
    }

private:
    std::atomic<std::uint64_t> count_{0};
    std::mutex mutex_;
    std::vector<Mismatch> first_;
};

// Runs work(begin, end) over [0, total) split among the machine's cores.
template <class Work>
void runInParallel(std::uint64_t total, Work work) {
    // hardware_concurrency may return 0 when the number is not known; at least one worker must run
    // or nothing would be tested.
    const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
    const std::uint64_t chunk = std::uint64_t{1} << 22;
    std::atomic<std::uint64_t> next{0};
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < workers; ++i) {
        threads.emplace_back([&] {
            // fetch_add returns the old value, so no two workers get the same chunk, and a quick
            // worker simply takes more of them. Each worker pushes the counter past the total once
            // before it stops, which 64 bits hold without wrapping.
            for (std::uint64_t begin = next.fetch_add(chunk); begin < total;
                 begin = next.fetch_add(chunk)) {
                // The last chunk may be short: of 10,000,000 values, the third begins at 8,388,608
                // and ends at 10,000,000.
                work(begin, std::min(begin + chunk, total));
            }
        });
    }
    // The threads use this function's locals by reference, so they must end before it returns.
    for (auto& thread : threads) {
        thread.join();
    }
}

TEST(NumberFormatExhaustive, EveryFiniteFloatAsToChars) {
    MismatchLog log;
    // The range is every 32-bit pattern, both signs included. Its end, 2^32, does not fit in 32
    // bits, so the loop counts in 64 and narrows each pattern.
    runInParallel(std::uint64_t{1} << 32, [&log](std::uint64_t begin, std::uint64_t end) {
        char written[kMaxFormattedLength];
        char expected[kMaxFormattedLength];
        for (std::uint64_t bits = begin; bits < end; ++bits) {
            const float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
            if (!std::isfinite(value)) {
                continue;
            }
            char* writtenEnd = formatNumber(written, value);
            char* expectedEnd =
                std::to_chars(expected, expected + sizeof expected, static_cast<double>(value),
                              std::chars_format::general, 6)
                    .ptr;
            const auto length = static_cast<std::size_t>(writtenEnd - written);
            // to_chars writes no terminating null, so the texts are compared by length first and
            // then by bytes.
            if (length != static_cast<std::size_t>(expectedEnd - expected) ||
                std::memcmp(written, expected, length) != 0) {
                log.add(static_cast<std::uint32_t>(bits), {written, length},
                        {expected, static_cast<std::size_t>(expectedEnd - expected)});
            }
        }
    });
    log.expectNone();
}

TEST(NumberFormatExhaustive, SeededSampleAsPrintf) {
    constexpr std::uint64_t kSample = 10'000'000;
    MismatchLog log;
    runInParallel(kSample, [&log](std::uint64_t begin, std::uint64_t end) {
        // The seed comes from the chunk's index, not the thread, so the sample is the same however
        // many cores share the work: chunks 0, 1 and 2 use 2026, 2027 and 2028.
        std::mt19937 random(static_cast<std::uint32_t>(begin / (std::uint64_t{1} << 22)) + 2026);
        char written[kMaxFormattedLength];
        char expected[64];
        for (std::uint64_t i = begin; i < end; ++i) {
            const auto bits = static_cast<std::uint32_t>(random());
            const float value = std::bit_cast<float>(bits);
            if (!std::isfinite(value)) {
                continue;
            }
            char* writtenEnd = formatNumber(written, value);
            std::snprintf(expected, sizeof expected, "%g", static_cast<double>(value));
            std::string_view writtenText(written, static_cast<std::size_t>(writtenEnd - written));
            if (writtenText != expected) {
                log.add(bits, writtenText, expected);
            }
        }
    });
    log.expectNone();
}

} // namespace
} // namespace talverin
