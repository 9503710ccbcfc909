// Runs the three built converters with --report: after "- done" each tells what became of every
// line of its input (each reason a line passes over, in each format), the range of the points, the
// coordinates that the points file rounds and what a Ctrl-Z left unread; a batch ends with its
// total. The points files are those of the same runs without --report.
#include "support/converter_messages.h"
#include "support/native_text.h"
#include "support/program_run.h"
#include "support/scratch_folder.h"
#include "support/system_reasons.h"
#include "textstream/platform_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace talverin {
namespace {

namespace fs = std::filesystem;
using test_support::nativeText;
using test_support::ProgramRun;
using test_support::progress;
using test_support::runProgram;

// An MP250 event line whose coordinate field, columns 20 to 41, holds `field`.
std::string mp250Line(const std::string& field) {
    // The text before `field` is 19 characters, so `field` starts at column 20 and the padding
    // fills it out to column 41. A field may hold at most 22 characters: the subtraction is
    // unsigned and would wrap for a longer one. "  1250.5  2310.25  845" is exactly 22 and gets no
    // padding.
    return "  17  14:02:33.51  " + field + std::string(22 - field.size(), ' ') + "  1.2  0.35";
}

// One reason a line passes over: its name for one line and for several, and a line it applies to.
struct Reason {
    // The two names stand in the report right after the count, as in "- 1 blank line" and "- 2
    // blank lines", so they must match the programs' wording to the letter.
    std::string singular;
    std::string plural;
    std::string line;
};

// What the tests need to know of one converter, so that each test body runs unchanged for the
// three formats.
struct ConverterUnderTest {
    // Also the suffix of the test's name, and what a few tests compare with to choose a format's
    // own input or expected text.
    std::string name;
    std::string program;
    std::string extension;
    std::string formatWord;
    // Converts to one point with no offset. Its coordinates have at most six significant digits,
    // so the points file holds them unrounded and the expected reports need no line about
    // rounding.
    std::string eventLine;
    std::string pointsRange;     // the report's line for the event line alone
    std::vector<Reason> reasons; // in the order the report gives them
    // Only the singular name is used, since the tests supply the long or short word themselves;
    // the tables leave the other two fields empty.
    Reason wordLine;             // how the format judges a line of one long word
    // An event line with these coordinates.
    std::string (*event)(const std::string& north, const std::string& east,
                         const std::string& depth);
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. A failure then names the converter instead of dumping the bytes of the struct.
void PrintTo(const ConverterUnderTest& converter, std::ostream* out) {
    *out << converter.name;
}

// Must stay above the table that copies it: objects of one source file are initialized in the
// order of their definitions, and the copy needs a finished string.
const Reason kBlank = {"blank line", "blank lines", "  \t "};

// Each example line should fall under its own reason and no earlier one: the MP250 comment line
// has its ":" in place, and 1e39 is a well-formed number that merely exceeds the largest float,
// about 3.4e38. The depth of an event line comes back as a negative "up", 845 as -845.
const ConverterUnderTest kConverters[] = {
    {"norite",
     NORITE_PROGRAM,
     ".grc",
     "MP250",
     mp250Line("  1250.5  2310.25  845"),
     "- points from north 2310.25 to 2310.25, up -845 to -845, east 1250.5 to 1250.5\n",
     {
         kBlank,
         {"comment line", "comment lines", "* 14:02:33.51    1250.5  2310.25  845"},
         {"line without \":\" in columns 1 to 20", "lines without \":\" in columns 1 to 20",
          "  17  14 02 33.51    1250.5  2310.25  845"},
         {"line without three numbers in columns 20 to 41",
          "lines without three numbers in columns 20 to 41", mp250Line("  1250.5  2310.25")},
         {"line with a coordinate beyond single precision",
          "lines with a coordinate beyond single precision", mp250Line("  1e39  2310.25  845")},
         {"line with a value of 99900 or more", "lines with a value of 99900 or more",
          mp250Line("  1250.5  99900  845")},
     },
     {"line without \":\" in columns 1 to 20", "", ""},
     [](const std::string& north, const std::string& east, const std::string& depth) {
         // An MP250 line gives east before north, so the arguments change places here; the other
         // two formats keep north first. The lambda captures nothing, which lets it convert to the
         // plain function pointer of the struct.
         return mp250Line("  " + east + "  " + north + "  " + depth);
     }},
    {"dacite",
     DACITE_PROGRAM,
     ".spa",
     "spa",
     "word1 word2 0.5 10234.5 5120.75 1893.2 1 2 3 4 5 6 7 8",
     "- points from north 10234.5 to 10234.5, up -1893.2 to -1893.2, east 5120.75 to 5120.75\n",
     {
         kBlank,
         {"line without two words and twelve numbers", "lines without two words and twelve numbers",
          "event time t0 north east depth"},
         {"line with a coordinate beyond single precision",
          "lines with a coordinate beyond single precision", "w w 0 1 2 -1e39 1 2 3 4 5 6 7 8"},
     },
     {"line without two words and twelve numbers", "", ""},
     [](const std::string& north, const std::string& east, const std::string& depth) {
         // The 0.5, the three coordinates and the eight numbers behind them make the twelve
         // numbers that the format asks for after its two words.
         return "w w 0.5 " + north + " " + east + " " + depth + " 1 2 3 4 5 6 7 8";
     }},
    {"gneiss",
     GNEISS_PROGRAM,
     ".rdb",
     "rdb",
     "word1 word2 word3 10234.5 5120.75 1893.2 word7 2.5 17 word10",
     "- points from north 10234.5 to 10234.5, up -1893.2 to -1893.2, east 5120.75 to 5120.75\n",
     {
         kBlank,
         {"line without the ten fields of an RDB line",
          "lines without the ten fields of an RDB line",
          "date time id north east depth kind magnitude count station"},
         {"line with a coordinate beyond single precision",
          "lines with a coordinate beyond single precision", "w w w 1e39 2 3 w 2.5 17 w"},
     },
     {"line without the ten fields of an RDB line", "", ""},
     [](const std::string& north, const std::string& east, const std::string& depth) {
         return "w w w " + north + " " + east + " " + depth + " w 2.5 17 w";
     }},
};

// Each test gets its own scratch folder and one converter as its parameter. Most tests go through
// expectReport, which compares a run with --report to one without; those on errors, batches and
// argument order call run directly.
class ReportOption
    : public test_support::ScratchFolderTest<::testing::TestWithParam<ConverterUnderTest>> {
protected:
    const ConverterUnderTest& converter() const { return GetParam(); }
    // Runs in the scratch folder, so the tests can pass bare names and find the output beside the
    // input.
    ProgramRun run(const std::vector<std::string>& arguments) {
        return runProgram(converter().program, arguments, folder.path());
    }
    // The file name that a stem given on the command line stands for: "events" is events.grc for
    // norite. The programs' messages show this longer name.
    std::string in(const std::string& stem) const { return stem + converter().extension; }

    // Converts `bytes` as events.EXT with and without --report: both write the same points file,
    // and the report's run prints the plain run's lines with `report` after "- done". Gives the
    // points file.
    std::string expectReport(const std::string& bytes, const std::string& report,
                             const std::vector<std::string>& options = {}) {
        // Overwrites the input of an earlier call, so one test can check several inputs in turn.
        write(in("events"), bytes);
        std::vector<std::string> arguments = options;
        arguments.push_back("events");
        const ProgramRun plain = run(arguments);
        // Read before the second run, which writes the same events.pts; read later, the comparison
        // below would set the file against itself.
        const std::string points = read("events.pts");
        // Goes in front of the other options and the name, because behind a name --report would be
        // taken for a name itself.
        arguments.insert(arguments.begin(), "--report");
        const ProgramRun reported = run(arguments);
        EXPECT_EQ(reported.exitStatus, 0);
        EXPECT_EQ(plain.exitStatus, 0);
        const std::string done = nativeText("- done\n");
        const auto end = plain.output.find(done);
        EXPECT_NE(end, std::string::npos) << plain.output;
        // The plain output ends with an empty line after "- done". The report stands between the
        // two, hence the line end added behind it.
        EXPECT_EQ(reported.output,
                  plain.output.substr(0, end + done.size()) + nativeText(report + "\n"));
        EXPECT_EQ(read("events.pts"), points);
        return points;
    }
};

// Each reason of the format, for one line and for two: the lines named, in the report's order.
TEST_P(ReportOption, TellsEachReasonOnceForOneLineAndForSeveral) {
    const std::vector<Reason>& reasons = converter().reasons;
    std::string once = converter().eventLine + "\n";
    std::string twice = once;
    std::string onceReport;
    std::string twiceReport;
    for (std::size_t i = 0; i < reasons.size(); ++i) {
        once += reasons[i].line + "\n";
        twice += reasons[i].line + "\n" + reasons[i].line + "\n";
        onceReport += "  - 1 " + reasons[i].singular + " (line " + std::to_string(i + 2) + ")\n";
        twiceReport += "  - 2 " + reasons[i].plural + " (lines " + std::to_string(2 * i + 2) +
                       ", " + std::to_string(2 * i + 3) + ")\n";
    }
    // With norite's six reasons the first input has 7 lines, 6 of them passed over, and the second
    // has 13, with 12 passed over.
    const std::size_t n = reasons.size();
    expectReport(once, "- " + std::to_string(n + 1) + " lines read: 1 point written, " +
                           std::to_string(n) + " lines passed over\n" + onceReport +
                           converter().pointsRange);
    expectReport(twice, "- " + std::to_string(2 * n + 1) + " lines read: 1 point written, " +
                            std::to_string(2 * n) + " lines passed over\n" + twiceReport +
                            converter().pointsRange);
}

TEST_P(ReportOption, NamesFiveLinesAndCountsTheRest) {
    std::string bytes;
    for (int i = 0; i < 12; ++i) {
        bytes += i % 2 == 0 ? "\n" : "   \r\n"; // empty, or white space with a CR LF
    }
    expectReport(bytes + converter().eventLine,
                 "- 13 lines read: 1 point written, 12 lines passed over\n"
                 "  - 12 blank lines (lines 1, 2, 3, 4, 5 and 7 more)\n" +
                     converter().pointsRange);
}

TEST_P(ReportOption, CountsAnEmptyFileAndOneLineInTheSingular) {
    // Without a point there is no range to tell, so the report is its first line alone.
    expectReport("", "- 0 lines read: 0 points written, 0 lines passed over\n");
    expectReport(converter().eventLine + "\n",
                 "- 1 line read: 1 point written, 0 lines passed over\n" + converter().pointsRange);
}

// Lines longer than the reader's block are each one line, judged whole: white space alone, one
// word, and an event line with a long tail, which last has no line end.
TEST_P(ReportOption, JudgesLongLinesWholeAndTheLastLineWithoutItsLineEnd) {
    const std::size_t kLong = 200000;
    // MP250 is read by columns, so a tail may follow the last number directly, well past column
    // 41. The other two formats are split at white space: there the tail needs a space before it
    // to be an extra field, not a part of the last one.
    const std::string tail =
        converter().name == "norite" ? std::string(kLong, 'x') : " " + std::string(kLong, 'y');
    const std::string points =
        expectReport(std::string(kLong, ' ') + "\n" + std::string(kLong, 'w') + "\n" +
                         converter().eventLine + tail + "\n" + converter().eventLine + tail,
                     "- 4 lines read: 2 points written, 2 lines passed over\n"
                     "  - 1 blank line (line 1)\n"
                     "  - 1 " +
                         converter().wordLine.singular + " (line 2)\n" + converter().pointsRange);
    // Counting '\n' gives the number of points with either kind of line end.
    EXPECT_EQ(std::count(points.begin(), points.end(), '\n'), 2);
}

TEST_P(ReportOption, TellsWhereACtrlZEndedTheInputAndWhatItLeft) {
    const std::string event = converter().eventLine + "\n";
    // The "abc" before the mark is a line of its own and is judged like one. The unread bytes are
    // the second event line with its line end, which is why the size of `event` is the expected
    // number.
    expectReport(event + "abc\x1a" + event,
                 "- 2 lines read: 1 point written, 1 line passed over\n"
                 "  - 1 " +
                     converter().wordLine.singular + " (line 2)\n" + converter().pointsRange +
                     "- a Ctrl-Z ended the input in line 2; " + std::to_string(event.size()) +
                     " bytes after it were not read\n");
    expectReport(event + "\x1a\n", "- 1 line read: 1 point written, 0 lines passed over\n" +
                                       converter().pointsRange +
                                       "- a Ctrl-Z ended the input in line 2; 1 byte after it "
                                       "was not read\n");
    // The mark that DOS programs put at a file's end leaves nothing unread.
    expectReport(event + "\x1a",
                 "- 1 line read: 1 point written, 0 lines passed over\n" + converter().pointsRange);
}

// A UTM northing: 6540000 + 3210.55 is 6543210.5 in single precision, which the points file writes
// 6.54321e+06; and an easting of 501250.5, written 501250.
TEST_P(ReportOption, TellsTheCoordinatesThatThePointsFileRounds) {
    // The three numbers of -t are added to north, up and east, the order of the points file. Both
    // coordinates lose 0.5: 6543210.5 is written as 6543210 and 501250.5 as 501250. The up value
    // stays exact, so two are counted, not three.
    const std::string points = expectReport(
        converter().event("3210.55", "1250.5", "845") + "\n",
        "- 1 line read: 1 point written, 0 lines passed over\n"
        "- points from north 6.54321e+06 to 6.54321e+06, up -845 to -845, east 501250 to 501250\n"
        "- 2 coordinates rounded to the points file's six significant digits, by up to 0.5 "
        "(line 1)\n",
        {"-t", "6540000", "0", "500000"});
    EXPECT_EQ(points, nativeText("6.54321e+06 -845 501250\n"));
}

TEST_P(ReportOption, TellsTheEventsThatTheOffsetCarriesBeyondSinglePrecision) {
    // Both lines hold coordinates that fit single precision; only the sum -1e38 - 3e38 = -4e38
    // does not. Beside -3e38 the second event's 2310.25 vanishes. The values are negative because
    // a large positive one would fall under the MP250 rule for 99900 or more.
    const std::string points =
        expectReport(converter().event("-1e38", "1250.5", "845") + "\n" +
                         converter().event("2310.25", "1250.5", "845") + "\n",
                     "- 2 lines read: 1 point written, 1 line passed over\n"
                     "  - 1 line with a coordinate beyond single precision (line 1)\n"
                     "- points from north -3e+38 to -3e+38, up -845 to -845, east 1250.5 to "
                     "1250.5\n",
                     {"-t", "-3e38", "0", "0"});
    EXPECT_EQ(points, nativeText("-3e+38 -845 1250.5\n"));
}

// The bundled examples, whose points have negative values too.
TEST_P(ReportOption, ReportsTheBundledExample) {
    const std::string example = converter().name == "norite" ? "block1.grc" : in("sample");
    // In each report the points written and the lines passed over add up to the lines read: 5 + 4
    // = 9, 5 + 3 = 8 and 5 + 2 = 7.
    const std::string report =
        converter().name == "norite"   ? R"(- 9 lines read: 5 points written, 4 lines passed over
  - 2 comment lines (lines 1, 2)
  - 1 line without ":" in columns 1 to 20 (line 6)
  - 1 line with a value of 99900 or more (line 7)
- points from north 12.5 to 2310.25, up -1022.5 to 25, east -310.4 to 98765.4
)"
        : converter().name == "dacite" ? R"(- 8 lines read: 5 points written, 3 lines passed over
  - 3 lines without two words and twelve numbers (lines 1, 2, 6)
- points from north -12.5 to 2310.25, up -1022.5 to 25, east -310.4 to 98765.4
)"
                                       : R"(- 7 lines read: 5 points written, 2 lines passed over
  - 2 lines without the ten fields of an RDB line (lines 1, 5)
- points from north -12.5 to 2310.25, up -1022.5 to 25, east -310.4 to 98765.4
)";
    // The example's bytes are copied into the scratch folder as events.EXT, so the runs write
    // nothing beside the bundled file.
    expectReport(test_support::readFileBytes(fs::path(EXAMPLES_FOLDER) / example), report);
}

TEST_P(ReportOption, EndsABatchWithItsTotalInEitherOrder) {
    write(in("a"), converter().eventLine + "\n" + converter().eventLine + "\n");
    write(in("b"), converter().eventLine + "\n");
    // Two points from a and one from b make 3. The failed names stand as typed, without extension
    // and in the order of the arguments; a failure does not keep the later files from being
    // converted.
    const std::string total = "- 4 files: 2 converted (3 points written), 2 failed: missing, "
                              "also-missing\n\n";
    for (const auto& leading : {std::vector<std::string>{"--each", "--report"},
                                std::vector<std::string>{"--report", "--each"}}) {
        std::vector<std::string> arguments = leading;
        arguments.insert(arguments.end(), {"a", "missing", "b", "also-missing"});
        const ProgramRun result = run(arguments);
        // Only the end is compared, as the lines of the single files come before the total.
        EXPECT_TRUE(result.output.ends_with(nativeText(total))) << result.output;
        EXPECT_EQ(result.exitStatus, 1);
    }
    // A total names at most five failed files, as a report does with line numbers: 7 failures give
    // five names and "2 more".
    const ProgramRun many = run({"--each", "--report", "m1", "m2", "m3", "m4", "m5", "m6", "m7"});
    EXPECT_TRUE(many.output.ends_with(nativeText(
        "- 7 files: 0 converted (0 points written), 7 failed: m1, m2, m3, m4, m5 and 2 more\n\n")))
        << many.output;
    const ProgramRun one = run({"--each", "--report", "b"});
    EXPECT_TRUE(one.output.ends_with(nativeText("- 1 file: 1 converted (1 point written)\n\n")))
        << one.output;
    // A bad -t ends the batch before any file, with no total.
    const ProgramRun badOffset = run({"--each", "--report", "-t", "x", "0", "0", "a"});
    EXPECT_EQ(badOffset.output, nativeText("\nSyntax error in -t option, abort\n\n"));
    EXPECT_EQ(badOffset.exitStatus, 2);
}

TEST_P(ReportOption, IsALeadingOptionOnlyOnceAndAnywhereElseAName) {
    // The option is used up, so no name is left and the program stops with status 2, the one for a
    // wrong command line; failures with files give 1.
    const ProgramRun alone = run({"--report"});
    EXPECT_EQ(alone.output, nativeText("\nCommandline Error, No " + converter().formatWord +
                                       " filename to convert was given\n\n"));
    EXPECT_EQ(alone.exitStatus, 2);

    // A file whose stem is the option's own text. Written as "./--report" it is a name and the run
    // prints no report; after a first --report, the second one is the input's name and "out" that
    // of the points file.
    write(in("--report"), converter().eventLine + "\n");
    const ProgramRun asName = run({"./--report", "out"});
    EXPECT_EQ(asName.output,
              nativeText("\n" + progress("./" + in("--report"), "out.pts") + "- done\n\n"));
    const ProgramRun twice = run({"--report", "--report", "out"});
    EXPECT_EQ(twice.output, nativeText("\n" + progress(in("--report"), "out.pts") +
                                       "- done\n- 1 line read: 1 point written, 0 lines passed "
                                       "over\n" +
                                       converter().pointsRange + "\n"));
    // Behind a name, --report is the name of the output. That it does not act as the option shows
    // in the message for the absent input, which has no reason line after it.
    const ProgramRun late = run({"events", "--report"});
    EXPECT_EQ(late.output, nativeText("\nError, can not find the " + in("events") + " " +
                                      converter().formatWord + " file for reading, aborting\n"));
}

// Every error line of a failed call of the system is followed by the system's reason; refusals by
// the programs' own rules have none.
TEST_P(ReportOption, TellsTheSystemsReasonForAFailedCall) {
    // The expected reason is made from the error code at run time, because the system's wording
    // differs between platforms.
    const auto reason = [](unsigned long code) {
        return "- reason: " + describeSystemError({code}) + "\n";
    };
    const std::string format = " " + converter().formatWord + " file";
    const ProgramRun missing = run({"--report", "missing"});
    EXPECT_EQ(missing.output,
              nativeText("\nError, can not find the " + in("missing") + format +
                         " for reading, aborting\n" + reason(test_support::kNoSuchFile)));
    EXPECT_EQ(missing.exitStatus, 1);

    // A folder with the input's name gets past the search for the file and fails at the first
    // read, so the progress lines come before the error here, unlike in the other cases of this
    // test.
    fs::create_directory(folder / in("folder"));
    const ProgramRun unreadable = run({"--report", "folder"});
    EXPECT_EQ(unreadable.output,
              nativeText("\n" + progress(in("folder"), "folder.pts") + "Error, can not read the " +
                         in("folder") + format + ", aborting\n" +
                         reason(test_support::kFolderNotReadable)));
    EXPECT_EQ(unreadable.exitStatus, 1);

    // The input must exist, or the run would stop at the missing input and never try to open the
    // points file.
    write(in("events"), converter().eventLine + "\n");
    const ProgramRun unopened = run({"--report", "events", "no-such-folder/out"});
    EXPECT_EQ(unopened.output,
              nativeText("\nError, can not open the no-such-folder/out.pts pts file for writing, "
                         "aborting\n" +
                         reason(test_support::kNoSuchFolder)));
    EXPECT_EQ(unopened.exitStatus, 1);

    const ProgramRun badOffset = run({"--report", "-t", "1", "x", "2", "events"});
    EXPECT_EQ(badOffset.output, nativeText("\nSyntax error in -t option, abort\n\n"));
    EXPECT_EQ(badOffset.exitStatus, 2);
    if (converter().name == "norite") { // norite reads a name as it is typed when a file has it
        // The name as typed, events.pts, is the input, and the output name "events" becomes
        // events.pts too. The program refuses by its own rule, so no reason follows, though the
        // status is 1 as for a failed call.
        write("events.pts", converter().eventLine + "\n");
        const ProgramRun ownInput = run({"--report", "events.pts", "events"});
        EXPECT_EQ(ownInput.output,
                  nativeText("\nError, the events.pts pts file is the input file, aborting\n"));
        EXPECT_EQ(ownInput.exitStatus, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryConverter, ReportOption, ::testing::ValuesIn(kConverters),
                         [](const ::testing::TestParamInfo<ConverterUnderTest>& test) {
                             // GoogleTest requires these suffixes to be unique and made of
                             // letters, digits and underscores, which a new converter's name must
                             // respect.
                             return test.param.name;
                         });

} // namespace
} // namespace talverin
