// Sample data for the micro-benchmarks, made once and deterministically from a fixed seed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Coordinates as the event files write them: 3 to 7 significant digits, some negative, some in
// exponent form, some above a million.
struct SampleNumbers {
    std::vector<std::string> texts;
    std::size_t bytes = 0; // characters in all texts together
};
const SampleNumbers& sampleNumbers();

// The same numbers rounded to single precision, as the converters write them.
const std::vector<float>& sampleValues();

// A file of SPA-like event lines in the system's temporary folder, removed when the program ends.
struct SampleLinesFile {
    std::string name;
    std::size_t bytes = 0;
};
const SampleLinesFile& sampleLinesFile();
