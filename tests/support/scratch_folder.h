// Scratch folders for the tests that work on real files: a fresh empty folder per test or per
// case, helpers that fill it and describe what it holds, and a GoogleTest fixture with one in it.
// Names are UTF-8, as the tests write every name.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace talverin::test_support {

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

// Whole-file helpers, byte for byte (no line-end conversion).
std::string readFileBytes(const std::filesystem::path& file);
void writeFileBytes(const std::filesystem::path& file, const std::string& bytes);

// A fresh empty folder, removed with everything in it when the object goes.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The entry `name` in the folder.
    std::filesystem::path operator/(const std::string& name) const {
        return path_ / utf8Path(name);
    }

    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;
    // True when an entry of that name exists, a dangling link included.
    bool exists(const std::string& name) const;
    // The names of the entries directly in the folder, sorted.
    std::vector<std::string> entries() const;
    // Every entry, in subfolders too, sorted, with what it holds: a file's bytes, a link's target,
    // "folder" or "fifo"; so that a run can be checked to leave the folder exactly as it was.
    std::vector<std::string> snapshot() const;
    // Removes every entry, for the next case of a table.
    void clear() const;

private:
    std::filesystem::path path_;
};

// A test with a scratch folder of its own, and the folder's helpers at hand. `Base` is
// ::testing::Test or, for a parameterised suite, ::testing::TestWithParam<T>.
template <typename Base = ::testing::Test>
class ScratchFolderTest : public Base {
protected:
    void write(const std::string& name, const std::string& bytes) const {
        folder.write(name, bytes);
    }
    std::string read(const std::string& name) const { return folder.read(name); }
    bool exists(const std::string& name) const { return folder.exists(name); }

    ScratchFolder folder;
};

} // namespace talverin::test_support
