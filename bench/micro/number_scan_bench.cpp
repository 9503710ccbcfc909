// The number reader: talverin::scanFloat over coordinates as the event files write them, the form
// check that fields whose value is unused need, and sscanf "%g" for comparison.
#include "bench/micro/sample_text.h"
#include "converters/common/number_scan.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

void setCounters(benchmark::State& state, const SampleNumbers& sample) {
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(sample.texts.size()));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(sample.bytes));
}

void scanFloat(benchmark::State& state) {
    const SampleNumbers& sample = sampleNumbers();
    for (auto _ : state) {
        for (const std::string& text : sample.texts) {
            talverin::StringSource source(text);
            benchmark::DoNotOptimize(talverin::scanFloat(source));
        }
    }
    setCounters(state, sample);
}
BENCHMARK(scanFloat);

void skipFloat(benchmark::State& state) {
    const SampleNumbers& sample = sampleNumbers();
    for (auto _ : state) {
        for (const std::string& text : sample.texts) {
            talverin::StringSource source(text);
            benchmark::DoNotOptimize(talverin::skipFloat(source));
        }
    }
    setCounters(state, sample);
}
BENCHMARK(skipFloat);

void sscanfFloat(benchmark::State& state) {
    const SampleNumbers& sample = sampleNumbers();
    for (auto _ : state) {
        for (const std::string& text : sample.texts) {
            float value = 0.0f;
            benchmark::DoNotOptimize(std::sscanf(text.c_str(), "%g", &value));
            benchmark::DoNotOptimize(value);
        }
    }
    setCounters(state, sample);
}
BENCHMARK(sscanfFloat);

} // namespace
