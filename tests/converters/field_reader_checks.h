// Helpers for the tests of the record readers whose event lines are scanned field by field (SPA,
// RDB): expected locations from the C library's reading of the same text, and reading whole files
// through a reader.
#pragma once

#include "converters/common/converter_profile.h"
#include "location_reading.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <iomanip>
#include <optional>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace talverin {

inline void PrintTo(const NueLocation& location, std::ostream* out) {
    *out << std::setprecision(9) << "{north " << location.north << ", up " << location.up
         << ", east " << location.east << "}";
}

namespace {

// The C library's reading of the same text is the reference for every value.
float cValue(const std::string& text) {
    return std::strtof(text.c_str(), nullptr);
}
NueLocation expected(const std::string& north, const std::string& east, const std::string& depth) {
    return {cValue(north), -cValue(depth), cValue(east)};
}

std::vector<NueLocation> only(const std::optional<NueLocation>& location) {
    return location ? std::vector<NueLocation>{*location} : std::vector<NueLocation>{};
}

// Reads every location of a file holding `bytes`, in blocks of `blockSize` bytes, one location at
// a time and in batches, and checks that both give the same and that the reading ended without a
// read error.
std::vector<NueLocation> readAll(ReadLocationBatch read, const std::string& bytes,
                                 std::size_t blockSize = 16) {
    test_support::ScratchFolder folder;
    test_support::writeFileBytes(folder / "events", bytes);
    return readAllLocations(read, (folder / "events").string(), blockSize);
}

struct ReadErrorOutcome {
    std::optional<NueLocation> first; // what the first read yields
    std::optional<NueLocation> next;  // what the next read yields, once every read fails
    bool failed = false;              // whether the input then reports a read error
};

// Reads a file holding `bytes` in blocks of `kBlock` bytes: one location while the file reads
// well, then one more after every further read of the file has been made to fail (as reading a
// folder does), so that a line whose start is in the first block is cut short.
constexpr std::size_t kBlock = 64;
ReadErrorOutcome readThenFail(ReadLocationBatch read, const std::string& bytes) {
    test_support::ScratchFolder folder;
    const std::string events = (folder / "events").string();
    test_support::writeFileBytes(events, bytes);
    const int descriptor = ::open(events.c_str(), O_RDONLY);
    EXPECT_GE(descriptor, 0);
    TextReader input(FileHandle(descriptor), kBlock);
    ReadErrorOutcome outcome;
    outcome.first = readNextLocation(read, input);
#ifdef _WIN32
    // The C runtime opens no folder; the same file open for writing only fails every read too.
    const int failingDescriptor = ::open(events.c_str(), O_WRONLY);
#else
    const int failingDescriptor = ::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY);
#endif
    EXPECT_GE(failingDescriptor, 0);
    EXPECT_GE(::dup2(failingDescriptor, descriptor), 0);
    ::close(failingDescriptor);
    outcome.next = readNextLocation(read, input);
    outcome.failed = input.failed();
    return outcome;
}

} // namespace
} // namespace talverin
