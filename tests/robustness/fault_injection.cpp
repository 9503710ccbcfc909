// Faults injected into a built program's system calls, loaded before the C library (LD_PRELOAD)
// by runWithFault. Each is off unless its environment variable is set:
//   TALVERIN_FAULT_READ_LIMIT=N  reads of files (descriptors above 2) fail with EIO once N bytes
//                                have been read, so that an input breaks off part-way
//   TALVERIN_FAULT_CLOSE=1       closing a regular file open for writing closes it but reports
//                                EIO, as a delayed write failure does
//   TALVERIN_FAULT_PLACE=1       rename, renameat2, link and linkat fail with EIO
//   TALVERIN_FAULT_NO_UNNAMED=1  opening with O_TMPFILE fails with EOPNOTSUPP, as on a file system
//                                that has no unnamed files

// This library defines read, open and the others to stand in for the C library's own. With checked
// C library calls (_FORTIFY_SOURCE, on in the release builds) the C library's headers define some
// of them as inline wrappers, which clang will not let a second definition replace: the checks are
// of no use here, so they are left off before any header is read.
#undef _FORTIFY_SOURCE

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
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

} // namespace

extern "C" {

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
    const bool failing = isSet("TALVERIN_FAULT_CLOSE") && descriptor > STDERR_FILENO &&
                         flags >= 0 && (flags & O_ACCMODE) != O_RDONLY &&
                         ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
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
