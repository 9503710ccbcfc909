// The test helpers that are the same on every platform: scratch folders and whole-file reading and
// writing.
#include "support/scratch_folder.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace talverin::test_support {

namespace fs = std::filesystem;

// Tries up to 100 random names. create_directory returns false for a folder that already exists,
// so path_ is only ever a folder made here, which matters because the destructor deletes it with
// all its contents.
ScratchFolder::ScratchFolder() {
    std::random_device entropy;
    auto base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("talverin-test-" + std::to_string(entropy()));
        if (fs::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a scratch folder");
}

ScratchFolder::~ScratchFolder() {
    // With an error code these calls report a failure there instead of throwing, which in a
    // destructor would end the test program.
    std::error_code ignored;
    // Folders a test made unreadable must be opened up again before they can be removed.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

void ScratchFolder::write(const std::string& name, const std::string& bytes) const {
    writeFileBytes(*this / name, bytes);
}

std::string ScratchFolder::read(const std::string& name) const {
    return readFileBytes(*this / name);
}

bool ScratchFolder::exists(const std::string& name) const {
    // symlink_status looks at the link itself; following it would make a dangling link count as
    // absent.
    return fs::exists(fs::symlink_status(*this / name));
}

std::vector<std::string> ScratchFolder::entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_)) {
        names.push_back(utf8Text(entry.path().filename()));
    }
    // Directory iteration has no set order, so sorting lets a test compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// A file a.txt holding "hi" becomes "a.txt: hi", and a folder sub becomes "sub folder". The
// iterator does not descend into linked folders by default.
std::vector<std::string> ScratchFolder::snapshot() const {
    std::vector<std::string> described;
    for (const auto& entry : fs::recursive_directory_iterator(path_)) {
        const std::string name = utf8Text(fs::relative(entry.path(), path_));
        const auto status = fs::symlink_status(entry.path());
        if (fs::is_symlink(status)) {
            described.push_back(name + " -> " + utf8Text(fs::read_symlink(entry.path())));
        } else if (fs::is_directory(status)) {
            // Fifos must be told apart before the last branch, since opening one for reading
            // blocks until a writer comes.
            described.push_back(name + " folder");
        } else if (fs::is_fifo(status)) {
            described.push_back(name + " fifo");
        } else {
            described.push_back(name + ": " + readFileBytes(entry.path()));
        }
    }
    std::sort(described.begin(), described.end());
    return described;
}

// The folder itself stays, so path_ can be used again at once. Unlike in the destructor, a failed
// removal throws, so that leftovers do not pass unnoticed into the next case.
void ScratchFolder::clear() const {
    for (const auto& entry : fs::directory_iterator(path_)) {
        fs::remove_all(entry.path());
    }
}

std::string readFileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + file.string());
    }
    // Stream buffer iterators take the bytes unformatted, white space included; an empty file
    // gives an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates the file or replaces its whole content. After a failed open, write does nothing and the
// stream stays failed, so the check after it covers the open too.
void writeFileBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

} // namespace talverin::test_support
