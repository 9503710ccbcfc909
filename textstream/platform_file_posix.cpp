#include "textstream/platform_file.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <utility>
#include <vector>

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

// The folder part of a path, with its final '/' ("" for a name in the working folder).
std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// What the symbolic link `link` holds, however long; nothing when it cannot be read.
std::optional<std::string> linkText(const std::string& link, std::size_t sizeHint) {
    std::vector<char> text(sizeHint + 2);
    for (;;) {
        const ssize_t length = ::readlink(link.c_str(), text.data(), text.size());
        if (length < 0) {
            return std::nullopt;
        }
        if (static_cast<std::size_t>(length) < text.size()) {
            return std::string(text.data(), static_cast<std::size_t>(length));
        }
        text.resize(2 * text.size()); // the link changed meanwhile and grew
    }
}

// A link into /proc or /dev/fd names a descriptor that a process has open, not a place in a
// folder: what it leads to is written directly, as /dev/stdout is.
bool namesADescriptor(const std::string& target) {
    return target.starts_with("/proc/") || target.starts_with("/dev/fd/");
}

// The result of a write that failed, false. One that took no byte reported no error either: errno
// is cleared, so that no older reason passes for its own.
bool writeFailed(ssize_t count) {
    if (count == 0) {
        errno = 0;
    }
    return false;
}

constexpr int kLongestLinkChain = 40; // as the system's own limit (ELOOP)

// The signals that end a program at a user's or the system's request, each removing the temporary
// file first.
constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

sigset_t interruptSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kInterrupts) {
        sigaddset(&set, signal);
    }
    return set;
}

// The name the handler removes, prepared (with interrupts held) before the handler can need it.
std::string removalName;
std::atomic<const char*> pendingRemoval{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free, "the handler must not take a lock");

// Only async-signal-safe calls. The handler was reset to the default action on entry
// (SA_RESETHAND), so the raised signal, delivered once the handler returns, ends the program as
// the original one would have: the shell sees 128 + its number.
extern "C" void removeTemporaryFileAndEnd(int signal) {
    if (const char* name = pendingRemoval.load()) {
        ::unlink(name);
    }
    ::raise(signal);
}

void installInterruptHandlers() {
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    struct sigaction action {};
    action.sa_handler = removeTemporaryFileAndEnd;
    action.sa_mask = interruptSet();
    action.sa_flags = static_cast<int>(SA_RESETHAND | SA_RESTART);
    for (int signal : kInterrupts) {
        struct sigaction current {};
        // A signal the program was started with ignored (nohup, a background job) stays ignored.
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
            ::sigaction(signal, &action, nullptr);
        }
    }
}

} // namespace

SystemError lastSystemError() {
    return {static_cast<unsigned long>(errno)};
}

std::string describeSystemError(SystemError error) {
    // The programs stay in the C locale, whose texts end in neither a full stop nor a line end.
    return std::strerror(static_cast<int>(error.code));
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
            return writeFailed(count);
        }
        data.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

bool FileHandle::writeAll(std::string_view first, std::string_view second) {
    while (!first.empty()) {
        const iovec parts[2] = {{const_cast<char*>(first.data()), first.size()},
                                {const_cast<char*>(second.data()), second.size()}};
        const ssize_t count = ::writev(descriptor_, parts, 2);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return writeFailed(count);
        }
        const auto written = static_cast<std::size_t>(count);
        if (written >= first.size()) {
            second.remove_prefix(written - first.size());
            first = {};
        } else {
            first.remove_prefix(written);
        }
    }
    return writeAll(second);
}

bool FileHandle::closeDescriptor(int descriptor) {
    // POSIX leaves the descriptor closed even when close reports EINTR, so it is never retried.
    return ::close(descriptor) == 0;
}

std::optional<FileIdentity> FileHandle::identity() const {
    struct stat info;
    if (::fstat(descriptor_, &info) != 0) {
        return std::nullopt;
    }
    return identityFromStat(info);
}

std::optional<FileHandle> FileHandle::duplicate() const {
    const int copy = ::fcntl(descriptor_, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
        return std::nullopt;
    }
    return FileHandle(copy);
}

bool FileHandle::takePermissionsOf(const std::string& model) {
    struct stat info;
    if (::stat(model.c_str(), &info) != 0) {
        return false;
    }
    // Owner and group only where the user may give them (root, or a group the user is in); the
    // owner first, since changing it can clear permission bits.
    [[maybe_unused]] int ignored = ::fchown(descriptor_, info.st_uid, static_cast<gid_t>(-1));
    ignored = ::fchown(descriptor_, static_cast<uid_t>(-1), info.st_gid);
    return ::fchmod(descriptor_, info.st_mode & 0777) == 0;
}

FileHandle::LinkOutcome FileHandle::linkAs(const std::string& name) const {
#ifdef O_TMPFILE
    // By the descriptor itself where the user may (it needs a privilege), else through its entry
    // in /proc, which openUnnamedFile made sure of.
    if (::linkat(descriptor_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) {
        return LinkOutcome::Linked;
    }
    if (errno != EEXIST) {
        const std::string entry = "/proc/self/fd/" + std::to_string(descriptor_);
        if (::linkat(AT_FDCWD, entry.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            return LinkOutcome::Linked;
        }
    }
    return errno == EEXIST ? LinkOutcome::NameTaken : LinkOutcome::Failed;
#else
    (void)name;
    return LinkOutcome::Failed;
#endif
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
        // A folder the user may not write in keeps the entry: then the file is emptied.
        if (::unlink(name.c_str()) != 0) {
            [[maybe_unused]] int ignored = ::truncate(name.c_str(), 0);
        }
        return;
    }
    // Reached through a link: removing the link would leave the half-written file behind.
    if (::stat(name.c_str(), &entry) == 0 && S_ISREG(entry.st_mode) &&
        identityFromStat(entry) == written) {
        [[maybe_unused]] int ignored = ::truncate(name.c_str(), 0);
    }
}

OutputTarget examineOutput(const std::string& name) {
    std::string path = name;
    for (int links = 0; links <= kLongestLinkChain; ++links) {
        struct stat entry;
        if (::lstat(path.c_str(), &entry) != 0) {
            if (errno == ENOENT) {
                return {path, OutputTarget::State::Missing, {}};
            }
            break;
        }
        if (S_ISREG(entry.st_mode)) {
            if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
                return {path, OutputTarget::State::ReadOnlyFile, lastSystemError()};
            }
            return {path, OutputTarget::State::WritableFile, {}};
        }
        if (!S_ISLNK(entry.st_mode)) {
            break;
        }
        auto target = linkText(path, static_cast<std::size_t>(entry.st_size));
        if (!target || target->empty() || namesADescriptor(*target)) {
            break;
        }
        path = target->front() == '/' ? *target : folderOf(path) + *target;
    }
    return {name, OutputTarget::State::NotAFile, {}};
}

bool entryExists(const std::string& name) {
    struct stat entry;
    return ::lstat(name.c_str(), &entry) == 0;
}

std::optional<FileHandle> openUnnamedFile(const std::string& folder) {
#ifdef O_TMPFILE
    auto file = openWithFlags(folder.empty() ? "." : folder, O_TMPFILE | O_WRONLY);
    if (!file) {
        return std::nullopt;
    }
    // Without /proc (or the privilege to link by descriptor) the file could never be named.
    struct stat entry;
    const std::string procEntry = "/proc/self/fd/" + std::to_string(file->descriptor_);
    if (::stat(procEntry.c_str(), &entry) != 0 || identityFromStat(entry) != file->identity()) {
        return std::nullopt;
    }
    return file;
#else
    (void)folder;
    return std::nullopt;
#endif
}

bool replaceFile(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

PlaceOutcome placeWithoutReplacing(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return PlaceOutcome::Placed;
    }
    if (errno == EEXIST) {
        return PlaceOutcome::NameTaken;
    }
#endif
    // A second name made in one step that fails on any existing entry, then the first removed.
    if (::link(from.c_str(), to.c_str()) != 0) {
        return errno == EEXIST ? PlaceOutcome::NameTaken : PlaceOutcome::Failed;
    }
    ::unlink(from.c_str());
    return PlaceOutcome::Placed;
}

void removeFile(const std::string& name) {
    ::unlink(name.c_str());
}

InterruptsHeld::InterruptsHeld() {
    const sigset_t interrupts = interruptSet();
    ::sigprocmask(SIG_BLOCK, &interrupts, nullptr);
}

InterruptsHeld::~InterruptsHeld() {
    // Nothing else ever holds these signals, so letting them go restores the mask; one that
    // arrived meanwhile is delivered now.
    const sigset_t interrupts = interruptSet();
    ::sigprocmask(SIG_UNBLOCK, &interrupts, nullptr);
}

void removeOnInterrupt(const std::string& name) {
    installInterruptHandlers();
    pendingRemoval.store(nullptr);
    removalName = name;
    pendingRemoval.store(removalName.c_str());
}

void forgetRemovalOnInterrupt() {
    pendingRemoval.store(nullptr);
}

std::vector<std::string> expandWildcards(const std::string& name) {
    return {name}; // the shell has expanded any wildcards before the program starts
}

std::optional<bool> writeToConsoleWindow(std::string_view) {
    return std::nullopt; // a terminal takes the bytes as they are
}

ConsoleSharing examineConsole() {
    return {}; // a terminal outlives the program: nothing to keep open
}

void waitForEnterOnConsole() {
    // Never reached: examineConsole reports no console, so nothing waits.
}

} // namespace talverin
