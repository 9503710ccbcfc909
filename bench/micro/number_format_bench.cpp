// The number writer: talverin::formatNumber over single-precision coordinates, and snprintf "%g"
// for comparison.
#include "bench/micro/sample_text.h"
#include "numbers/number_format.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

void formatNumber(benchmark::State& state) {
    // The first call builds the sample, so it is made before the timed loop and its making is not
    // measured.
    const std::vector<float>& values = sampleValues();
    char text[talverin::kMaxFormattedLength];
    for (auto _ : state) {
        for (float value : values) {
            benchmark::DoNotOptimize(talverin::formatNumber(text, value));
            // Makes the compiler assume that memory is read here, so that the characters written
            // into the buffer cannot be dropped as unused.
            benchmark::ClobberMemory();
        }
    }
    // Counts values, not passes: 4096 to each iteration, so the rate compares directly with that
    // of snprintfNumber.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(formatNumber);

void snprintfNumber(benchmark::State& state) {
    const std::vector<float>& values = sampleValues();
    // Ample for "%g", which keeps six significant digits: 1234567 becomes 1.23457e+06, 11
    // characters and the terminator.
    char text[32];
    for (auto _ : state) {
        for (float value : values) {
            benchmark::DoNotOptimize(
                std::snprintf(text, sizeof text, "%g", static_cast<double>(value)));
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(snprintfNumber);

} // namespace
