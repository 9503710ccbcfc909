#include "textstream/platform_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace talverin {
namespace {

constexpr mode_t kNewFileMode = 0666; // narrowed by the user's umask, as for any new file

std::optional<FileHandle> openWithFlags(const std::string& name, int flags) {
    int descriptor;
    do {
        descriptor = ::open(name.c_str(), flags | O_CLOEXEC, kNewFileMode);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        return std::nullopt;
    }
    return FileHandle(descriptor);
}

FileIdentity identityFromStat(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

} // namespace

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        close();
        descriptor_ = other.release();
    }
    return *this;
}

FileHandle::~FileHandle() {
    close();
}

int FileHandle::release() {
    return std::exchange(descriptor_, -1);
}

std::ptrdiff_t FileHandle::readSome(char* data, std::size_t size) {
    ssize_t count;
    do {
        count = ::read(descriptor_, data, size);
    } while (count < 0 && errno == EINTR);
    return count;
}

bool FileHandle::writeAll(std::string_view data) {
    while (!data.empty()) {
        ssize_t count = ::write(descriptor_, data.data(), data.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

bool FileHandle::close() {
    if (descriptor_ < 0) {
        return true;
    }
    // POSIX leaves the descriptor closed even when close reports EINTR, so it is never retried.
    return ::close(release()) == 0;
}

std::optional<FileIdentity> FileHandle::identity() const {
    struct stat info;
    if (::fstat(descriptor_, &info) != 0) {
        return std::nullopt;
    }
    return identityFromStat(info);
}

std::optional<FileHandle> openForReading(const std::string& name) {
    return openWithFlags(name, O_RDONLY);
}

std::optional<FileHandle> openForWriting(const std::string& name) {
    return openWithFlags(name, O_WRONLY | O_CREAT | O_TRUNC);
}

CreateResult createNewFile(const std::string& name) {
    // O_EXCL with O_CREAT fails on any existing entry, a dangling symbolic link included.
    auto file = openWithFlags(name, O_WRONLY | O_CREAT | O_EXCL);
    if (file) {
        return {CreateOutcome::Created, std::move(*file)};
    }
    return {errno == EEXIST ? CreateOutcome::AlreadyExists : CreateOutcome::Failed, FileHandle()};
}

std::optional<FileIdentity> identityOfName(const std::string& name) {
    struct stat info;
    if (::stat(name.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return identityFromStat(info);
}

void discardIncompleteOutput(const std::string& name, const FileIdentity& written) {
    struct stat entry;
    if (::lstat(name.c_str(), &entry) == 0 && S_ISREG(entry.st_mode) &&
        identityFromStat(entry) == written) {
        ::unlink(name.c_str());
        return;
    }
    // Reached through a link: removing the link would leave the half-written file behind.
    if (::stat(name.c_str(), &entry) == 0 && S_ISREG(entry.st_mode) &&
        identityFromStat(entry) == written) {
        [[maybe_unused]] int ignored = ::truncate(name.c_str(), 0);
    }
}

std::optional<bool> writeToConsoleWindow(std::string_view) {
    return std::nullopt; // a terminal takes the bytes as they are
}

} // namespace talverin
