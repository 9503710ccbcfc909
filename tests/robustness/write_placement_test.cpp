// Where restart's writes end in the new file: each write ends on a 1 MiB place of the file, but the
// last. Linux (on ext4) caches file pages in blocks of up to 1 MiB, and writes that end elsewhere
// cost system time that no instruction count shows. The writer makes the placement: its
// buffer is 1 MiB (TextWriter::kDefaultBufferSize, which restart's new file keeps), it writes only
// when that buffer's span of the file is full, and TextWriter::writeRun sends a run that fills the
// span straight out with what the buffer holds, in one gathering write (FileHandle::writeAll,
// writev). Restart sizes each read so that the run it brings fills the span exactly (copyDataLines
// in restart/restart_file.cpp), so that no run is copied into the buffer; that part the
// instruction check sees.
//
// The writes are watched as the built program makes them, through the preloaded library of
// fault_injection.cpp, which records each write to a regular file with the file's inode number and
// the offset the write ended at: so this test, like the others here, is for Linux only.
#include "fault_run.h"
#include "program_table.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace talverin {
namespace {

using namespace robustness;

constexpr std::size_t kMiB = std::size_t{1} << 20;

// One write as the record holds it.
struct Write {
    std::size_t end; // the file offset at which it ended
    std::size_t bytes;
};

// The writes to the file `written` (those to other files, such as a coverage build's counts, left
// out) that the record holds, in their order.
std::vector<Write> writesTo(const std::filesystem::path& written, const std::string& record) {
    struct stat info;
    if (::stat(written.c_str(), &info) != 0) {
        return {};
    }
    std::vector<Write> writes;
    std::istringstream lines(record);
    unsigned long long inode = 0;
    Write write{};
    while (lines >> inode >> write.end >> write.bytes) {
        if (inode == info.st_ino) {
            writes.push_back(write);
        }
    }
    return writes;
}

// A solved results file: comment lines, `boundary` as the boundary results, then the stress point
// results, which restart leaves out.
std::string solvedResults(const std::string& boundary) {
    return "* solved by bemsolver\n* boundary results\n" + boundary +
           "* stress point results\n    1  0.5  0.5  0.5\n";
}

// Data lines, as many as make about `size` bytes: line i is line(i) and ends with lineEnd(i).
std::string dataLines(std::size_t size, const std::function<std::string(std::size_t)>& line,
                      const std::function<std::string(std::size_t)>& lineEnd) {
    std::string lines;
    for (std::size_t i = 0; lines.size() < size; ++i) {
        lines += line(i) + lineEnd(i);
    }
    return lines;
}

std::string nodeLine(std::size_t i) {
    return "  " + std::to_string(i) + "  1250.0 -845.25 2310.0 -1.23456E+03 -30.1 -18.7 2.4 -0.8";
}

std::string sixBytes(std::size_t i) {
    return std::to_string(100000 + i % 900000);
}

// Lines of 300 KiB to 3 MiB: one line may be longer than the writer's buffer and the reader's
// block.
std::string longLine(std::size_t i) {
    static const std::size_t lengths[] = {3 * kMiB + 17, 300 * 1024, 1 * kMiB, 2 * kMiB - 5};
    const std::size_t length = lengths[i % 4];
    std::string line;
    while (line.size() < length) {
        line += " -1.23456E+03";
    }
    line.resize(length);
    return line;
}

std::string lf(std::size_t) {
    return "\n";
}

std::string crLf(std::size_t) {
    return "\r\n";
}

// Runs of a thousand lines with LF, then a thousand with CR LF, and so on.
std::string changingLineEnds(std::size_t i) {
    return i / 1000 % 2 == 0 ? "\n" : "\r\n";
}

std::string withoutCarriageReturns(std::string text) {
    std::erase(text, '\r');
    return text;
}

struct PlacementCase {
    std::string what;
    std::string boundary; // the old file's boundary results
};

std::vector<PlacementCase> placementCases() {
    constexpr std::size_t kSize = 5 * kMiB + 321;
    return {
        {"LF lines", dataLines(kSize, nodeLine, lf)},
        {"CR LF lines", dataLines(kSize, nodeLine, crLf)},
        {"line ends that change between LF and CR LF",
         dataLines(kSize, nodeLine, changingLineEnds)},
        {"six-byte LF lines", dataLines(kSize, sixBytes, lf)},
        {"six-byte CR LF lines", dataLines(kSize, sixBytes, crLf)},
        {"long LF lines", dataLines(8 * kMiB, longLine, lf)},
        {"long CR LF lines", dataLines(8 * kMiB, longLine, crLf)},
    };
}

TEST(RestartWritePlacement, EveryWriteButTheLastEndsOnAMebibytePlaceOfTheNewFile) {
    for (const PlacementCase& c : placementCases()) {
        SCOPED_TRACE(c.what);
        Folder folder;
        folder.write("old.res", solvedResults(c.boundary));
        const auto record = folder / "writes";
        const test_support::ProgramRun result =
            run(kRestart, {"old", "new"}, folder, {.writeRecord = record});
        ASSERT_EQ(result.exitStatus, 0) << result.output;

        // Line ends come out as LF, this system's own; the comment block comes first.
        const std::string written = folder.read("new.res");
        const std::string boundary = withoutCarriageReturns(c.boundary);
        ASSERT_GT(written.size(), boundary.size());
        EXPECT_EQ(written.substr(written.size() - boundary.size()), boundary);

        const std::vector<Write> writes =
            writesTo(folder / "new.res", test_support::readFileBytes(record));
        ASSERT_GE(writes.size(), 5U);
        std::size_t bytes = 0;
        for (std::size_t i = 0; i < writes.size(); ++i) {
            if (i + 1 < writes.size()) {
                EXPECT_EQ(writes[i].end % kMiB, 0U)
                    << "write " << i << " of " << writes.size() << " ends at " << writes[i].end;
            }
            bytes += writes[i].bytes;
        }
        // Every byte of the file went out through the writes watched.
        EXPECT_EQ(writes.back().end, written.size());
        EXPECT_EQ(bytes, written.size());
    }
}

} // namespace
} // namespace talverin
