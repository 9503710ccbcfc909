// The four programs as the robustness tests run them, and the scratch folder they run in.
#pragma once

#include "fault_run.h"
#include "support/converter_messages.h"
#include "support/program_run.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace talverin::robustness {

namespace fs = std::filesystem;
using test_support::kDone;
using test_support::progress;

// A converter and one event line of its format.
struct Converter {
    std::string name;
    std::string program;
    // Includes the dot, since tests append it directly to a base name: "events" and ".grc" give
    // "events.grc".
    std::string extension;
    // The word before "file" in the error line for unreadable input, as in "the events.grc MP250
    // file".
    std::string formatWord;
    // Holds no newline; the tests add one for each record they write.
    std::string eventLine;
};

inline const Converter kNorite{"norite", NORITE_PROGRAM, ".grc", "MP250",
                               "  17  14:02:33.51    1250.5  2310.25  845   1.2  0.35"};
inline const Converter kDacite{"dacite", DACITE_PROGRAM, ".spa", "spa",
                               "word1 word2 0.5 10234.5 5120.75 1893.2 1 2 3 4 5 6 7 8"};
inline const Converter kGneiss{"gneiss", GNEISS_PROGRAM, ".rdb", "rdb",
                               "word1 word2 word3 10234.5 5120.75 1893.2 word7 2.5 17 word10"};
// Tests loop over this array to cover each converter; restart is kept apart because it takes two
// names and prints other messages.
inline const Converter* const kConverters[] = {&kNorite, &kDacite, &kGneiss};

inline const std::string kRestart = RESTART_PROGRAM;
inline const std::string kDataLine =
    "    12  1250.0  -845.0  2310.0  -12.5  -30.1  -18.7  2.4  -0.8";

// A scratch folder that can hold symbolic links.
class Folder : public test_support::ScratchFolder {
public:
    // The target is stored as given and need not exist; a relative one is resolved from the folder
    // that holds the link.
    void link(const std::string& target, const std::string& name) const {
        fs::create_symlink(target, *this / name);
    }
};

inline test_support::ProgramRun run(const std::string& program,
                                    const std::vector<std::string>& arguments, const Folder& folder,
                                    const test_support::Fault& fault = {},
                                    const std::function<void(int processId)>& whileRunning = {}) {
    test_support::ProgramRun result =
        test_support::runWithFault(program, arguments, folder.path(), fault, whileRunning);
    // A non-fatal check, since gtest's fatal ones cannot be used in a function that returns a
    // value. Output on standard error fails the test, yet the caller still gets the result to
    // examine.
    EXPECT_EQ(result.errors, "") << "the program wrote to standard error";
    return result;
}

} // namespace talverin::robustness
