// Files whose full path is over 300 characters (beyond the 260 of Windows' classic MAX_PATH): a
// conversion, a replaced points file and a restart there give the same files as in a short folder,
// and leave no temporary file. The names are given relative to the working folder (a process cannot
// start in a working folder that long under Wine), and are over 260 characters themselves.
#include "support/program_run.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include "support/windows_api.h"
#endif

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace talverin {
namespace {

namespace fs = std::filesystem;
using test_support::ProgramRun;
using test_support::runProgram;
using test_support::utf8Text;

constexpr int kDeepLevels = 7;

const std::string kEvents = "* MP250 events\n"
                            "  17  14:02:33.51    1250.5  2310.25  845   1.2  0.35\n"
                            "  18  14:02:35.02    1251.5  2311.25  846   1.1  0.30\n";
const std::string kOldResults = "* solved model\n"
                                "    1   10.0   20.0   30.0\n"
                                "    2   11.0   21.0   31.0\n"
                                "* stress points\n"
                                "    9   1.0\n";

#ifdef _WIN32
// MinGW's folder listing, under the C++ library's, stops at the classic limit for paths even in
// their \\?\ form; on Windows the test lists and removes its deep folders through the system.
std::wstring longForm(const fs::path& path) {
    return LR"(\\?\)" + fs::absolute(path).native();
}

struct Entry {
    std::wstring name;
    bool isFolder;
};

std::vector<Entry> entriesIn(const std::wstring& folder) {
    std::vector<Entry> entries;
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
    for (bool more = search != INVALID_HANDLE_VALUE; more; more = ::FindNextFileW(search, &found)) {
        const std::wstring_view name = found.cFileName;
        if (name != L"." && name != L"..") {
            entries.push_back(
                {found.cFileName, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
        }
    }
    if (search != INVALID_HANDLE_VALUE) {
        ::FindClose(search);
    }
    return entries;
}

void removeTree(const std::wstring& folder) {
    for (const Entry& entry : entriesIn(folder)) {
        const std::wstring path = folder + L"\\" + entry.name;
        if (entry.isFolder) {
            removeTree(path);
        } else {
            ::DeleteFileW(path.c_str());
        }
    }
    ::RemoveDirectoryW(folder.c_str());
}
#endif

class LongPaths : public test_support::ScratchFolderTest<> {
protected:
    void SetUp() override {
        for (int level = 0; level < kDeepLevels; ++level) {
            deep /= "folder_" + std::to_string(level) + "_with_a_name_of_forty_characters";
        }
        fs::create_directories(folder.path() / deep);
        fs::create_directories(folder.path() / shallow);
        ASSERT_GT(deep.native().size(), 260u);
        ASSERT_GT((folder.path() / deep).native().size(), 300u);
    }

#ifdef _WIN32
    void TearDown() override {
        removeTree(longForm(folder.path() / *deep.begin()));
    }
#endif

    // Runs `program` in the scratch folder with each argument naming an entry of `in`.
    ProgramRun runIn(const char* program, const fs::path& in,
                     const std::vector<std::string>& names) {
        std::vector<std::string> arguments;
        for (const std::string& name : names) {
            arguments.push_back(utf8Text(in / name));
        }
        return runProgram(program, arguments, folder.path());
    }

    std::string contentOf(const fs::path& in, const std::string& name) const {
        return test_support::readFileBytes(folder.path() / in / name);
    }

    // The names in a folder, sorted.
    std::vector<std::string> entriesOf(const fs::path& in) const {
        std::vector<std::string> names;
#ifdef _WIN32
        for (const Entry& entry : entriesIn(longForm(folder.path() / in))) {
            names.push_back(utf8Text(fs::path(entry.name)));
        }
#else
        for (const auto& entry : fs::directory_iterator(folder.path() / in)) {
            names.push_back(utf8Text(entry.path().filename()));
        }
#endif
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path deep;
    const fs::path shallow = "short";
};

TEST_F(LongPaths, ConvertsAndReplacesAPointsFile) {
    for (const fs::path& in : {deep, shallow}) {
        test_support::writeFileBytes(folder.path() / in / "block1.grc", kEvents);
        const ProgramRun first = runIn(NORITE_PROGRAM, in, {"block1"});
        EXPECT_EQ(first.exitStatus, 0) << first.output;
        test_support::writeFileBytes(folder.path() / in / "block1.pts", "old points\n");
        const ProgramRun replacing = runIn(NORITE_PROGRAM, in, {"block1"});
        EXPECT_EQ(replacing.exitStatus, 0) << replacing.output;
        EXPECT_EQ(entriesOf(in), (std::vector<std::string>{"block1.grc", "block1.pts"}));
    }
    EXPECT_EQ(contentOf(deep, "block1.pts"), contentOf(shallow, "block1.pts"));
    EXPECT_NE(contentOf(deep, "block1.pts"), "old points\n");
}

TEST_F(LongPaths, BuildsARestartFile) {
    for (const fs::path& in : {deep, shallow}) {
        test_support::writeFileBytes(folder.path() / in / "old.res", kOldResults);
        const ProgramRun run = runIn(RESTART_PROGRAM, in, {"old", "new"});
        EXPECT_EQ(run.exitStatus, 0) << run.output;
        EXPECT_EQ(entriesOf(in), (std::vector<std::string>{"new.res", "old.res"}));
    }
    EXPECT_EQ(contentOf(deep, "new.res"), contentOf(shallow, "new.res"));
}

} // namespace
} // namespace talverin
