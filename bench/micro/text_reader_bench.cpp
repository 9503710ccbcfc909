// The text reader's line splitting: talverin::LineCharacters over a file of event lines, taking
// each line in the pieces the block holds or character by character (as the field scanners do).
#include "bench/micro/sample_text.h"
#include "textstream/text_reader.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

// Every call opens the file anew, so each pass starts at the first line and its time includes the
// opening. Without a file there is nothing to measure, so the program aborts.
talverin::TextReader openSample() {
    auto file = talverin::openForReading(sampleLinesFile().name);
    if (!file) {
        std::abort();
    }
    return talverin::TextReader(std::move(*file));
}

// Counts the whole file once per iteration, which holds only while each iteration reads to the
// last line: 10 iterations over 2000 bytes count as 20000.
void setBytes(benchmark::State& state) {
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(sampleLinesFile().bytes));
}

void textReaderRuns(benchmark::State& state) {
    for (auto _ : state) {
        talverin::TextReader input = openSample();
        talverin::LineCharacters reader(input);
        std::size_t characters = 0;
        while (reader.beginLine()) {
            // A line may come in several pieces, so peek is asked again after each one until it
            // gives the end of the text.
            while (reader.peek() != talverin::kEndOfText) {
                characters += reader.atHand().size();
                reader.advance(reader.atHand().size());
            }
            reader.endLine();
        }
        benchmark::DoNotOptimize(characters);
    }
    setBytes(state);
}
BENCHMARK(textReaderRuns);

void textReaderCharacters(benchmark::State& state) {
    for (auto _ : state) {
        talverin::TextReader input = openSample();
        talverin::LineCharacters reader(input);
        std::uint64_t sum = 0;
        while (reader.beginLine()) {
            // The character stays an int so that kEndOfText, which is -1, differs from every byte
            // value.
            for (int c = reader.peek(); c != talverin::kEndOfText; c = reader.peek()) {
                sum += static_cast<unsigned>(c);
                reader.advance();
            }
            reader.endLine();
        }
        // Using the sum keeps the compiler from dropping the loop that makes it.
        benchmark::DoNotOptimize(sum);
    }
    setBytes(state);
}
BENCHMARK(textReaderCharacters);

void textReaderSkipLines(benchmark::State& state) {
    for (auto _ : state) {
        talverin::TextReader input = openSample();
        talverin::LineCharacters reader(input);
        std::size_t lines = 0;
        while (reader.beginLine()) {
            // No character is taken first, so passing over the line's text is left to the reader.
            reader.endLine();
            ++lines;
        }
        benchmark::DoNotOptimize(lines);
    }
    setBytes(state);
}
BENCHMARK(textReaderSkipLines);

} // namespace
