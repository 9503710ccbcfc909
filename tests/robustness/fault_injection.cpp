// Faults injected into a built program's system calls, loaded before the C library (LD_PRELOAD)
// by runWithFault. Each is off unless its environment variable is set:
//   TALVERIN_FAULT_READ_LIMIT=N  reads of files (descriptors above 2) fail with EIO once N bytes
//                                have been read, so that an input breaks off part-way
//   TALVERIN_FAULT_CLOSE=1       closing a regular file open for writing closes it but reports
//                                EIO, as a delayed write failure does
//   TALVERIN_FAULT_PLACE=1       rename, renameat2, link and linkat fail with EIO
//   TALVERIN_FAULT_NO_UNNAMED=1  opening with O_TMPFILE fails with EOPNOTSUPP, as on a file system
//                                that has no unnamed files
// and one that is no fault but a record of what the program does:
//   TALVERIN_RECORD_WRITES=FILE  each write and writev to a regular file (descriptor above 2) is
//                                appended to FILE as a line "INODE END BYTES": the file's inode
//                                number, the offset at which the write ended in it and how many
//                                bytes it wrote

// This library defines read, open and the others to stand in for the C library's own. With checked
// C library calls (_FORTIFY_SOURCE, on in the release builds) the C library's headers define some
// of them as inline wrappers, which clang will not let a second definition replace: the checks are
// of no use here, so they are left off before any header is read.
#undef _FORTIFY_SOURCE

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

template <class Function>
Function* next(const char* name) {
    return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}

bool isSet(const char* variable) {
    return std::getenv(variable) != nullptr;
}

long readLimit() {
    static const long limit = [] {
        const char* text = std::getenv("TALVERIN_FAULT_READ_LIMIT");
        return text == nullptr ? -1 : std::atol(text);
    }();
    return limit;
}

long bytesRead = 0;

int failWith(int error) {
    errno = error;
    return -1;
}

bool refusesUnnamed(int flags) {
    return (flags & O_TMPFILE) == O_TMPFILE && isSet("TALVERIN_FAULT_NO_UNNAMED");
}

bool placingFails() {
    return isSet("TALVERIN_FAULT_PLACE");
}

mode_t modeArgument(int flags, va_list arguments) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, mode_t)
                                                                      : 0;
}

using WriteFunction = ssize_t(int, const void*, size_t);

WriteFunction* realWrite() {
    static auto* real = next<WriteFunction>("write");
    return real;
}

// True when `descriptor` is a regular file's, other than standard input, output and error; `info`
// then describes the file.
bool isRegularFile(int descriptor, struct stat& info) {
    return descriptor > STDERR_FILENO && ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
}

// Appends the line of a write that wrote `count` bytes to `descriptor` to the record, when one is
// asked for. The record is opened once and written with the C library's own write, so that its
// lines are never recorded themselves.
void recordWrite(int descriptor, ssize_t count) {
    static const int record = [] {
        const char* name = std::getenv("TALVERIN_RECORD_WRITES");
        return name == nullptr ? -1 : ::open(name, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    }();
    struct stat info;
    if (record < 0 || count < 0 || descriptor == record || !isRegularFile(descriptor, info)) {
        return;
    }
    char line[80];
    const int length = std::snprintf(
        line, sizeof line, "%llu %lld %lld\n", static_cast<unsigned long long>(info.st_ino),
        static_cast<long long>(::lseek(descriptor, 0, SEEK_CUR)), static_cast<long long>(count));
    realWrite()(record, line, static_cast<size_t>(length));
}

} // namespace

extern "C" {

ssize_t write(int descriptor, const void* data, size_t size) {
    const ssize_t count = realWrite()(descriptor, data, size);
    const int error = errno; // as the write left it, whatever recording does
    recordWrite(descriptor, count);
    errno = error;
    return count;
}

ssize_t writev(int descriptor, const struct iovec* parts, int partCount) {
    static auto* real = next<ssize_t(int, const struct iovec*, int)>("writev");
    const ssize_t count = real(descriptor, parts, partCount);
    const int error = errno;
    recordWrite(descriptor, count);
    errno = error;
    return count;
}

ssize_t read(int descriptor, void* data, size_t size) {
    static auto* real = next<ssize_t(int, void*, size_t)>("read");
    const long limit = readLimit();
    if (limit < 0 || descriptor <= STDERR_FILENO) {
        return real(descriptor, data, size);
    }
    if (bytesRead >= limit) {
        return failWith(EIO);
    }
    const auto room = static_cast<size_t>(limit - bytesRead);
    const ssize_t count = real(descriptor, data, size < room ? size : room);
    if (count > 0) {
        bytesRead += count;
    }
    return count;
}

int close(int descriptor) {
    static auto* real = next<int(int)>("close");
    struct stat info;
    const int flags = ::fcntl(descriptor, F_GETFL);
    const bool failing = isSet("TALVERIN_FAULT_CLOSE") && flags >= 0 &&
                         (flags & O_ACCMODE) != O_RDONLY && isRegularFile(descriptor, info);
    const int result = real(descriptor);
    return failing ? failWith(EIO) : result;
}

int open(const char* name, int flags, ...) {
    static auto* real = next<int(const char*, int, ...)>("open");
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    return refusesUnnamed(flags) ? failWith(EOPNOTSUPP) : real(name, flags, mode);
}

int open64(const char* name, int flags, ...) {
    static auto* real = next<int(const char*, int, ...)>("open64");
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    return refusesUnnamed(flags) ? failWith(EOPNOTSUPP) : real(name, flags, mode);
}

int openat(int folder, const char* name, int flags, ...) {
    static auto* real = next<int(int, const char*, int, ...)>("openat");
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    return refusesUnnamed(flags) ? failWith(EOPNOTSUPP) : real(folder, name, flags, mode);
}

int rename(const char* from, const char* to) {
    static auto* real = next<int(const char*, const char*)>("rename");
    return placingFails() ? failWith(EIO) : real(from, to);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
    static auto* real = next<int(int, const char*, int, const char*, unsigned)>("renameat2");
    return placingFails() ? failWith(EIO) : real(fromFolder, from, toFolder, to, flags);
}

int link(const char* from, const char* to) {
    static auto* real = next<int(const char*, const char*)>("link");
    return placingFails() ? failWith(EIO) : real(from, to);
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
    static auto* real = next<int(int, const char*, int, const char*, int)>("linkat");
    return placingFails() ? failWith(EIO) : real(fromFolder, from, toFolder, to, flags);
}

} // extern "C"
