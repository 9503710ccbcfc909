// Runs a built program in a folder of its own and captures what it prints, for the tests that
// check the programs' standard output, exit status and files byte for byte.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace talverin::testing {

struct ProgramRun {
    int exitStatus = -1; // the status the program ended with; -1 when it did not end normally
    int signal = 0;      // POSIX: the signal that ended it, 0 when it ended by itself
    std::string output;  // everything it wrote to standard output
    std::string errors;  // everything it wrote to standard error
};

// Runs `program` with `arguments` in `workingFolder`, standard input empty.
ProgramRun runProgram(const std::filesystem::path& program,
                      const std::vector<std::string>& arguments,
                      const std::filesystem::path& workingFolder);

// A path from UTF-8 text. (On Windows a path made from a plain std::string takes it in the C++
// library's narrow encoding, which mangles UTF-8; from char8_t it is UTF-8 everywhere.)
inline std::filesystem::path utf8Path(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// The UTF-8 text of a path, as the programs take names on every platform.
inline std::string utf8Text(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// A fresh empty folder, removed with everything in it when the object goes.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The entry `name` (UTF-8, as the tests write every name) in the folder.
    std::filesystem::path operator/(const std::string& name) const {
        return path_ / utf8Path(name);
    }

private:
    std::filesystem::path path_;
};

// Whole-file helpers, byte for byte (no line-end conversion).
std::string readFileBytes(const std::filesystem::path& file);
void writeFileBytes(const std::filesystem::path& file, const std::string& bytes);

} // namespace talverin::testing
