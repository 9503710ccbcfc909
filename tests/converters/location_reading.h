// Reading locations through a record reader in the tests: one at a time, or all of a file both
// one at a time and in batches, which must give the same.
#pragma once

#include "converters/common/converter_profile.h"

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace talverin {
namespace {

// The next location, read as a batch of one.
std::optional<NueLocation> readNextLocation(ReadLocationBatch read, TextReader& input) {
    NueLocation location;
    return read(input, {&location, 1}) == 1 ? std::optional(location) : std::nullopt;
}

// Every location from here on, one at a time; then checks that the end stays the end.
std::vector<NueLocation> readEachLocation(ReadLocationBatch read, TextReader& input) {
    std::vector<NueLocation> locations;
    while (auto location = readNextLocation(read, input)) {
        locations.push_back(*location);
    }
    EXPECT_EQ(readNextLocation(read, input), std::nullopt);
    return locations;
}

// Every location from here on, in batches of many (a batch that is not filled ends the input).
std::vector<NueLocation> readInBatches(ReadLocationBatch read, TextReader& input) {
    constexpr std::size_t kBatch = 5;
    std::vector<NueLocation> locations;
    for (std::size_t count = kBatch; count == kBatch;) {
        NueLocation batch[kBatch];
        count = read(input, std::span(batch));
        locations.insert(locations.end(), batch, batch + count);
    }
    return locations;
}

// Every location of the file `name`, read in blocks of `blockSize` bytes one location at a time
// and in batches, which must give the same; the reading must end without a read error.
std::vector<NueLocation> readAllLocations(ReadLocationBatch read, const std::string& name,
                                          std::size_t blockSize) {
    std::vector<NueLocation> readings[2];
    for (int batched = 0; batched < 2; ++batched) {
        auto file = openForReading(name);
        EXPECT_TRUE(file.has_value());
        TextReader input(std::move(*file), blockSize);
        readings[batched] =
            batched != 0 ? readInBatches(read, input) : readEachLocation(read, input);
        EXPECT_FALSE(input.failed());
    }
    EXPECT_EQ(readings[0], readings[1]) << "one at a time, then in batches";
    return readings[0];
}

} // namespace
} // namespace talverin
