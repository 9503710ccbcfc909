// The number reader: talverin::scanFloat over coordinates as the event files write them, the form
// check that fields whose value is unused need, and sscanf "%g" for comparison.
#include "bench/micro/sample_text.h"
#include "numbers/masked_fields.h"
#include "numbers/number_scan.h"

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

// The sample as one line of numbers separated by blanks, in a buffer with room to load past its
// end, read through a window over its masks as the converters scan a line in their reading buffer.
struct SampleLine {
    std::string buffer;
    std::size_t length = 0;
};

const SampleLine& sampleLine() {
    static const SampleLine line = [] {
        SampleLine made;
        for (const std::string& text : sampleNumbers().texts) {
            made.buffer += text;
            made.buffer += ' ';
        }
        made.length = made.buffer.size();
        made.buffer.append(talverin::MaskedFields<4>::kLoad, '\0');
        return made;
    }();
    return line;
}

void scanFloatInLine(benchmark::State& state) {
    const SampleLine& line = sampleLine();
    for (auto _ : state) {
        talverin::MaskedFields<4> source(talverin::StringSource(
            {line.buffer.data(), line.length}, line.buffer.data() + line.buffer.size()));
        for (std::size_t i = 0; i < sampleNumbers().texts.size(); ++i) {
            benchmark::DoNotOptimize(source.scanNumber());
        }
    }
    setCounters(state, sampleNumbers());
}
BENCHMARK(scanFloatInLine);

void skipFloatInLine(benchmark::State& state) {
    const SampleLine& line = sampleLine();
    for (auto _ : state) {
        talverin::MaskedFields<4> source(talverin::StringSource(
            {line.buffer.data(), line.length}, line.buffer.data() + line.buffer.size()));
        for (std::size_t i = 0; i < sampleNumbers().texts.size(); ++i) {
            benchmark::DoNotOptimize(source.skipNumber());
        }
    }
    setCounters(state, sampleNumbers());
}
BENCHMARK(skipFloatInLine);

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
