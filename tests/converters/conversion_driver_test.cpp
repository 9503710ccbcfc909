// The conversion driver on its own: each way a conversion ends has its outcome and its line, and
// a failed conversion leaves the points file's name as it was.
#include "converters/common/conversion_driver.h"
#include "converters/readers/mp250_reader.h"

#include "support/converter_messages.h"
#include "support/native_text.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace talverin {
namespace {

namespace fs = std::filesystem;
using test_support::kDone;
using test_support::nativeText;
using test_support::progress;
using test_support::ScratchFolder;

// Uses the real MP250 reading functions, so the tests below parse an event line; the format word
// is the one expected in the messages.
const ConverterProfile kNoriteLike{
    .programName = "norite",
    .inputExtension = ".grc",
    .formatWord = "MP250",
    .tryInputNameAsGiven = true,
    .helpText = "",
    .creditLines = "",
    .readLocationBatch = readMp250LocationBatch,
    .tallyLocationBatch = tallyMp250LocationBatch,
    .missingFields = kMp250MissingFields,
};

// Gives the point "2310.25 -845 1250.5": the fourth field is north, the fifth is the depth,
// negated to point up, and the third is east.
const std::string kEventLine = "  17  14:02:33.51    1250.5  2310.25  845   1.2  0.35";

// Works in `folder` while it exists, so that names and messages stay short.
class WorkingIn {
public:
    // The old folder is stored before the change, since members are initialised ahead of the
    // constructor's body. Declare the object after the ScratchFolder: it is then destroyed first,
    // and the process has left that folder before the folder's own destructor runs.
    explicit WorkingIn(const fs::path& folder) : before_(fs::current_path()) {
        fs::current_path(folder);
    }
    ~WorkingIn() { fs::current_path(before_); }
    WorkingIn(const WorkingIn&) = delete;
    WorkingIn& operator=(const WorkingIn&) = delete;

private:
    fs::path before_;
};

struct OutcomeCase {
    std::string input;
    std::string output;
    ConversionOutcome outcome;
    std::string printed; // line ends as "\n"
};

// The cases run in order in one folder, so what one leaves is there for the next. The expected
// texts also fix when a failure is noticed: a missing input, an output that is the input and an
// unopened output print no progress line, while read and write failures come after it.
TEST(ConvertEvents, NamesEachOutcomeAndKeepsTheOldPointsFileOnFailure) {
    ScratchFolder folder;
    const WorkingIn workingIn(folder.path());
    folder.write("events.grc", kEventLine + "\n");
    folder.write("kept.pts", "old\n");
    // A folder under an input's name is found, unlike missing.grc, but cannot be read, which
    // brings about ReadFailed.
    fs::create_directory(folder / "folder.grc");
    std::vector<OutcomeCase> cases = {
        {"events.grc", "events.pts", ConversionOutcome::Converted,
         progress("events.grc", "events.pts") + kDone},
        {"missing.grc", "kept.pts", ConversionOutcome::InputMissing,
         "Error, can not find the missing.grc MP250 file for reading, aborting\n"},
        {"events.grc", "events.grc", ConversionOutcome::OutputIsInput,
         "Error, the events.grc pts file is the input file, aborting\n"},
        {"events.grc", "missing/out.pts", ConversionOutcome::OutputUnopened,
         "Error, can not open the missing/out.pts pts file for writing, aborting\n"},
        {"folder.grc", "kept.pts", ConversionOutcome::ReadFailed,
         progress("folder.grc", "kept.pts") +
             "Error, can not read the folder.grc MP250 file, aborting\n"},
    };
#ifndef _WIN32
    // A device that fails every write; a device is written directly and left in place.
    cases.push_back({"events.grc", "/dev/full", ConversionOutcome::WriteFailed,
                     progress("events.grc", "/dev/full") +
                         "Error, can not write the /dev/full pts file, aborting\n"});
#endif
    for (const OutcomeCase& c : cases) {
        SCOPED_TRACE(c.input + " to " + c.output);
        ::testing::internal::CaptureStdout();
        const ConversionOutcome outcome = convertEvents(kNoriteLike, c.input, c.output, {});
        std::string printed = ::testing::internal::GetCapturedStdout();
        // Where standard output writes CR LF, this leaves the "\n" that the expected texts use.
        std::erase(printed, '\r');
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(printed, c.printed);
        // Checked after each case, so that a damaged input or older points file is reported under
        // the case that caused it.
        EXPECT_EQ(folder.read("events.grc"), kEventLine + "\n");
        EXPECT_EQ(folder.read("kept.pts"), "old\n");
    }
    EXPECT_EQ(folder.read("events.pts"), nativeText("2310.25 -845 1250.5\n"));
    // The full listing shows that failed conversions leave no additional file behind, such as a
    // partly written one.
    EXPECT_EQ(folder.entries(),
              (std::vector<std::string>{"events.grc", "events.pts", "folder.grc", "kept.pts"}));
}

// An offset below half a unit in the last place of the largest single-precision value (2^103)
// carries no coordinate past that value, however large; from 2^103 on it can.
TEST(ShiftLocation, CarriesBeyondSinglePrecisionOnlyFromHalfTheLargestValuesLastPlace) {
    // The spacing of floats just below the largest is 2^104. Adding 2^103 to the largest is thus a
    // tie, which rounds to even and so to infinity; the next float below 2^103 still rounds back.
    constexpr float kLargest = std::numeric_limits<float>::max();
    const float justBelow = std::nextafter(0x1p103f, 0.0f);
    for (const float offset : {justBelow, -justBelow}) {
        EXPECT_FALSE(mayCarryBeyondSinglePrecision({0.0f, offset, 0.0f}));
        // The mixed signs make some coordinate grow in magnitude for either sign of the offset:
        // north and east for the positive one, up for the negative one.
        const NueLocation shifted =
            shiftLocation({kLargest, -kLargest, kLargest}, {offset, offset, offset});
        EXPECT_TRUE(std::isfinite(shifted.north) && std::isfinite(shifted.up) &&
                    std::isfinite(shifted.east));
    }
    // One component is large at a time, once with a negative sign, so a check that skipped a
    // component or ignored magnitude would fail here.
    for (const NueOffset offset :
         {NueOffset{0x1p103f, 0, 0}, NueOffset{0, -0x1p103f, 0}, NueOffset{0, 0, kLargest}}) {
        EXPECT_TRUE(mayCarryBeyondSinglePrecision(offset));
    }
    EXPECT_TRUE(std::isinf(shiftLocation({kLargest, 0, 0}, {0x1p103f, 0, 0}).north));
}

// In the default rounding -0.0f + 0.0f is +0.0f, so even a zero offset has to be added rather than
// skipped.
TEST(ShiftLocation, AddsTheOffsetSoThatAZeroDepthGivesAPositiveZero) {
    const NueLocation shifted = shiftLocation({1.5f, -0.0f, -2.0f}, {0.0f, 0.0f, 0.25f});
    EXPECT_EQ(shifted, (NueLocation{1.5f, 0.0f, -1.75f}));
    // Needed beside the comparison above, because -0.0f and 0.0f compare equal.
    EXPECT_FALSE(std::signbit(shifted.up));
}

// The largest float is about 3.4e38. The second, fourth and fifth locations would reach 4e38
// north, 4e38 up and -4e38 east, so each is dropped for a different coordinate. The last has large
// values too, but its sums, -1e38, 2e38 and 0, fit.
TEST(ShiftLocation, KeepsInOrderTheLocationsThatFitWhenShifted) {
    const NueOffset offset{1e38f, 3e38f, -1e38f};
    std::vector<NueLocation> batch = {{1, 2, 3},     {3e38f, 0, 0},  {4, 5, 6},
                                      {0, 1e38f, 0}, {0, 0, -3e38f}, {-2e38f, -1e38f, 1e38f}};
    // The result counts the kept locations, which stand at the front of the batch with their
    // unshifted values: the offset only decides here and is not yet added.
    EXPECT_EQ(keepThoseThatFitShifted(batch, offset), 3u);
    EXPECT_EQ(batch[0], (NueLocation{1, 2, 3}));
    EXPECT_EQ(batch[1], (NueLocation{4, 5, 6}));
    EXPECT_EQ(batch[2], (NueLocation{-2e38f, -1e38f, 1e38f}));
}

} // namespace
} // namespace talverin
