// The four programs as the robustness tests run them, and the scratch folder they run in, which
// describes what it holds so that a run can be checked to leave it exactly as it was.
#pragma once

#include "fault_run.h"
#include "support/program_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace talverin::robustness {

namespace fs = std::filesystem;

// A converter and one event line of its format.
struct Converter {
    std::string name;
    std::string program;
    std::string extension;
    std::string formatWord;
    std::string eventLine;
};

inline const Converter kNorite{"norite", NORITE_PROGRAM, ".grc", "MP250",
                               "  17  14:02:33.51    1250.5  2310.25  845   1.2  0.35"};
inline const Converter kDacite{"dacite", DACITE_PROGRAM, ".spa", "spa",
                               "word1 word2 0.5 10234.5 5120.75 1893.2 1 2 3 4 5 6 7 8"};
inline const Converter kGneiss{"gneiss", GNEISS_PROGRAM, ".rdb", "rdb",
                               "word1 word2 word3 10234.5 5120.75 1893.2 word7 2.5 17 word10"};
inline const Converter* const kConverters[] = {&kNorite, &kDacite, &kGneiss};

inline const std::string kRestart = RESTART_PROGRAM;
inline const std::string kDataLine =
    "    12  1250.0  -845.0  2310.0  -12.5  -30.1  -18.7  2.4  -0.8";

inline std::string progress(const std::string& input, const std::string& output) {
    return "- reading the " + input + " file\n- writing the " + output + " file\n";
}

// A scratch folder with helpers to fill it and to describe what it holds.
class Folder {
public:
    const fs::path& path() const { return folder_.path(); }
    fs::path operator/(const std::string& name) const { return folder_ / name; }
    void write(const std::string& name, const std::string& bytes) const {
        testing::writeFileBytes(folder_ / name, bytes);
    }
    std::string read(const std::string& name) const {
        return testing::readFileBytes(folder_ / name);
    }
    void link(const std::string& target, const std::string& name) const {
        fs::create_symlink(target, folder_ / name);
    }
    // Every entry, sorted, with what it holds: a file's bytes, a link's target, "folder" or
    // "fifo".
    std::vector<std::string> snapshot() const {
        std::vector<std::string> described;
        for (const auto& entry : fs::recursive_directory_iterator(folder_.path())) {
            const auto name = fs::relative(entry.path(), folder_.path()).string();
            const auto status = fs::symlink_status(entry.path());
            if (fs::is_symlink(status)) {
                described.push_back(name + " -> " + fs::read_symlink(entry.path()).string());
            } else if (fs::is_directory(status)) {
                described.push_back(name + " folder");
            } else if (fs::is_fifo(status)) {
                described.push_back(name + " fifo");
            } else {
                described.push_back(name + ": " + testing::readFileBytes(entry.path()));
            }
        }
        std::sort(described.begin(), described.end());
        return described;
    }

private:
    testing::ScratchFolder folder_;
};

inline testing::ProgramRun run(const std::string& program,
                               const std::vector<std::string>& arguments, const Folder& folder,
                               const testing::Fault& fault = {},
                               const std::function<void(int processId)>& whileRunning = {}) {
    testing::ProgramRun result =
        testing::runWithFault(program, arguments, folder.path(), fault, whileRunning);
    EXPECT_EQ(result.errors, "") << "the program wrote to standard error";
    return result;
}

} // namespace talverin::robustness
