// The converters' front end on its own: how names are settled, and how a usage error ends.
#include "converters/common/converter_front_end.h"
#include "textstream/platform_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace talverin {
namespace {

// A profile that never looks at the disk: names get the extension whatever exists.
const ConverterProfile kSpaLike{
    .programName = "dacite",
    .inputExtension = ".spa",
    .formatWord = "spa",
    .tryInputNameAsGiven = false,
    .helpText = "",
    .creditLines = "",
    .readLocationBatch = nullptr,
    .tallyLocationBatch = nullptr,
    .missingFields = "",
};

CommandLine scan(const std::vector<const char*>& arguments) {
    return scanArguments(kSpaLike, arguments);
}

struct ScanCase {
    std::vector<const char*> arguments;
    std::vector<NueOffset> translations;
    std::optional<ConversionRequest> request;
    std::string usageError;
};

TEST(ScanArguments, ReadsOptionsAndNamesInAnyOrder) {
    const std::string noName = "Commandline Error, No spa filename to convert was given\n";
    const std::string syntaxError = "Syntax error in -t option, abort\n";
    const ScanCase cases[] = {
        {{"in"}, {}, ConversionRequest{"in.spa", "in.pts", {}}, ""},
        {{"in", "out", "ignored"}, {}, ConversionRequest{"in.spa", "out.pts", {}}, ""},
        {{"-t", "1", "2", "3", "in"},
         {{1, 2, 3}},
         ConversionRequest{"in.spa", "in.pts", {1, 2, 3}},
         ""},
        {{"in", "-t", "1", "2", "3", "-t", "", "5", " "},
         {{1, 2, 3}, {1, 5, 3}},
         ConversionRequest{"in.spa", "in.pts", {1, 5, 3}},
         ""},
        {{"-t", "1", "2", "3"}, {{1, 2, 3}}, std::nullopt, noName},
        {{"-t", "1", "x", "3", "in"}, {}, std::nullopt, syntaxError},
        {{"-t", "1", "2"}, {}, std::nullopt, syntaxError},
        {{"-t", "1", "2", "3", "-t", "1e39", "0", "0", "in"},
         {{1, 2, 3}},
         std::nullopt,
         syntaxError},
    };
    for (const ScanCase& testCase : cases) {
        SCOPED_TRACE(::testing::PrintToString(testCase.arguments));
        const CommandLine scanned = scan(testCase.arguments);
        EXPECT_EQ(scanned.translations, testCase.translations);
        EXPECT_EQ(scanned.usageError, testCase.usageError);
        ASSERT_EQ(scanned.request.has_value(), testCase.request.has_value());
        if (testCase.request) {
            EXPECT_EQ(scanned.request->inputName, testCase.request->inputName);
            EXPECT_EQ(scanned.request->outputName, testCase.request->outputName);
            EXPECT_EQ(scanned.request->offset, testCase.request->offset);
        }
    }
}

struct BatchScanCase {
    std::vector<const char*> arguments; // after --each
    std::vector<NueOffset> translations;
    NueOffset offset;
    std::vector<std::string> inputNames;
    std::string usageError;
};

// After --each every name is an input, as typed, settled only when its turn comes; every -t
// counts for every name, wherever it stands.
TEST(ScanBatchArguments, TakesEveryNameAsAnInput) {
    const std::string noName = "Commandline Error, No spa filename to convert was given\n";
    const std::string syntaxError = "Syntax error in -t option, abort\n";
    const BatchScanCase cases[] = {
        {{"a", "b", "c"}, {}, {}, {"a", "b", "c"}, ""},
        {{"a", "b.spa", "out.pts"}, {}, {}, {"a", "b.spa", "out.pts"}, ""},
        {{"-t", "1", "2", "3", "a", "b"}, {{1, 2, 3}}, {1, 2, 3}, {"a", "b"}, ""},
        {{"a", "-t", "1", "2", "3", "b", "-t", "", "5", " "},
         {{1, 2, 3}, {1, 5, 3}},
         {1, 5, 3},
         {"a", "b"},
         ""},
        // Only the first argument is the option: later ones are names, as --help is.
        {{"--each", "--help", "-T"}, {}, {}, {"--each", "--help", "-T"}, ""},
        {{}, {}, {}, {}, noName},
        {{"-t", "1", "2", "3"}, {{1, 2, 3}}, {1, 2, 3}, {}, noName},
        {{"a", "-t", "1", "x", "3", "b"}, {}, {}, {}, syntaxError},
        {{"-t", "1", "2", "3", "a", "-t", "1"}, {{1, 2, 3}}, {1, 2, 3}, {}, syntaxError},
    };
    for (const BatchScanCase& testCase : cases) {
        SCOPED_TRACE(::testing::PrintToString(testCase.arguments));
        const BatchCommandLine scanned = scanBatchArguments(kSpaLike, testCase.arguments);
        EXPECT_EQ(scanned.translations, testCase.translations);
        EXPECT_EQ(scanned.offset, testCase.offset);
        EXPECT_EQ(scanned.inputNames, testCase.inputNames);
        EXPECT_EQ(scanned.usageError, testCase.usageError);
    }
}

// Each name of a batch is settled as the only name of a run of its own would be.
TEST(SettleNames, GivesTheNamesOfOneConversion) {
    const NueOffset offset{1, 2, 3};
    const ConversionRequest derived = settleNames(kSpaLike, "dd/in", std::nullopt, offset);
    EXPECT_EQ(derived.inputName, "dd/in.spa");
    EXPECT_EQ(derived.outputName, "dd/in.pts");
    EXPECT_EQ(derived.offset, offset);
    const ConversionRequest typed = settleNames(kSpaLike, "in.spa", "out.txt", {});
    EXPECT_EQ(typed.inputName, "in.spa");
    EXPECT_EQ(typed.outputName, "out.txt.pts");
}

// An extension counts only as the exact last four bytes of a name; on Windows, whose names ignore
// letter case, in any case.
TEST(ApplyDefaultExtension, AppendsUnlessTheNameEndsInIt) {
    EXPECT_EQ(applyDefaultExtension("block1", ".spa"), "block1.spa");
    EXPECT_EQ(applyDefaultExtension("block1.spa", ".spa"), "block1.spa");
    EXPECT_EQ(applyDefaultExtension("block1.SPA", ".spa"),
              kNamesIgnoreCase ? "block1.SPA" : "block1.SPA.spa");
    EXPECT_EQ(applyDefaultExtension("OUT.Pts", ".pts"),
              kNamesIgnoreCase ? "OUT.Pts" : "OUT.Pts.pts");
    EXPECT_EQ(applyDefaultExtension(".spa", ".spa"), ".spa");
    EXPECT_EQ(applyDefaultExtension("spa", ".spa"), "spa.spa");
    EXPECT_EQ(applyDefaultExtension("", ".pts"), ".pts");
}

TEST(EndsInExtension, ComparesBytesOrIgnoresAsciiLetterCase) {
    struct Case {
        std::string_view name;
        bool exactly;
        bool ignoringCase;
    };
    const Case cases[] = {
        {"a.spa", true, true},     {"a.SPA", false, true},  {"a.Spa", false, true},
        {"a.sp", false, false},    {"spa", false, false},   {".spa", true, true},
        {"a.spa.x", false, false}, {"a_spa", false, false}, {"a.\xC5PA", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(endsInExtension(c.name, ".spa", false), c.exactly) << c.name;
        EXPECT_EQ(endsInExtension(c.name, ".spa", true), c.ignoringCase) << c.name;
    }
}

struct DerivedNameCase {
    std::string input;
    std::string output;
};

// The last three characters give way to "pts"; a character of several UTF-8 bytes counts as one.
TEST(DeriveOutputName, ReplacesTheLastThreeCharacters) {
    const DerivedNameCase cases[] = {
        {"block1.grc", "block1.pts"},
        {"events.dat", "events.pts"},
        {"abc", "pts"},
        {"ab", "ab.pts"},
        {"a", "a.pts"},
        {"Grube_S\xC3\xBC"
         "d",
         "Grube_pts"},
        {"\xE6\x9D\xB1\xE5\x8C\xBA", "\xE6\x9D\xB1\xE5\x8C\xBA.pts"}, // two characters
        {"x\xF0\x9F\x98\x80yz", "xpts"},                              // a four-byte character
        {"data.gr\xC3\xA9", "data.pts"},
        // Bytes that form no UTF-8 character count one each.
        {"abc\xBC", "apts"},
        {"ab\xC3", "pts"},
        {"\xBC\xBC\xBC\xBC\xBC", "\xBC\xBCpts"},
    };
    for (const DerivedNameCase& testCase : cases) {
        EXPECT_EQ(deriveOutputName(testCase.input), testCase.output) << testCase.input;
    }
}

// Only the file's own name gives way, never the folder it is in.
TEST(DeriveOutputName, StaysInTheInputsFolder) {
    std::vector<DerivedNameCase> cases = {
        {"dd/ab", "dd/ab.pts"},
        {"dd/a", "dd/a.pts"},
        {"dd/abc", "dd/pts"},
        {"dd/data", "dd/dpts"},
        {"dd/block1.grc", "dd/block1.pts"},
        {"/d/\xE6\x9D\xB1\xE5\x8C\xBA", "/d/\xE6\x9D\xB1\xE5\x8C\xBA.pts"}, // two characters
        {"dd/", "dd/.pts"},
        {"/", "/.pts"},
    };
#ifdef _WIN32
    // A backslash separates folders too, and a drive's colon ends its part.
    cases.insert(cases.end(), {{"C:\\data\\E1", "C:\\data\\E1.pts"},
                               {"C:ab", "C:ab.pts"},
                               {"C:abc", "C:pts"},
                               {"dd\\sub/ab", "dd\\sub/ab.pts"},
                               {"dd/sub\\ab", "dd/sub\\ab.pts"}});
#else
    // Elsewhere a backslash and a colon are characters of a name.
    cases.insert(cases.end(),
                 {{"C:\\data\\E1", "C:\\datapts"}, {"dd\\ab", "ddpts"}, {"C:ab", "Cpts"}});
#endif
    for (const DerivedNameCase& testCase : cases) {
        EXPECT_EQ(deriveOutputName(testCase.input), testCase.output) << testCase.input;
    }
}

// A usage error ends the program through main's return, not inside the library.
TEST(AbortWithMessage, PrintsTheTextAndALineEndAndReturnsTheStatus) {
    ::testing::internal::CaptureStdout();
    const int status =
        abortWithMessage("Syntax error in -t option, abort\n", ExitStatus::UsageError);
    std::string printed = ::testing::internal::GetCapturedStdout();
    std::erase(printed, '\r');
    EXPECT_EQ(status, 2);
    EXPECT_EQ(printed, "Syntax error in -t option, abort\n\n");
}

} // namespace
} // namespace talverin
